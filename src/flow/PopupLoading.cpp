#include "flow/PopupLoading.h"

#include "platform/core/Time.h"

using namespace tl;

void PopupLoading::Show() {
    RunShow();
    StopAllRoutines();  // one spin, however often it is shown
    StartRoutine(Spin());
}

void PopupLoading::Hide() {
    RunHide();
}

Routine PopupLoading::Spin() {
    while (IsShow()) {
        // Real frame time, as the popup's own animation: it turns while game time stands still.
        if (Transform* t = imgLoading.get())
            t->SetLocalRotation(t->localRotation() + velocity * Time::unscaledDeltaTime);
        co_await NextFrame();
    }
}
