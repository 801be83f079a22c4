// Rescue through the real binary and its script hooks: the offer's countdown in the
// dump, a tap on the rescue button plays the stand-in video, a watched video clears
// rows and columns 2 to 5 and counts one rescue.
#include "PlayHarness.h"

namespace e2e {
namespace {

TEST_F(Play, RescueThroughTheScriptWatchesTheVideoAndClearsTheBand) {
    // A checkerboard with the debug bag: the first tray fits nowhere. The tray lands at
    // 1.5 s, the notice follows, the offer opens at about 3.6 s.
    std::string script = "pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\n" +
                         BoardPrefs(Checkerboard()) +
                         "wait 3.7\n dump offer.json\n"
                         "wait 1.0\n dump counting.json\n"
                         "wait 2.6\n dump closable.json\n"
                         "tap RescueButton\n wait 1\n dump video.json\n"
                         "wait 1\n dump held.json\n"
                         "wait 3.2\n dump granted.json\n"
                         "wait 2\n dump rescued.json\n";
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    Json offer = Dump("offer"), counting = Dump("counting"), closable = Dump("closable");
    EXPECT_TRUE(Popup(offer, "PopupRescue"));
    EXPECT_TRUE(offer["rescueCountdown"].is_null());  // hidden for its first half second
    EXPECT_EQ(Int(counting, "rescueCountdown"), 5);
    EXPECT_FALSE(HasButton(counting, "RescueClose"));
    EXPECT_LE(Int(closable, "rescueCountdown"), 2);
    EXPECT_TRUE(HasButton(closable, "RescueClose"));
    EXPECT_EQ(Int(closable, "rescuesUsed"), 0);

    Json video = Dump("video"), held = Dump("held");
    ASSERT_TRUE(video["rewardedAd"].is_object());
    EXPECT_EQ(video["rewardedAd"].value("where", ""), "Rescue");
    EXPECT_TRUE(HasButton(video, "AdClose"));
    EXPECT_EQ(Int(held, "rescueCountdown"), Int(video, "rescueCountdown"));  // held while it plays
    EXPECT_LT(Int(held["rewardedAd"], "shown"), Int(video["rewardedAd"], "shown"));

    Json granted = Dump("granted"), rescued = Dump("rescued");
    EXPECT_TRUE(granted["rewardedAd"].is_null());
    EXPECT_FALSE(Popup(granted, "PopupRescue"));
    EXPECT_EQ(Int(granted, "rescuesUsed"), 1);
    EXPECT_EQ(granted.value("isFailGame", true), false);
    Board board = BoardOf(rescued);
    ASSERT_EQ(board.size(), 8u);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            bool band = (r >= 2 && r <= 5) || (c >= 2 && c <= 5);
            EXPECT_EQ(board[r][c] != -1, !band && (r + c) % 2 == 0) << r << "," << c;
        }
    EXPECT_EQ(Int(rescued, "score"), 0);  // the rescue clear scores nothing
}

}  // namespace
}  // namespace e2e
