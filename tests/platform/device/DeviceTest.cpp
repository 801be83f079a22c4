/*
 * Checks what the platform layer reads from the machine: culture-dependent date text, the device
 * and unbiased clocks, time zone, language, identity, network state and the opening of URLs. Many
 * of these answers depend on environment variables or on static overrides, which outlive a single
 * test. Tests therefore change variables through EnvGuard, which restores them on scope exit, and
 * reset clock sources, forced reachability and the URL opener by hand before they end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/device/Clock.h"
#include "platform/device/Device.h"

using tl::Clock;
using tl::CultureDateTime;
using tl::DateTime;
using tl::Device;

namespace {
// Changes environment variables for one scope. Every Set records the previous value first, and the
// destructor puts them all back.
struct EnvGuard {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void Set(const char* name, const char* value) {
        const char* old = getenv(name);
        // Copies the old text, since the pointer from getenv may not survive the next setenv.
        // nullopt records that the variable was unset, which is not the same as empty.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        // Goes backwards so that the oldest value wins when one name was set twice, as TZ is in
        // the zone test.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        // The zone is read from TZ on reload, so restoring the variable alone would leave the
        // changed zone in force.
        Clock::ReloadTimeZone();
    }
};
}  // namespace

TEST(Clock, CultureTextRoundTripsAndRefusesOtherCultures) {
    // A one-digit day and month and an afternoon hour make the cultures differ in order, padding,
    // separators and hour form.
    const DateTime t = DateTime::FromParts(2026, 3, 7, 14, 5, 9, tl::DateTimeKind::Local);
    struct Case {
        const char* culture;
        const char* text;
    } cases[] = {
        {"en-US", "3/7/2026 2:05:09 PM"}, {"en-GB", "07/03/2026 14:05:09"}, {"de-DE", "07.03.2026 14:05:09"},
        {"fr-FR", "07/03/2026 14:05:09"}, {"ja-JP", "2026/03/07 14:05:09"}, {"id-ID", "07/03/2026 14.05.09"},
        {"", "03/07/2026 14:05:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.culture);
        EXPECT_EQ(CultureDateTime::Format(t, c.culture), c.text);
        auto back = CultureDateTime::Parse(c.text, c.culture);
        // Stops this test before the dereference below if the text did not parse.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ticks, t.ticks);
    }
    // Midnight and noon in the 12-hour form.
    auto midnight = DateTime::FromParts(2026, 1, 1, 0, 0, 0);
    EXPECT_EQ(CultureDateTime::Format(midnight, "en-US"), "1/1/2026 12:00:00 AM");
    EXPECT_EQ(CultureDateTime::Parse("1/1/2026 12:00:00 AM", "en-US")->ticks, midnight.ticks);
    // 12 PM is hour 12, where simply adding 12 for PM would give 24.
    EXPECT_EQ(CultureDateTime::Parse("1/1/2026 12:00:00 PM", "en-US")->Hour(), 12);

    // Unparsable: a stamp of another culture, garbage, impossible dates.
    for (auto [text, culture] : {std::pair{"07.03.2026 14:05:09", "en-US"},
                                 {"3/7/2026 2:05:09 PM", "de-DE"},
                                 {"", "en-US"},
                                 {"31.02.2026 10:00:00", "de-DE"},
                                 {"3/7/2026 13:05:09 PM", "en-US"},
                                 {"07.03.2026 14:05:09 extra", "de-DE"}})
        EXPECT_FALSE(CultureDateTime::Parse(text, culture)) << text << " in " << culture;

    EnvGuard env;
    // LC_ALL outranks LC_TIME, so it has to be gone before LC_TIME can decide.
    env.Set("LC_ALL", nullptr);
    env.Set("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(CultureDateTime::CurrentCulture(), "de-DE");
    env.Set("LC_ALL", "C");
    EXPECT_EQ(CultureDateTime::CurrentCulture(), "");
}

TEST(Clock, UnbiasedClockIgnoresDeviceClockChanges) {
    int64_t device = DateTime::FromParts(2026, 5, 1, 12, 0, 0).ticks;
    // Captures the local by reference, so changing device moves the clock. The source has to be
    // removed before this function returns.
    Clock::SetUtcSource([&] { return device; });
    Clock::ResetUnbiased();
    DateTime first = Clock::UnbiasedUtcNow();
    device += 3 * DateTime::TicksPerDay;  // the player moves the clock
    // Real time has to pass, because the unbiased clock must advance by elapsed time and not by
    // the changed source.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DateTime later = Clock::UnbiasedUtcNow();
    EXPECT_EQ(Clock::UtcNow().ticks, device);
    double moved = (later - first).TotalSeconds();
    // Allows a millisecond of rounding below the 20 ms sleep. The upper bound is far less than the
    // three days added to the device clock.
    EXPECT_GE(moved, 0.019);
    EXPECT_LT(moved, 5);
    Clock::SetUtcSource(nullptr);
    Clock::ResetUnbiased();
}

TEST(Clock, LocalTimeFollowsTheZone) {
    EnvGuard env;
    // POSIX zone strings count westwards, so UTC-7 lies seven hours ahead of UTC and 02:00 becomes
    // 09:00.
    env.Set("TZ", "UTC-7");
    Clock::ReloadTimeZone();
    auto utc = DateTime::FromParts(2026, 12, 18, 2, 0, 0, tl::DateTimeKind::Utc);
    EXPECT_EQ(utc.ToLocalTime().Hour(), 9);
    EXPECT_EQ(utc.ToLocalTime().ToUniversalTime().ticks, utc.ticks);
    EXPECT_EQ(Clock::TimeZoneName(), "UTC-7");
    // Through a daylight-saving change in a real zone, when its data is installed.
    if (std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) {
        env.Set("TZ", "Europe/Berlin");
        Clock::ReloadTimeZone();
        // Summer time in Berlin is UTC+2 and winter time UTC+1, so noon UTC is 14 and 13 o'clock.
        EXPECT_EQ(DateTime::FromParts(2026, 7, 1, 12, 0, 0, tl::DateTimeKind::Utc).ToLocalTime().Hour(), 14);
        EXPECT_EQ(DateTime::FromParts(2026, 1, 1, 12, 0, 0, tl::DateTimeKind::Utc).ToLocalTime().Hour(), 13);
    }
}

TEST(Device, LanguageAndRegionFromTheEnvironment) {
    // The rows cover an encoding and a modifier that must be dropped, a list whose first entry
    // counts, Chinese told apart by region, and a language whose code is read though its name is
    // Unknown.
    struct Case {
        const char* lang;
        const char* code;
        const char* region;
        const char* name;
    } cases[] = {
        {"pt_BR.UTF-8", "pt", "BR", "Portuguese"},
        {"zh_TW.UTF-8", "zh", "TW", "ChineseTraditional"},
        {"zh_CN.UTF-8", "zh", "CN", "ChineseSimplified"},
        {"zh_HK", "zh", "HK", "ChineseTraditional"},
        {"vi_VN", "vi", "VN", "Vietnamese"},
        {"C", "en", "", "English"},
        {"de_AT.UTF-8@euro", "de", "AT", "German"},
        {"sw_KE", "sw", "KE", "Unknown"},
        {"fr:en", "fr", "", "French"},
    };
    EnvGuard env;
    // Clears the other variables so that only LANGUAGE, set for each row, decides the answer.
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", nullptr);
    for (const auto& c : cases) {
        env.Set("LANGUAGE", c.lang);
        EXPECT_EQ(Device::SystemLanguageCode(), c.code) << c.lang;
        EXPECT_EQ(Device::SystemRegion(), c.region) << c.lang;
        EXPECT_EQ(Device::SystemLanguage(), c.name) << c.lang;
    }
}

TEST(Device, IdentityAndFacts) {
    EXPECT_EQ(tl::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(tl::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    std::string id = Device::UniqueIdentifier();
    // The identifier is 32 lowercase hex digits and stays the same on a second call.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Device::UniqueIdentifier(), id);
    std::ifstream machine("/etc/machine-id");
    std::string raw;
    // The file may be absent, so the comparison runs only where it can be read. The identifier
    // must not be a piece of the raw machine id.
    if (machine >> raw) {
        EXPECT_EQ(raw.find(id), std::string::npos);
    }
    EXPECT_FALSE(Device::AppVersion().empty());
    Device::SetScreenSize(720, 1280);
    EXPECT_EQ(Device::ScreenWidth(), 720);
    Device::ForceReachability(0);
    EXPECT_EQ(Device::InternetReachability(), tl::NetworkReachability::NotReachable);
    // -1 lifts the forced value; it would otherwise carry over into later tests.
    Device::ForceReachability(-1);
}

TEST(Device, TheEnvironmentPinsReachabilityAndAForcedValueWinsOverIt) {
    using tl::NetworkReachability;
    EnvGuard env;
    env.Set("TESSALOOM_NETWORK", nullptr);
    Device::ForceReachability(-1);
    // Read with neither variable nor forced value in place, as the answer expected when a setting
    // is not recognised.
    const NetworkReachability detected = Device::InternetReachability();
    Debug::SetEchoToStderr(false);
    const struct {
        const char* setting;
        int forced;
        NetworkReachability expected;
    } cases[] = {
        {"offline", -1, NetworkReachability::NotReachable},
        {"online", -1, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"offline", 1, NetworkReachability::ReachableViaCarrierDataNetwork},
        {"online", 0, NetworkReachability::NotReachable},
        {"sometimes", -1, detected},
        {"", -1, detected},
    };
    for (const auto& c : cases) {
        env.Set("TESSALOOM_NETWORK", c.setting);
        Device::ForceReachability(c.forced);
        EXPECT_EQ(Device::InternetReachability(), c.expected) << "'" << c.setting << "' forced " << c.forced;
    }
    Debug::SetEchoToStderr(true);
    Device::ForceReachability(-1);
}

TEST(Device, OpenUrlStartsTheOpenerWithoutAShell) {
    // The process id keeps test runs that go on side by side out of each other's directory.
    std::string dir = ::testing::TempDir() + "tessaloom-open-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::string script = dir + "/opener", out = dir + "/args";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << "'\n";
    }
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    Device::SetUrlOpener(script);

    // A shell would run the $(...) part and create the file pwned. Passed on directly, the URL
    // arrives as one unchanged argument.
    const std::string tricky =
        "https://play.google.com/store/apps/details?id=x&a=$(touch%20" + dir + "/pwned)";
    ASSERT_TRUE(Device::OpenURL(tricky));
    // The opener is a separate process, so its output is awaited for about two seconds at most.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The redirection creates the file before printf fills it, so its existence alone does not
    // mean that the lines are there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, tricky);
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));

    Debug::SetEchoToStderr(false);
    // Covers other schemes, a space, a missing host and a line break behind an otherwise openable
    // address.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a.example/x y",
                            "ftp://a.example/", "http://", "market://details?id=ok\n--flag", "intent://x"})
        EXPECT_FALSE(Device::OpenURL(bad)) << bad;
    Debug::SetEchoToStderr(true);
    EXPECT_TRUE(Device::IsOpenableUrl("market://details?id=com.tessaloom.game"));
    // The script is about to be deleted, so the opener must not point at it any longer.
    Device::SetUrlOpener("xdg-open");
    std::filesystem::remove_all(dir);
}
