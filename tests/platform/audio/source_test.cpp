// AudioSource on the silent backend, driven by the engine's fixed 60 Hz clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

using namespace tl;

namespace {

// AudioSource components play on a headless Audio whose clock is the engine: each step moves the
// voices on by 1/60 s, so the tests count frames instead of waiting. Most expectations are clip
// lengths turned into steps, 0.5 s being 30. Despite the helper's name its clips hold a constant
// level, which lets the volume test call the mixer directly and read gains from the samples. The
// WAV test at the end needs neither engine nor audio.
AudioClipPtr Silence(float seconds, float value = 0.25f) {
    const size_t frames = static_cast<size_t>(seconds * 48000 + 0.5f);
    return AudioClip::Create("clip", 48000, 1, std::vector<float>(frames, value));
}

class SourceTest : public ::testing::Test {
  protected:
    AudioSource* NewSource(const char* name) { return GameObject::Create(name)->AddComponent<AudioSource>(); }
    // Declared before the audio, so it is built first and destroyed last.
    Engine engine;
    Audio audio{AudioOptions{.headless = true}};
};

TEST_F(SourceTest, HeadlessPlaysForExactlyTheClipsLength) {
    ASSERT_TRUE(audio.silent());
    AudioSource* source = NewSource("music");
    source->SetClip(Silence(0.5f));
    engine.Step();
    source->Play();
    std::vector<int> playing;
    for (int frame = 1; frame <= 32; ++frame) {
        engine.Step();
        if (source->isPlaying()) playing.push_back(frame);
    }
    ASSERT_FALSE(playing.empty());
    EXPECT_EQ(playing.back(), 29);  // 29/60 s in: playing; 30/60 = the clip's end
    // Once a clip has ended the position reads 0, not the clip's length.
    EXPECT_NEAR(source->time(), 0.0f, 1e-6f);
}

TEST_F(SourceTest, AudioKeepsRealTimeWhenGameTimeStops) {
    AudioSource* source = NewSource("music");
    source->SetClip(Silence(0.25f));
    source->Play();
    // The time scale is global, so it is put back for the tests that follow.
    const float scale = Time::timeScale;
    Time::timeScale = 0;
    engine.Run(10);
    EXPECT_NEAR(source->time(), 10 / 60.0f, 1e-4f);
    // The clip lasts 15 steps; these bring the total to 16.
    engine.Run(6);
    Time::timeScale = scale;
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, OneShotsOverlapAndStopSilencesThemAll) {
    AudioSource* fx = NewSource("fx");
    auto clip = Silence(0.5f);
    fx->PlayOneShot(clip);
    engine.Run(15);
    // Each shot lasts 30 steps. The first ends at step 30 and this one at step 45, so both sound
    // now and only the second is left after 35 steps.
    fx->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(audio.mixer().PlayingCount(), 2);
    engine.Run(20);  // the first is over, the second goes on
    EXPECT_EQ(audio.mixer().PlayingCount(), 1);
    EXPECT_TRUE(fx->isPlaying());
    // A second voice is added so that Stop has two to silence, and the count must be zero at once,
    // before another step.
    fx->PlayOneShot(clip);
    fx->Stop();
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);
}

TEST_F(SourceTest, TwoMusicSourcesRunIndependently) {
    AudioSource* music = NewSource("music");
    AudioSource* preview = NewSource("preview");
    music->SetClip(Silence(1.0f));
    preview->SetClip(Silence(0.5f));
    music->Play();
    preview->Play();
    engine.Run(12);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(preview->isPlaying());
    music->Play();  // from its start again
    // The preview has now run 42 steps of its 30. The music counts from its restart, so it reads
    // 30 / 60 = 0.5 s and not 42 / 60 = 0.7.
    engine.Run(30);
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 0.5f, 1e-4f);
    engine.Run(30);
    EXPECT_FALSE(music->isPlaying());  // a track's end shows, to start the next
}

TEST_F(SourceTest, LoopPauseAndSeek) {
    AudioSource* source = NewSource("loop");
    source->SetClip(Silence(0.5f));
    source->SetLoop(true);
    source->Play();
    engine.Run(75);  // 1.25 s
    EXPECT_TRUE(source->isPlaying());
    // 1.25 s is two passes of 0.5 s and 0.25 s into the third.
    EXPECT_NEAR(source->time(), 0.25f, 1e-4f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // A whole second goes by while paused, and the position must not move.
    engine.Run(60);
    source->UnPause();
    EXPECT_NEAR(source->time(), 0.25f, 1e-4f);
    source->SetLoop(false);
    // From 0.4 s there is 0.1 s left, six steps: still playing after five, over after the sixth
    // now that looping is off.
    source->SetTime(0.4f);
    engine.Run(5);
    EXPECT_TRUE(source->isPlaying());
    engine.Run(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, VolumeAndMuteReachTheMixedSamples) {
    AudioSource* fx = NewSource("fx");
    fx->SetVolume(0.5f);
    // The source's volume, the shot's own scale and the sample value multiply: 0.5 * 0.5 * 0.5 =
    // 0.125.
    fx->PlayOneShot(Silence(1.0f, 0.5f), 0.5f);
    std::vector<float> out(2 * 512);
    audio.mixer().Mix(out.data(), 512);
    EXPECT_NEAR(out[0], 0.125f, 1e-6f);
    fx->SetMute(true);
    audio.mixer().Mix(out.data(), 512);
    // A change of gain glides, so the last frame of the block is read, where the new level has
    // been reached.
    EXPECT_EQ(out[2 * 511], 0.0f);
    EXPECT_TRUE(fx->isPlaying());  // muted, still keeping time
    fx->SetMute(false);
    fx->SetVolume(2.0f);  // clamped to 1
    audio.mixer().Mix(out.data(), 512);
    // 1 * 0.5 * 0.5 = 0.25; a volume of 2 let through would read 0.5.
    EXPECT_NEAR(out[2 * 511], 0.25f, 1e-6f);
}

TEST_F(SourceTest, DisablingOrDestroyingStopsAndPlayOnAwakeStarts) {
    GameObject* go = GameObject::Create("music");
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(Silence(1.0f));
    source->SetPlayOnAwake(true);
    // The component was added to an active object before the flag was set, so the object is
    // switched off and on to make it wake with the flag in place.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    go->SetActive(false);
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);
    // Waking again restarts the sound, so that destroying the object has a voice to stop.
    go->SetActive(true);
    Destroy(go);
    // The voice has to be gone after the next step; the test does not ask for it sooner.
    engine.Step();
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);
}

TEST_F(SourceTest, ASourceOutlivesTheAudioItPlayedOn) {
    AudioSource* source = NewSource("music");
    source->SetClip(Silence(1.0f));
    {
        // While it lives, this newer Audio is the one sources play on, and the fixture's takes
        // over again when the scope ends.
        Audio inner{AudioOptions{.headless = true}};
        source->Play();
        EXPECT_EQ(inner.mixer().PlayingCount(), 1);
    }
    // Back on the outer Audio: the old voice is forgotten, nothing dangles.
    EXPECT_FALSE(source->isPlaying());
    // The source last played on a mixer that no longer exists, so this Stop must do nothing and
    // leave the source able to play again.
    source->Stop();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->SetClip(nullptr);
    EXPECT_FALSE(source->isPlaying());
    source->Play();  // nothing to play: no voice, no crash
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);
}

TEST(AudioClipFile, WavRoundTripAndMissingFile) {
    std::vector<float> samples;
    // The values climb from -1.0 to 0.99 and start over every 200, covering nearly the whole
    // sample range. The 2000 values make 1000 stereo frames.
    for (int i = 0; i < 2000; ++i)
        samples.push_back((i % 200) / 100.0f - 1.0f);
    auto clip = AudioClip::Create("saw", 44100, 2, samples);
    const std::string path = std::string(TL_TEST_BINARY_DIR) + "/audio_roundtrip.wav";
    ASSERT_TRUE(clip->SaveWAV(path));
    auto back = AudioClip::LoadWAV(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frequency(), 44100);
    EXPECT_EQ(back->channels(), 2);
    ASSERT_EQ(back->samples(), 1000);
    // The saw repeats every 100 frames, so a stride of 97 lands on a different point of it each
    // time.
    for (int64_t f = 0; f < back->samples(); f += 97)
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(back->Sample(f, c), clip->Sample(f, c), 1.0f / 16000);
    std::remove(path.c_str());

    Debug::SetEchoToStderr(false);
    Debug::ClearHistory();
    // The file has just been removed, so the same path now tests a failed load: null, with the
    // file's name in the log.
    EXPECT_EQ(AudioClip::LoadWAV(path), nullptr);
    Debug::SetEchoToStderr(true);
    ASSERT_FALSE(Debug::History().empty());
    EXPECT_NE(Debug::History().back().text.find("audio_roundtrip.wav"), std::string::npos);
}

}  // namespace
