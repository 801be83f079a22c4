/*
 * Runs a countdown in fixed steps and keeps three things in agreement: timeRemaining, what the bar
 * and text show, and the stored tenths of a second. StartTimer loads the value and ResumeTimer
 * schedules the repeating tick. Each tick goes through ElapseTimer to SetTimeSlider, which either
 * shows and stores the new value or stops the ticks and reports the end to GamePlay.
 */
#include "puzzle/modes/Timer.h"

#include <cmath>
#include <string>

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rules/ModeRules.h"
#include "services/RewardedStandIn.h"

namespace {
constexpr const char* kTick = "ElapseTimer";
}

void Timer::ClearStored() {
    tl::PlayerPrefs::DeleteKey(PrefKeys::KEY_MODE_TIME_LEFT);
}

void Timer::StartTimer() {
    timeRemaining = float(MaxTimeCounter);
    if (tl::PlayerPrefs::HasKey(PrefKeys::KEY_MODE_TIME_LEFT)) {
        // Stored as whole tenths: 437 comes back as 43.7 seconds.
        int tenths = ZorbPlayerPrefs::GetInt(PrefKeys::KEY_MODE_TIME_LEFT, MaxTimeCounter * 10);
        timeRemaining = ModeRules::AddSeconds(float(tenths) / 10.0f, 0, MaxTimeCounter);
    }
    Show();
    Store(true);
    if (timeRemaining > 0)
        ResumeTimer();
    else
        SetTimeSlider(timeRemaining);  // a game stored as it ran out fails again
}

bool Timer::IsHeld() const {
    return RewardedStandIn::Current() != nullptr || tl::Time::timeScale == 0 || (holdWhile && holdWhile());
}

void Timer::ElapseTimer() {
    // The repeating call keeps running while held; just the subtraction is skipped, so no resume
    // is needed afterwards.
    if (IsHeld()) return;
    timeRemaining -= ModeRules::kTick;
    SetTimeSlider(timeRemaining);
}

void Timer::SetTimeSlider(float value) {
    timeRemaining = value;
    if (value > 0) {
        Show();
        Store(false);
        return;
    }
    // Once: the ticks stop here, so the failure is not raised again on the next one.
    timeRemaining = 0;
    PauseTimer();
    Show();
    Store(true);
    if (GamePlay* play = gamePlay.get()) play->OnTimeOver();
}

void Timer::AddSeconds(float secondsToAdd) {
    // Adding time does not restart stopped ticks; after a time-over, ResumeTimer must be called as
    // well.
    timeRemaining = ModeRules::AddSeconds(timeRemaining, secondsToAdd, MaxTimeCounter);
    Show();
    Store(true);
}

void Timer::PauseTimer() {
    if (!ticking_) return;
    CancelInvoke(kTick);
    ticking_ = false;
    Store(true);
}

void Timer::ResumeTimer() {
    // A second repeating call would make the time run twice as fast.
    if (ticking_) return;
    ticking_ = true;
    InvokeRepeating(kTick, ModeRules::kTick, ModeRules::kTick, [this] { ElapseTimer(); });
}

int Timer::GetRemainingTime() const {
    return int(timeRemaining);  // toward zero
}

void Timer::SetTime(float seconds) {
    timeRemaining = seconds;
    Show();
    Store(true);
}

void Timer::Show() {
    float fill = MaxTimeCounter > 0 ? timeRemaining / float(MaxTimeCounter) : 0;
    if (imageProgress) imageProgress->SetFillAmount(fill);
    if (txtSeconds) {
        // Rounded up: the bar reads 0 only once the time is over.
        int shown = int(std::ceil(timeRemaining - 1e-4f));
        std::string text = std::to_string(std::max(shown, 0));
        if (txtSeconds->text() != text) txtSeconds->SetText(text);
    }
}

void Timer::Store(bool always) {
    int tenths = int(std::lround(timeRemaining * 10));
    // While it runs, once a second is enough: a killed game loses less than a second.
    if (!always && storedTenths_ >= 0 && storedTenths_ / 10 == tenths / 10) return;
    if (tenths == storedTenths_) return;
    storedTenths_ = tenths;
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_MODE_TIME_LEFT, tenths);
}
