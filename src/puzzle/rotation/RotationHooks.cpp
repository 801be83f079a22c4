// The rotation stock, mode, slot records, badges and offer in the dump.
#include "platform/script/Dump.h"
#include "puzzle/PuzzleHooks.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"

namespace {

using Json = nlohmann::json;

ShapeRotationControl* Rotation() {
    GamePlay* play = PuzzleHooks::Play();
    return play ? play->shapeRotationControl.get() : nullptr;
}

// Applies f to each tray slot in order. Without a rotation control the whole result is null; an
// unset slot gives a null entry instead of being skipped, so positions still match slots: with the
// second of three unset, the result is [a, null, c].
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

void PuzzleHooks::RegisterRotation() {
    using tl::script::Dump::RegisterField;
    // The total the player may use, lent turns included, not just the stored stock.
    RegisterField("rotations", []() -> Json {
        ShapeRotationControl* rot = Rotation();
        return rot ? Json(rot->NumberRotation()) : Json();
    });
    RegisterField("rotationMode", []() -> Json {
        ShapeRotationControl* rot = Rotation();
        return rot ? Json(rot->RotaitonEnable()) : Json();
    });
    // The kind as dealt, not as turned: a shape dealt as 4 still reports 4 after a turn.
    RegisterField("slotRecords", [] { return PerSlot([](ShapeParent* p) { return Json(p->shapeID); }); });
    RegisterField("badges", [] { return PerSlot([](ShapeParent* p) { return Json(p->BadgeShown()); }); });
    RegisterField("rotationOffer", []() -> Json {
        ShapeRotationControl* rot = Rotation();
        return rot ? Json(rot->IsOfferShown()) : Json();
    });
}
