// The pause popup through the real program: its switches show and flip the stored audio
// switches, continue closes it over an untouched game, and the pause button's news badge
// (pointing at the music chooser) shows until the button has been pressed, then goes for good.
#include "PlayHarness.h"

namespace e2e {
namespace {

const std::string kSetup = "pref IsShowHelpNew int 1\n";
const std::string kReady = "wait 4.5\n";

// The pause field's switch: its state and whether it shows its "on" face.
std::pair<bool, bool> SwitchOf(const Json& d, const char* which) {
    const Json& s = d["pause"][which];
    return {s.value("isActive", false), s.value("faceOn", false)};
}

TEST_F(Play, PausePopupSwitchesAndContinue) {
    // Music stored off: the popup opens with the music switch on its off face.
    RunResult r = Tessaloom(kSetup + "pref isMusicEnabled int 1\n" + kReady +
                            "place 0 3 3\nwait 1\n"
                            "dump before.json\n"
                            "tap PauseButton\nwait 0.5\n"
                            "dump open.json\n"
                            "screenshot pause.png\n"
                            "tap SoundSwitch\nwait 0.1\n"
                            "tap MusicSwitch\nwait 0.1\n"
                            "dump toggled.json\n"
                            "tap PauseContinue\nwait 0.5\n"
                            "dump closed.json\n"
                            "down 780 760\nup 780 760\nwait 0.1\n"  // where the sound switch was
                            "dump hidden.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Json before = Dump("before");
    EXPECT_FALSE(Popup(before, "PopupPause"));
    EXPECT_TRUE(before["pause"].value("badge", false)) << "the news badge before the first press";

    Json open = Dump("open");
    EXPECT_TRUE(Popup(open, "PopupPause"));
    EXPECT_EQ(SwitchOf(open, "music"), std::make_pair(false, false));
    EXPECT_EQ(SwitchOf(open, "sound"), std::make_pair(true, true));
    EXPECT_FALSE(open["pause"].value("badge", true)) << "the press hides the badge";
    EXPECT_EQ(Pref(open, "isTutorialMusic"), 1);

    // Stored inverted: 1 is off.
    Json toggled = Dump("toggled");
    EXPECT_EQ(SwitchOf(toggled, "sound"), std::make_pair(false, false));
    EXPECT_EQ(Pref(toggled, "isSoundEnabled"), 1);
    EXPECT_EQ(SwitchOf(toggled, "music"), std::make_pair(true, true));
    EXPECT_EQ(Pref(toggled, "isMusicEnabled"), 0);

    Json closed = Dump("closed");
    EXPECT_FALSE(Popup(closed, "PopupPause"));
    EXPECT_EQ(BoardOf(closed), BoardOf(before));
    EXPECT_EQ(Int(closed, "score"), Int(before, "score"));
    EXPECT_EQ(Ints(closed, "tray"), Ints(before, "tray"));
    // A press where the switch was reaches the game, not the switch.
    EXPECT_EQ(Pref(Dump("hidden"), "isSoundEnabled"), 1);
}

TEST_F(Play, PauseBadgeStaysHiddenAfterTheFirstPress) {
    RunResult r = Tessaloom(kSetup + kReady +
                            "dump fresh.json\n"
                            "tap PauseButton\nwait 0.5\n"
                            "tap PauseReplay\nwait 2.5\n"
                            "dump replayed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Dump("fresh")["pause"].value("badge", false));
    EXPECT_FALSE(Dump("replayed")["pause"].value("badge", true));
    // And in the next run.
    r = Tessaloom(kReady + "dump next.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json next = Dump("next");
    EXPECT_FALSE(next["pause"].value("badge", true));
    EXPECT_EQ(Pref(next, "isTutorialMusic"), 1);
}

}  // namespace
}  // namespace e2e
