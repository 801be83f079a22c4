// Script command `park SLOT`; the held shape, the hold slot's record and its hint in the dump.
#include <string>

#include "platform/core/Camera.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Image.h"
#include "puzzle/PuzzleHooks.h"
#include "puzzle/hold/HelpSaveBlock.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/tray/ShapeInfo.h"

using Json = nlohmann::json;

// Parks by replaying a finger drag from the shape to the hold slot instead of calling
// SaveBlockParent::Park directly. Each missing piece fails with its own message before any drag
// starts.
tl::script::CommandResult PuzzleHooks::Park(int slot) {
    using tl::script::CommandResult;
    GamePlay* play = Play();
    if (!play || !play->spawner || !play->saveBox) return CommandResult::Fail("park: no game in progress");
    // The slot number goes in as text because SlotShape also takes names, such as "hold" below.
    ShapeInfo* shape = SlotShape(play, std::to_string(slot));
    if (!shape) return CommandResult::Fail("park: slot " + std::to_string(slot) + " holds no shape");
    // The finger ends below the hold slot by the lift, so the lifted shape covers the slot.
    tl::Vector2 to = play->saveBox->transform()->position().xy() - tl::Vector2{0, GamePlay::kLift};
    return FingerDrag(PressPixel(shape), tl::Camera::WorldToPixel(to));
}

void PuzzleHooks::RegisterHold() {
    using tl::script::ScriptRunner;
    ScriptRunner::RegisterCommand("park",
                                  {"i", [](const tl::script::ScriptCall& c) { return Park(c.Int(0)); },
                                   [](const tl::script::ScriptCall& c) -> std::string {
                                       // This check rejects a bad slot with a message; an empty
                                       // string means the argument is accepted.
                                       int s = c.Int(0);
                                       return s >= 0 && s <= 2 ? "" : "park: the slot is 0, 1 or 2";
                                   }});

    using tl::script::Dump::RegisterField;
    // Gives -1 when the hold slot has no shape.
    RegisterField("hold", []() -> Json {
        ShapeInfo* s = SlotShape(Play(), "hold");
        return s ? s->ShapeID : -1;
    });
    // The kind recorded by the slot, as opposed to the ShapeID of the shape lying in it, so a dump
    // can show the two side by side. Null without a game or a slot record.
    RegisterField("holdRecord", []() -> Json {
        GamePlay* play = Play();
        ShapeParent* p = play && play->saveBox ? play->saveBox->shapeParent.get() : nullptr;
        return p ? Json(p->shapeID) : Json();
    });
    RegisterField("holdHint", []() -> Json {
        GamePlay* play = Play();
        HelpSaveBlock* h = play ? play->helpSaveBlock.get() : nullptr;
        if (!h) return nullptr;
        // Uses activeInHierarchy, so a hand under a hidden parent counts as not shown. After
        // StopTutorial the entry reads running false, isComplete true and handShown false.
        bool hand = h->imgHand && h->imgHand->gameObject()->activeInHierarchy();
        return {{"running", h->IsRunning()}, {"isComplete", h->IsComplete()}, {"handShown", hand}};
    });
}
