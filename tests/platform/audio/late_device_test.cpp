// A device looked for in the background: sounds played before it opens, or when it never
// does, behave as on the silent backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

using namespace tl;

namespace {

AudioClipPtr Clip(float seconds) {
    return AudioClip::Create("clip", 48000, 1,
                             std::vector<float>(static_cast<size_t>(seconds * 48000 + 0.5f), 0.1f));
}

// An Audio looking for its device on SDL driver `driver`.
struct LateAudio {
    explicit LateAudio(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        audio = std::make_unique<Audio>(AudioOptions{.openInBackground = true});
    }
    ~LateAudio() {
        audio.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::unique_ptr<Audio> audio;
};

AudioSource* NewSource() {
    return GameObject::Create("fx")->AddComponent<AudioSource>();
}

size_t Count(const std::string& line) {
    size_t n = 0;
    for (const Debug::LogLine& l : Debug::History())
        n += l.text == line;
    return n;
}

}  // namespace

// A driver that does not exist: the device never opens, and every sound keeps the silent
// backend's timing, played before the probe ended or after.
TEST(AudioLateDevice, NeverOpeningKeepsTheSilentBackendsTiming) {
    Engine engine;
    Debug::ClearHistory();
    LateAudio late("no-such-driver");
    Audio& audio = *late.audio;
    EXPECT_TRUE(audio.silent());
    EXPECT_STREQ(audio.backendName(), "null");
    AudioSource* source = NewSource();
    source->SetClip(Clip(0.5f));
    engine.Step();
    source->Play();  // most likely before the probe has ended
    audio.Poll(true);
    EXPECT_FALSE(audio.opening());
    EXPECT_TRUE(audio.silent());
    EXPECT_EQ(Count(kNoDeviceLine), 1u);
    std::vector<int> playing;
    for (int frame = 1; frame <= 32; ++frame) {
        engine.Step();
        if (source->isPlaying()) playing.push_back(frame);
    }
    ASSERT_FALSE(playing.empty());
    EXPECT_EQ(playing.back(), 29);  // 29/60 s in: playing; 30/60 = the clip's end
    audio.Poll(true);               // ended once, told once
    EXPECT_EQ(Count(kNoDeviceLine), 1u);
}

// SDL's dummy driver opens a device on a worker thread; sounds started before it did play
// on through it to their end, and the device stops with the audio.
TEST(AudioLateDevice, SoundsStartedBeforeTheDeviceOpensPlayOnThroughIt) {
    Engine engine;
    LateAudio late("dummy");
    Audio& audio = *late.audio;
    EXPECT_STREQ(audio.backendName(), "null");  // nothing is taken until the main thread asks
    AudioSource* source = NewSource();
    auto clip = Clip(0.05f);
    for (int i = 0; i < 10; ++i)
        source->PlayOneShot(clip, 0.5f);
    EXPECT_TRUE(source->isPlaying());
    audio.Poll(true);
    if (audio.silent()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    EXPECT_STREQ(audio.backendName(), "sdl");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source->isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(source->isPlaying());
    for (int i = 0; i < 100; ++i)
        source->PlayOneShot(clip);  // the device's lock is on the mixer now
    source->Stop();
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);
}

// A pause that comes while the device is looked for holds when it arrives.
TEST(AudioLateDevice, APauseBeforeTheDeviceOpensHolds) {
    Engine engine;
    LateAudio late("dummy");
    Audio& audio = *late.audio;
    AudioSource* source = NewSource();
    source->PlayOneShot(Clip(0.05f));
    audio.SetPaused(true);
    audio.Poll(true);
    if (audio.silent()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(source->isPlaying());  // a paused device pulls nothing
    audio.SetPaused(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source->isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(source->isPlaying());
}

// Quitting while the probe still runs waits for it; a device it opened closes unused.
TEST(AudioLateDevice, GoingAwayWhileTheProbeRuns) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        Engine engine;
        LateAudio late(driver);
        NewSource()->PlayOneShot(Clip(0.05f));
    }
    SUCCEED();
}
