/*
 * Works on plain values: AfterDateChange changes its own copy of the state and returns it.
 */
#include "rewards/DailyGiftRules.h"

namespace DailyGiftRules {

bool IsSameDay(const std::optional<tl::DateTime>& stamp, const tl::DateTime& now) {
    return stamp && stamp->Day() == now.Day() && stamp->Month() == now.Month() && stamp->Year() == now.Year();
}

State AfterDateChange(State s, int lastDay) {
    // With lastDay 6, a collected day 6 becomes 7 and wraps to 0.
    if (s.isClaimDaily) ++s.day;
    if (s.day > lastDay) {
        s.ticks.fill(false);
        s.day = 0;
    }
    s.isClaimDaily = false;
    s.isShow = false;
    return s;
}

}  // namespace DailyGiftRules
