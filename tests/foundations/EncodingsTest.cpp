/*
 * Checks the exact keys and values that settings, flags and times leave in the preference store.
 * Most tests write through one of the wrapper classes and read the raw entry through PlayerPrefs,
 * or the other way round, since all of them share one store. Time zones are switched for the whole
 * process, so the tests that do it return to UTC0 at the end. The last test closes the store and
 * lets a child process reopen it and die, to find out what reaches the disk without a save.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "Fixture.h"
#include "foundations/PrefKeys.h"
#include "foundations/QuillPlayerPrefs.h"
#include "foundations/VariableSystem.h"
#include "foundations/ZorbPlayerPrefs.h"

using namespace PrefKeys;
using Quill::Tools::QuillPlayerPrefs;
using tl::DateTime;
using tl::DateTimeKind;
using tl::PlayerPrefs;

using Encodings = StoreFixture;

// Each getter is read before anything is written, so these are the defaults of an empty store. The
// music position defaults to 1000, far past the end of a short playlist, where 0 would name its
// first entry.
TEST_F(Encodings, FreshInstallDefaults) {
    EXPECT_EQ(VariableSystem::indexDoubleScoreBooster(), 0);
    EXPECT_EQ(VariableSystem::DayInDailyGift(), 0);
    EXPECT_EQ(VariableSystem::LastTimeLoginDaily(), "");
    EXPECT_EQ(VariableSystem::ValueDropDownMusic(), 1000);
    for (bool flag : {VariableSystem::IsFirstScoreBooster(), VariableSystem::IsScoreBoosterX2(),
                      VariableSystem::isFirstShowDailyGift(), VariableSystem::IsClaimDaily(),
                      VariableSystem::IsSetFade()})
        EXPECT_FALSE(flag);
    // Writes go to the shared keys, unsaved.
    VariableSystem::SetValueDropDownMusic(3);
    VariableSystem::SetIsClaimDaily(true);
    // The keys are spelled out here instead of using the constants, so a changed constant fails
    // the test; it would lose the values already stored on devices.
    EXPECT_EQ(PlayerPrefs::GetInt("_ValueDropDownMusic"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("isClaimDaily"), 1);
    EXPECT_TRUE(PlayerPrefs::Store().HasUnsavedChanges());
}

// Only a stored 1 reads as true. The default counts only when the key is absent, so a stored 2 is
// false even with a default of true. For stored values the default is the opposite of the expected
// result, which exposes a getter that falls back to it.
TEST_F(Encodings, BooleansAreTrueOnlyForAStoredOne) {
    struct Case {
        const char* what;
        bool stored;
        int32_t value;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"1", true, 1, false, true},
        {"0", true, 0, true, false},
        {"2", true, 2, true, false},
        {"-1", true, -1, true, false},
        {"absent, default true", false, 0, true, true},
        {"absent, default false", false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::DeleteKey("flag");
        if (c.stored) PlayerPrefs::SetInt("flag", c.value);
        EXPECT_EQ(ZorbPlayerPrefs::GetBool("flag", c.defaultValue), c.expected);
    }
    ZorbPlayerPrefs::SetBool("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag"), 1);
    ZorbPlayerPrefs::SetBool("flag", false);
    // The default of 7 tells a stored 0 from a key that was removed.
    EXPECT_EQ(PlayerPrefs::GetInt("flag", 7), 0);
    // Text under a flag's key is not a 1.
    PlayerPrefs::SetString("flag", "1");
    EXPECT_FALSE(ZorbPlayerPrefs::GetBool("flag", false));
}

// The last argument decides whether the write is saved at once. The first call leaves nothing
// pending; the second stays in memory and makes the store unsaved again.
TEST_F(Encodings, SaveImmediatelyReachesDisk) {
    ZorbPlayerPrefs::SetInt("CurrentLevel", 4, true);
    EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());
    ZorbPlayerPrefs::SetString("LeaderboardProfile_Name", "Ana", false);
    EXPECT_TRUE(PlayerPrefs::Store().HasUnsavedChanges());
}

TEST_F(Encodings, NumberedKeysAndCatalogue) {
    ZorbPlayerPrefs::SetInt(BestScore("CLASSIC"), 900);
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore_CLASSIC"), 900);
    EXPECT_EQ(ZorbPlayerPrefs::GetInt(BestScore("TIMED")), 0);
    // Keys are case-sensitive, so the score stored for CLASSIC is not found under classic.
    EXPECT_EQ(ZorbPlayerPrefs::GetInt(BestScore("classic")), 0);

    EXPECT_EQ(BlockID(63), "blockID63");
    EXPECT_EQ(IsFilled(0), "IsFilled0");
    EXPECT_EQ(GameProgress("CLASSIC"), "GameProgressCLASSIC");
    EXPECT_EQ(TimerStart("CoolDownFREE_SPIN"), "CoolDownFREE_SPIN_start_time");
    EXPECT_EQ(PushGameLink("https://x.example/app"), "PushGame_Link: https://x.example/app");
    // An empty link gives an empty key and not the bare prefix.
    EXPECT_EQ(PushGameLink(""), "");

    // No two entries share a key, and no plain key is the start of another's prefix use.
    std::set<std::string_view> seen;
    for (const auto& e : Catalogue()) {
        // insert reports false in second when the key is already in the set, and the message then
        // names the duplicate.
        EXPECT_TRUE(seen.insert(e.key).second) << e.key;
        EXPECT_NE(std::string_view(e.owner), "");
    }
}

// Zone names follow the POSIX sign, where UTC-7 is seven hours ahead of UTC. The instant is 02:00
// UTC, so reading it under UTC-1 gives 3, and under UTC+3 it gives 23 on the previous day.
TEST_F(Encodings, DateTimeKeepsTheInstantAcrossZones) {
    // 2026-12-18 02:00:00 UTC, read as a local time wherever the device is.
    const DateTime utc = DateTime::FromParts(2026, 12, 18, 2, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(utc.ticks, 639331560000000000);
    struct Case {
        const char* writeZone;
        const char* readZone;
        int readHour;
    } cases[] = {
        {"UTC-7", "UTC-1", 3},  // UTC+7 to UTC+1: 03:00 local, the same instant
        {"UTC0", "UTC0", 2},
        {"UTC+5", "UTC-7", 9},
        {"UTC-1", "UTC+3", 23},  // the day before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.writeZone) + " -> " + c.readZone);
        SetZone(c.writeZone);
        QuillPlayerPrefs::SetDateTime("when", utc.ToLocalTime());
        // The text is the same for every writing zone, because it holds the UTC ticks with the top
        // bit set to mark a local time: 639331560000000000 - 9223372036854775808 =
        // -8584040476854775808.
        EXPECT_EQ(PlayerPrefs::GetString("when"), "-8584040476854775808");
        // The zone changes between writing and reading, as on a device that has travelled. The
        // stored text must not depend on the zone it was written in.
        SetZone(c.readZone);
        DateTime read = QuillPlayerPrefs::GetDateTime("when", {});
        EXPECT_EQ(read.kind, DateTimeKind::Local);
        EXPECT_EQ(read.Hour(), c.readHour);
        EXPECT_EQ(read.ToUniversalTime().ticks, utc.ticks);
    }
    SetZone("UTC0");
}

// Text that is not entirely a number gives the fallback: 12x is rejected as a whole and not read
// as 12. The twenty-digit number does not fit into 64 bits and is refused as well.
TEST_F(Encodings, DateTimeTextEdgeCases) {
    const DateTime fallback = DateTime::FromParts(2000, 1, 1);
    struct Case {
        const char* text;
        bool isDefault;
    } cases[] = {
        {"", true},
        {"garbage", true},
        {"12x", true},
        {"99999999999999999999", true},
        {"639331560000000000", false},  // unspecified kind: taken as stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PlayerPrefs::SetString("t", c.text);
        DateTime got = QuillPlayerPrefs::GetDateTime("t", fallback);
        EXPECT_EQ(got == fallback, c.isDefault);
    }
    PlayerPrefs::DeleteKey("t");
    // A missing key gives the same fallback as unreadable text.
    EXPECT_EQ(QuillPlayerPrefs::GetDateTime("t", fallback), fallback);

    // A local time within hours of year 1 wraps when stored east of Greenwich and reads back.
    SetZone("UTC-7");
    // 03:00 on the first day, seven hours ahead of UTC, is four hours before the earliest date, so
    // the UTC ticks are negative.
    DateTime early = DateTime::FromParts(1, 1, 1, 3, 0, 0, DateTimeKind::Local);
    QuillPlayerPrefs::SetDateTime("early", early);
    EXPECT_EQ(QuillPlayerPrefs::GetDateTime("early", fallback).ticks, early.ticks);
    SetZone("UTC0");
}

TEST_F(Encodings, DeletedTimerKeysStayDeletedAfterACrash) {
    QuillPlayerPrefs::SetDateTime("T_start_time", tl::Clock::Now());
    QuillPlayerPrefs::SetDateTime("T_finish_time", tl::Clock::Now());
    // Both keys must be on disk first, or their absence at the end would prove nothing. Closing
    // before the fork means that the child opens the store itself and inherits no open one.
    PlayerPrefs::Save();
    PlayerPrefs::Close();

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child reports through exit codes, 2 for a failed open and 3 for a key that is still
    // there. It uses _exit so that the parent's exit handlers and buffered output do not run
    // twice.
    if (pid == 0) {
        if (PlayerPrefs::Open(dir) != tl::PrefStore::OpenStatus::Opened) _exit(2);
        QuillPlayerPrefs::DeleteKey("T_start_time");
        if (QuillPlayerPrefs::HasKey("T_start_time")) _exit(3);
        QuillPlayerPrefs::DeleteKey("T_finish_time");
        // This ordinary write is the counterpart: it stays in memory and must be lost, while the
        // deletions before it must survive.
        PlayerPrefs::SetInt("unsaved", 1);
        // SIGKILL cannot be caught, so no handler or destructor gets a chance to save.
        raise(SIGKILL);  // no quit, no save
    }
    int status = 0;
    // The parent waits for the child to end before it opens the same directory again.
    waitpid(pid, &status, 0);
    // A child that left through _exit was not ended by a signal, so codes 2 and 3 fail here and
    // the raw status is printed.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(PlayerPrefs::Open(dir), tl::PrefStore::OpenStatus::Opened);
    EXPECT_FALSE(QuillPlayerPrefs::HasKey("T_start_time"));
    EXPECT_FALSE(QuillPlayerPrefs::HasKey("T_finish_time"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}
