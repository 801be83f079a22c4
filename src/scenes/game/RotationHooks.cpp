// Script command `park SLOT` and the rotation and hold-slot dump fields.
#include <memory>
#include <string>

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Image.h"
#include "puzzle/hold/HelpSaveBlock.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "scenes/game/RotationLayout.h"

namespace {

using Json = nlohmann::json;
using tl::script::CommandResult;
using tl::script::ScriptCall;

// At twelve moves the drag advances by a twelfth of the way each time, and the twelfth lands
// exactly on the target.
constexpr int kParkFrames = 12;
constexpr float kLift = 1.0f;  // the controller lifts a picked shape this far above the finger

GamePlay* Play() {
    return tl::FindObjectOfType<GamePlay>();
}

// Null when no game is found or the game has no rotation control; the dump fields below turn that
// into a JSON null instead of failing.
ShapeRotationControl* Rotation() {
    GamePlay* play = Play();
    return play ? play->shapeRotationControl.get() : nullptr;
}

// Plays the drag as pointer events, so the shape goes through the same input path as a player's
// finger. The press is sent at once; the returned step then sends one event per call: calls 1 to
// 12 move, call 13 releases and call 14 reports the end.
CommandResult Park(int slot) {
    GamePlay* play = Play();
    if (!play || !play->spawner || !play->saveBox) return CommandResult::Fail("park: no game in progress");
    auto& slots = play->spawner->ShapeContainers;
    // Checked against the slots that exist now, since the check made at registration knows only
    // the fixed range 0 to 2.
    if (slot < 0 || slot >= int(slots.size())) return CommandResult::Fail("park: the slot is 0, 1 or 2");
    ShapeInfo* shape = BlockShapeSpawner::ShapeIn(slots[slot]);
    if (!shape) return CommandResult::Fail("park: slot " + std::to_string(slot) + " holds no shape");
    tl::Vector2 from = shape->transform()->position().xy();
    // With a collider, the press goes to the centre of its bounds, which need not be the
    // transform's position.
    if (tl::BoxCollider2D* box = shape->BoxColl2D()) from = box->bounds().center;
    // The finger ends below the hold slot by the lift, so the lifted shape covers the slot.
    tl::Vector2 to = play->saveBox->transform()->position().xy() - tl::Vector2{0, kLift};
    // Pointer events take pixels, so both ends are converted here, once; a camera change during
    // the drag would not be followed.
    tl::Vector2 a = tl::Camera::WorldToPixel(from), b = tl::Camera::WorldToPixel(to);
    tl::Input::PushPointer(tl::RawInputEvent::Type::PointerDown, a);
    // The counter is shared because the lambda is not mutable and could not change a captured int;
    // copies of the lambda also go on counting together.
    auto k = std::make_shared<int>(0);
    return CommandResult::Until([k, a, b] {
        ++*k;
        // Call 3 places the pointer at 3/12, a quarter of the way; call 12 gives a fraction of 1,
        // so the release that follows happens where the last move ended.
        if (*k <= kParkFrames) {
            tl::Input::PushPointer(tl::RawInputEvent::Type::PointerMove,
                                   tl::Vector2::Lerp(a, b, float(*k) / kParkFrames));
            return false;
        }
        if (*k == kParkFrames + 1) {
            tl::Input::PushPointer(tl::RawInputEvent::Type::PointerUp, b);
            return false;
        }
        return true;
    });
}

// Gives null without a rotation control, otherwise an array with one entry per slot. A missing
// slot parent still adds a null entry, so an index in the array stays the slot's number.
template <typename F>
Json PerSlot(F f) {
    ShapeRotationControl* rot = Rotation();
    if (!rot) return nullptr;
    Json out = Json::array();
    for (auto& p : rot->shapeParents)
        out.push_back(p ? f(p.get()) : Json());
    return out;
}

}  // namespace

void RegisterRotationHooks() {
    using tl::script::ScriptRunner;
    ScriptRunner::RegisterCommand("park", {"i", [](const ScriptCall& c) { return Park(c.Int(0)); },
                                           [](const ScriptCall& c) -> std::string {
                                               // Looks at the number alone, so it needs no running
                                               // game; Park makes the checks that do.
                                               int s = c.Int(0);
                                               return s >= 0 && s <= 2 ? "" : "park: the slot is 0, 1 or 2";
                                           }});

    using tl::script::Dump::RegisterField;
    RegisterField("rotations", []() -> Json {
        ShapeRotationControl* rot = Rotation();
        return rot ? Json(rot->NumberRotation()) : Json();
    });
    RegisterField("rotationMode", []() -> Json {
        ShapeRotationControl* rot = Rotation();
        return rot ? Json(rot->RotaitonEnable()) : Json();
    });
    RegisterField("slotRecords", [] { return PerSlot([](ShapeParent* p) { return Json(p->shapeID); }); });
    RegisterField("badges", [] { return PerSlot([](ShapeParent* p) { return Json(p->BadgeShown()); }); });
    // Null stands both for no game and for a hold slot without a shape parent.
    RegisterField("holdRecord", []() -> Json {
        GamePlay* play = Play();
        ShapeParent* p = play && play->saveBox ? play->saveBox->shapeParent.get() : nullptr;
        return p ? Json(p->shapeID) : Json();
    });
    RegisterField("rotationOffer", []() -> Json {
        ShapeRotationControl* rot = Rotation();
        return rot ? Json(rot->IsOfferShown()) : Json();
    });
    RegisterField("holdHint", []() -> Json {
        GamePlay* play = Play();
        HelpSaveBlock* h = play ? play->helpSaveBlock.get() : nullptr;
        if (!h) return nullptr;
        // Asks for activity in the hierarchy, so a hand under an inactive parent counts as not
        // shown.
        bool hand = h->imgHand && h->imgHand->gameObject()->activeInHierarchy();
        return {{"running", h->IsRunning()}, {"isComplete", h->IsComplete()}, {"handShown", hand}};
    });
}
