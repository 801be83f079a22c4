// The game's sound set and music: audible, unclipped, as long as designed, in key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "platform/audio/synth/Music.h"
#include "platform/core/Log.h"
#include "sound/GameSounds.h"

using namespace tl;

namespace {

// High-frequency share: RMS of the first difference over the RMS of the signal.
float Brightness(const AudioClip& clip) {
    double d = 0, x = 0;
    for (int64_t f = 1; f < clip.samples(); ++f) {
        const double s = clip.Sample(f, 0), p = clip.Sample(f - 1, 0);
        d += (s - p) * (s - p);
        x += s * s;
    }
    return static_cast<float>(std::sqrt(d / x));
}

TEST(GameSounds, EveryEffectIsAudibleUnclippedAndAsLongAsItsDesign) {
    std::set<std::string> names;
    for (const synth::Sound& design : GameSounds::Designs()) {
        SCOPED_TRACE(design.name);
        EXPECT_TRUE(names.insert(design.name).second) << "duplicate name";
        AudioClipPtr clip = GameSounds::Get(design.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples(), static_cast<int64_t>(std::ceil(synth::Length(design) * 48000)));
        EXPECT_GT(clip->length(), 0.03f);
        EXPECT_LT(clip->length(), 2.0f);  // effects stay short
        EXPECT_LE(clip->Peak(), 0.75f);
        EXPECT_GT(clip->Rms(), 0.02f);
    }
    for (const char* name :
         {"pick", "place", "drop_fail", "start", "fail", "clear1", "clear2", "clear3", "click", "best",
          "tick", "praise1", "praise2", "praise3", "praise4", "praise5", "punch", "rotate", "park"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST(GameSounds, ClearsGetBrighterWithEveryLine) {
    const float one = Brightness(*GameSounds::Clear(1));
    const float two = Brightness(*GameSounds::Clear(2));
    const float three = Brightness(*GameSounds::Clear(3));
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_EQ(GameSounds::Clear(7), GameSounds::Clear(3));
    EXPECT_EQ(GameSounds::Clear(0), GameSounds::Clear(1));
    EXPECT_EQ(GameSounds::Praise(9), GameSounds::Get("praise5"));
}

// Rendering in the background hands out each effect once: one asked for while the others
// still render is the very clip every later call gets.
TEST(GameSounds, AnEffectAskedForEarlyIsTheOneClip) {
    GameSounds::PrepareInBackground();
    AudioClipPtr click = GameSounds::Get("click");
    ASSERT_TRUE(click);
    GameSounds::PrepareInBackground();
    EXPECT_GE(GameSounds::Prepare(), 0.0);
    EXPECT_EQ(GameSounds::Get("click"), click);
    EXPECT_EQ(GameSounds::Prepare(), GameSounds::Prepare());
}

TEST(GameSounds, UnknownNamesAreLoggedNotFatal) {
    Debug::SetEchoToStderr(false);
    Debug::ClearHistory();
    EXPECT_EQ(GameSounds::Get("kazoo"), nullptr);
    EXPECT_EQ(GameSounds::Music(99), nullptr);
    Debug::SetEchoToStderr(true);
    ASSERT_EQ(Debug::History().size(), 2u);
    EXPECT_NE(Debug::History()[0].text.find("kazoo"), std::string::npos);
}

TEST(GameMusic, TracksParseCleanlyAndLoopWithoutASeam) {
    ASSERT_GE(GameSounds::MusicNames().size(), 2u);
    GameSounds::PrepareMusic();
    for (size_t i = 0; i < GameSounds::MusicNames().size(); ++i) {
        SCOPED_TRACE(GameSounds::MusicNames()[i]);
        Debug::ClearHistory();
        AudioClipPtr clip = GameSounds::Music(static_cast<int>(i));
        ASSERT_TRUE(clip);
        for (const auto& line : Debug::History())
            EXPECT_NE(line.level, Debug::Level::Error) << line.text;
        EXPECT_EQ(clip->channels(), 2);
        // Across the loop point the wave moves no more than it does between any two samples of the
        // second on either side of it (lengths, peaks and loudness: music_tracks_test.cpp).
        const int64_t n = clip->samples(), side = std::min<int64_t>(clip->frequency(), n / 2);
        float largestStep = 0;
        double energy = 0;
        for (int64_t start : {int64_t{0}, n - side}) {
            for (int64_t f = start; f < start + side; ++f) {
                const float v = clip->Sample(f, 0);
                energy += static_cast<double>(v) * v;
                if (f > start) largestStep = std::max(largestStep, std::fabs(v - clip->Sample(f - 1, 0)));
            }
        }
        EXPECT_GT(std::sqrt(energy / static_cast<double>(2 * side)), 0.01);  // not silent
        EXPECT_LE(std::fabs(clip->Sample(0, 0) - clip->Sample(n - 1, 0)), largestStep);
        EXPECT_EQ(GameSounds::Music(static_cast<int>(i)), clip);  // made once
    }
}

// For listening: test_sound --gtest_also_run_disabled_tests --gtest_filter='*Listening*'
// writes every effect and track as WAV under the build folder (then e.g. `play` or `sox --i`).
TEST(GameSounds, DISABLED_WriteWavsForListening) {
    const std::string dir = std::string(TL_TEST_BINARY_DIR) + "/sounds/";
    std::filesystem::create_directories(dir);
    for (const synth::Sound& design : GameSounds::Designs())
        EXPECT_TRUE(GameSounds::Get(design.name)->SaveWAV(dir + design.name + ".wav"));
    for (size_t i = 0; i < GameSounds::MusicNames().size(); ++i)
        EXPECT_TRUE(
            GameSounds::Music(static_cast<int>(i))->SaveWAV(dir + GameSounds::MusicNames()[i] + ".wav"));
}

}  // namespace
