// Picking, dragging and releasing a shape.
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Camera.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/tween/Tween.h"
#include "puzzle/board/Block.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/rules/PuzzleRules.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "puzzle/tutorial/HelpNewControl.h"

namespace {

tl::Vector2 PointerWorld(const tl::PointerEventData& e) {
    return tl::Camera::ScreenToWorldPoint({e.position.x, e.position.y, 0}).xy();
}

// How far the shape has left its slot, in the slot's layout units.
float DistanceFromSlot(ShapeInfo* shape) {
    // The slot is the shape's parent and its resting place is local zero, so the length of the
    // local position is the distance.
    return shape->transform()->localPosition().xy().Magnitude();
}

}  // namespace

void GamePlay::OnPointerDown(tl::PointerEventData& eventData) {
    // A failed game takes no new shape, while OnDrag still lets go of one already held.
    if (isFailGame) return;
    if (eventData.button != tl::PointerEventData::InputButton::Left || !eventData.WentDownThisFrame()) return;
    if (helpNewControl && !helpNewControl->AllowsPick()) return;
    tl::Vector2 world = PointerWorld(eventData);
    HandlePick(ShapeAt(world), world);
}

void GamePlay::HandlePick(ShapeInfo* shape, tl::Vector2 pointerWorld) {
    // Cleared first, so a press that picks nothing leaves no earlier shape for the drag and
    // release handlers.
    currentShape = nullptr;
    if (!shape || !shape->IsCanAction()) return;
    // A shape whose slot is still turning cannot be taken, which keeps the drag from interfering
    // with the turn.
    if (ShapeParent* slot = ShapeParent::Of(shape); slot && slot->rotating) return;
    currentShape = shape;
    tl::Transform* t = shape->transform();
    float bs = BlockSize();
    // The shape may still be gliding back from an earlier release; the old tweens must end or they
    // would pull against the new ones.
    shape->scaleTween.Kill();
    shape->scaleTween = tl::Tween::Scale(t, {bs, bs, 1}, 0.3f);
    shape->moveTween.Kill();
    // With the pointer at y 2.0 the shape heads for y 3.0, staying visible above the finger.
    shape->moveTween = tl::Tween::Move(t, {pointerWorld.x, pointerWorld.y + kLift, 0}, 0.3f);
    shape->SetSelect(true);
    isDragCurrentShape = false;
    PlaySound(blockSelectSound);
    if (helpNewControl && helpNewControl->ShowsHint()) preview.ShowHint(*this, shape);
    isHelpOnScreen = false;
    // Start of the tap measurement; the drag and the release both compare against it.
    timePointerDown = tl::Time::time;
    // Raised last, so listeners find the shape selected and the press time set.
    onShapePicked.Invoke(shape);
}

void GamePlay::OnBeginDrag(tl::PointerEventData& /*eventData*/) {
    // The drag event of the same frame positions the shape.
}

void GamePlay::OnDrag(tl::PointerEventData& eventData) {
    if (isFailGame) {
        // The game can fail while a shape is held, for example when the time runs out. The release
        // clears currentShape, so further drag events do nothing.
        if (currentShape) HandleRelease();
        return;
    }
    HandleDrag(PointerWorld(eventData));
}

void GamePlay::HandleDrag(tl::Vector2 pointerWorld) {
    HelpNewControl* help = helpNewControl.get();
    if (help && !help->AllowsDrag()) return;
    ShapeInfo* shape = currentShape.get();
    if (!shape) return;
    tl::Transform* t = shape->transform();
    // On the first drag frame the pick animation jumps to its end; left running, it would keep
    // moving the shape away from the pointer.
    if (!isDragCurrentShape) {
        shape->scaleTween.Complete();
        shape->moveTween.Complete();
    }
    isDragCurrentShape = true;
    float bs = BlockSize();
    t->SetLocalScale({bs, bs, 1});
    t->SetPosition({pointerWorld.x, pointerWorld.y + kLift, 0});
    // Sent after the move, so the distance belongs to this frame's position.
    onShapeDragged.Invoke(shape,
                          PuzzleRules::IsTap(DistanceFromSlot(shape), tl::Time::time - timePointerDown));

    // The anchor block alone decides the target cell. The ray has no direction, which makes it a
    // test of the single point under that block.
    const ShapeBlock* anchor = shape->FirstBlock();
    tl::RaycastHit2D hit;
    if (anchor && anchor->block)
        hit = tl::Physics2D::Raycast(anchor->block->position().xy(), {0, 0}, 1, layerMask);
    bool overHold = false;
    // The hold slot is tested with the shape's whole box instead, so touching it with an edge can
    // be enough.
    if (tl::BoxCollider2D* box = shape->BoxColl2D()) {
        tl::Bounds b = box->bounds();
        overHold =
            static_cast<bool>(tl::Physics2D::BoxCast(b.center, b.size, 0, {1, 1}, 0.1f, layerMaskTestSave));
    }
    // Remembered for ReturnToSlot, which has no pointer position of its own to test.
    isHitSaveBox = overHold;
    onHoldHover.Invoke(overHold);

    if (hit) {
        tl::Transform* hitT = hit.collider->transform();
        if (hittingBlock && hittingBlock.get() == hitT) return;  // same cell: the preview stays
        Block* cell = hitT->gameObject()->GetComponent<Block>();
        // A cell the tutorial does not allow falls through to the end, as if the shape were off
        // the board.
        if (cell && (!help || help->AllowsAnchorAt(cell->rowID, cell->columnID))) {
            hittingBlock = hitT;
            preview.Stop(*this);
            // When the shape does not fit, the cell list is empty. hittingBlock is still set, so
            // the test is not repeated until the anchor reaches another cell.
            preview.Show(*this, CanPlaceShape(cell, shape), shape->BlockImage());
            return;
        }
    }
    hittingBlock = nullptr;
    preview.Stop(*this);
}

void GamePlay::OnPointerUp(tl::PointerEventData& eventData) {
    if (eventData.button != tl::PointerEventData::InputButton::Left || !eventData.WentUpThisFrame()) return;
    HandleRelease();
}

void GamePlay::HandleRelease() {
    ShapeInfo* shape = currentShape.get();
    if (!shape) return;
    // The preview decides: what the player saw highlighted is what gets filled, with no second fit
    // test here.
    if (preview.empty())
        ReturnToSlot(shape);
    else
        Place(shape);
    // Reset after the branches, because Place still hands hittingBlock to the shape's destroy
    // routine.
    isDragCurrentShape = false;
    hittingBlock = nullptr;
    // A move marks the game as going on; the release forced by a failure is no move, and a
    // lost game must stay lost.
    if (IsShowHelp() && !isFailGame) {
        ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_REPLAY, false);
        ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_SET_FADE, false);
    }
}

// Back to its slot: turned on a short tap, or parked when let go over the hold slot.
void GamePlay::ReturnToSlot(ShapeInfo* shape) {
    tl::Transform* t = shape->transform();
    // Read before the return tween starts, since the tap is judged by where the shape was let go.
    float distance = DistanceFromSlot(shape);
    float s = ShapeBlockScale();
    shape->moveTween.Kill();
    shape->moveTween = tl::Tween::LocalMove(t, {0, 0, 0}, 0.3f);
    shape->scaleTween.Kill();
    shape->scaleTween = tl::Tween::Scale(t, {s, s, 1}, 0.3f);
    ShapeRotationControl* rot = shapeRotationControl.get();
    bool parked = false;
    // A tap is tested first, so a tap that also touches the hold slot turns the shape and does not
    // park it.
    if (rot && rot->IsTurningTap(shape, distance, tl::Time::time - timePointerDown)) {
        rot->Turn(shape);
    } else if (isHitSaveBox) {
        isHitSaveBox = false;
        // A refused park needs no handling: the tweens above already bring the shape back.
        if (SaveBlockParent* hold = saveBox.get(); hold && hold->CanPark(shape)) {
            // The tray slot's saved kind goes before the shape forgets which slot it came from.
            if (spawner) spawner->CheckLstSaveBlockID(shape);
            hold->Park(shape);
            parked = true;
        }
    }
    shape->SetSelect(false);
    currentShape = nullptr;
    onShapeReleased.Invoke(shape);
    preview.StopHint();
    PlaySound(blockNotPlacedSound);
    // Parking empties a tray place without a placement, so no board check follows to refill it.
    if (parked && spawner) spawner->FillShapeContainer();
}

void GamePlay::Place(ShapeInfo* shape) {
    // The rotation feature settles its own charge for the placement; without it the slot is just
    // set back to its default.
    if (shapeRotationControl)
        shapeRotationControl->PayForPlacement(shape);
    else if (ShapeParent* slot = ShapeParent::Of(shape))
        slot->SetDefault();
    // Fills the previewed cells, which CheckBoardStatus later reads as the ones just placed.
    preview.Fill(*this, shape->BlockImage(), shape->ShapeID, shape->BreakBlock_Color());
    PlaySound(blockPlaceSound);
    // The shape is about to go, so no tween may keep working on its transform.
    tl::Tween::Kill(shape->transform());
    if (spawner) spawner->CheckLstSaveBlockID(shape);
    shape->StartRoutine(shape->SetDestroy(hittingBlock));
    currentShape = nullptr;
    ++MoveCount;
    // The scoring choice is made before onShapePlaced, so a placement that completes the tutorial
    // there still scores nothing. The check itself waits for the end of the frame, after those
    // listeners have run.
    StartRoutine(CheckBoardStatus(IsShowHelp()));
    onShapePlaced.Invoke(shape);
}
