// The first-play tutorial's progress in the dump.
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "puzzle/PuzzleHooks.h"
#include "puzzle/tutorial/HelpNewControl.h"

// Each dump reads the live control again. The whole field is null when no HelpNewControl is found,
// so a script must expect that; "done" comes from the stored flag, the rest from the control's own
// fields.
void PuzzleHooks::RegisterTutorial() {
    tl::script::Dump::RegisterField("tutorial", []() -> nlohmann::json {
        HelpNewControl* help = tl::FindObjectOfType<HelpNewControl>();
        if (!help) return nullptr;
        return {{"stepIndex", help->StepIndex()},
                {"isHelpDone", help->IsHelpDone()},
                {"isTutClickRotation", help->IsClickedBtnRotation()},
                {"isClickedRotation", help->IsClickedRotation()},
                {"done", help->IsShowHelpNew()}};
    });
}
