// Loudness of rendered audio: integrated loudness in LUFS (K-weighted, gated, as
// ITU-R BS.1770 measures programme loudness), the loudest 400 ms block, and the sample
// and true peaks in dBFS.
//
// K-weighting is a high shelf (+4 dB above ~2 kHz, the head's effect) followed by a high
// pass near 38 Hz. The filtered signal is cut into 400 ms blocks overlapping by 75 %; a
// block's loudness is -0.691 + 10 log10(sum of the channels' mean squares), so a full-scale
// 997 Hz sine on one channel reads -3.01 LUFS and on both 0.00 LUFS. Integrated loudness
// averages the blocks' energy after two gates: blocks under -70 LUFS are dropped
// (silence), then those more than 10 LU under the mean of the rest (quiet passages do not
// pull a loud piece down).
//
// The true peak interpolates 4x between samples (a 16-tap windowed sinc per phase) where a
// neighbouring sample is within 6 dB of the largest peak seen so far; an overshoot larger
// than that between two quieter samples does not happen in music. The first and last 8
// samples of a piece are not interpolated around, as their outer neighbours are unknown.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tl::synth {

struct Loudness {
    static constexpr double kSilent = -std::numeric_limits<double>::infinity();
    double integrated = kSilent;    // LUFS; kSilent when no block passes the gates
    double momentaryMax = kSilent;  // LUFS, the loudest 400 ms block
    double samplePeak = kSilent;    // dBFS, the largest absolute sample
    double truePeak = kSilent;      // dBFS, the largest value between samples too
    double seconds = 0;
};

// One second-order filter section: y = b0 x + b1 x' + b2 x'' - a1 y' - a2 y''.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
// The K-weighting at a sample rate: the shelf, then the high pass.
std::array<Biquad, 2> KWeighting(int sampleRate);

// Fed interleaved frames in pieces of any size (a streamed clip segment by segment);
// Result() may be read at any time.
class LoudnessMeter {
  public:
    // 1 or 2 channels; both stereo channels weigh 1.
    LoudnessMeter(int sampleRate, int channels);

    void Add(std::span<const float> interleaved);
    // int16 full scale is 32768, as AudioClip reads it.
    void Add(std::span<const int16_t> interleaved);
    // Zeros, e.g. to pad an effect shorter than one block to the 400 ms it is heard in.
    void AddSilence(int64_t frames);

    Loudness Result() const;

  private:
    struct Channel {
        double s1[2] = {0, 0}, s2[2] = {0, 0};  // the two stages' states
        std::vector<float> history;             // the last kTaps samples, for the true peak
        int head = 0;
        int filled = 0;  // samples seen, up to kTaps
    };
    static constexpr int kTaps = 16;
    static constexpr int kPhases = 4;

    void Frame(const float* frame);
    void TruePeakAt(Channel& c, float sample);

    int rate_, channels_;
    Biquad shelf_, highPass_;
    float interp_[kPhases - 1][kTaps];
    std::vector<Channel> state_;
    int64_t frames_ = 0;
    int64_t subBlock_;               // 100 ms in frames: the blocks' hop
    int64_t inSubBlock_ = 0;         // frames in the sub-block being filled
    double subEnergy_ = 0;           // its sum of weighted squares
    std::vector<double> subBlocks_;  // finished sub-blocks' sums
    float samplePeak_ = 0, truePeak_ = 0;
};

Loudness MeasureLoudness(std::span<const float> interleaved, int channels, int sampleRate);
Loudness MeasureLoudness(std::span<const int16_t> interleaved, int channels, int sampleRate);
// The clip as stored. A mono clip is measured as the mixer plays it: on both channels.
Loudness MeasureLoudness(const AudioClip& clip);
// How loud a short sound is while it sounds: its loudest 400 ms block, a clip shorter than
// that padded with silence (so a click reads as quiet as it is heard, not as loud as its
// peak). Music compares its integrated loudness against this for the effects.
double HeardLoudness(const AudioClip& clip);

// A level in dB: 20 log10(gain).
inline double GainDb(double gain) {
    return gain > 0 ? 20.0 * std::log10(gain) : Loudness::kSilent;
}

}  // namespace tl::synth
