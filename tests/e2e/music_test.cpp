// The background music and the music chooser through the real program: the first track a
// second in, the playlist of the ticked tracks, the all-tracks and custom choices, previews,
// the music switch, the background, and the chooser button's badge in the pause popup.
#include "PlayHarness.h"

namespace e2e {
namespace {

const std::string kSetup = "pref IsShowHelpNew int 1\n";
// The loading screen gone: the pause button takes taps.
const std::string kReady = "wait 4.5\n";
// The program stores this same pref as 1 once the hint has been answered with MusicAll. Stored
// beforehand, it makes the chooser open without the hint, whose dimming would otherwise swallow a
// tap on another button.
const std::string kNoHint = "pref isTutorialFirstAllMusic int 1\n";
// The chooser is reached through the pause popup, so this needs the loading screen gone first.
// Each wait lets a popup open before the next tap or dump.
const std::string kOpenChooser = "tap PauseButton\nwait 0.5\ntap ChooseMusic\nwait 0.5\n";

// The result refers into d, so d must outlive it; a temporary Dump passed within one expression is
// fine. Indexing a const Json needs the key to exist, so the dump must hold "music".
const Json& Music(const Json& d) {
    return d["music"];
}
// The track the background player plays; -1 for none.
int Track(const Json& d) {
    // The dump has a non-integer here when nothing plays, and get<int>() on null would throw; the
    // check turns that into -1.
    const Json& t = Music(d)["track"];
    return t.is_number_integer() ? t.get<int>() : -1;
}
// Seconds into the background track, or -1 when there is none. As -1 is below any limit, an upper
// bound on the position means something only next to a check that a track plays.
double Position(const Json& d) {
    const Json& p = Music(d)["position"];
    return p.is_number() ? p.get<double>() : -1;
}
// Track numbers in playing order, copied out of the dump. The stored next position is an index
// into this list, not a track number.
std::vector<int> Playlist(const Json& d) {
    return Music(d)["playlist"].get<std::vector<int>>();
}
// One tick per track, indexed by track number: isToggleIsOn1 stored as 0 shows as a false at index
// 1.
std::vector<bool> Boxes(const Json& d) {
    return Music(d)["boxes"].get<std::vector<bool>>();
}
// A field that is null or not a boolean reads as false.
bool Is(const Json& d, const char* field) {
    const Json& v = Music(d)[field];
    return v.is_boolean() && v.get<bool>();
}

TEST_F(Play, FirstStartPicksATrackAboutASecondIn) {
    // The dumps stand at 0.9 s and 1.1 s, on either side of the start: silence in the first, a
    // track in the second.
    RunResult r = Tessaloom(kSetup + "wait 0.9\ndump early.json\nwait 0.2\ndump started.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json early = Dump("early");
    EXPECT_EQ(Track(early), -1);
    EXPECT_FALSE(Is(early, "IsPlayMusic"));
    Json started = Dump("started");
    // Every row is placed ticked; the stored next position (1000) is outside the playlist,
    // so the continuous play starts its first position.
    const std::vector<int> playlist = Playlist(started);
    // With fewer than two tracks the order check below would prove next to nothing.
    ASSERT_GE(playlist.size(), 2u);
    for (size_t i = 0; i < playlist.size(); ++i)
        EXPECT_EQ(playlist[i], static_cast<int>(i));
    EXPECT_EQ(Track(started), 0);
    EXPECT_TRUE(Is(started, "IsPlayMusic"));
    const int next = Pref(started, "_ValueDropDownMusic");
    EXPECT_TRUE(next >= 0 && next < static_cast<int>(playlist.size())) << next;
}

TEST_F(Play, ThePlaylistPlaysOnlyTheTickedTracks) {
    struct Case {
        const char* name;
        std::string prefs;
        std::vector<int> playlistStart;  // the playlist begins with these
        int track;
    };
    // In the first case, unticking track 0 leaves track 1 at position 0, so track 1 plays. In the
    // second, stored position 0 leads to track 0. Only the beginning of the playlist is given, so
    // the cases do not depend on how many tracks there are.
    const std::vector<Case> cases = {
        {"track 0 unticked", "pref isToggleIsOn0 int 0\n", {1}, 1},
        {"track 1 unticked, the next position stored",
         "pref isToggleIsOn1 int 0\npref _ValueDropDownMusic int 0\n",
         {0},
         0},
        {"the custom choice with track 1 alone",
         "pref isCheckNoneMusic int 1\npref isToggleIsOn0 int 0\npref isToggleIsOn1 int 1\n",
         {1},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prefs outlive a run. Without this, the first case's unticked track 0 would still be
        // unticked in the second case, which expects it to play.
        fs::remove_all(dir / "data");
        RunResult r = Tessaloom(kSetup + c.prefs + "wait 1.2\ndump d.json\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Json d = Dump("d");
        const std::vector<int> playlist = Playlist(d);
        // Must stop the test here: the iterator range below would run past the end of a shorter
        // playlist.
        ASSERT_GE(playlist.size(), c.playlistStart.size());
        EXPECT_EQ(std::vector<int>(playlist.begin(), playlist.begin() + c.playlistStart.size()),
                  c.playlistStart);
        // A track with no stored pref counts as ticked, hence the default of 1; only a stored 0
        // fails.
        for (int id : playlist)
            EXPECT_NE(Pref(d, "isToggleIsOn" + std::to_string(id), 1), 0) << "unticked track " << id;
        EXPECT_EQ(Track(d), c.track);
    }
}

TEST_F(Play, TheHintThenTheAllTracksAndCustomChoices) {
    RunResult r = Tessaloom(kSetup + kReady + kOpenChooser +
                            "dump hint.json\n"
                            "tap MusicCustom\nwait 0.1\n"  // under the hint's dimming: nothing
                            "dump blocked.json\n"
                            "tap MusicAll\nwait 0.1\n"
                            "dump all.json\n"
                            "tap MusicBox0\nwait 0.1\n"  // locked by the all-tracks choice
                            "dump locked.json\n"
                            "tap MusicCustom\nwait 0.1\n"
                            "dump custom.json\n"
                            "tap MusicBox1\nwait 0.1\n"
                            "dump ticked.json\n"
                            "tap MusicOK\nwait 0.5\n"
                            "dump confirmed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json hint = Dump("hint");
    EXPECT_TRUE(Popup(hint, "PopupMusic"));
    EXPECT_TRUE(Is(hint, "hint"));
    EXPECT_FALSE(Is(hint, "checkAll"));
    EXPECT_FALSE(Is(hint, "checkNone"));
    EXPECT_EQ(Track(hint), 0) << "opening the chooser keeps the music";
    EXPECT_FALSE(Is(Dump("blocked"), "checkNone"));

    Json all = Dump("all");
    EXPECT_FALSE(Is(all, "hint"));
    EXPECT_TRUE(Is(all, "checkAll"));
    EXPECT_FALSE(Is(all, "checkNone"));
    // The count comes from the dump, so adding a track does not break the comparisons below.
    const size_t tracks = Boxes(all).size();
    EXPECT_EQ(Boxes(all), std::vector<bool>(tracks, true));
    EXPECT_EQ(Playlist(all).size(), tracks);
    EXPECT_EQ(Pref(all, "isCheckALlMusic"), 1);
    EXPECT_EQ(Pref(all, "isTutorialFirstAllMusic"), 1);
    EXPECT_EQ(Boxes(Dump("locked")), std::vector<bool>(tracks, true));

    Json custom = Dump("custom");
    EXPECT_TRUE(Is(custom, "checkNone"));
    EXPECT_FALSE(Is(custom, "checkAll"));
    EXPECT_EQ(Boxes(custom), std::vector<bool>(tracks, false));
    EXPECT_TRUE(Playlist(custom).empty());
    EXPECT_EQ(Track(custom), -1);
    EXPECT_EQ(Pref(custom, "isCheckNoneMusic"), 1);

    // The playlist follows the boxes at once, while playback waits for MusicOK: from no ticks, one
    // tap on box 1 gives {1}, and confirming starts track 1.
    Json ticked = Dump("ticked");
    EXPECT_EQ(Playlist(ticked), std::vector<int>{1});
    EXPECT_EQ(Track(ticked), -1) << "a changed box stops the music until confirmed";

    Json confirmed = Dump("confirmed");
    EXPECT_FALSE(Popup(confirmed, "PopupMusic"));
    EXPECT_EQ(Track(confirmed), 1);
    EXPECT_TRUE(Is(confirmed, "IsPlayMusic"));
}

TEST_F(Play, APreviewStopsTheMusicAndConfirmingResumesThePlaylist) {
    RunResult r = Tessaloom(kSetup + kNoHint + kReady + "dump playing.json\n" + kOpenChooser +
                            "dump open.json\n"
                            "tap MusicPreview1\nwait 0.5\n"
                            "dump preview.json\n"
                            "screenshot preview.png\n"
                            "tap MusicOK\nwait 0.3\n"
                            "dump confirmed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json playing = Dump("playing");
    const int track = Track(playing);
    ASSERT_NE(track, -1);
    Json open = Dump("open");
    EXPECT_FALSE(Is(open, "hint"));
    EXPECT_EQ(Track(open), track);
    EXPECT_GT(Position(open), Position(playing)) << "the track plays on under the chooser";

    Json preview = Dump("preview");
    // The preview is reported apart from the background track: here the background has none while
    // previewTrack is 1.
    EXPECT_EQ(Track(preview), -1);
    EXPECT_EQ(Music(preview)["preview"], 1);
    EXPECT_EQ(Music(preview)["previewTrack"], 1);
    EXPECT_FALSE(Is(preview, "IsPlayMusic"));

    Json confirmed = Dump("confirmed");
    EXPECT_TRUE(Music(confirmed)["previewTrack"].is_null());
    // Which track resumes is left open. Only 0.3 s pass after MusicOK, so a position under 0.4
    // means a fresh start.
    EXPECT_NE(Track(confirmed), -1);
    EXPECT_LT(Position(confirmed), 0.4) << "a track started on confirming";
    EXPECT_TRUE(Is(confirmed, "IsPlayMusic"));
}

TEST_F(Play, OpeningTheChooserNeverStopsTheMusic) {
    // The boxes are placed ticked; one stored unticked shows unticked, which is no change.
    RunResult r = Tessaloom(kSetup + kNoHint + "pref isToggleIsOn1 int 0\n" + kReady + "dump before.json\n" +
                            kOpenChooser + "wait 0.5\ndump open.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json before = Dump("before"), open = Dump("open");
    ASSERT_EQ(Track(before), 0);
    EXPECT_EQ(Track(open), 0);
    // The waits between the dumps add up to 1.5 s. A track restarted by the chooser would stand at
    // about 1 s, well behind the roughly 3.5 s it had reached before.
    EXPECT_GT(Position(open), Position(before) + 0.9);
    EXPECT_FALSE(Boxes(open).at(1));
    EXPECT_TRUE(Is(open, "IsPlayMusic"));
}

TEST_F(Play, TheMusicSwitchStopsAndRestartsTheTrack) {
    RunResult r = Tessaloom(kSetup + kReady +
                            "tap PauseButton\nwait 0.5\n"
                            "dump on.json\n"
                            "tap MusicSwitch\nwait 1\n"
                            "dump off.json\n"
                            "tap MusicSwitch\nwait 0.1\n"
                            "dump again.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json on = Dump("on"), off = Dump("off"), again = Dump("again");
    ASSERT_NE(Track(on), -1);
    EXPECT_EQ(Track(off), -1);
    EXPECT_TRUE(Music(off)["previewTrack"].is_null());
    // The stored value is 1 while the music is off, so it must not be read as "on".
    EXPECT_EQ(Pref(off, "isMusicEnabled"), 1);
    EXPECT_EQ(Track(again), Track(on));
    EXPECT_LT(Position(again), 0.2) << "from its start";
}

TEST_F(Play, TheSameTrackPlaysOnAfterTheBackground) {
    // The script's pause sends the program to the background; it is not the pause popup. From
    // about 2 s, the track should reach 2.5 s, where one running on through the background would
    // be at 4.5 s.
    RunResult r =
        Tessaloom(kSetup + "wait 3\ndump before.json\npause\nwait 2\nresume\nwait 0.5\ndump after.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json before = Dump("before"), after = Dump("after");
    ASSERT_NE(Track(before), -1);
    EXPECT_EQ(Track(after), Track(before));
    EXPECT_NEAR(Position(after), Position(before) + 0.5, 0.1) << "where it was, not 2 s on";
}

TEST_F(Play, TheChooserBadgeGoesOnceTheChooserWasOpened) {
    // The pause popup is closed and opened again, so the last dump shows that the badge stays away
    // on a later visit.
    RunResult r = Tessaloom(kSetup + kNoHint + kReady +
                            "tap PauseButton\nwait 0.5\n"
                            "dump first.json\n"
                            "tap ChooseMusic\nwait 0.5\n"
                            "dump chosen.json\n"
                            "tap MusicOK\nwait 0.3\n"
                            "tap PauseContinue\nwait 0.5\n"
                            "tap PauseButton\nwait 0.5\n"
                            "dump second.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Is(Dump("first"), "chooserBadge"));
    Json chosen = Dump("chosen");
    EXPECT_FALSE(Is(chosen, "chooserBadge"));
    // Stored on opening the chooser: this dump comes before MusicOK is tapped.
    EXPECT_EQ(Pref(chosen, "isNotificalButtonMusic"), 1);
    EXPECT_FALSE(Is(Dump("second"), "chooserBadge"));
}

}  // namespace
}  // namespace e2e
