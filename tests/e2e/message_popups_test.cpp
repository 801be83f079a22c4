// The message popups through the real program. An offline start shows the no-connection notice
// over the game, which it keeps from the player's touches; its OK leaves it open while the
// device is still offline and closes it once the device is online; an online start shows
// nothing. The message's OK closes it; the spinner shows and hides.
#include <cstdlib>

#include "PlayHarness.h"

namespace e2e {
namespace {

// The program's network for one run, through the environment it inherits.
struct NetworkSetting {
    explicit NetworkSetting(const char* value) { setenv("TESSALOOM_NETWORK", value, 1); }
    ~NetworkSetting() { unsetenv("TESSALOOM_NETWORK"); }
};

const std::string kSetup = "pref IsShowHelpNew int 1\n";
const std::string kReady = "wait 4.5\n";  // the loading screen is gone

TEST_F(Play, AnOfflineStartShowsTheNoticeUntilOkFindsTheDeviceOnline) {
    NetworkSetting offline("offline");
    RunResult r = Tessaloom(kSetup + kReady +
                            "dump shown.json\n"
                            "screenshot no_internet.png\n"
                            "tap PauseButton\nwait 0.5\n"
                            "dump covered.json\n"
                            "tap NoInternetOk\nwait 0.5\n"
                            "dump stillOffline.json\n"
                            "network online\n"
                            "tap NoInternetOk\nwait 0.5\n"
                            "dump online.json\n"
                            "tap PauseButton\nwait 0.5\n"
                            "dump playable.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Json shown = Dump("shown");
    EXPECT_TRUE(Popup(shown, "PopupNoInternet"));
    EXPECT_TRUE(HasButton(shown, "NoInternetOk"));
    EXPECT_FALSE(Popup(Dump("covered"), "PopupPause")) << "the notice takes every touch";
    EXPECT_TRUE(Popup(Dump("stillOffline"), "PopupNoInternet")) << "OK while offline keeps it";

    Json online = Dump("online");
    EXPECT_FALSE(Popup(online, "PopupNoInternet"));
    EXPECT_TRUE(Popup(Dump("playable"), "PopupPause")) << "the game takes touches again";
}

TEST_F(Play, AnOnlineStartShowsNoNotice) {
    NetworkSetting online("online");
    RunResult r = Tessaloom(kSetup + kReady + "dump start.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json start = Dump("start");
    ASSERT_TRUE(start.contains("popups"));
    EXPECT_FALSE(Popup(start, "PopupNoInternet"));
    EXPECT_TRUE(start["popups"].contains("PopupNoInternet")) << "the notice is in the scene, hidden";
}

TEST_F(Play, TheMessageClosesWithItsOkAndTheSpinnerShowsUntilHidden) {
    NetworkSetting online("online");
    RunResult r = Tessaloom(kSetup + kReady +
                            "message \"Score sent.\"\nwait 0.5\n dump message.json\n"
                            "tap MessageOk\nwait 0.5\n dump closed.json\n"
                            "spinner on\nwait 0.5\n dump spinning.json\n"
                            "spinner off\nwait 0.5\n dump stopped.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Popup(Dump("message"), "PopupMessage"));
    EXPECT_FALSE(Popup(Dump("closed"), "PopupMessage"));
    EXPECT_TRUE(Popup(Dump("spinning"), "PopupLoading"));
    EXPECT_FALSE(Popup(Dump("stopped"), "PopupLoading"));
}

}  // namespace
}  // namespace e2e
