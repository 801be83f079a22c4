// The board-level game controller: starts a game, takes the pointer events of the play
// area (pick a tray or hold shape, drag it with a live preview of the cells it would
// fill and the lines it would complete, drop it), then checks lines, scores, refills
// the tray and fails the game when nothing fits.
#pragma once

#include <functional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/EventSystem.h"
#include "puzzle/tray/ShapeLooks.h"

class Block;
class ShapeInfo;
class ShapeRotationControl;
class HelpNewControl;
class HelpSaveBlock;
class SaveBlockParent;
class ShapeParent;
class GameBoardGenerator;
class BlockShapeSpawner;
class ScoreManager;
class BreakLinesEffect;

class GamePlay : public tl::Component,
                 public tl::IPointerDownHandler,
                 public tl::IBeginDragHandler,
                 public tl::IDragHandler,
                 public tl::IPointerUpHandler {
  public:
    static GamePlay* Instance();

    // Configuration (the template sets them).
    tl::Ref<ShapeRotationControl> shapeRotationControl;
    tl::Ref<HelpNewControl> helpNewControl;
    tl::Ref<HelpSaveBlock> helpSaveBlock;
    tl::Ref<SaveBlockParent> saveBox;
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
    int MaxAllowedRescuePerGame = 0;
    int MaxAllowedVideoWatchRescue = 0;

    // State.
    std::vector<tl::Ref<Block>> blockGrid;  // row-major
    bool isHitSaveBox = false;
    tl::Ref<ShapeInfo> currentShape;
    tl::Ref<tl::Transform> hittingBlock;
    std::vector<tl::Ref<Block>> hintBlocks;
    std::vector<tl::Ref<Block>> highlightingBlocks;
    std::vector<int> demoBreakingRows, demoBreakingCols;
    int indexAudioClears = 0;
    int TotalFreeRescueDone = 0;
    int TotalRescueDone = 0;
    int MoveCount = 0;
    float timePointerDown = 0;
    bool isHelpOnScreen = false;
    tl::Event<> OnFailGame;
    std::function<void(int)> OnEndGame;
    bool isFailGame = false;
    bool isDragCurrentShape = false;

    bool IsShowHelp() const;
    int TotalRows() const;
    int TotalColumns() const;

    Block* GetBlockGrid(int row, int column) const;
    // The cells the shape fills with its anchor on currentCell, in block order; empty when it does not fit.
    std::vector<Block*> CanPlaceShape(Block* currentCell, ShapeInfo* shapeInfo) const;
    bool CanExistingBlocksPlaced(ShapeInfo* shapeInfo) const;
    bool CanExistingBlocksPlaced(const std::vector<ShapeInfo*>& shapeInfos) const;

    // Pointer handlers of the play area.
    void OnPointerDown(tl::PointerEventData& eventData) override;
    void OnBeginDrag(tl::PointerEventData& eventData) override;
    void OnDrag(tl::PointerEventData& eventData) override;
    void OnPointerUp(tl::PointerEventData& eventData) override;

    void SetHighLightImage();
    void StopHighlighting();
    void CheckDemoBreaking();
    bool GetDemoEntireRow(int rowID) const;
    bool GetDemoEntireColumn(int columnID) const;
    void CheckHint();
    void SetHintImage();
    void StopHintImage();
    void SetImageToPlacingBlocks();

    tl::Routine StartGame();
    tl::Routine CheckBoardStatus(bool isAddScore);
    bool GetEntireRow(int rowID) const;
    bool GetEntireColumn(int columnID) const;
    tl::Routine BreakAllCompletedLines(bool isAddScore, std::vector<int> breakingRows,
                                       std::vector<int> breakingColumns, int placingShapeBlockCount);
    void BreakThisRow(int row);
    void BreakThisColumn(int col);
    void OnUnableToPlaceShape();
    void OnGameOver();
    // Rescue: granted (the board comes back, the band clears a second later) or declined.
    void OnRescueDone(bool isFreeRescue);
    void OnRescueDiscarded();
    void ExecuteRescue();
    tl::Routine BreakAllExecuteRescueLines(std::vector<int> breakingRows, std::vector<int> breakingColumns,
                                           int placingShapeBlockCount);
    // The four middle lines of a board side `total` long (2 to 5 on 8 and 9, 3 to 6 on 10).
    static std::vector<int> RescueLines(int total);
    void SetFaded();
    void StopFaded();

    // The shape a press at this world point would pick (the shape root), or null.
    ShapeInfo* ShapeAt(tl::Vector2 world) const;
    // How many times the preview was computed (tests: one per new cell under the anchor).
    int previewComputations = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    void HandlePick(ShapeInfo* shape, tl::Vector2 pointerWorld);
    void HandleDrag(tl::Vector2 pointerWorld);
    void HandleRelease();
    void ReturnTurnedShapes();
    ShapeParent* SlotOf(ShapeInfo* shape) const;
    tl::Transform* SlotTransformOf(ShapeInfo* shape) const;
    float ShapeBlockScale() const;
    float BlockSize() const;
    void PlaySound(const tl::AudioClipPtr& clip) const;
};
