// The first-play tutorial: prepared steps, each a pattern laid on the board and one shape
// dealt into a tray slot, with a hand that travels from the shape to the one cell where it
// completes a line. A step marked "turn" teaches rotation (press the rotation button, tap
// the shape, place it turned). When the last step is placed, "IsShowHelpNew" becomes 1 for
// good and the game goes on as a normal game on the board the tutorial left.
//
// The game controller asks it small questions while a step runs (may the player pick,
// drag, drop here; does the next step follow a clear) and calls OnShapePlaced; the rotation
// control's events tell it about the button and the turn. The step data comes from
// resources/data/tutorial.json (TutorialSteps.h).
#pragma once

#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class BlockShapeSpawner;
class GamePlay;
class ShapeInfo;
class ShapeRotationControl;
namespace tl {
class Image;
}

// A board coordinate: x is the row, y the column (a cell's rowID and columnID).
struct BoardCoord {
    int x = 0;
    int y = 0;
    bool operator==(const BoardCoord&) const = default;
};

// One piece of a step's prepared pattern: the blocks of shape kind `shape`, drawn with
// the shape's anchor block on `vector`.
struct HelpNewItem {
    BoardCoord vector;
    int shape = -1;

    BoardCoord Vector() const { return vector; }
    int Shape() const { return shape; }
};

struct HelpNewStep {
    int blockSpawner = -1;       // shape kind dealt in this step
    BoardCoord placeTagetBlock;  // the cell that must lie under the dealt shape's anchor on the drop
    BoardCoord handTagetBlock;   // the cell the hand travels to
    std::vector<HelpNewItem> items;
    bool turn = false;  // teaches rotation: the shape completes its line only turned once

    int BlockSpawner() const { return blockSpawner; }
    BoardCoord PlaceTagetBlock() const { return placeTagetBlock; }
    BoardCoord HandTagetBlock() const { return handTagetBlock; }
    const std::vector<HelpNewItem>& Items() const { return items; }
};

class HelpNewControl : public tl::Component {
  public:
    // Configuration (the template sets them).
    tl::Ref<tl::GameObject> panelBlock;     // dark overlay while a step waits; the hands live in it
    tl::Ref<tl::Image> imgHand;             // the guiding hand
    tl::Ref<tl::Transform> shapeContainer;  // tray slot each step's shape is dealt into
    tl::Ref<ShapeRotationControl> shapeRotation;
    std::vector<HelpNewStep> steps;
    tl::Ref<tl::GameObject> rectBtnRotation;     // highlight around the rotation button (last step)
    tl::Ref<tl::GameObject> objHandBtnRotation;  // hand pointing at the rotation button
    tl::Ref<tl::GameObject> objHandClickBlock;   // hand asking for a tap on the shape
    tl::Ref<tl::GameObject> objBtnRotation;      // the rotation button, lifted above the overlay
    tl::Ref<GamePlay> gamePlay;
    tl::Ref<BlockShapeSpawner> spawner;

    // State.
    int stepIndex = 0;
    bool isHelpDone = true;  // no step waits for the player (between steps, and when not running)
    bool isTutClickRotation = false;
    bool isClickedRotation = false;

    // Speeds of the hand: scale units and world units per second.
    static constexpr float kPressSpeed = 1.0f;
    static constexpr float kTravelSpeed = 3.0f;
    static constexpr float kPressedScale = 0.8f;
    static constexpr float kPause = 0.25f;
    // Drawing order of the lifted rotation button and of the hands (above the overlay).
    static constexpr int kLiftedOrder = 3;

    // "IsShowHelpNew" = 1: the tutorial is finished. Setting it flushes the store.
    bool IsShowHelpNew() const;
    void SetIsShowHelpNew(bool done) const;
    bool IsHelpDone() const { return isHelpDone; }
    int StepIndex() const { return stepIndex; }
    bool IsClickedBtnRotation() const { return isTutClickRotation; }
    bool IsClickedRotation() const { return isClickedRotation; }
    // The running step; a step with no shape once every step is done.
    const HelpNewStep& CurrentStep() const;
    // A step is running and waits for the placement.
    bool IsRunning() const { return !isHelpDone && stepIndex < int(steps.size()); }
    // The current step teaches rotation (its data says so).
    bool IsRotationStep() const { return CurrentStep().turn; }

    // The controller's questions while a step runs. On a rotation step the shape may be
    // picked only after the rotation button was pressed, and dragged only once turned;
    // the dealt shape's anchor may only drop on the step's target.
    bool AllowsPick() const;
    bool AllowsDrag() const;
    bool AllowsAnchorAt(int row, int column) const;
    // A picked shape shows where it fits while a step waits.
    bool ShowsHint() const { return !isHelpDone; }
    // After a clear the next step follows instead of a tray refill: the tutorial is not done.
    bool FollowsClear() const { return !IsShowHelpNew(); }
    // Lays out the next step's board, then deals its shape and shows the hand.
    void StartNextStep();

    // A placement was made (the controller calls it after every move).
    void OnShapePlaced();
    // The rotation button was pressed, a tray shape finished a turn (rotation control events).
    void OnRotationButton();
    void OnShapeTurned();

    // Raised once the last step is placed.
    tl::Event<> onFinished;

    // Whether this game starts with the tutorial: not finished yet and its steps are
    // there. Without steps (the data file missing) it logs and counts as finished, so the
    // game is still playable and scores.
    bool StartsTutorial() const;

    // Lays out the current step's pattern; playAnimShowBlock first replays every cell's
    // appear animation, scaleTime times faster.
    void CreateGameBoard(bool playAnimShowBlock, float scaleTime);
    // Deals the current step's shape into shapeContainer (it slides in from the right).
    void CreateShape();
    // The step waits for the player: the overlay and the hand.
    void Show();
    // The current step's placement was made.
    void Done();

    // The three moments of the rotation step.
    void OnNextStepRotation();
    void OnDoneBtnRotation();
    void OnDoneClickRotation();

    void Awake() override;

  private:
    tl::Routine HandRoutine();
    tl::Routine NextStep();
    ShapeInfo* ContainerShape() const;
    ShapeInfo* Template(int shapeID) const;
    void LiftRotationButton(bool lift);
};
