// The rotation feature: a stored stock of turns, topped up to defaultRotation once per
// calendar day and by numberRotationAdd per watched reward video; the rotation button
// that switches the rotation mode (while it is on, a short tap on a tray shape turns it,
// and placing a shape that is not in its dealt orientation spends one turn); the stock
// counter with its floating markers; the offer popup; and the hold-slot highlight.
//
// The mode is not stored: it IS the mode-on indicator's enabled state, which the
// controller template sets off, so every game starts with the mode off.
//
// The controller asks it whether a release is a turning tap and what a placement costs;
// it raises events for the rotation button and for each turn, which the tutorial and the
// hold-slot hint follow.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/device/Clock.h"

class BlockShapeSpawner;
class MenuAnim;
class ShapeInfo;
class ShapeParent;
namespace tl {
class Image;
class Sprite;
class Text;
}  // namespace tl

class ShapeRotationControl : public tl::Component {
  public:
    using SpriteRef = std::shared_ptr<tl::Sprite>;

    static constexpr float kModeTurnTime = 0.75f;  // the mode-on indicator's half turn
    static constexpr float kMarkerSpeed = 150.0f;  // layout units per second
    static constexpr tl::Vector2 kMarkerFrom{0, 30}, kMarkerTo{0, 100};
    static constexpr const char* kBuyPlacement = "Buy Rotator";

    // Configuration (the template sets them).
    tl::Ref<MenuAnim> popupBuy;                // offers turns for a reward video
    tl::Ref<tl::Image> btnRotaion;             // the rotation button (its object goes with the feature)
    tl::Ref<tl::Image> imgFrameNumber;         // the stock counter's frame (goes with the feature)
    tl::Ref<tl::Image> imgRotaionOn;           // mode-on indicator: enabled = the mode is on
    tl::Ref<tl::Image> imgRotaionOff;          // mode-off indicator
    tl::Ref<tl::Image> imgBtnRotation;         // the button face
    std::vector<SpriteRef> arrSprBtnRotation;  // [0] empty stock, [1] turns left
    tl::Ref<tl::Text> numberFont;              // the stock, in decimal
    tl::Ref<tl::GameObject> objBoxSaveHighlight;
    tl::Ref<tl::Image> imgAdd_1;                     // floating "+5" (its object is shown while it floats)
    tl::Ref<tl::Image> imgMinus_1;                   // floating "-1"
    std::vector<tl::Ref<ShapeParent>> shapeParents;  // the tray slots
    tl::Ref<tl::Image> imgSaveBox;                   // the hold slot's frame
    std::vector<SpriteRef> arrSprSaveBox;            // [0] normal, [1] highlighted
    bool isEnable = true;
    int defaultRotation = 5;
    int numberRotationAdd = 5;
    tl::Ref<BlockShapeSpawner> spawner;  // re-creates turned shapes; found on this object if unset
    // The hold slot's record: its badge follows the mode like the tray slots', so a badge
    // always means "a tap turns this".
    tl::Ref<ShapeParent> holdParent;
    // The mode when the template gives no mode-on indicator (a bare controller in tests).
    bool rotationMode = false;

    // The turns the player may use: the stored stock ("Rotation_Number") and the turns lent
    // for this game. The setter stores the stock and shows the total (label, button face).
    int NumberRotation() const;
    int StoredRotation() const;
    void SetNumberRotation(int v);
    // One turn for this game only, never stored and spent before the stock: the tutorial
    // lends the turn it teaches, so an aborted tutorial leaves the stock as it found it.
    void LendTurn();
    // The last daily top-up; the earliest date when it is missing or unreadable.
    tl::DateTime DayReward() const;
    void SetDayReward(const tl::DateTime& t);
    bool IsEnable() const { return isEnable; }
    bool RotaitonEnable() const;
    bool IsOfferShown() const;
    // True when `last` falls on an earlier calendar day than `now` (an earlier year, or an
    // earlier day of the same year); a date after today never counts.
    static bool IsNewDay(const tl::DateTime& last, const tl::DateTime& now);

    void SetEnable(bool enable);
    void SetRotaionEnable(bool enable);
    void Number_Add_1(float delay);
    void Number_Add_RotationTurn(float delay, int index);
    void Number_Minus_1(float delay);
    void OnSetHighlightBoxSave(bool isShow);
    // Every tray shape not in its dealt orientation goes back to it, at no cost.
    void RestoreTurnedShapes();

    // A tray shape may be turned now: the mode is on and a turn is left.
    bool CanTurnNow() const;
    // A release `distance` layout units from the slot, `heldSeconds` after the press, turns
    // the shape: a short tap on a turnable shape whose slot is not turning already.
    bool IsTurningTap(ShapeInfo* shape, float distance, float heldSeconds) const;
    // Turns the shape a quarter: it spins, and 0.35 s later its next kind takes its place
    // in the slot (the slot keeps its dealt record).
    void Turn(ShapeInfo* shape);
    // A placement of `shape` from its slot: one turn when it is not as dealt; the slot's
    // record clears. The last turn spent turns the other shapes back.
    void PayForPlacement(ShapeInfo* shape);
    // Follows the drag: the badge hides once the press is no longer a tap, and comes back
    // (with the hold slot's highlight off) when the shape is let go without a placement.
    void OnShapeDragged(ShapeInfo* shape, bool stillATap);
    void OnShapeReleased(ShapeInfo* shape);

    tl::Event<> onModeButton;             // the rotation button was pressed (before it acts)
    tl::Event<ShapeInfo*> onTurnStarted;  // a tap started turning this shape
    tl::Event<ShapeInfo*> onTurned;       // the turned form (new object) sits in the slot

    void OnClick_Rotation();
    void OnClick_OpenBuy();
    void OnClick_CloseBuy();
    void OnClick_Buy();
    void OnComplete_RewardAds(bool isSuccess);

    void Awake() override;
    void Start() override;

  private:
    void ShowStock(int v);
    void SetSlotsEnable(bool enable);
    void ShowOffer(bool show);
    void PlayClick() const;
    BlockShapeSpawner* Spawner();
    tl::Routine AnimNumber(tl::Ref<tl::Image> image, float delay);
    uint64_t addRoutine_ = 0, minusRoutine_ = 0;
    int lentTurns_ = 0;
};
