/*
 * Converts tick counts to calendar dates and back, reads the device and monotonic clocks, and
 * writes and parses date text by culture. A device reading runs from SourceUtcTicks through the
 * test offset and the clamp, and UtcOffsetAt then shifts it to local time. The unbiased clock
 * takes the same source once and adds monotonic time to it. Format and Parse walk the same Pattern
 * through Tokens, so a text reads back under the culture that wrote it. Shared state sits in
 * function-local statics, with a mutex around the source and an atomic for the test offset.
 */
#include "platform/device/Clock.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace tl {

namespace {

// Bit 63 alone marks a local time. The ceiling is 2^62, one more than the tick mask, so adding it
// to a small negative tick count gives a value that fits in 62 bits. MaxTicks lies well below it,
// which leaves the top of the range free for such wrapped values.
constexpr uint64_t kLocalMask = 0x8000000000000000ull;
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
constexpr int64_t kTicksCeiling = 0x4000000000000000ll;
constexpr int64_t kDaysTo1970 = DateTime::UnixEpochTicks / DateTime::TicksPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before. The leap
    // day then comes last and the month formula needs no leap case.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, which keeps yoe
    // within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from 1 March: 1 March gives 0, and 29 February gives 337 + 28 = 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era 4 and doe 135080 give 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// Inverse of DaysFromCivil: it goes back to days since 0000-03-01, then peels off era, year, month
// and day.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. The last term matters on the final day of an
    // era: doe 146096 gives 145999 / 365 = 399, where 146000 would give 400 and start a year too
    // many.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 and 11 are January and February, and the year goes
    // up by one again for those two.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

Civil CivilOf(int64_t ticks) {
    return CivilFromDays(ticks / DateTime::TicksPerDay - kDaysTo1970);
}

// The month indexes the table, so it must be within 1 to 12. Century years are leap only when
// divisible by 400: February has 28 days in 1900 and 29 in 2000.
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::mutex& SourceMutex() {
    static std::mutex m;
    return m;
}
std::function<int64_t()>& Source() {
    static std::function<int64_t()> source;
    return source;
}

int64_t SystemUtcTicks() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::UnixEpochTicks +
           std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

// The source runs while the mutex is held. It must not read the device clock or call SetUtcSource
// itself, because the mutex is not recursive.
int64_t SourceUtcTicks() {
    std::lock_guard lock(SourceMutex());
    return Source() ? Source()() : SystemUtcTicks();
}

// What tests moved both clocks forward by.
std::atomic<int64_t>& TestOffset() {
    static std::atomic<int64_t> offset{0};
    return offset;
}

// Only the upper end is limited, so a reading pushed past the year 9999 stays at its last tick.
int64_t Clamped(int64_t ticks) {
    return std::min(ticks, DateTime::MaxTicks);
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             DateTimeKind kind) {
    // Nothing is range-checked here, so callers pass a real date, as Parse does after its checks.
    // 1970-01-01 gives 0 + 719162 days, which is UnixEpochTicks.
    int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    return {(days * 86400 + hour * 3600 + minute * 60 + second) * TicksPerSecond, kind};
}

int DateTime::Year() const {
    return CivilOf(ticks).year;
}
int DateTime::Month() const {
    return CivilOf(ticks).month;
}
int DateTime::Day() const {
    return CivilOf(ticks).day;
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == DateTimeKind::Utc) return *this;
    // An unspecified time is taken to be UTC already: only the kind changes. ToLocalTime reads it
    // the same way.
    if (kind == DateTimeKind::Unspecified) return {ticks, DateTimeKind::Utc};
    // The offset at the local reading is found through a first guess of the instant.
    int64_t guess = ticks - Clock::UtcOffsetAt(ticks);
    // The second lookup matters near a change of offset. Say a zone goes from +1 to +2 at 01:00
    // UTC and the local time is 01:30: the first lookup, at 01:30 UTC, finds +2 and guesses 23:30,
    // where the offset is +1, so the result is 00:30 UTC. The first offset alone would be an hour
    // out.
    return {ticks - Clock::UtcOffsetAt(guess), DateTimeKind::Utc};
}

DateTime DateTime::ToLocalTime() const {
    if (kind == DateTimeKind::Local) return *this;
    return {ticks + Clock::UtcOffsetAt(ticks), DateTimeKind::Local};
}

int64_t DateTime::ToBinary() const {
    if (kind == DateTimeKind::Local) {
        int64_t utc = ToUniversalTime().ticks;
        // East of UTC, the first hours of year 1 fall before tick 0 in UTC. Adding 2^62 keeps the
        // sign out of the kind bits, and FromBinary takes it off again.
        if (utc < 0) utc += kTicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(utc) | kLocalMask);
    }
    // Only kinds 0 and 1 get here, so bit 63 stays clear and cannot be mistaken for the local
    // mark.
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62));
}

DateTime DateTime::FromBinary(int64_t data) {
    uint64_t bits = static_cast<uint64_t>(data);
    if (bits & kLocalMask) {
        int64_t utc = static_cast<int64_t>(bits & kTicksMask);
        // A local time just after year 1 wrapped around when stored; unwrap it.
        if (utc > kTicksCeiling - TicksPerDay) utc -= kTicksCeiling;
        // The offset comes from the zone in force at reading, not at writing: a time stored as
        // 12:00 at +2 reads back as 11:00 at +1.
        int64_t local = utc + Clock::UtcOffsetAt(utc);
        // If the offset pushes the time past either end of the range, a whole day is added or
        // removed, which keeps the time of day.
        if (local < 0) local += TicksPerDay;
        if (local > MaxTicks) local -= TicksPerDay;
        return {local, DateTimeKind::Local};
    }
    auto kind = static_cast<DateTimeKind>(bits >> 62);
    return {static_cast<int64_t>(bits & kTicksMask), kind};
}

// ---- clocks

DateTime Clock::UtcNow() {
    return {Clamped(SourceUtcTicks() + TestOffset().load()), DateTimeKind::Utc};
}
DateTime Clock::Now() {
    return UtcNow().ToLocalTime();
}

int64_t Clock::UtcOffsetAt(int64_t utcTicks) {
    // Ticks become Unix seconds for localtime_r. tm_gmtoff is in seconds east of UTC and includes
    // daylight saving; if the conversion fails, local time equals UTC.
    int64_t secs = utcTicks / TimeSpan::TicksPerSecond - DateTime::UnixEpochTicks / TimeSpan::TicksPerSecond;
    time_t t = static_cast<time_t>(secs);
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

std::string Clock::TimeZoneName() {
    // TZ may start with a colon, which is not part of the name.
    if (const char* tz = std::getenv("TZ"); tz && *tz) return tz[0] == ':' ? tz + 1 : tz;
    std::ifstream in("/etc/timezone");
    std::string name;
    if (in && std::getline(in, name) && !name.empty()) return name;
    char buf[512];
    ssize_t n = readlink("/etc/localtime", buf, sizeof buf - 1);
    if (n > 0) {
        // readlink does not terminate the buffer, so the string is built from the returned length.
        // A link to /usr/share/zoneinfo/Europe/Paris yields "Europe/Paris".
        std::string link(buf, static_cast<size_t>(n));
        auto at = link.find("zoneinfo/");
        if (at != std::string::npos) return link.substr(at + 9);
    }
    return "UTC";
}

void Clock::ReloadTimeZone() {
    // localtime_r is not required to look at TZ again, so this must run after the variable changes
    // for UtcOffsetAt to follow it.
    tzset();
}

namespace {
struct UnbiasedBase {
    bool set = false;
    int64_t utc = 0;
    std::chrono::steady_clock::time_point steady;
};
UnbiasedBase& Base() {
    static UnbiasedBase base;
    return base;
}
}  // namespace

DateTime Clock::UnbiasedUtcNow() {
    // Read the device clock once, then only count monotonic time on top of it.
    auto& b = Base();
    // Both clocks are read together, so the elapsed time counts from the same moment as the stored
    // UTC. Later changes to the device clock have no effect until ResetUnbiased.
    if (!b.set) {
        b.utc = SourceUtcTicks();
        b.steady = std::chrono::steady_clock::now();
        b.set = true;
    }
    auto elapsed = std::chrono::steady_clock::now() - b.steady;
    // The test offset is added on top, not read into the base: a move after the first
    // reading still shows.
    return {Clamped(b.utc + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100 +
                    TestOffset().load()),
            DateTimeKind::Utc};
}

void Clock::ResetUnbiased() {
    Base().set = false;
}

void Clock::AdvanceForTests(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0)) return;
    // Capped at a thousand years: the readings stay far inside the date range.
    auto ticks = static_cast<int64_t>(std::min(seconds, 1000.0 * 366 * 86400) * TimeSpan::TicksPerSecond);
    int64_t old = TestOffset().load();
    // A failed exchange reloads old, so the capped sum is worked out afresh and parallel advances
    // all count. The sum fits in 64 bits, because old never exceeds MaxTicks.
    while (!TestOffset().compare_exchange_weak(old, std::min(old + ticks, DateTime::MaxTicks))) {
    }
}

int64_t Clock::TestOffsetTicks() {
    return TestOffset().load();
}

void Clock::ResetTestOffset() {
    TestOffset().store(0);
}

DateTime Clock::UnbiasedNow() {
    return UnbiasedUtcNow().ToLocalTime();
}

// A base already taken by the unbiased clock keeps the old source's reading until ResetUnbiased.
void Clock::SetUtcSource(std::function<int64_t()> source) {
    std::lock_guard lock(SourceMutex());
    Source() = std::move(source);
}

// ---- culture text

std::string CultureDateTime::CurrentCulture() {
    const char* value = nullptr;
    // The first variable that is set and not empty wins, so LC_ALL overrides the others.
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value) return "";
    std::string s(value);
    // "de_DE.UTF-8" is cut to "de_DE" and then becomes "de-DE".
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return "";
    for (char& c : s)
        if (c == '_') c = '-';
    return s;
}

std::string CultureDateTime::Pattern(std::string_view culture) {
    std::string lang(culture.substr(0, culture.find('-')));
    if (culture.empty()) return "MM/dd/yyyy HH:mm:ss";
    if (lang == "en") {
        // Bare "en" counts as American, while other English cultures such as "en-GB" put the day
        // first. Languages not listed below fall through to the invariant pattern.
        if (culture == "en-US" || culture == "en" || culture == "en-PH") return "M/d/yyyy h:mm:ss tt";
        return "dd/MM/yyyy HH:mm:ss";
    }
    if (lang == "de") return "dd.MM.yyyy HH:mm:ss";
    if (lang == "ru") return "dd.MM.yyyy H:mm:ss";
    if (lang == "tr") return "d.MM.yyyy HH:mm:ss";
    if (lang == "es") return "dd/MM/yyyy H:mm:ss";
    if (lang == "fr" || lang == "it" || lang == "pt" || lang == "vi" || lang == "ar")
        return "dd/MM/yyyy HH:mm:ss";
    if (lang == "id") return "dd/MM/yyyy HH.mm.ss";
    if (lang == "ja") return "yyyy/MM/dd H:mm:ss";
    if (lang == "zh") return "yyyy/M/d H:mm:ss";
    if (lang == "ko") return "yyyy-MM-dd H:mm:ss";
    return "MM/dd/yyyy HH:mm:ss";
}

namespace {

// Splits a pattern into runs of one letter (fields) and literal characters.
template <typename Fn>
void Tokens(std::string_view pattern, Fn&& fn) {
    // "M/d/yyyy" yields M with 1, "/", d with 1, "/" and y with 4.
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        size_t j = i;
        while (j < pattern.size() && pattern[j] == c)
            ++j;
        if (std::string_view("dMyhHmst").find(c) != std::string_view::npos) {
            fn(c, static_cast<int>(j - i), std::string_view{});
        } else {
            fn('\0', 0, pattern.substr(i, j - i));
        }
        i = j;
    }
}

}  // namespace

std::string CultureDateTime::Format(const DateTime& t, std::string_view culture) {
    Civil c = CivilOf(t.ticks);
    std::string out;
    auto num = [&](int v, int width) {
        std::string s = std::to_string(v);
        // Pads but never cuts: year 33 under yyyy becomes "0033".
        if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
        out += s;
    };
    // The temporary pattern string lives until this whole call ends, so the literal views passed
    // to the callback stay valid.
    Tokens(Pattern(culture), [&](char f, int n, std::string_view lit) {
        switch (f) {
            case 'd':
                num(c.day, n);
                break;
            case 'M':
                num(c.month, n);
                break;
            case 'y':
                num(c.year, n);
                break;
            case 'H':
                num(t.Hour(), n);
                break;
            case 'h':
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                num(t.Hour() % 12 == 0 ? 12 : t.Hour() % 12, n);
                break;
            case 'm':
                num(t.Minute(), n);
                break;
            case 's':
                num(t.Second(), n);
                break;
            case 't':
                out += t.Hour() < 12 ? "AM" : "PM";
                break;
            default:
                out += lit;
        }
    });
    return out;
}

std::optional<DateTime> CultureDateTime::Parse(std::string_view text, std::string_view culture) {
    // A field that is never read stays at -1 and fails the range checks at the end.
    int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
    int pm = -1;  // -1: 24-hour field, 0 AM, 1 PM
    bool twelve = false;
    size_t at = 0;
    bool ok = true;
    auto readNumber = [&](int minDigits, int maxDigits) {
        size_t start = at;
        int v = 0;
        while (at < text.size() && at - start < static_cast<size_t>(maxDigits) &&
               std::isdigit(static_cast<unsigned char>(text[at])))
            v = v * 10 + (text[at++] - '0');
        if (at - start < static_cast<size_t>(minDigits)) ok = false;
        return v;
    };
    Tokens(Pattern(culture), [&](char f, int n, std::string_view lit) {
        // Tokens cannot be stopped early, so after a failure the remaining fields do nothing. This
        // also keeps at within the text, since substr throws when it starts beyond the end.
        if (!ok) return;
        // A single letter takes one or two digits, a doubled one exactly two, and a year exactly
        // four.
        int minD = n >= 2 ? 2 : 1, maxD = f == 'y' ? 4 : 2;
        if (f == 'y') minD = 4;
        switch (f) {
            case 'd':
                day = readNumber(minD, maxD);
                break;
            case 'M':
                month = readNumber(minD, maxD);
                break;
            case 'y':
                year = readNumber(minD, maxD);
                break;
            case 'H':
                hour = readNumber(minD, maxD);
                break;
            case 'h':
                hour = readNumber(minD, maxD);
                twelve = true;
                break;
            case 'm':
                minute = readNumber(minD, maxD);
                break;
            case 's':
                second = readNumber(minD, maxD);
                break;
            case 't':
                if (text.substr(at, 2) == "AM")
                    pm = 0;
                else if (text.substr(at, 2) == "PM")
                    pm = 1;
                else
                    ok = false;
                at += 2;
                break;
            default:
                if (text.substr(at, lit.size()) != lit) ok = false;
                at += lit.size();
        }
    });
    // Leftover text is a failure too, so a longer stamp is not accepted by its beginning.
    if (!ok || at != text.size()) return std::nullopt;
    if (twelve) {
        if (hour < 1 || hour > 12 || pm < 0) return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    // The month is checked before DaysInMonth uses it as an index, so the order of these tests
    // matters.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // The text carries no zone and is taken as local, while Format writes ticks unconverted, so a
    // round trip needs a local time going in. Fractions of a second are lost.
    return DateTime::FromParts(year, month, day, hour, minute, second, DateTimeKind::Local);
}

}  // namespace tl
