/*
 * Converts between time units through one table of factors and turns a time span into short
 * countdown text. Convert asks Factor for the multiplier and takes 0 to mean a unit it cannot
 * handle. Factors to and from a year depend on the current UTC year, so the clock is read on each
 * call and the same conversion can differ from one year to the next.
 */
#include "foundations/QuillUtils.h"

#include <cmath>

namespace Quill::Utilities {

namespace {

// "{0:D2}": at least two digits, the sign in front.
std::string D2(long long v) {
    // The sign is set aside so that padding counts digits alone: -5 gives "-05".
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, "0");
    return v < 0 ? "-" + digits : digits;
}

// Factor from one unit to each target, indexed Year..Miniseconds; 0 marks "no such unit".
double Factor(TimeType from, TimeType to) {
    const double D = QuillUtils::DayOnYear();
    const double W = QuillUtils::DayOnYear() / 7;  // integer division: 52
    const double table[8][8] = {
        // Year, Month, Week, Day, Hours, Minutes, Seconds, Miniseconds
        {1, 12, W, D, D * 24, D * 1440, D * 86400, D * 86400000},
        {1.0 / 12, 1, 4, 30, 720, 43200, 2592000, 2592000000.0},
        {1 / W, 0.25, 1, 7, 168, 10080, 604800, 604800000},
        {1 / D, 1.0 / 30, 1.0 / 7, 1, 24, 1440, 86400, 86400000},
        {1 / (D * 24), 1.0 / 720, 1.0 / 168, 1.0 / 24, 1, 60, 3600, 3600000},
        {1 / (D * 1440), 1.0 / 43200, 1.0 / 10080, 1.0 / 1440, 1.0 / 60, 1, 60, 60000},
        {1 / (D * 86400), 1.0 / 2592000, 1.0 / 604800, 1.0 / 86400, 1.0 / 3600, 1.0 / 60, 1, 1000},
        {1 / (D * 86400000), 1.0 / 2592000000.0, 1.0 / 604800000, 1.0 / 86400000, 1.0 / 3600000, 1.0 / 60000,
         1.0 / 1000, 1},
    };
    int f = static_cast<int>(from), t = static_cast<int>(to);
    // None is 0 and the table starts at Year, so units 1 to 8 use indexes 0 to 7: Day to Hours
    // reads table[3][4], which is 24.
    if (f < 1 || f > 8 || t < 1 || t > 8) return 0;
    return table[f - 1][t - 1];
}

}  // namespace

std::string QuillUtils::ToDDHHMMSS(tl::TimeSpan _timeSpan) {
    double s = _timeSpan.TotalSeconds();
    auto days = static_cast<long long>(std::trunc(s / 86400));
    // The remainder drops whole days: 90000 s is 25 hours, so 1 is left and the text is "1d 01h".
    auto hours = static_cast<long long>(std::trunc(s / 3600)) % 24;
    if (days > 0) return std::to_string(days) + "d " + D2(hours) + "h";
    auto minutes = static_cast<long long>(std::trunc(s / 60)) % 60;
    auto seconds = static_cast<long long>(std::trunc(s)) % 60;
    return D2(hours) + ":" + D2(minutes) + ":" + D2(seconds);
}

int QuillUtils::DayOnYear() {
    int year = tl::Clock::UtcNow().Year();
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

double QuillUtils::Convert(double _time, TimeType _type, TimeType _convertType) {
    const double factor = Factor(_type, _convertType);
    return factor == 0 ? -1 : _time * factor;
}

}  // namespace Quill::Utilities
