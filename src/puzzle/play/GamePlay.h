// The board-level game controller: starts a game, takes the pointer events of the play
// area (pick a tray or hold shape, drag it with a live preview of the cells it would fill
// and the lines it would complete, drop it), then checks lines, scores, refills the tray
// and fails the game when nothing fits.
//
// Its features (rotation, hold slot, tutorials, clear effects) do not read its fields: it
// raises events at the moments they care about and asks them small questions (is this a
// turning tap, may this shape be picked here). ConnectFeatures() in GamePlay.cpp is the one
// place where the configured features are plugged into those events.
//
// GamePlay.cpp: lifecycle, the board's questions, the start. GamePlayDrag.cpp: pick, drag,
// release. GamePlayLines.cpp: after a placement (lines, score), failure and the end.
// GamePlayRescue.cpp: the rescue of a failed game. GamePlayModes.cpp: the timed and bomb modes.
#pragma once

#include <functional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/EventSystem.h"
#include "puzzle/drag/PlacementPreview.h"
#include "puzzle/play/GameController.h"
#include "puzzle/rules/BoardRules.h"
#include "puzzle/tray/ShapeLooks.h"

class Block;
class ShapeInfo;
class ShapeRotationControl;
class HelpNewControl;
class HelpSaveBlock;
class SaveBlockParent;
class GameBoardGenerator;
class BlockShapeSpawner;
class ScoreManager;
class BreakLinesEffect;
class Timer;

class GamePlay : public tl::Component,
                 public tl::IPointerDownHandler,
                 public tl::IBeginDragHandler,
                 public tl::IDragHandler,
                 public tl::IPointerUpHandler {
  public:
    static GamePlay* Instance();
    // How far above the finger a picked shape rides, in world units.
    static constexpr float kLift = 1.0f;

    // Configuration (the template sets them).
    tl::Ref<ShapeRotationControl> shapeRotationControl;
    tl::Ref<HelpNewControl> helpNewControl;
    tl::Ref<HelpSaveBlock> helpSaveBlock;
    tl::Ref<SaveBlockParent> saveBox;  // the hold slot
    tl::Ref<GameBoardGenerator> boardGenerator;
    tl::Ref<BlockShapeSpawner> spawner;
    tl::Ref<ScoreManager> scoreManager;
    tl::Ref<BreakLinesEffect> breakLinesEffect;  // praise banners (optional)
    uint32_t layerMask = 0;                      // board cells' colliders
    uint32_t layerMaskTestSave = 0;              // the hold slot's collider
    uint32_t layerMaskShapes = 0;                // shape roots' colliders (what a press picks)
    tl::AudioClipPtr blockPlaceSound, blockSelectSound, blockNotPlacedSound, clipGameStart, clipFailGame;
    std::vector<tl::AudioClipPtr> lineClears;
    tl::Ref<tl::GameObject> imgNotifical;  // music-news badge on the pause button
    bool hasMusicNews = false;             // the music chooser it points at exists
    int MaxAllowedRescuePerGame = 0;
    tl::Ref<Timer> timeSlider;  // the time bar of the timed modes (hidden in the others)
    SpritePtr BombSprite;
    int MaxAllowedVideoWatchRescue = 0;

    // State.
    std::vector<tl::Ref<Block>> blockGrid;  // row-major
    bool isHitSaveBox = false;
    tl::Ref<ShapeInfo> currentShape;
    tl::Ref<tl::Transform> hittingBlock;  // the cell under the picked shape's anchor block
    PlacementPreview preview;
    int indexAudioClears = 0;
    int TotalFreeRescueDone = 0;
    int TotalRescueDone = 0;
    int MoveCount = 0;
    float timePointerDown = 0;
    bool isHelpOnScreen = false;
    bool isFailGame = false;
    bool isDragCurrentShape = false;

    // Events. Listeners run at once, in the order they were added.
    tl::Event<> OnFailGame;              // the game failed (before the notice and the rescue offer)
    std::function<void(int)> OnEndGame;  // the final score, once the game is over
    // The older end screen, for a game that ends with no OnEndGame; set by the scene.
    static inline std::function<void(int)> fallbackEndGame;
    tl::Event<ShapeInfo*> onShapePicked;  // a press took a shape
    // Every drag frame: the shape, and whether the press still counts as a tap.
    tl::Event<ShapeInfo*, bool> onShapeDragged;
    tl::Event<bool> onHoldHover;            // every drag frame: the shape is over the hold slot
    tl::Event<ShapeInfo*> onShapeReleased;  // let go without a placement (back, turned or parked)
    tl::Event<ShapeInfo*> onShapePlaced;    // placed on the board; the move is counted
    tl::Event<int> onLinesCleared;          // rows plus columns one placement completed

    // "IsShowHelpNew": the tutorial is finished (before that, placements score nothing).
    bool IsShowHelp() const;
    int TotalRows() const;
    int TotalColumns() const;

    Block* GetBlockGrid(int row, int column) const;
    // Which cells are filled now.
    BoardRules::Grid Grid() const;
    // The cells the shape fills with its anchor on currentCell, in block order; empty when it does not fit.
    std::vector<Block*> CanPlaceShape(Block* currentCell, ShapeInfo* shapeInfo) const;
    bool CanExistingBlocksPlaced(ShapeInfo* shapeInfo) const;
    bool CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapeInfos) const;
    // The shape a press at this world point would pick (the shape root), or null.
    ShapeInfo* ShapeAt(tl::Vector2 world) const;

    // Pointer handlers of the play area.
    void OnPointerDown(tl::PointerEventData& eventData) override;
    void OnBeginDrag(tl::PointerEventData& eventData) override;
    void OnDrag(tl::PointerEventData& eventData) override;
    void OnPointerUp(tl::PointerEventData& eventData) override;

    tl::Routine StartGame();
    // One frame after a placement: clears the lines it completed and scores, else refills.
    tl::Routine CheckBoardStatus(bool isAddScore);
    void BreakThisRow(int row);
    void BreakThisColumn(int col);
    void OnUnableToPlaceShape();
    void OnGameOver();
    // Rescue: granted (the board comes back, the band clears a second later) or declined.
    void OnRescueDone(bool isFreeRescue);
    void OnRescueDiscarded();
    void ExecuteRescue();
    void SetFaded();
    void StopFaded();

    // The timed and bomb modes.
    void OnTimeOver();
    // After a board check in the bomb modes: every bomb ticks down, then a new one may come.
    void UpdateBlockCount();
    void PlaceAtRandomPlace();
    bool CheckRowForBombPlace(int rowIndex) const;
    void PlaceBombAtRow(int rowIndex);
    void OnBombCounterOver();

    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    void ConnectFeatures();
    void FailGame(GameOverReason reason);
    // Timed and bomb modes at the start of a game: the bar, the stored bombs and moves.
    void StartModes(bool newGame);
    void RestoreBombs();
    void AddTime(float seconds);
    void ScheduleBombCycle();
    bool skipBombCycle_ = false;  // the start's board check of a resumed game moves no bomb
    void HandlePick(ShapeInfo* shape, tl::Vector2 pointerWorld);
    void HandleDrag(tl::Vector2 pointerWorld);
    void HandleRelease();
    void ReturnToSlot(ShapeInfo* shape);
    void Place(ShapeInfo* shape);
    tl::Routine BreakAllCompletedLines(bool isAddScore, BoardRules::Lines lines, int placedBlocks);
    tl::Routine BreakAllExecuteRescueLines(BoardRules::Lines lines);
    // Rows at once, then 0.2 s later the columns, then a second for the sweep to finish.
    tl::Routine SweepLines(BoardRules::Lines lines);
    float ShapeBlockScale() const;
    float BlockSize() const;
    void PlaySound(const tl::AudioClipPtr& clip) const;
};
