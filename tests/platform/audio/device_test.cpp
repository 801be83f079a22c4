// The SDL backend on SDL's dummy driver: a real callback thread drains the mixer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

using namespace tl;

TEST(AudioDevice, CallbackThreadPlaysVoicesToTheirEnd) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    Audio audio;
    unsetenv("SDL_AUDIODRIVER");
    if (audio.silent()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    EXPECT_STREQ(audio.backendName(), "sdl");
    auto* source = GameObject::Create("fx")->AddComponent<AudioSource>();
    auto clip = AudioClip::Create("short", 48000, 1, std::vector<float>(2400, 0.1f));  // 50 ms
    for (int i = 0; i < 20; ++i)
        source->PlayOneShot(clip, 0.5f);  // changes race the callback
    EXPECT_TRUE(source->isPlaying());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source->isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(source->isPlaying());
    // Start and stop while the device runs: the lock keeps the voice table whole.
    for (int i = 0; i < 200; ++i) {
        source->PlayOneShot(clip);
        if (i % 3 == 0) source->Stop();
    }
    source->Stop();
    EXPECT_EQ(audio.mixer().PlayingCount(), 0);
}
