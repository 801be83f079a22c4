/*
 * Counts taps against a countdown and stores the unlocked state in the preferences. The first tap
 * opens the time window, Update runs it down, and enough taps before it reaches zero set the flag.
 * Once the flag is set, taps skip the counting and show the panel.
 */
#include "debug/HackCode.h"

#include <algorithm>

#include "debug/PopupHack.h"
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"

namespace Tessaloom::UI::Hack {

bool HackCode::IsHackActive() {
    return ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_HACK_ACTIVE);
}

void HackCode::SetIsHackActive(bool value) {
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_HACK_ACTIVE, value);
    tl::PlayerPrefs::Save();
}

void HackCode::Awake() {
    clickCount = std::max(clickCount, kMinClickCount);
    // The window grows with the count: 20 taps need at least 5 seconds, so a configured 4 is
    // raised to 5.
    clickTime = std::max(clickTime, float(clickCount) * kMinSecondsPerClick);
}

void HackCode::Update() {
    // Unscaled time keeps the window the same length when game time is slowed or paused.
    if (time > 0) time = std::max(0.0f, time - tl::Time::unscaledDeltaTime);
}

void HackCode::OnClick_HackCode() {
    if (IsHackActive()) {
        if (hackControl) hackControl->Show();
        return;
    }
    // An expired window makes this tap the first of a new series. Later taps do not extend the
    // window, so the whole series must fit in clickTime.
    if (time <= 0) {
        clickNumber = 1;
        time = clickTime;
        return;
    }
    // The tap that completes the series unlocks without opening; the next one opens.
    if (++clickNumber >= clickCount) SetIsHackActive(true);
}

void HackCode::OnClick_DeactiveHack() {
    SetIsHackActive(false);
    // Zero alpha makes the image invisible again.
    if (imgHackCode) imgHackCode->SetColor(tl::Color(1, 1, 1, 0));
    // Removes the entry too, so the store is left without the key rather than with a stored false.
    tl::PlayerPrefs::DeleteKey(PrefKeys::KEY_IS_HACK_ACTIVE);
    tl::PlayerPrefs::Save();
}

}  // namespace Tessaloom::UI::Hack
