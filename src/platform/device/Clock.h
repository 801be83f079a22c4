// Date-times and clocks. A DateTime is a count of 100 ns ticks since 0001-01-01 00:00:00
// with a kind (unspecified, UTC or local), laid out so that its 64-bit binary form is the
// one the preference store keeps. Local times follow the process's time zone (TZ).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

struct TimeSpan {
    int64_t ticks = 0;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static TimeSpan FromSeconds(double s) { return {static_cast<int64_t>(s * TicksPerSecond)}; }
    double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    friend auto operator<=>(TimeSpan, TimeSpan) = default;
};

struct DateTime {
    static constexpr int64_t TicksPerSecond = TimeSpan::TicksPerSecond;
    static constexpr int64_t TicksPerDay = 86400 * TicksPerSecond;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    // 1970-01-01 00:00:00
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime MinValue() { return {}; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks / (3600 * TicksPerSecond) % 24); }
    int Minute() const { return static_cast<int>(ticks / (60 * TicksPerSecond) % 60); }
    int Second() const { return static_cast<int>(ticks / TicksPerSecond % 60); }

    DateTime AddSeconds(double s) const { return {ticks + TimeSpan::FromSeconds(s).ticks, kind}; }
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // The 64-bit form: bits 63-62 the kind, bits 61-0 the ticks; a local time is kept as
    // its UTC instant with only bit 63 set, so it reads back right in any time zone.
    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t data);

    friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return {a.ticks - b.ticks}; }
    // Compares clock readings by ticks alone: the kind is not looked at.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks == b.ticks; }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.ticks <=> b.ticks; }
};

struct Clock {
    // The device clock, which the player may set at will.
    static DateTime UtcNow();
    static DateTime Now();
    // Offset of local time from UTC at a UTC instant, in ticks.
    static int64_t UtcOffsetAt(int64_t utcTicks);
    // The zone's name (TZ, else /etc/timezone or /etc/localtime), "UTC" when unknown.
    static std::string TimeZoneName();
    // Re-reads TZ after a change of zone.
    static void ReloadTimeZone();

    // A clock the player cannot move during a run: the device clock read once at the
    // first call, advanced by the monotonic clock since. Local time in the current zone.
    static DateTime UnbiasedNow();
    static DateTime UnbiasedUtcNow();

    // Tests: replaces the device clock (UTC ticks). Null restores.
    static void SetUtcSource(std::function<int64_t()> source);
    // Tests: the unbiased clock reads the device clock again at its next call.
    static void ResetUnbiased();
    // Tests: moves the device clock and the unbiased clock forward together by `seconds`
    // (an offset added to both readings; never backwards). The offset so far, in ticks.
    static void AdvanceForTests(double seconds);
    static int64_t TestOffsetTicks();
    // Tests: drops the offset.
    static void ResetTestOffset();
};

// Date-time text in a culture's general form (short date, then long time), written and read
// with the same culture. The culture comes from LC_ALL / LC_TIME / LANG ("de_DE.UTF-8").
struct CultureDateTime {
    static std::string CurrentCulture();  // "en-US", "de-DE", ...; "" for the invariant culture
    static std::string Format(const DateTime& t, std::string_view culture);
    static std::string Format(const DateTime& t) { return Format(t, CurrentCulture()); }
    // Nullopt when the text does not parse in that culture (a stamp from another culture).
    static std::optional<DateTime> Parse(std::string_view text, std::string_view culture);
    static std::optional<DateTime> Parse(std::string_view text) { return Parse(text, CurrentCulture()); }
    // The pattern used: d/M day and month, yyyy year, h/H hour (12/24), mm minutes, ss seconds,
    // tt the AM/PM mark, doubled letters zero-padded ("M/d/yyyy h:mm:ss tt").
    static std::string Pattern(std::string_view culture);
};

}  // namespace tl
