/*
 * Registers each puzzle feature's script commands and offers the helpers they share: finding the
 * running game, the shape in a slot and the pixel to press, then acting out a drag. A drag runs
 * through the ordinary pointer input queue, one step per poll, so a script goes the same way as a
 * real finger.
 */
#include "puzzle/PuzzleHooks.h"

#include <cstdlib>
#include <memory>

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"

void RegisterPuzzleHooks() {
    PuzzleHooks::RegisterPlay();
    PuzzleHooks::RegisterRotation();
    PuzzleHooks::RegisterHold();
    PuzzleHooks::RegisterTutorial();
    PuzzleHooks::RegisterRescue();
    PuzzleHooks::RegisterModes();
}

namespace PuzzleHooks {

GamePlay* Play() {
    return tl::FindObjectOfType<GamePlay>();
}

ShapeInfo* SlotShape(GamePlay* play, const std::string& slot) {
    if (!play || !play->spawner) return nullptr;
    if (slot == "hold")
        return play->saveBox ? BlockShapeSpawner::ShapeIn(play->saveBox->transform()) : nullptr;
    // With three containers "0" to "2" pass the range check, while "3" or "-1" gives null.
    int i = std::atoi(slot.c_str());
    auto& slots = play->spawner->ShapeContainers;
    if (i < 0 || i >= int(slots.size())) return nullptr;
    return BlockShapeSpawner::ShapeIn(slots[size_t(i)]);
}

tl::Vector2 PressPixel(ShapeInfo* shape) {
    tl::Vector2 world = shape->transform()->position().xy();
    // The collider's centre is preferred to the shape's origin, which need not lie inside the area
    // that takes the press.
    if (tl::BoxCollider2D* box = shape->BoxColl2D()) world = box->bounds().center;
    return tl::Camera::WorldToPixel(world);
}

tl::script::CommandResult FingerDrag(tl::Vector2 from, tl::Vector2 to, int frames) {
    using tl::Input;
    using tl::RawInputEvent;
    Input::PushPointer(RawInputEvent::Type::PointerDown, from);
    // The count is shared, so copies of the lambda all advance the same drag.
    auto k = std::make_shared<int>(0);
    return tl::script::CommandResult::Until([k, from, to, frames] {
        ++*k;
        if (*k <= frames) {
            Input::PushPointer(RawInputEvent::Type::PointerMove,
                               tl::Vector2::Lerp(from, to, float(*k) / frames));
            return false;
        }
        // With 12 frames, polls 1 to 12 move, the twelfth landing exactly on the target, poll 13
        // releases and poll 14 reports completion. With 0 frames the first poll releases, so the
        // division above is never reached.
        if (*k == frames + 1) {
            Input::PushPointer(RawInputEvent::Type::PointerUp, to);
            return false;
        }
        return true;
    });
}

}  // namespace PuzzleHooks
