// The process-wide game mode and two small application services.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/Object.h"

enum class GameMode { CLASSIC = 1, TIMED = 2, BLAST = 3, ADVANCE = 4, CHALLENGE = 5 };
enum class GameOverReason { OUT_OF_MOVES = 0, BOMB_COUNTER_ZERO = 1, TIME_OVER = 2 };

// The enumeration member name ("CLASSIC"), as the per-mode preference keys use it.
const char* GameModeName(GameMode mode);
// The mode of that member name; nullopt for any other text.
std::optional<GameMode> GameModeFromName(std::string_view name);

class GameController : public tl::Component {
  public:
    static GameController* Instance();

    // Process-wide; the game's own flow plays CLASSIC, --mode and the debug panel choose another.
    static inline GameMode gameMode = GameMode::CLASSIC;
    // --mode: the run plays that mode, whatever the debug panel has stored.
    static inline bool modeFromCommandLine = false;
    static void SetModeFromCommandLine(GameMode mode) {
        gameMode = mode;
        modeFromCommandLine = true;
    }
    float screenAspect = 1.775f;

    void Awake() override;
    // Quits 0.5 s later.
    void QuitGame();
    bool isInternetAvailable() const;
};
