// The no-connection notice through the real program: an offline start shows it over the game,
// which it keeps from the player's touches; its OK leaves it open while the device is still
// offline and closes it once the device is online. An online start shows nothing.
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

}  // namespace
}  // namespace e2e
