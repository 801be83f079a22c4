// The hidden debug panel through the real program: the tap series unlocks it, the panel opens
// at once in later runs, every switch does what it says and is remembered, and a failed game
// with the capture switch on writes its PNG.
#include "PlayHarness.h"

namespace e2e {
namespace {

const std::string kStart = std::string("pref IsShowHelpNew int 1\n") + kGiftSeen + "wait 4.5\n";

std::string Taps(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "tap HackCode\n";
    return s;
}

class DebugPanel : public Play {
  protected:
    static Json Hack(const Json& d) { return d.is_object() && d.contains("hack") ? d["hack"] : Json(); }
};

TEST_F(DebugPanel, TheTapSeriesUnlocksAndThePanelStaysReachable) {
    // Nine taps, a pause longer than the window, then a tap that starts a new count; then ten
    // in a row unlock without opening; the next tap opens.
    RunResult r = Tessaloom(kStart + Taps(9) + "wait 4.2\n" + Taps(1) + "dump slow.json\n" + Taps(9) +
                            "dump unlocked.json\n" + Taps(1) + "wait 0.6\ndump open.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json slow = Dump("slow"), unlocked = Dump("unlocked"), open = Dump("open");
    EXPECT_FALSE(Hack(slow)["active"].get<bool>());
    EXPECT_EQ(Hack(slow)["clickNumber"], 1);
    EXPECT_TRUE(Hack(unlocked)["active"].get<bool>());
    EXPECT_FALSE(Hack(unlocked)["panel"].get<bool>());
    EXPECT_EQ(Pref(unlocked, "IsHackActive"), 1);
    EXPECT_TRUE(Hack(open)["panel"].get<bool>());
    EXPECT_EQ(Hack(open)["labels"]["removeAds"], "False");

    r = Tessaloom(kStart + Taps(1) + "wait 0.6\ndump again.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Hack(Dump("again"))["panel"].get<bool>()) << "one tap opens it after a restart";
}

TEST_F(DebugPanel, SwitchesActAndAreRemembered) {
    RunResult r =
        Tessaloom(std::string("pref IsHackActive int 1\npref \"Block Spawner\" int 12\n") + kStart + Taps(1) +
                  "wait 0.6\ndump opened.json\n"
                  "tap HackFps\ntap HackConsole\ntap HackRemoveAds\ntap HackCapture\n"
                  "tap HackBag\nwait 0.3\ntap \"Dropdown List/Item 2\"\nwait 0.3\n"
                  "tap HackMediation\nwait 0.6\ntap AdNetworksClose\nwait 0.5\ntap HackClose\nwait 0.6\n"
                  "autoplace\nwait 1.5\ndump on.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json opened = Dump("opened"), on = Dump("on");
    EXPECT_EQ(Hack(opened)["bagShown"], 7) << "a stored bag past the last is shown as the last";
    EXPECT_EQ(Pref(opened, "Block Spawner"), 7);
    Json h = Hack(on);
    EXPECT_FALSE(h["panel"].get<bool>());
    EXPECT_TRUE(h["fps"]["shown"].get<bool>());
    EXPECT_EQ(h["fps"]["label"].get<std::string>().rfind("Fps: 0060 - MinFps: ", 0), 0u) << h["fps"]["label"];
    EXPECT_TRUE(h["console"]["shown"].get<bool>());
    EXPECT_GT(h["console"]["lines"].get<int>(), 0);
    EXPECT_EQ(h["labels"]["removeAds"], "True");
    EXPECT_EQ(h["labels"]["captureScreen"], "Enable");
    EXPECT_EQ(h["labels"]["mediation"], "Show");
    EXPECT_EQ(Pref(on, "Block Spawner"), 2);
    for (const char* key : {"ShowFps", "HackDebug", "REMOVE ADS", "CaptureScreen", "ISShowMediationDebug"})
        EXPECT_EQ(Pref(on, key), 1) << key;

    // The next run: the switches apply at the start; nothing fits the checkerboard, and the
    // failure writes its screenshot; no interstitial is asked for.
    r = Tessaloom(BoardPrefs(Checkerboard()) + kStart + "wait 3\ndump next.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json next = Dump("next");
    EXPECT_TRUE(Hack(next)["fps"]["shown"].get<bool>());
    EXPECT_TRUE(Hack(next)["console"]["shown"].get<bool>());
    EXPECT_TRUE(Hack(next)["adNetworks"]["shown"].get<bool>()) << "the ad screen opens at the start";
    EXPECT_TRUE(Flag(next, "isFailGame"));
    EXPECT_GE(LogCount(next, "skipped (ads removed)"), 1);
    EXPECT_EQ(LogCount(next, "Ads: banner requested"), 0);
    int pngs = 0;
    for (const auto& e : fs::directory_iterator(dir / "data" / "Data" / "Debug")) {
        std::string name = e.path().filename().string();
        EXPECT_EQ(name.rfind("FailGame_", 0), 0u) << name;
        EXPECT_EQ(e.path().extension(), ".png");
        EXPECT_EQ(name.find(' '), std::string::npos);
        ++pngs;
    }
    EXPECT_EQ(pngs, 1);

    // Reset: every switch but the ad screen off and forgotten; the panel stays unlocked.
    r = Tessaloom(kStart + "tap AdNetworksClose\nwait 0.5\n" + Taps(1) +
                  "wait 0.6\ntap HackReset\nwait 0.6\ndump reset.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json reset = Dump("reset");
    EXPECT_FALSE(Hack(reset)["fps"]["shown"].get<bool>());
    EXPECT_FALSE(Hack(reset)["console"]["shown"].get<bool>());
    for (const char* key : {"ShowFps", "HackDebug", "REMOVE ADS", "CaptureScreen", "Block Spawner"})
        EXPECT_EQ(Pref(reset, key), -999) << key;
    EXPECT_EQ(Pref(reset, "ISShowMediationDebug"), 1);
    EXPECT_EQ(Pref(reset, "IsHackActive"), 1);
}

TEST_F(DebugPanel, TheModeDropdownStartsAGameInThatModeAndKeepsIt) {
    RunResult r = Tessaloom(
        std::string("pref IsHackActive int 1\n") + kStart + Taps(1) +
        "wait 0.6\ntap HackMode\nwait 0.3\ntap \"Dropdown List/Item 1\"\nwait 3\ndump timed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json timed = Dump("timed");
    EXPECT_EQ(timed["gameMode"], "TIMED");
    EXPECT_TRUE(timed["modes"]["timer"].is_object()) << "the new game shows its time bar";
    r = Tessaloom("wait 4.5\ndump later.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Dump("later")["gameMode"], "TIMED");
}

}  // namespace
}  // namespace e2e
