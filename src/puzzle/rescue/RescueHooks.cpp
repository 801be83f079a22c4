// The rescues used and the offer's countdown in the dump.
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "puzzle/PuzzleHooks.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rescue/PopupRescue.h"

void PuzzleHooks::RegisterRescue() {
    using Json = nlohmann::json;
    tl::script::Dump::RegisterField("rescuesUsed", []() -> Json {
        GamePlay* play = Play();
        return play ? Json(play->TotalRescueDone) : Json();
    });
    // Null unless the offer is up and its number is visible. During the first half second of
    // TimeAnimation the number is hidden, ShownTime gives -1, and the field stays null.
    tl::script::Dump::RegisterField("rescueCountdown", []() -> Json {
        PopupRescue* pop = tl::FindObjectOfType<PopupRescue>(true);
        if (!pop || !pop->IsShow() || pop->ShownTime() < 0) return Json();
        return pop->ShownTime();
    });
}
