// The background music and the chooser's playlist in a small scene of three short tracks:
// which tracks the playlist holds, where the music starts, that only ticked tracks play,
// what opening the chooser and the music switch do to the players, and the background.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../support/FreshStore.h"
#include "flow/AudioManager.h"
#include "flow/BackgroundMusic.h"
#include "flow/PopupMusic.h"
#include "flow/TogglePopupMusic.h"
#include "foundations/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Toggle.h"

using namespace tl;

namespace {

// Tracks of half a second, 30 frames each, let a test pass through several of them in little
// simulated time.
constexpr int kTracks = 3;
constexpr float kTrackSeconds = 0.5f;

// Tests store their preferences first and call Build afterwards, so that the scene starts from
// them. The engine is declared after the store and is therefore destroyed before it. Both raw
// pointers refer to the objects of the latest Build and go stale when the scene is loaded again.
class MusicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        // The registered scene is empty; loading it again gives a test a clean place for another
        // Build.
        SceneManager::Register("music-test", [] {});
        SceneManager::LoadScene("music-test");
    }
    // The event is static and outlives the scene, so listeners left by one test would still be
    // called in the next.
    void TearDown() override { AudioManager::OnMusicStatusChangedEvent.RemoveAllListeners(); }

    // The scene as the game builds it; rows ticked as placed unless told.
    void Build(bool rowsTicked = true) {
        BuildScope scope;
        GameObject::Create("Audio")->AddComponent<AudioManager>();
        music = GameObject::Create("BackgroundMusic")->AddComponent<BackgroundMusic>();
        // Each clip is mono with 48000 * 0.5 = 24000 equal samples. Clips are added in row order,
        // so row i and track i are the same number throughout these tests.
        for (int i = 0; i < kTracks; ++i)
            music->lstBgClip.push_back(
                AudioClip::Create("track" + std::to_string(i), 48000, 1,
                                  std::vector<float>(static_cast<size_t>(48000 * kTrackSeconds), 0.1f)));
        pop = GameObject::Create("PopupMusic")->AddComponent<PopupMusic>();
        GameObject* rows = GameObject::Create("Rows", pop->gameObject());
        for (int i = 0; i < kTracks; ++i) {
            GameObject* go = GameObject::Create("Row", rows);
            auto* row = go->AddComponent<TogglePopupMusic>();
            row->toggle = go->AddComponent<Toggle>();
            // The placed state is set without notifying, and before the listener is added, so that
            // building the scene does not count as a tap.
            row->toggle->SetIsOnWithoutNotify(rowsTicked);
            // The listener keeps a Ref and tests it before the call, so a toggle that fires after
            // its popup is gone does nothing. The row number is captured by value because the loop
            // variable changes.
            Ref<PopupMusic> ref = pop;
            row->toggle->onValueChanged.AddListener([ref, i](bool) {
                if (ref) ref->OnValueChangeToggleMain(i);
            });
            pop->lstTogglePopupMusicMain.push_back(row);
        }
    }
    // This writes only the preference and leaves the toggle alone, so a box can differ from its
    // stored state until the chooser is shown.
    static void Store(int row, bool ticked) {
        PlayerPrefs::SetInt(PrefKeys::IsToggleIsOn(row), ticked ? 1 : 0);
    }
    // The playlist as track IDs.
    std::vector<int> Playlist() const {
        // Positions in the playlist and track IDs are different numbers: with rows 0 and 2 ticked,
        // position 1 holds track 2.
        std::vector<int> ids;
        for (const auto& clip : pop->lstAudioClipRandomMain)
            ids.push_back(music->TrackOf(clip));
        return ids;
    }
    // The track the background player plays now; -1 for none.
    int Playing() const {
        AudioSource* main = music->CurrentAudioSource.get();
        return main->isPlaying() ? music->TrackOf(main->clip()) : -1;
    }
    // Previews play on a second source, so they can be checked apart from the music.
    bool Previewing() const { return music->BgSourceFake->isPlaying(); }
    // Runs past the scene's start and Init, a second later.
    void RunPastInit() { engine.RunFor(BackgroundMusic::kInitDelay + 0.05); }

    FreshStore store;
    Engine engine{1.0 / 60.0};
    BackgroundMusic* music = nullptr;
    PopupMusic* pop = nullptr;
};

// A stored value decides over the placed tick, and the placed tick counts only where nothing is
// stored. In the mixed case rows 0 and 2 are stored as ticked while row 1 falls back to its
// unticked placement, which gives tracks 0 and 2.
TEST_F(MusicTest, ThePlaylistHoldsTheTickedRowsInRowOrder) {
    struct Case {
        const char* name;
        bool placed;
        std::vector<int> stored;  // per row: 1 ticked, 0 not, -1 nothing stored
        std::vector<int> playlist;
    };
    const std::vector<Case> cases = {
        {"nothing stored, placed ticked", true, {-1, -1, -1}, {0, 1, 2}},
        {"nothing stored, placed unticked", false, {-1, -1, -1}, {}},
        {"stored wins over placed", true, {0, 1, 0}, {1}},
        {"mixed", false, {1, -1, 1}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::LoadScene("music-test");
        // Preferences survive a scene load, so they are wiped before the case stores its own;
        // otherwise a row meant to have nothing stored would keep the last case's value.
        PlayerPrefs::DeleteAll();
        for (int i = 0; i < kTracks; ++i)
            if (c.stored[i] >= 0) Store(i, c.stored[i] == 1);
        Build(c.placed);
        engine.Step();
        // The playlist is rebuilt by a direct call, so the result does not depend on when the
        // music would first ask for it.
        pop->UpdatelstAudioClipRandomMain();
        EXPECT_EQ(Playlist(), c.playlist);
    }
}

// The stored number is a position in the playlist and is used only when it is below the size. With
// three tracks, 2 starts track 2 at once, while 3 and the default 1000 start nothing in Init, and
// the continuous play takes position 0 one frame later.
TEST_F(MusicTest, InitStartsTheStoredNextTrackOrLeavesItToTheContinuousPlay) {
    struct Case {
        const char* name;
        int saved;  // "_ValueDropDownMusic"; -1: nothing stored (1000)
        bool musicOn;
        int atInit;     // track playing right after Init
        int nextFrame;  // track playing a frame later
    };
    const std::vector<Case> cases = {
        {"first start: the continuous play picks position 0", -1, true, -1, 0},
        {"a stored position inside the playlist", 2, true, 2, 2},
        {"a position equal to the size (the playlist shrank)", 3, true, -1, 0},
        {"music off: nothing plays", 1, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::LoadScene("music-test");
        PlayerPrefs::DeleteAll();
        if (c.saved >= 0) PlayerPrefs::SetInt(PrefKeys::KEY_VALUE_DROP_DOWN_MUSIC, c.saved);
        // The preference is inverted: a stored 1 means the music is off.
        if (!c.musicOn) PlayerPrefs::SetInt(PrefKeys::KEY_IS_MUSIC_ENABLED, 1);
        Build();
        engine.RunFor(BackgroundMusic::kInitDelay - 0.1);
        EXPECT_EQ(Playing(), -1) << "nothing before Init";
        // The scheduled Init is cancelled and called by hand, so that its own effect can be read
        // before a frame passes and the continuous play steps in. Without the cancel it would run
        // a second time.
        music->CancelInvoke("Init");
        music->Init();
        EXPECT_EQ(Playing(), c.atInit);
        EXPECT_EQ(pop->IsPlayMusic, c.musicOn);
        engine.Step();
        EXPECT_EQ(Playing(), c.nextFrame);
    }
}

// Row 1 is unticked before the scene is built, so the playlist is tracks 0 and 2 from the start.
TEST_F(MusicTest, OnlyTickedTracksPlayTrackAfterTrack) {
    Store(1, false);
    Build();
    RunPastInit();
    std::set<int> heard;
    std::vector<int> stored;
    // 1200 frames are 20 seconds, room for about forty tracks, so both ticked tracks get their
    // turn. Checking every frame also catches a gap of a single silent frame between two tracks.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        engine.Step();
        const int now = Playing();
        EXPECT_NE(now, -1) << "a finished track is replaced on the next frame (frame " << frame << ")";
        heard.insert(now);
    }
    EXPECT_EQ(heard, (std::set<int>{0, 2}));
    // What is stored is the next position, not a track ID. With two tracks in the playlist it can
    // be 0 or 1, although track 2 is among those heard.
    const int next = PlayerPrefs::GetInt(PrefKeys::KEY_VALUE_DROP_DOWN_MUSIC, -1);
    EXPECT_TRUE(next == 0 || next == 1) << "the next position is stored: " << next;
}

TEST_F(MusicTest, OpeningTheChooserKeepsTheMusicAndATapStopsIt) {
    Build();
    RunPastInit();
    engine.Step();
    const int track = Playing();
    ASSERT_NE(track, -1);
    // What the boxes show differs from what is stored (the scene was built again since).
    Store(0, false);
    const float at = music->CurrentAudioSource->time();
    // Show sets box 0 to the stored state, which differs from what it displayed. That update must
    // not pass through the change handler, which would stop the music.
    pop->Show();
    engine.RunFor(0.1);  // shorter than what is left of the track
    EXPECT_EQ(Playing(), track) << "opening is not a change";
    // A later play time shows that the same track went on and was not started again.
    EXPECT_GT(music->CurrentAudioSource->time(), at);
    EXPECT_FALSE(pop->lstTogglePopupMusicMain[0]->toggle->isOn()) << "the box shows what is stored";

    // SetIsOn notifies the listener, as a tap does. The handler stores the new tick, stops the
    // music and clears IsPlayMusic.
    pop->lstTogglePopupMusicMain[0]->toggle->SetIsOn(true);  // the player's tap
    EXPECT_EQ(Playing(), -1);
    EXPECT_FALSE(pop->IsPlayMusic);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::IsToggleIsOn(0), -1), 1);
    // The wait is a whole track long. The continuous play would have started something by now if
    // the cleared flag did not hold it back.
    engine.RunFor(0.5);
    EXPECT_EQ(Playing(), -1) << "silent until confirmed";
    // OK allows playing again, and the continuous play picks a track on the next frame.
    pop->_OnclickBtnOK();
    engine.Step();
    EXPECT_NE(Playing(), -1);
}

TEST_F(MusicTest, TheChoicesAndThePreview) {
    Build();
    RunPastInit();
    engine.Step();
    pop->Show();

    // None empties the playlist, unticks every row and stops the music at once, before any
    // confirmation.
    pop->_OnclickNone();
    EXPECT_EQ(Playlist(), std::vector<int>{});
    EXPECT_EQ(Playing(), -1);
    for (auto& row : pop->lstTogglePopupMusicMain) {
        EXPECT_FALSE(row->toggle->isOn());
        EXPECT_FALSE(row->IsToggleIsOn());
    }
    // The boxes still work after None, and one tick rebuilds the playlist immediately.
    pop->lstTogglePopupMusicMain[2]->toggle->SetIsOn(true);
    EXPECT_EQ(Playlist(), std::vector<int>{2});

    // Row 1 is not ticked, so a preview does not depend on the playlist. The same button pressed
    // again ends it and sets the preview row back to -1.
    pop->_OnclickBtnPlay(1);
    EXPECT_EQ(pop->PreviewRow(), 1);
    EXPECT_TRUE(Previewing());
    EXPECT_EQ(music->TrackOf(music->BgSourceFake->clip()), 1);
    pop->_OnclickBtnPlay(1);  // its stop face
    EXPECT_EQ(pop->PreviewRow(), -1);
    EXPECT_FALSE(Previewing());
    // The preview is left running on purpose: OK has to stop it before the music returns.
    pop->_OnclickBtnPlay(0);
    pop->_OnclickBtnOK();
    EXPECT_FALSE(Previewing());
    engine.Step();
    EXPECT_EQ(Playing(), 2) << "the playlist of the one ticked track";

    pop->Show();
    pop->_OnclickAll();
    EXPECT_EQ(Playlist(), (std::vector<int>{0, 1, 2}));
    for (auto& row : pop->lstTogglePopupMusicMain) {
        EXPECT_TRUE(row->toggle->isOn());
        EXPECT_FALSE(row->toggle->interactable()) << "the all-tracks choice locks the boxes";
    }
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::KEY_IS_CHECK_ALL_MUSIC, -1), 1);
    // The two choices exclude each other, so taking all tracks also stores 0 for the earlier None.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::KEY_IS_CHECK_NONE_MUSIC, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::KEY_IS_TUTORIAL_FIRST_ALL_MUSIC, -1), 1);
}

// OK normally lets the music play on, but with an empty playlist there is nothing to pick.
// IsPlayMusic stays false, and a second of waiting, two track lengths, stays silent.
TEST_F(MusicTest, EmptyCustomChoiceStaysSilent) {
    Build();
    RunPastInit();
    pop->Show();
    pop->_OnclickNone();
    pop->_OnclickBtnOK();
    engine.RunFor(1);
    EXPECT_EQ(Playing(), -1);
    EXPECT_FALSE(pop->IsPlayMusic);
}

TEST_F(MusicTest, TheMusicSwitchStopsBothPlayersAndRestartsTheTrack) {
    Build();
    RunPastInit();
    engine.RunFor(0.2);
    const int track = Playing();
    ASSERT_NE(track, -1);
    // The preview is started directly on its source, without the chooser, so that both players are
    // running when the switch goes off.
    music->BgSourceFake->SetClip(music->lstBgClip[1]);
    music->BgSourceFake->Play();
    AudioManager::Instance()->ToggleMusicStatus();  // off, as the pause popup's switch
    pop->CheckOnclickPauseSound();
    EXPECT_EQ(Playing(), -1);
    EXPECT_FALSE(Previewing());
    engine.RunFor(1);
    EXPECT_EQ(Playing(), -1);
    AudioManager::Instance()->ToggleMusicStatus();
    pop->CheckOnclickPauseSound();
    // The track is back without a frame in between, so the switch restarts it itself and does not
    // wait for the continuous play, which could choose another.
    EXPECT_EQ(Playing(), track);
    // The track was more than 0.2 s in when it was stopped, so a time below 0.05 s can only be a
    // restart.
    EXPECT_LT(music->CurrentAudioSource->time(), 0.05f) << "from its start";
}

TEST_F(MusicTest, MusicOffFromTheStartPlaysOnOnceSwitchedOn) {
    PlayerPrefs::SetInt(PrefKeys::KEY_IS_MUSIC_ENABLED, 1);
    Build();
    RunPastInit();
    EXPECT_EQ(Playing(), -1);
    AudioManager::Instance()->ToggleMusicStatus();
    pop->CheckOnclickPauseSound();
    // Init started no track that could be restarted here, so the first one comes from the
    // continuous play and needs a frame.
    engine.Step();
    EXPECT_NE(Playing(), -1);
    // Three track lengths force at least one change of track, which shows that the continuous play
    // keeps going after the late start.
    engine.RunFor(kTrackSeconds * 3);
    EXPECT_NE(Playing(), -1) << "the next track follows the first";
}

TEST_F(MusicTest, TheBackgroundHoldsTheTrackWhereItWas) {
    Build();
    RunPastInit();
    engine.RunFor(0.2);
    const int track = Playing();
    ASSERT_NE(track, -1);
    const float at = music->CurrentAudioSource->time();
    engine.SendApplicationPause(true);
    // The engine keeps stepping during the pause, so the continuous play must not take a paused
    // source for a finished one.
    engine.RunFor(2);  // longer than a track: nothing may replace it meanwhile
    EXPECT_EQ(music->TrackOf(music->CurrentAudioSource->clip()), track);
    engine.SendApplicationPause(false);
    EXPECT_EQ(Playing(), track);
    // The position may differ by little more than one frame, which is about 0.017 s.
    EXPECT_NEAR(music->CurrentAudioSource->time(), at, 0.02f);
}

}  // namespace
