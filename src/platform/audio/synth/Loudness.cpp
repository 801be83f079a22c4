/*
 * Turns interleaved samples into loudness and peak figures. The Add calls feed Frame, which
 * filters one frame, adds its energy to the current 100 ms sub-block and raises the peaks, with
 * TruePeakAt looking between samples. Filter states, sample history and the unfinished sub-block
 * carry over between calls, so input can be cut at any frame boundary but must arrive in order.
 * Result builds and gates overlapping blocks from the finished sub-blocks without changing the
 * meter. The free functions run a temporary meter over a buffer or clip.
 */
#include "platform/audio/synth/Loudness.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace tl::synth {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kAbsoluteGate = -70.0;  // LUFS
constexpr double kRelativeGate = -10.0;  // LU under the absolutely gated mean
constexpr double kOffset = -0.691;       // makes a 997 Hz sine read its own level

// Zero energy has no logarithm, so it maps to kSilent, minus infinity, which fails the gate
// comparisons. A mean square of 0.01 reads -20.691.
double BlockLoudness(double meanSquare) {
    return meanSquare > 0 ? kOffset + 10.0 * std::log10(meanSquare) : Loudness::kSilent;
}

}  // namespace

// The floor of 8000 keeps both corner frequencies under half the rate, where the tangents below
// stay positive and finite.
std::array<Biquad, 2> KWeighting(int sampleRate) {
    // Both stages from their analogue prototypes, so every rate gets the same curve.
    const double rate = std::max(8000, sampleRate);
    Biquad shelf, highPass;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        // Low frequencies pass at gain 1, since b0 + b1 + b2 equals 1 + a1 + a2, and the top of
        // the band at vh, about 1.585 or +4 dB.
        shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    return {shelf, highPass};
}

LoudnessMeter::LoudnessMeter(int sampleRate, int channels)
    : rate_(std::max(8000, sampleRate)), channels_(std::clamp(channels, 1, 2)) {
    const auto weighting = KWeighting(rate_);
    shelf_ = weighting[0];
    highPass_ = weighting[1];
    // Interpolation between the window's samples kTaps/2 - 1 and kTaps/2.
    for (int p = 1; p < kPhases; ++p) {
        const double t = static_cast<double>(p) / kPhases;
        double sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            // Distance from tap k to the wanted point: for t = 0.25, tap 7 lies at 0.25 and tap 8
            // at -0.75.
            const double d = (kTaps / 2 - 1) + t - k;
            const double sinc = d == 0 ? 1.0 : std::sin(kPi * d) / (kPi * d);
            const double x = d / (kTaps / 2);  // -1 .. 1 over the window
            const double window = 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2 * kPi * x);
            interp_[p - 1][k] = static_cast<float>(sinc * window);
            sum += sinc * window;
        }
        // Dividing by the sum makes each phase add up to 1, so a constant signal interpolates to
        // its own value.
        for (float& c : interp_[p - 1])
            c = static_cast<float>(c / sum);
    }
    state_.resize(static_cast<size_t>(channels_));
    for (Channel& c : state_)
        c.history.assign(2 * kTaps, 0.0f);
    subBlock_ = std::max<int64_t>(1, std::llround(rate_ * 0.1));
}

// Frame must have raised truePeak_ to this sample's level first. With head at 3 the sample goes to
// slots 3 and 19, head moves to 4, and slots 4..19 then read oldest to newest.
void LoudnessMeter::TruePeakAt(Channel& c, float sample) {
    // Every sample sits twice in the ring, so the last kTaps are always one run.
    c.history[static_cast<size_t>(c.head)] = sample;
    c.history[static_cast<size_t>(c.head + kTaps)] = sample;
    c.head = (c.head + 1) % kTaps;
    // Only between samples with real neighbours on both sides: what comes before the first
    // sample or after the last is unknown (a loop's end leads into its start, not silence).
    if (c.filled < kTaps) {
        ++c.filled;
        return;
    }
    const float* w = c.history.data() + c.head;
    const float left = std::fabs(w[kTaps / 2 - 1]), right = std::fabs(w[kTaps / 2]);
    // The interpolated points lie between these two middle samples. truePeak_ is shared by the
    // channels, so a loud left channel also spares the work on a quiet right one.
    if (std::max(left, right) < 0.5f * truePeak_) return;
    for (const auto& phase : interp_) {
        float v = 0;
        for (int k = 0; k < kTaps; ++k)
            v += phase[k] * w[k];
        truePeak_ = std::max(truePeak_, std::fabs(v));
    }
}

void LoudnessMeter::Frame(const float* frame) {
    double energy = 0;
    for (int ch = 0; ch < channels_; ++ch) {
        Channel& c = state_[static_cast<size_t>(ch)];
        const double x = frame[ch];
        // Transposed direct form II, both stages.
        const double y1 = shelf_.b0 * x + c.s1[0];
        // s1[0] takes the old s1[1], so it must be updated before s1[1] is overwritten; the same
        // holds for s2.
        c.s1[0] = shelf_.b1 * x - shelf_.a1 * y1 + c.s1[1];
        c.s1[1] = shelf_.b2 * x - shelf_.a2 * y1;
        const double y2 = highPass_.b0 * y1 + c.s2[0];
        c.s2[0] = highPass_.b1 * y1 - highPass_.a1 * y2 + c.s2[1];
        c.s2[1] = highPass_.b2 * y1 - highPass_.a2 * y2;
        energy += y2 * y2;
        const float a = std::fabs(frame[ch]);
        samplePeak_ = std::max(samplePeak_, a);
        truePeak_ = std::max(truePeak_, a);
        TruePeakAt(c, frame[ch]);
    }
    subEnergy_ += energy;
    // Only full sub-blocks are stored; a remainder at the end of the input counts towards the
    // peaks and seconds but not the loudness.
    if (++inSubBlock_ == subBlock_) {
        subBlocks_.push_back(subEnergy_);
        subEnergy_ = 0;
        inSubBlock_ = 0;
    }
    ++frames_;
}

// A trailing partial frame is dropped, not kept for the next call: five stereo values make two
// frames.
void LoudnessMeter::Add(std::span<const float> interleaved) {
    const size_t n = static_cast<size_t>(channels_);
    for (size_t i = 0; i + n <= interleaved.size(); i += n)
        Frame(interleaved.data() + i);
}

void LoudnessMeter::Add(std::span<const int16_t> interleaved) {
    const size_t n = static_cast<size_t>(channels_);
    float frame[2];
    for (size_t i = 0; i + n <= interleaved.size(); i += n) {
        for (size_t ch = 0; ch < n; ++ch)
            frame[ch] = interleaved[i + ch] * (1.0f / 32768.0f);
        Frame(frame);
    }
}

void LoudnessMeter::AddSilence(int64_t frames) {
    const float zero[2] = {0, 0};
    for (int64_t i = 0; i < frames; ++i)
        Frame(zero);
}

Loudness LoudnessMeter::Result() const {
    Loudness out;
    out.seconds = static_cast<double>(frames_) / rate_;
    out.samplePeak = GainDb(samplePeak_);
    out.truePeak = GainDb(truePeak_);

    // 400 ms blocks: four consecutive sub-blocks, one hop apart.
    const double blockFrames = 4.0 * static_cast<double>(subBlock_);
    std::vector<double> blocks;
    // Ten sub-blocks give seven blocks; fewer than four give none, and then both loudness figures
    // stay kSilent while the peaks are still reported.
    for (size_t i = 0; i + 4 <= subBlocks_.size(); ++i)
        blocks.push_back((subBlocks_[i] + subBlocks_[i + 1] + subBlocks_[i + 2] + subBlocks_[i + 3]) /
                         blockFrames);
    double sum = 0;
    int64_t count = 0;
    for (double z : blocks) {
        const double l = BlockLoudness(z);
        out.momentaryMax = std::max(out.momentaryMax, l);
        if (l > kAbsoluteGate) {
            sum += z;
            ++count;
        }
    }
    if (count == 0) return out;
    // The mean is of energy, not decibels. With equal numbers of blocks at -20 and -40, it is
    // about -23 and the threshold -33, so the quiet half drops out and the result is -20.
    const double threshold = BlockLoudness(sum / static_cast<double>(count)) + kRelativeGate;
    sum = 0;
    count = 0;
    for (double z : blocks) {
        const double l = BlockLoudness(z);
        if (l > kAbsoluteGate && l > threshold) {
            sum += z;
            ++count;
        }
    }
    if (count > 0) out.integrated = BlockLoudness(sum / static_cast<double>(count));
    return out;
}

Loudness MeasureLoudness(std::span<const float> interleaved, int channels, int sampleRate) {
    LoudnessMeter meter(sampleRate, channels);
    meter.Add(interleaved);
    return meter.Result();
}

Loudness MeasureLoudness(std::span<const int16_t> interleaved, int channels, int sampleRate) {
    LoudnessMeter meter(sampleRate, channels);
    meter.Add(interleaved);
    return meter.Result();
}

namespace {

// Stored samples are read where they lie; anything else through Sample(), a piece at a time.
void Feed(LoudnessMeter& meter, const AudioClip& clip) {
    const bool stereo = clip.channels() == 2;
    if (stereo && !clip.int16Data().empty()) {
        meter.Add(std::span<const int16_t>(clip.int16Data()));
        return;
    }
    if (stereo && !clip.floatData().empty()) {
        meter.Add(std::span<const float>(clip.floatData()));
        return;
    }
    constexpr int64_t kPiece = 4096;
    std::array<float, 2 * kPiece> piece;
    for (int64_t at = 0; at < clip.samples(); at += kPiece) {
        const int64_t n = std::min(kPiece, clip.samples() - at);
        for (int64_t f = 0; f < n; ++f) {
            piece[static_cast<size_t>(2 * f)] = clip.Sample(at + f, 0);
            // For a mono clip channels() - 1 is 0, so both sides get the same sample; the meter
            // passed in must have two channels.
            piece[static_cast<size_t>(2 * f + 1)] = clip.Sample(at + f, clip.channels() - 1);
        }
        meter.Add(std::span<const float>(piece.data(), static_cast<size_t>(2 * n)));
    }
}

}  // namespace

Loudness MeasureLoudness(const AudioClip& clip) {
    LoudnessMeter meter(clip.frequency(), 2);
    Feed(meter, clip);
    return meter.Result();
}

double HeardLoudness(const AudioClip& clip) {
    LoudnessMeter meter(clip.frequency(), 2);
    Feed(meter, clip);
    const int64_t block = 4 * std::llround(clip.frequency() * 0.1);  // as the meter cuts it
    // A 0.1 s clip at 48 kHz has 4800 frames and gets 14400 more, just enough for one block; a
    // steady sound that short reads about 6 dB lower than if it were held.
    if (clip.samples() < block) meter.AddSilence(block - clip.samples());
    return meter.Result().momentaryMax;
}

}  // namespace tl::synth
