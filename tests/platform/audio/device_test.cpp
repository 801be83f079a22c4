// The SDL backend on SDL's dummy driver: a real callback thread drains the mixer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "../../support/TempDir.h"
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

// Without a sound card the terminal gets one line about it, and nothing from the sound
// libraries underneath (ALSA prints its own errors unless told not to).
TEST(AudioDevice, NoDeviceSaysSoInOneLine) {
    TempDir dir;
    const std::string file = (dir / "stderr").string();
    std::fflush(stderr);
    const int terminal = dup(2);
    const int capture = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(capture, 0);
    dup2(capture, 2);
    close(capture);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    bool silent = false;
    {
        Audio audio;
        silent = audio.silent();
    }
    unsetenv("SDL_AUDIODRIVER");
    std::fflush(stderr);
    dup2(terminal, 2);
    close(terminal);
    if (!silent) GTEST_SKIP() << "this machine has a sound device";
    std::stringstream printed;
    printed << std::ifstream(file).rdbuf();
    EXPECT_EQ(printed.str(), std::string(kNoDeviceLine) + "\n");
}
