/*
 * Detects a change of calendar date and advances the daily gift. Enabling, focus changes and a
 * timed poll in Update all lead to CheckIfTimePassMidnight, which compares the stored stamp with
 * the clock, rewrites the stamp and, on a new date, tells the gift popup. checkedDate_ remembers
 * the last date checked, so the poll can skip the full check.
 */
#include "rewards/TimeDailyGift.h"

#include "foundations/VariableSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/device/Clock.h"
#include "rewards/DailyGiftRules.h"
#include "rewards/PopupDailyGift.h"

using namespace tl;

namespace {

// Packs a date into one int that differs for each day: year 2030, month 4, day 9 gives 20300409.
int DateKey(const DateTime& t) {
    return t.Year() * 10000 + t.Month() * 100 + t.Day();
}

}  // namespace

TimeDailyGift* TimeDailyGift::Instance() {
    return Singleton<TimeDailyGift>::Instance();
}

void TimeDailyGift::OnEnable() {
    CheckIfTimePassMidnight();
}

void TimeDailyGift::OnApplicationFocus(bool /*hasFocus*/) {
    // The check comes first: writing the new date straight away would hide a midnight that
    // passed while the game was open.
    CheckIfTimePassMidnight();
}

void TimeDailyGift::Update() {
    // Unscaled time keeps the poll running while the game's time scale is 0.
    sinceCheck_ += Time::unscaledDeltaTime;
    if (sinceCheck_ < checkInterval) return;
    sinceCheck_ = 0;
    // Only a new date costs a store write; the same date costs one clock reading.
    if (DateKey(Clock::UnbiasedNow()) != checkedDate_) CheckIfTimePassMidnight();
}

void TimeDailyGift::CheckIfTimePassMidnight() {
    DateTime now = Clock::UnbiasedNow();
    checkedDate_ = DateKey(now);
    sinceCheck_ = 0;
    std::string stampText = VariableSystem::LastTimeLoginDaily();
    // With no stamp yet, now becomes the stamp, so a first start is compared with itself and does
    // not count as a passed day.
    if (stampText.empty()) {
        stampText = CultureDateTime::Format(now);
        VariableSystem::SetLastTimeLoginDaily(stampText);
    }
    std::optional<DateTime> stamp = CultureDateTime::Parse(stampText);
    if (!stamp)
        Debug::LogWarning("Daily gift: the stamp '{0}' does not read as a date here; counted as a new date",
                          stampText);
    if (DailyGiftRules::IsSameDay(stamp, now)) {
        Debug::Log("Still in same day");
        VariableSystem::SetLastTimeLoginDaily(CultureDateTime::Format(now));
        return;
    }
    Debug::Log("Pass a day");
    // Written before the calendar moves, so a later check on this date finds the new stamp and
    // does not move it again.
    VariableSystem::SetLastTimeLoginDaily(CultureDateTime::Format(now));
    PopupDailyGift* popup = popupDailyGift.get();
    // Without a configured popup the scene is searched; if that finds none, the static call still
    // applies the date change.
    if (!popup) popup = FindObjectOfType<PopupDailyGift>(true);
    if (popup)
        popup->UpdateTimeGiftDay();
    else
        PopupDailyGift::ApplyDateChange(DailyGiftRules::kDays - 1);
}
