// DailyGiftRules: the seven-day calendar's rules without scene objects: when two readings
// fall on different dates, and what a change of date does to the calendar.
#pragma once

#include <array>
#include <optional>

#include "platform/device/Clock.h"

namespace DailyGiftRules {

inline constexpr int kDays = 7;

// The same calendar date: day of month, month and year all equal. A stamp that could not be
// read (nullopt) never matches, so it counts as a date change.
bool IsSameDay(const std::optional<tl::DateTime>& stamp, const tl::DateTime& now);

struct State {
    int day = 0;                      // the gift that can be collected next ("DayInDailyGift")
    bool isClaimDaily = false;        // the gift of the current date has been collected
    bool isShow = false;              // collected through the calendar since the last date change
    std::array<bool, kDays> ticks{};  // collected in this cycle ("istrueClick" + day)
};

// The calendar after a change of date: it moves on one gift only when the last date's gift
// was collected, however many days passed; past the last gift it starts over with every tick
// cleared. The new date starts open and not yet shown.
State AfterDateChange(State s, int lastDay = kDays - 1);

}  // namespace DailyGiftRules
