// The two audio switches: stored inverted, toggled with events, and what sound-off silences.
#include <gtest/gtest.h>

#include "../support/FreshStore.h"
#include "flow/AudioManager.h"
#include "flow/FlowKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/store/PlayerPrefs.h"

using namespace tl;

namespace {

// Checks the manager's two on/off flags against the preference store, the events it raises and the
// players it drives. SetUp opens a fresh store and loads a bare scene; a test then sets its
// preferences and listeners before calling Make(), because the manager reads the store and
// announces its state while it is being added. Toggles and sounds follow on that one instance, and
// engine steps let clips run out.
class AudioSwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        SceneManager::Register("audio-switch-test", [] {});
        SceneManager::LoadScene("audio-switch-test");
    }
    // Both events are static and outlive the test, while the listeners hold references to its
    // local variables; if they stayed, a later test raising an event would write through dead
    // references.
    void TearDown() override {
        AudioManager::OnSoundStatusChangedEvent.RemoveAllListeners();
        AudioManager::OnMusicStatusChangedEvent.RemoveAllListeners();
    }
    AudioManager* Make() { return GameObject::Create("Audio")->AddComponent<AudioManager>(); }
    // 4800 mono samples at 48000 Hz last 0.1 s, six frames at the engine's 1/60 s step.
    static AudioClipPtr Beep() { return AudioClip::Create("beep", 48000, 1, std::vector<float>(4800, 0.1f)); }

    FreshStore store;
    Engine engine{1.0 / 60.0};
};

TEST_F(AudioSwitchTest, FreshInstallHasBothOnAndRaisesNothing) {
    int events = 0;
    AudioManager::OnSoundStatusChangedEvent.AddListener([&](bool) { ++events; });
    AudioManager::OnMusicStatusChangedEvent.AddListener([&](bool) { ++events; });
    AudioManager* am = Make();
    EXPECT_TRUE(am->isSoundEnabled);
    EXPECT_TRUE(am->isMusicEnabled);
    EXPECT_EQ(events, 0);
}

// A stored 1 means off. Sound goes from off to on and stores 0; music, with nothing stored, goes
// from on to off and stores 1.
TEST_F(AudioSwitchTest, StoredOffIsAnnouncedAndToggleStoresTheOldStateInverted) {
    PlayerPrefs::SetInt(KEY_IS_SOUND_ENABLED, 1);
    std::vector<bool> sound, music;
    AudioManager::OnSoundStatusChangedEvent.AddListener([&](bool v) { sound.push_back(v); });
    AudioManager::OnMusicStatusChangedEvent.AddListener([&](bool v) { music.push_back(v); });
    AudioManager* am = Make();
    EXPECT_FALSE(am->isSoundEnabled);
    EXPECT_EQ(sound, std::vector<bool>{false});
    am->ToggleSoundStatus();
    EXPECT_TRUE(am->isSoundEnabled);
    EXPECT_EQ(PlayerPrefs::GetInt(KEY_IS_SOUND_ENABLED, -1), 0);
    EXPECT_EQ(sound, (std::vector<bool>{false, true}));
    am->ToggleMusicStatus();
    EXPECT_FALSE(am->isMusicEnabled);
    EXPECT_EQ(PlayerPrefs::GetInt(KEY_IS_MUSIC_ENABLED, -1), 1);
    EXPECT_EQ(music, std::vector<bool>{false});
    EXPECT_TRUE(am->isSoundEnabled);  // the switches are independent
}

TEST_F(AudioSwitchTest, SoundOffSilencesEveryEffectButLetsPlayingOnesEnd) {
    AudioManager* am = Make();
    // Without a clip here the later button click would be silent whatever the switch says.
    am->clickSound = Beep();
    am->PlaySound(Beep());
    EXPECT_TRUE(am->audioSource->isPlaying());
    am->ToggleSoundStatus();
    EXPECT_TRUE(am->audioSource->isPlaying());  // already playing: runs to its end
    engine.Run(10);                             // past the 0.1 s clip
    EXPECT_FALSE(am->audioSource->isPlaying());
    am->PlaySound(Beep());
    am->PlayButtonClickSound();
    am->PlaySoundPunch(Beep());
    engine.Step();
    EXPECT_FALSE(am->audioSource->isPlaying());
    EXPECT_FALSE(am->audioSoundPunch->isPlaying());
    am->ToggleSoundStatus();
    am->PlaySoundPunch(Beep());
    EXPECT_TRUE(am->audioSoundPunch->isPlaying());
    EXPECT_FALSE(am->audioSource->isPlaying());  // the punch has its own player
}

}  // namespace
