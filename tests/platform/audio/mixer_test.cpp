// The mixer's arithmetic, checked on mixed buffers: gains, ramps, ends, loops, rates.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"

using namespace tl;

namespace {

// Voices are started on clips whose every sample is known, mixed into a buffer, and the output is
// compared with values worked out by hand. Constant clips show gains, since the output divided by
// the clip's value is the gain. Ramp clips show positions, since each output value names the clip
// frame it came from. No device is involved: time passes only when a test calls Mix or Advance,
// and an ended or stopped voice gives up its clip and slot only at Reclaim.
AudioClipPtr Constant(float value, int frames, int channels = 1, int rate = 48000) {
    return AudioClip::Create("dc", rate, channels,
                             std::vector<float>(static_cast<size_t>(frames * channels), value));
}

// Sample i has the value i / 1000, so positions can be read back from the output.
AudioClipPtr Ramp(int frames, int rate = 48000) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[i] = i / 1000.0f;
    return AudioClip::Create("ramp", rate, 1, std::move(s));
}

// The output is interleaved stereo whatever the clip's channel count, so frame i has its left
// sample at 2 * i and its right one at 2 * i + 1.
std::vector<float> MixFrames(Mixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    m.Mix(out.data(), frames);
    return out;
}

struct GainCase {
    const char* name;
    VoiceParams params;
    int channels;
    float master;
    float left, right;
};

class MixerGain : public ::testing::TestWithParam<GainCase> {};

// Frame 0 must already read the final level: parameters given at the start apply at once, and only
// later changes glide. Frame 63 shows that the level then holds.
TEST_P(MixerGain, AppliesGainPanAndMaster) {
    const GainCase& c = GetParam();
    Mixer m;
    m.SetMasterVolume(c.master);
    ASSERT_TRUE(m.Start(Constant(0.5f, 1000, c.channels), c.params).valid());
    auto out = MixFrames(m, 64);
    for (int i : {0, 63}) {
        EXPECT_NEAR(out[2 * i], c.left, 1e-6f) << c.name << " frame " << i;
        EXPECT_NEAR(out[2 * i + 1], c.right, 1e-6f) << c.name << " frame " << i;
    }
}

// Pan only turns down the far side, in proportion: -0.5 keeps the left at 0.5 and gives the right
// 0.5 * (1 - 0.5) = 0.25. Centred, both sides play at full level. A paused voice still gets a
// valid id; it just adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixerGain,
    ::testing::Values(GainCase{"unity mono", {}, 1, 1, 0.5f, 0.5f},
                      GainCase{"unity stereo", {}, 2, 1, 0.5f, 0.5f},
                      GainCase{"scale", {.gain = 0.5f}, 1, 1, 0.25f, 0.25f},
                      GainCase{"scale times volume", {.gain = 0.5f, .groupGain = 0.5f}, 1, 1, 0.125f, 0.125f},
                      GainCase{"muted source", {.groupGain = 0}, 1, 1, 0, 0},
                      GainCase{"pan right", {.pan = 1}, 1, 1, 0, 0.5f},
                      GainCase{"pan half left", {.pan = -0.5f}, 2, 1, 0.5f, 0.25f},
                      GainCase{"master", {}, 1, 0.5f, 0.25f, 0.25f},
                      GainCase{"paused", {.paused = true}, 1, 1, 0, 0}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a case name, and spaces are the
        // one other character used in this table.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(Mixer, VolumeChangeRampsToTheNewGainOnEveryVoiceOfTheGroup) {
    Mixer m;
    m.Start(Constant(0.5f, 48000), {.group = 7});
    m.Start(Constant(0.5f, 48000), {.gain = 0.5f, .group = 7});
    const VoiceId other = m.Start(Constant(0.5f, 48000), {.group = 8});
    m.SetGroupGain(7, 0.5f);
    // Two ramp lengths are mixed, so the first half shows the glide and the second the settled
    // level. The old sum, 1.25, is above full scale, so the first frame reads as the clamped 1.0.
    auto out = MixFrames(m, Mixer::kRampFrames * 2);
    // Starts near the old sum and glides, no jump: 0.5 + 0.25 + 0.5 -> 0.25 + 0.125 + 0.5.
    EXPECT_NEAR(out[0], 1.0f, 0.01f);
    // The small allowance is for rounding; frames that are still clamped are equal and pass as
    // well.
    for (int i = 1; i < Mixer::kRampFrames; ++i)
        EXPECT_LE(out[2 * i], out[2 * (i - 1)] + 1e-6f);
    EXPECT_NEAR(out[2 * (Mixer::kRampFrames * 2 - 1)], 0.875f, 1e-5f);
    EXPECT_TRUE(m.IsPlaying(other));
}

TEST(Mixer, StopFadesOutAndReleasesTheClipOnReclaim) {
    Mixer m;
    auto clip = Constant(0.5f, 48000);
    std::weak_ptr<AudioClip> watch = clip;
    // Moving the clip in leaves the mixer with the only owning reference, so the weak pointer
    // tells exactly when the mixer lets go.
    const VoiceId id = m.Start(std::move(clip), {});
    MixFrames(m, 16);
    m.Stop(id);
    EXPECT_FALSE(m.IsPlaying(id));  // at once, though it still fades
    auto out = MixFrames(m, Mixer::kRampFrames + 16);
    EXPECT_GT(out[0], 0.4f);
    EXPECT_LT(out[2 * (Mixer::kRampFrames - 2)], 0.01f);
    EXPECT_EQ(out[2 * (Mixer::kRampFrames + 8)], 0.0f);
    EXPECT_FALSE(watch.expired());  // the device thread never frees
    m.Reclaim();
    EXPECT_TRUE(watch.expired());
}

TEST(Mixer, VoiceEndsWithItsClipAndLoopsWrapSeamlessly) {
    Mixer m;
    const VoiceId once = m.Start(Ramp(100), {});
    // Panned hard right, the loop leaves the left channel to the one-time voice, so each can be
    // read separately once that voice has ended.
    const VoiceId looped = m.Start(Ramp(100), {.pan = 1, .loop = true});  // right channel only
    auto out = MixFrames(m, 256);
    EXPECT_NEAR(out[2 * 99], 0.099f, 1e-6f);
    EXPECT_EQ(out[2 * 100], 0.0f);                 // the one-time voice is over
    EXPECT_NEAR(out[2 * 150 + 1], 0.050f, 1e-6f);  // wrapped: clip frame 50
    EXPECT_NEAR(out[2 * 250 + 1], 0.050f, 1e-6f);
    EXPECT_FALSE(m.IsPlaying(once));
    EXPECT_TRUE(m.IsPlaying(looped));
    // 256 frames mixed less two whole passes of 100 leaves the loop at frame 56.
    EXPECT_NEAR(m.Position(looped), 56 / 48000.0, 1e-9);
}

TEST(Mixer, ResamplesOtherRatesAndReadsInt16) {
    Mixer m;
    // At half the output rate each clip frame lasts two output frames: output frame 150 reads clip
    // frame 75, and the voice is over at frame 200.
    const VoiceId half = m.Start(Ramp(100, 24000), {.pan = -1});  // twice as long at 48 kHz, left
    // 16384 / 32768 = 0.5, and 200 interleaved values make 100 stereo frames, so the right channel
    // falls silent at frame 100.
    std::vector<int16_t> pcm(200, 16384);
    m.Start(AudioClip::CreateInt16("i16", 48000, 2, std::move(pcm)), {.pan = 1});  // right
    auto out = MixFrames(m, 256);
    EXPECT_NEAR(out[2 * 0 + 1], 0.5f, 1e-6f);
    EXPECT_NEAR(out[2 * 1], 0.0005f, 1e-6f);  // halfway between ramp samples 0 and 1
    EXPECT_NEAR(out[2 * 150], 0.075f, 1e-6f);
    EXPECT_FALSE(m.IsPlaying(half));
    EXPECT_EQ(out[2 * 200], 0.0f);
    EXPECT_NEAR(out[2 * 99 + 1], 0.5f, 1e-6f);
    EXPECT_EQ(out[2 * 100 + 1], 0.0f);
}

TEST(Mixer, ManyVoicesSumAndTheOutputIsClamped) {
    // The 4 is no limit on voices: a hundred are started and all must play.
    Mixer m(48000, 4);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(m.Start(Constant(0.004f, 1000), {}).valid());
    EXPECT_EQ(m.PlayingCount(), 100);
    auto out = MixFrames(m, 8);
    EXPECT_NEAR(out[0], 0.4f, 1e-4f);
    for (int i = 0; i < 300; ++i)
        m.Start(Constant(0.004f, 1000), {});
    // 400 voices of 0.004 would sum to 1.6.
    out = MixFrames(m, 8);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(Mixer, StaleIdsDoNotReachTheVoiceThatReusedTheSlot) {
    Mixer m(48000, 1);
    const VoiceId old = m.Start(Constant(0.5f, 10), {});
    m.Advance(20);
    m.Reclaim();
    const VoiceId fresh = m.Start(Constant(0.5f, 1000), {});
    // Both voices must share the slot, or the calls with the old id below would prove nothing.
    ASSERT_EQ(fresh.index, old.index);
    m.Stop(old);
    m.SetGain(old, 0);
    EXPECT_TRUE(m.IsPlaying(fresh));
    EXPECT_NEAR(MixFrames(m, 4)[0], 0.5f, 1e-6f);
}

TEST(Mixer, RejectsMissingClipsWithoutAVoice) {
    Mixer m;
    EXPECT_FALSE(m.Start(nullptr, {}).valid());
    EXPECT_FALSE(m.Start(AudioClip::Create("empty", 48000, 1, {}), {}).valid());
    EXPECT_EQ(AudioClip::Create("odd", 48000, 2, std::vector<float>(3)), nullptr);
    // Six samples would make one whole frame of six channels, so it is the channel count that is
    // refused here.
    EXPECT_EQ(AudioClip::Create("six", 48000, 6, std::vector<float>(6)), nullptr);
    EXPECT_EQ(m.PlayingCount(), 0);
}

}  // namespace
