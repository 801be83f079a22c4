// The daily gift played through the real binary: the calendar opening once a day, a midnight
// passing while the game stays open, the seventh day and the start over, the gifts landing
// in the stock, and the claim-twice video (watched, closed, tapped twice).
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "platform/device/Clock.h"

namespace e2e {
namespace {

// After the tutorial with the debug bag, and a stock of turns that the daily top-up leaves alone.
const std::string kBase =
    "pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\npref Rotation_Number int 10\n";
// The gift introduced: it opens as the loading screen goes.
const std::string kSetup = kBase + "pref isFirstShowDailyGift int 1\n";
// The loading screen has gone and the calendar has grown in.
const std::string kOpened = "wait 4.6\n";
// The first game: it fails at once on the stored board, the rescue is declined, the end-game
// card opens and, after it, the calendar by itself.
const std::string kFirstGame = kBase + BoardPrefs(Checkerboard()) + "wait 4.6\ndump loaded.json\nwait 3.1\n" +
                               "tap RescueClose\nwait 1.5\n";

class DailyGift : public Play {
  protected:
    void SetUp() override {
        Play::SetUp();
        // The calendar follows local dates: one zone for the test and the game alike.
        if (const char* tz = std::getenv("TZ")) oldZone = tz;
        setenv("TZ", "UTC", 1);
        tl::Clock::ReloadTimeZone();
    }
    void TearDown() override {
        if (oldZone)
            setenv("TZ", oldZone->c_str(), 1);
        else
            unsetenv("TZ");
        tl::Clock::ReloadTimeZone();
    }
    std::optional<std::string> oldZone;
    // The stamp of a last check `days` ago (negative: ahead).
    static std::string StampDaysAgo(int days) {
        return "pref LastTimeLoginDaily text \"" +
               tl::CultureDateTime::Format(tl::Clock::Now().AddSeconds(-86400.0 * days)) + "\"\n";
    }
    // Days 0 .. n-1 collected, day n next.
    static std::string Collected(int n) {
        std::string s = "pref DayInDailyGift int " + std::to_string(n) + "\n";
        for (int i = 0; i < n; ++i)
            s += "pref istrueClick" + std::to_string(i) + " int 1\n";
        return s;
    }
    static Json Gift(const Json& d) { return d.is_object() && d.contains("gift") ? d["gift"] : Json(); }
    static std::vector<bool> Ticks(const Json& d) {
        std::vector<bool> out;
        for (const Json& t : Gift(d).value("ticks", Json::array()))
            out.push_back(t.get<bool>());
        return out;
    }
    static std::vector<bool> TicksUpTo(int n) {
        std::vector<bool> t(7, false);
        for (int i = 0; i < n; ++i)
            t[i] = true;
        return t;
    }
    static std::string SuccessText(const Json& d) { return Gift(d)["success"].value("text", ""); }
    static std::string SuccessIcon(const Json& d) { return Gift(d)["success"].value("icon", ""); }
};

// The calendar opens by itself after the first finished game, then at every start until a
// gift is claimed that day (by either way); on the next date it opens on day 2, where a
// watched video doubles the boosters.
TEST_F(DailyGift, OpensUntilClaimedThatDayThenAgainOnTheNextDate) {
    const struct {
        const char* way;
        std::string prelude;
        const char* tap;
        bool inGame;  // a game is in play, so the turns show on its counter at once
    } ways[] = {{"after the first game, the claim button", kFirstGame, "ClaimDaily", false},
                {"at the start, the day itself", kSetup + kOpened, "GiftDay1", true}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        fs::remove_all(dir / "data");
        RunResult r = Tessaloom(w.prelude + "dump open.json\ntap " + w.tap +
                                "\nwait 0.5\ndump claimed.json\nwait 0.3\ntap ClaimSuccessOk\nwait 0.5\n"
                                "dump closed.json\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Json open = Dump("open"), claimed = Dump("claimed"), closed = Dump("closed");
        if (!w.inGame) {
            EXPECT_FALSE(Gift(Dump("loaded"))["open"]);
            EXPECT_TRUE(Popup(open, "PopupEndGame"));
        }
        EXPECT_EQ(Pref(open, "isFirstShowDailyGift"), 1);
        EXPECT_TRUE(Gift(open)["open"]);
        EXPECT_EQ(Gift(open)["framed"], 0);
        EXPECT_EQ(Ticks(open), TicksUpTo(0));
        EXPECT_EQ(Gift(open)["claim"], true);
        EXPECT_EQ(LogCount(open, "Still in same day"), 1);

        EXPECT_FALSE(Gift(claimed)["open"]);
        EXPECT_FALSE(Gift(claimed)["claimable"]);
        EXPECT_TRUE(Gift(claimed)["shownToday"]);
        EXPECT_EQ(Ticks(claimed), TicksUpTo(1));
        EXPECT_EQ(Pref(claimed, "Rotation_Number"), 12);
        if (w.inGame) {
            EXPECT_EQ(Int(claimed, "rotations"), 12);
        }
        EXPECT_TRUE(Gift(claimed)["success"]["open"]);
        EXPECT_EQ(SuccessText(claimed), "+2");
        EXPECT_EQ(SuccessIcon(claimed), "rotation");
        EXPECT_FALSE(Gift(closed)["success"]["open"]);

        r = Tessaloom("wait 5\ndump again.json\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_FALSE(Gift(Dump("again"))["open"]);
    }

    RunResult r = Tessaloom(StampDaysAgo(1) + kOpened +
                            "dump next.json\ntap ClaimX2Daily\nwait 5.5\ndump doubled.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json next = Dump("next"), doubled = Dump("doubled");
    EXPECT_EQ(LogCount(next, "Pass a day"), 1);
    EXPECT_TRUE(Gift(next)["open"]);
    EXPECT_EQ(Gift(next)["day"], 1);
    EXPECT_EQ(Gift(next)["framed"], 1);
    EXPECT_EQ(Ticks(next), TicksUpTo(1));
    EXPECT_EQ(Gift(next)["claim"], true);
    EXPECT_EQ(Gift(next)["claimX2"], true);
    EXPECT_EQ(Pref(doubled, "indexDoubleScoreBooster"), 2);
    EXPECT_EQ(Pref(doubled, "Rotation_Number"), 12);
    EXPECT_EQ(SuccessText(doubled), "+2");
    EXPECT_EQ(SuccessIcon(doubled), "booster");
    EXPECT_TRUE(Gift(doubled)["shownToday"]);
}

// A midnight passed while the game stays open is counted, whether a focus change or only
// time comes after it (the stamp never skips the check); the end-game card's gift button then
// opens the calendar on day 2.
TEST_F(DailyGift, AMidnightWhileTheGameStaysOpenIsCounted) {
    const struct {
        const char* after;
        const char* lines;
    } cases[] = {{"a focus change", "pause\nresume\ndump soon.json\n"}, {"no focus change", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        fs::remove_all(dir / "data");
        // Late in the evening first (a midnight the move itself passes is settled before the
        // claim), then the claim, then past midnight.
        RunResult r = Tessaloom(kFirstGame + "clock 23:59:40\nwait 2.5\ntap ClaimDaily\nwait 0.5\n" +
                                "tap ClaimSuccessOk\nwait 0.5\ndump evening.json\nclock +30\n" + c.lines +
                                "wait 2.5\ndump morning.json\ntap DailyGift\nwait 0.5\ndump reopened.json\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Json evening = Dump("evening"), morning = Dump("morning"), reopened = Dump("reopened");
        EXPECT_FALSE(Gift(evening)["claimable"]);
        EXPECT_EQ(Gift(evening)["day"], 0);
        if (c.lines[0]) {
            EXPECT_TRUE(Gift(Dump("soon"))["claimable"]);
        }
        EXPECT_TRUE(Gift(morning)["claimable"]);
        EXPECT_EQ(Gift(morning)["day"], 1);
        EXPECT_FALSE(Gift(morning)["shownToday"]);
        EXPECT_EQ(LogCount(morning, "Pass a day"), 1);
        EXPECT_TRUE(Popup(reopened, "PopupEndGame"));
        EXPECT_TRUE(Gift(reopened)["open"]);
        EXPECT_EQ(Gift(reopened)["framed"], 1);
        EXPECT_EQ(Gift(reopened)["claim"], true);
    }
}

// The seventh gift, then at the next date the calendar starts over with nothing ticked; the
// next start opens it on day 1.
TEST_F(DailyGift, TheSeventhDayThenTheCalendarStartsOver) {
    RunResult r = Tessaloom(kSetup + Collected(6) + kOpened +
                            "dump day7.json\ntap ClaimDaily\nwait 0.5\ndump claimed.json\n"
                            "clock +86400\nwait 2.5\ndump over.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json day7 = Dump("day7"), claimed = Dump("claimed"), over = Dump("over");
    EXPECT_EQ(Gift(day7)["framed"], 6);
    EXPECT_EQ(Ticks(day7), TicksUpTo(6));
    EXPECT_EQ(Pref(claimed, "Rotation_Number"), 20);
    EXPECT_EQ(SuccessText(claimed), "+10");
    EXPECT_EQ(Ticks(claimed), TicksUpTo(7));
    EXPECT_EQ(Gift(over)["day"], 0);
    EXPECT_TRUE(Gift(over)["claimable"]);
    EXPECT_EQ(Ticks(over), TicksUpTo(0));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Pref(over, "istrueClick" + std::to_string(i)), 0) << i;

    r = Tessaloom(kOpened + "dump restart.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json restart = Dump("restart");
    EXPECT_TRUE(Gift(restart)["open"]);
    EXPECT_EQ(Gift(restart)["framed"], 0);
    EXPECT_EQ(Ticks(restart), TicksUpTo(0));
}

// Claim twice: a watched video doubles the gift once however often the button was tapped; a
// closed one grants nothing and leaves the day open for a plain claim.
TEST_F(DailyGift, ClaimTwiceGrantsOnceForAWatchedVideoAndNothingForAClosedOne) {
    const struct {
        const char* video;
        const char* lines;
        int rotations;
        bool claimable;
    } cases[] = {
        {"watched, tapped twice", "tap ClaimX2Daily\nwait 0.2\ntap ClaimX2Daily\nwait 5.5\n", 14, false},
        {"closed", "tap ClaimX2Daily\nwait 1\ntap AdClose\nwait 0.5\n", 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        fs::remove_all(dir / "data");
        RunResult r = Tessaloom(kSetup + kOpened + c.lines + "dump after.json\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Json after = Dump("after");
        EXPECT_EQ(LogCount(after, "reward requested at 'getRewardDailyGift'"), 1);
        EXPECT_TRUE(after["rewardedAd"].is_null());
        EXPECT_EQ(Pref(after, "Rotation_Number"), c.rotations);
        EXPECT_EQ(Gift(after)["claimable"], c.claimable);
        EXPECT_EQ(Gift(after)["open"], c.claimable);
        if (c.claimable) {
            EXPECT_EQ(Gift(after)["claim"], true);
            EXPECT_EQ(Gift(after)["claimX2"], true);
            EXPECT_EQ(Ticks(after), TicksUpTo(0));
            r = Tessaloom("wait 5\ntap ClaimDaily\nwait 0.5\ndump plain.json\n");
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(Pref(Dump("plain"), "Rotation_Number"), 12);
        } else {
            EXPECT_EQ(SuccessText(after), "+4");
            EXPECT_EQ(Ticks(after), TicksUpTo(1));
        }
    }
}

}  // namespace
}  // namespace e2e
