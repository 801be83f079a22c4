// The loudness meter against signals whose loudness is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/audio/synth/Loudness.h"

using namespace tl;
using namespace tl::synth;

namespace {

constexpr double kPi = std::numbers::pi;

// Interleaved stereo: a sine of `db` dBFS on the channels asked for.
std::vector<float> Sine(int rate, double hz, double db, double seconds, bool left = true, bool right = true,
                        double phase = 0) {
    const double amplitude = std::pow(10.0, db / 20.0);
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<float> out(frames * 2, 0.0f);
    for (size_t i = 0; i < frames; ++i) {
        const auto v =
            static_cast<float>(amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / rate + phase));
        if (left) out[2 * i] = v;
        if (right) out[2 * i + 1] = v;
    }
    return out;
}

struct ToneCase {
    const char* what;
    int rate;
    double hz, db;
    bool left, right;
    double lufs;  // expected integrated loudness
    double tolerance;
};

class LoudnessOfASine : public ::testing::TestWithParam<ToneCase> {};

TEST_P(LoudnessOfASine, ReadsItsKnownLoudness) {
    const ToneCase& c = GetParam();
    const Loudness l = MeasureLoudness(Sine(c.rate, c.hz, c.db, 5, c.left, c.right), 2, c.rate);
    EXPECT_NEAR(l.integrated, c.lufs, c.tolerance);
    EXPECT_NEAR(l.momentaryMax, l.integrated, 0.05);  // steady: every block reads the same
    EXPECT_NEAR(l.truePeak, c.db, 0.05);              // the crests, sampled or not
    EXPECT_NEAR(l.seconds, 5.0, 1e-9);
}

// A 997 Hz sine reads its own level on both channels and 3.01 dB less on one. Elsewhere the
// reading moves by the filter's response there (from the published 48 kHz coefficients:
// +3.35 dB at 8 kHz, -11.08 dB at 25 Hz).
INSTANTIATE_TEST_SUITE_P(
    Cases, LoudnessOfASine,
    ::testing::Values(ToneCase{"full scale, left only", 48000, 997, 0, true, false, -3.01, 0.02},
                      ToneCase{"both channels", 48000, 997, -20, true, true, -20.0, 0.02},
                      ToneCase{"right only, quiet", 48000, 997, -40, false, true, -43.01, 0.02},
                      ToneCase{"44.1 kHz", 44100, 997, -20, true, true, -20.0, 0.02},
                      ToneCase{"highs lifted", 48000, 8000, -20, true, true, -16.65, 0.05},
                      ToneCase{"deep bass cut", 48000, 25, -20, true, true, -31.08, 0.05}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Loudness, KWeightingAt48kHzIsThePublishedFilter) {
    const auto k = KWeighting(48000);
    EXPECT_NEAR(k[0].b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR(k[0].b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR(k[0].b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR(k[0].a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR(k[0].a2, 0.73248077421585, 1e-9);
    EXPECT_EQ(k[1].b0, 1.0);
    EXPECT_EQ(k[1].b1, -2.0);
    EXPECT_EQ(k[1].b2, 1.0);
    EXPECT_NEAR(k[1].a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR(k[1].a2, 0.99007225036621, 1e-9);
}

struct Passage {
    double db;  // a 997 Hz sine on both channels; NAN for silence
    double seconds;
};

struct GateCase {
    const char* what;
    std::vector<Passage> passages;
    double lufs;
};

class LoudnessGates : public ::testing::TestWithParam<GateCase> {};

TEST_P(LoudnessGates, LeaveOutSilenceAndQuietPassages) {
    LoudnessMeter meter(48000, 2);
    for (const Passage& p : GetParam().passages) {
        if (std::isnan(p.db))
            meter.AddSilence(std::llround(p.seconds * 48000));
        else
            meter.Add(Sine(48000, 997, p.db, p.seconds));
    }
    const Loudness l = meter.Result();
    // The blocks that straddle a change count too: three of a hundred half in silence
    // read 0.07 dB under the steady level.
    if (std::isinf(GetParam().lufs))
        EXPECT_EQ(l.integrated, Loudness::kSilent);
    else
        EXPECT_NEAR(l.integrated, GetParam().lufs, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoudnessGates,
    ::testing::Values(
        // Under -70 LUFS a block is silence and does not count.
        GateCase{"silence after", {{-20, 10}, {NAN, 10}}, -20.07},
        GateCase{"silence before", {{NAN, 10}, {-20, 10}}, -20.07},
        // More than 10 LU under the rest's mean: a quiet passage does not pull it down ...
        GateCase{"quiet passage", {{-20, 10}, {-40, 10}}, -20.07},
        // ... one within 10 LU does: the energy mean of -20 and -26.
        GateCase{"softer passage", {{-20, 10}, {-26, 10}}, -22.04},
        GateCase{"only silence", {{NAN, 5}}, Loudness::kSilent},
        GateCase{"under one block", {{-20, 0.3}}, Loudness::kSilent}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A sine at a quarter of the rate sampled 45 degrees off its crests: every sample is at
// 0.707 of the crest, which only the interpolation between samples finds.
TEST(Loudness, TruePeakFindsTheCrestBetweenSamples) {
    const Loudness l = MeasureLoudness(Sine(48000, 12000, -6, 1, true, true, kPi / 4), 2, 48000);
    EXPECT_NEAR(l.samplePeak, -6 - 3.01, 0.01);
    EXPECT_NEAR(l.truePeak, -6, 0.2);
    // An ordinary tone: the crests are nearly sampled, both peaks agree.
    const Loudness low = MeasureLoudness(Sine(48000, 440, -3, 1), 2, 48000);
    EXPECT_NEAR(low.truePeak, -3, 0.01);
    EXPECT_GE(low.truePeak, low.samplePeak);
}

// Fed in pieces of any size (a streamed clip), as 16-bit or float, the result is the same.
TEST(Loudness, PiecesAndSampleFormatsGiveTheSameReading) {
    std::vector<float> music = Sine(48000, 330, -18, 3);
    const std::vector<float> overtone = Sine(48000, 2637, -30, 3, true, false);
    for (size_t i = 0; i < music.size(); ++i)
        music[i] += overtone[i];
    const Loudness whole = MeasureLoudness(music, 2, 48000);

    LoudnessMeter pieces(48000, 2);
    const size_t sizes[] = {1, 7, 480, 4799, 4801, 13, 10000};  // frames
    for (size_t at = 0, k = 0; at < music.size(); at += 2 * sizes[k++ % 7])
        pieces.Add(std::span<const float>(music).subspan(at, std::min(2 * sizes[k % 7], music.size() - at)));
    const Loudness streamed = pieces.Result();
    EXPECT_DOUBLE_EQ(streamed.integrated, whole.integrated);
    EXPECT_DOUBLE_EQ(streamed.truePeak, whole.truePeak);

    std::vector<int16_t> pcm(music.size());
    for (size_t i = 0; i < music.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(music[i] * 32768.0f));
    const Loudness fixed = MeasureLoudness(pcm, 2, 48000);
    EXPECT_NEAR(fixed.integrated, whole.integrated, 0.01);
    EXPECT_NEAR(fixed.samplePeak, whole.samplePeak, 0.01);
}

// A mono clip plays on both channels, so it is measured there: 3 dB above one channel.
TEST(Loudness, AMonoClipIsMeasuredAsItIsPlayed) {
    const std::vector<float> stereo = Sine(48000, 997, -20, 2, true, false);
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = stereo[2 * i];
    auto clip = AudioClip::Create("mono", 48000, 1, mono);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(MeasureLoudness(*clip).integrated, -20.0, 0.02);
    EXPECT_NEAR(MeasureLoudness(mono, 1, 48000).integrated, -23.01, 0.02);
}

}  // namespace

// A sound shorter than a block is heard over the block: 50 ms of a -20 dBFS tone reads
// 10 log10(0.05 / 0.4) = 9.03 dB under the tone held.
TEST(Loudness, AShortSoundIsHeardOverOneBlock) {
    for (const auto& [seconds, lufs] : {std::pair{0.05, -29.03}, std::pair{2.0, -20.0}}) {
        SCOPED_TRACE(seconds);
        auto clip = AudioClip::Create("burst", 48000, 2, Sine(48000, 997, -20, seconds));
        ASSERT_TRUE(clip);
        EXPECT_NEAR(HeardLoudness(*clip), lufs, 0.05);
    }
}
