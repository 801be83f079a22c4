/*
 * Runs the first game's tutorial step by step: StartNextStep fills the board, deals the step's
 * shape after a pause and starts the routine that moves the pointing hand, and OnShapePlaced
 * closes the step. A rotation step passes two flags in order: isTutClickRotation when the button
 * is pressed, then isClickedRotation when the shape is turned. The Allows methods read them to
 * refuse input that comes too early. Done clears both and advances stepIndex but does not start
 * the next step; after the last one it records completion and raises onFinished.
 */
#include "puzzle/tutorial/HelpNewControl.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/BlockAnimation.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "puzzle/tray/ShapeLooks.h"

namespace {

constexpr float kArrived = 1e-10f;

void SetShown(tl::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// The two pointing hands that stand still press on their spot in a loop while shown;
// the loop stops with them, so a hidden hand never keeps the renderer busy.
void Pulse(const tl::Ref<tl::GameObject>& go, bool on) {
    if (!go) return;
    tl::Transform* t = go->transform();
    // The running loop is endless, so it has to be stopped before another starts or the hand is
    // hidden. It may stop in mid-press, hence the scale reset that follows.
    tl::Tween::Kill(t);
    t->SetLocalScale({1, 1, 1});
    SetShown(go.get(), on);
    if (on)
        tl::Tween::Scale(t, {HelpNewControl::kPressedScale, HelpNewControl::kPressedScale, 1}, 0.45f)
            .SetEase(tl::Ease::InOutQuad)
            .SetLoops(-1, tl::LoopType::Yoyo);
}

// Puts `who` on `where`'s world position, keeping its own depth.
void PlaceOn(tl::Transform* who, const tl::Vector3& where) {
    if (!who) return;
    who->SetPosition({where.x, where.y, who->position().z});
}

}  // namespace

// True means the tutorial is over, whatever the name suggests: StartsTutorial declines on it, and
// the setter's parameter is `done`.
bool HelpNewControl::IsShowHelpNew() const {
    return PuzzlePrefs::IsShowHelp();
}

void HelpNewControl::SetIsShowHelpNew(bool done) const {
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_SHOW_HELP_NEW, done, true);
}

// Asking can change state: with an empty step list the tutorial is recorded as done.
bool HelpNewControl::StartsTutorial() const {
    if (IsShowHelpNew()) return false;
    if (!steps.empty()) return true;
    Debug::LogError("HelpNewControl: no tutorial steps; the first game starts as a normal game");
    SetIsShowHelpNew(true);
    return false;
}

const HelpNewStep& HelpNewControl::CurrentStep() const {
    static const HelpNewStep none;
    // After the last Done, stepIndex equals the number of steps; callers then get a default step
    // instead of reading past the end.
    if (stepIndex < 0 || stepIndex >= int(steps.size())) return none;
    return steps[size_t(stepIndex)];
}

// In a rotation step the flags open input in stages: before the button press no pick, after it a
// pick but no drag, and after the turn both.
bool HelpNewControl::AllowsPick() const {
    return !(IsRunning() && IsRotationStep() && !isTutClickRotation);
}

// Closed only between the button press and the turn, so that the shape can be pressed to turn it
// but not carried off unturned.
bool HelpNewControl::AllowsDrag() const {
    return !(IsRunning() && IsRotationStep() && isTutClickRotation && !isClickedRotation);
}

bool HelpNewControl::AllowsAnchorAt(int row, int column) const {
    if (!IsRunning()) return true;
    // In a board coordinate x is the row and y the column: a target of (2, 5) accepts row 2,
    // column 5 and no other anchor.
    const BoardCoord target = CurrentStep().placeTagetBlock;
    return row == target.x && column == target.y;
}

void HelpNewControl::StartNextStep() {
    StartRoutine(NextStep());
}

tl::Routine HelpNewControl::NextStep() {
    CreateGameBoard(true, 3);
    co_await tl::Wait(0.5f);
    CreateShape();
    Show();
}

void HelpNewControl::OnShapePlaced() {
    // A second report for the same step would advance stepIndex twice; Show lowers the flag again
    // for the next step.
    if (isHelpDone) return;
    // A rotation step is done only by the turned shape, any other only as dealt.
    bool turned = isTutClickRotation && isClickedRotation;
    bool untouched = !isTutClickRotation && !isClickedRotation;
    if (IsRotationStep() ? !turned : !untouched) return;
    Done();
    // Asked after Done, because Done records completion when the last step ends; rotation is then
    // enabled for normal play.
    if (IsShowHelpNew() && shapeRotation) shapeRotation->SetEnable(true);
}

void HelpNewControl::OnRotationButton() {
    if (!IsShowHelpNew() && IsRotationStep() && !isTutClickRotation) OnDoneBtnRotation();
}

void HelpNewControl::OnShapeTurned() {
    if (IsRotationStep()) OnDoneClickRotation();
}

void HelpNewControl::Awake() {
    if (!gamePlay) gamePlay = GetComponent<GamePlay>();
    if (!spawner) spawner = GetComponent<BlockShapeSpawner>();
}

ShapeInfo* HelpNewControl::Template(int shapeID) const {
    if (!spawner) return nullptr;
    const ShapeBlockSpawn* entry = spawner->ActiveShapeBlockModule().Find(shapeID);
    return entry ? entry->shapeBlock.get() : nullptr;
}

ShapeInfo* HelpNewControl::ContainerShape() const {
    return BlockShapeSpawner::ShapeIn(shapeContainer.get());
}

void HelpNewControl::CreateGameBoard(bool playAnimShowBlock, float scaleTime) {
    GamePlay* play = gamePlay.get();
    if (!play) return;
    if (playAnimShowBlock)
        for (int r = 0; r < play->TotalRows(); ++r)
            for (int c = 0; c < play->TotalColumns(); ++c)
                if (Block* cell = play->GetBlockGrid(r, c))
                    if (auto* anim = cell->GetComponent<BlockAnimation>()) anim->StartAnim_Init(scaleTime);
    for (const HelpNewItem& item : CurrentStep().items) {
        Block* cell = play->GetBlockGrid(item.vector.x, item.vector.y);
        ShapeInfo* shape = Template(item.shape);
        std::vector<Block*> cells = play->CanPlaceShape(cell, shape);
        // An item that cannot be placed is logged and skipped, and the remaining items are still
        // tried.
        if (cells.empty()) {
            Debug::Log("HelpNewControl khong the dat Shape");
            continue;
        }
        // The registered look comes first; the template's own sprite and burst colour serve an ID
        // that has none.
        const ShapeLook* look = ShapeLooks::Find(item.shape);
        SpritePtr sprite = look ? look->sprite : shape->BlockImage();
        tl::Color effect = look ? look->clearColor : shape->BreakBlock_Color();
        for (Block* b : cells)
            b->SetBlockImage(sprite, item.shape, effect);
    }
}

void HelpNewControl::CreateShape() {
    const HelpNewStep& step = CurrentStep();
    // A negative blockSpawner deals nothing; any other value is passed on as the shape ID.
    if (!spawner || !shapeContainer || step.blockSpawner < 0) return;
    spawner->FillShapeContainer(shapeContainer.get(), step.blockSpawner);
}

void HelpNewControl::Show() {
    if (stepIndex >= int(steps.size())) return;
    // Lowered before the routine starts, because its main loop runs only while this is false.
    isHelpDone = false;
    if (imgHand) SetShown(imgHand->gameObject(), true);
    Pulse(objHandBtnRotation, false);
    Pulse(objHandClickBlock, false);
    StartRoutine(HandRoutine());
}

tl::Routine HelpNewControl::HandRoutine() {
    // Copied at the start: Done can move stepIndex on while this routine is still waiting, and
    // CurrentStep would then return a different step.
    const BoardCoord aim = CurrentStep().handTagetBlock;
    GamePlay* play = gamePlay.get();
    tl::Ref<Block> target = play ? play->GetBlockGrid(aim.x, aim.y) : nullptr;
    co_await tl::NextFrame();
    // The dealt shape slides in; the hand starts once it rests in its slot.
    while (!ContainerShape())
        co_await tl::NextFrame();
    // The shape is fetched again each frame, so one replaced or removed during the slide is not
    // followed through an old pointer. Local position zero is the slot's rest point.
    for (ShapeInfo* s = ContainerShape(); s && s->transform()->localPosition().SqrMagnitude() >= kArrived;
         s = ContainerShape())
        co_await tl::NextFrame();
    SetShown(panelBlock.get(), true);
    // In a rotation step this hides the travelling hand and shows one on the button. The loop
    // below keeps moving the hidden hand, which OnDoneClickRotation shows again.
    if (!isTutClickRotation) OnNextStepRotation();

    const tl::Vector3 pressed{kPressedScale, kPressedScale, 1};
    while (!isHelpDone) {
        tl::Transform* hand = imgHand ? imgHand->transform() : nullptr;
        ShapeInfo* shape = ContainerShape();  // after a turn it is a new shape
        // Anything missing costs one frame and is looked up again, so the loop survives the
        // exchange of a shape for its turned copy.
        if (!hand || !shape || !target) {
            co_await tl::NextFrame();
            continue;
        }
        PlaceOn(hand, shape->transform()->position());
        hand->SetLocalScale({1, 1, 1});
        // One round is press, pause, travel, pause, and then back to the shape. Both inner loops
        // test isHelpDone, so a placement cuts the movement short, while a pause already begun
        // runs out.
        while (!isHelpDone && (hand->localScale() - pressed).SqrMagnitude() >= kArrived) {
            hand->SetLocalScale(
                tl::Vector3::MoveTowards(hand->localScale(), pressed, kPressSpeed * tl::Time::deltaTime));
            co_await tl::NextFrame();
        }
        co_await tl::Wait(kPause);
        while (!isHelpDone && target) {
            tl::Vector3 now = hand->position();
            tl::Vector3 end = target->transform()->position();
            // The hand keeps its own depth, so arrival is judged on x and y alone.
            end.z = now.z;
            if ((end - now).SqrMagnitude() < kArrived) break;
            hand->SetPosition(tl::Vector3::MoveTowards(now, end, kTravelSpeed * tl::Time::deltaTime));
            co_await tl::NextFrame();
        }
        co_await tl::Wait(kPause);
    }
}

void HelpNewControl::Done() {
    isHelpDone = true;
    SetShown(panelBlock.get(), false);
    Pulse(objHandBtnRotation, false);
    Pulse(objHandClickBlock, false);
    isTutClickRotation = false;
    isClickedRotation = false;
    ++stepIndex;
    // With three steps, moving on to index 1 or 2 returns here, and reaching 3 ends the tutorial.
    if (stepIndex < int(steps.size())) return;
    // Recorded before the event, so completion is already stored when listeners act on it.
    SetIsShowHelpNew(true);
    onFinished.Invoke();
}

void HelpNewControl::LiftRotationButton(bool lift) {
    for (const tl::Ref<tl::GameObject>& ref : {rectBtnRotation, objBtnRotation}) {
        tl::GameObject* go = ref.get();
        if (!go) continue;
        // Its own layer above the overlay: drawn above it and hit before it.
        auto* layer = go->GetComponent<tl::Canvas>();
        // A layer is added only when lifting. Lowering disables the existing one and keeps it for
        // the next lift; a button that never had one is left alone.
        if (!layer && lift) layer = go->AddComponent<tl::Canvas>();
        if (!layer) continue;
        layer->SetOverrideSorting(true);
        layer->SetSortingOrder(kLiftedOrder);
        layer->SetEnabled(lift);
    }
    // Only rectBtnRotation is shown and hidden with the lift; objBtnRotation keeps its visibility
    // and changes its layer alone.
    SetShown(rectBtnRotation.get(), lift);
}

void HelpNewControl::OnNextStepRotation() {
    if (!IsRotationStep()) return;
    if (imgHand) SetShown(imgHand->gameObject(), false);
    if (objBtnRotation) {
        // Both the raised copy and the pointing hand take the real button's position at this
        // moment; they do not follow it later.
        tl::Vector3 at = objBtnRotation->transform()->position();
        if (rectBtnRotation) PlaceOn(rectBtnRotation->transform(), at);
        if (objHandBtnRotation) PlaceOn(objHandBtnRotation->transform(), at);
    }
    Pulse(objHandBtnRotation, true);
    LiftRotationButton(true);
    if (shapeRotation) {
        shapeRotation->SetRotaionEnable(false);
        shapeRotation->SetEnable(true);
    }
}

void HelpNewControl::OnDoneBtnRotation() {
    // A repeated press stops here because the flag is already set, so a turn is lent once per
    // step.
    if (!IsRunning() || !IsRotationStep() || isTutClickRotation) return;
    isTutClickRotation = true;
    Pulse(objHandBtnRotation, false);
    // The second hand goes to where the shape is now, to point out the press that turns it. With
    // an empty slot it keeps its old place.
    if (ShapeInfo* shape = ContainerShape(); shape && objHandClickBlock)
        PlaceOn(objHandClickBlock->transform(), shape->transform()->position());
    Pulse(objHandClickBlock, true);
    LiftRotationButton(false);
    // The turn this step teaches is lent for this game: its placement spends it again.
    if (shapeRotation) shapeRotation->LendTurn();
}

void HelpNewControl::OnDoneClickRotation() {
    // A turn counts only after the button press, and only once. The travelling hand then returns,
    // and HandRoutine's next round starts from the turned shape.
    if (!IsRunning() || !isTutClickRotation || isClickedRotation) return;
    isClickedRotation = true;
    Pulse(objHandClickBlock, false);
    if (imgHand) SetShown(imgHand->gameObject(), true);
    if (shapeRotation) shapeRotation->SetRotaionEnable(false);
}
