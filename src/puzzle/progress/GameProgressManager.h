// The progress snapshot: the whole game as one XML text under "GameProgress" + mode name,
// written each time the app goes to the background. Resuming does not need it (the cells,
// tray, hold slot and score keep their own keys); it can be read back into a
// PreviousSessionData.
//
// The document starts from the "BoardTemplate" resource, whose root must hold the nine
// elements below; a missing template or element means no snapshot is written.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "puzzle/play/GameController.h"

class GamePlay;

struct PlacedBomb {
    int rowID = 0;
    int columnID = 0;
    int bombCounter = 0;
    bool operator==(const PlacedBomb&) const = default;
};

// What the snapshot reader returns.
struct PreviousSessionData {
    GameMode currentMode = GameMode::CLASSIC;
    std::vector<std::string> blockGridInfo;  // the Row texts, top row first
    std::string shapeInfo;                   // the tray's shape IDs, "a,b,c"
    int score = 0;
    int totalRescueDone = 0;
    int totalFreeRescueDone = 0;
    std::vector<PlacedBomb> placedBombInfo;
    int remainingTime = 0;
    int movesCount = 0;
};

// What a snapshot records of one game, taken from the controller.
struct GameProgressState {
    GameMode mode = GameMode::CLASSIC;
    int columns = 0;
    std::vector<int> cells;  // blockID per cell, row-major, -1 for empty
    std::vector<int> tray;   // ShapeID per tray slot, -1 for empty
    int score = 0;
    int totalRescueDone = 0;
    int totalFreeRescueDone = 0;
    std::vector<PlacedBomb> bombs;
    int remainingTime = 0;  // whole seconds of the mode timer
    int movesCount = 0;
};

class GameProgressManager : public tl::Component {
  public:
    static constexpr const char* kBoardTemplate = "data/BoardTemplate";
    static constexpr const char* kElements[] = {"ModeName",    "BlockData",       "ShapeInfo",
                                                "Score",       "TotalRescueDone", "TotalFreeRescueDone",
                                                "PlacedBombs", "RemainingTime",   "MovesCount"};

    // Configuration: the controller it describes (its own object's when unset) and the
    // template resource.
    tl::Ref<GamePlay> gamePlay;
    std::string boardTemplate = kBoardTemplate;

    // Writes the snapshot of the current mode; logs and writes nothing without a
    // controller or a usable template.
    void SaveGame();
    std::optional<PreviousSessionData> GetPreviousSessionData() const;
    void ClearProgress();

    // "GameProgress" + the current mode's member name.
    static std::string ProgressKey();

    // An element named elementName with that text, appended to parent.
    static pugi::xml_node CreateXElement(pugi::xml_node parent, const char* elementName,
                                         std::string_view value);
    // A Bomb element with the three attributes, appended to parent.
    static pugi::xml_node CreateBombElement(pugi::xml_node parent, int rowID, int columnID, int bombCounter);
    // Each attribute as int, 0 when missing or unreadable.
    static PlacedBomb ConverToPlacedBombInfo(const pugi::xml_node& element);

    // The printed snapshot of `state` on the template text; nullopt when the template does
    // not parse or lacks an element.
    static std::optional<std::string> Write(std::string_view templateText, const GameProgressState& state);
    // The snapshot read back; bombs and the timer are read by what `currentMode` uses.
    static std::optional<PreviousSessionData> Read(std::string_view xml, GameMode currentMode);
    // The controller's game as a snapshot state.
    static GameProgressState Collect(const GamePlay& play);

    void OnApplicationPause(bool paused) override;

  private:
    GamePlay* Target() const;
};
