// Time-unit conversions and the countdown text ("01:02:05", "1d 01h").
#pragma once

#include <string>

#include "platform/device/Clock.h"

namespace Quill::Utilities {

enum class TimeType {
    None = 0,
    Year = 1,
    Month = 2,
    Week = 3,
    Day = 4,
    Hours = 5,
    Minutes = 6,
    Seconds = 7,
    Miniseconds = 8
};

struct QuillUtils {
    // Days and hours from one day up, else hours, minutes and seconds; each part keeps its
    // own sign, so -1.5 s shows "00:00:-01".
    static std::string ToDDHHMMSS(tl::TimeSpan _timeSpan);
    // Days of the current UTC year: 365 or 366.
    static int DayOnYear();

    // -1 for None or an unknown unit on either side. A month is 30 days and 4 weeks;
    // a year is DayOnYear() days and DayOnYear() / 7 weeks.
    static double Convert(double _time, TimeType _type, TimeType _convertType);
    // Convert from one fixed unit, one converter per unit.
    template <TimeType From>
    static double TimeConvert(double _time, TimeType _typeConvert) {
        return Convert(_time, From, _typeConvert);
    }
    static constexpr auto TimeYearConvert = &TimeConvert<TimeType::Year>;
    static constexpr auto TimeMonthConvert = &TimeConvert<TimeType::Month>;
    static constexpr auto TimeWeekConvert = &TimeConvert<TimeType::Week>;
    static constexpr auto TimeDayConvert = &TimeConvert<TimeType::Day>;
    static constexpr auto TimeHoursConvert = &TimeConvert<TimeType::Hours>;
    static constexpr auto TimeMinutesConvert = &TimeConvert<TimeType::Minutes>;
    static constexpr auto TimeSecondsConvert = &TimeConvert<TimeType::Seconds>;
    static constexpr auto TimeMinisecondsConvert = &TimeConvert<TimeType::Miniseconds>;
};

}  // namespace Quill::Utilities
