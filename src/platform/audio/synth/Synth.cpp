/*
 * Turns a tone description into samples by running oscillator, optional filter, envelope and pan
 * for each sample, and adds the result into a caller's buffer. ShapeOf first cleans the envelope
 * and fixes the tone's extent; the ToneCursor constructor converts everything to per-sample steps
 * held in State; Render asks SamplesNeeded how far to go and RunWave advances the state that far.
 * Because a cursor remembers where it stopped, consecutive windows continue the same waveform
 * without a break. Whole sounds go through the same path with one window covering the buffer,
 * after which the mix may be scaled to a requested peak.
 */
#include "platform/audio/synth/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Log.h"

namespace tl::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kSineSize = 2048;

// One period plus a guard sample, so lookup interpolates without wrapping.
const std::array<float, kSineSize + 1>& SineTable() {
    // A function-local static is built on first use, and the language makes that initialisation
    // happen once even when several threads arrive together.
    static const auto table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i)
            t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
        return t;
    }();
    return table;
}

// Phase is in cycles and must lie in [0, 1): 0.25 gives x = 512 and reads entries 512 and 513. A
// phase of exactly 1 would read one entry past the guard sample, so callers wrap before the next
// lookup.
inline float SineAt(double phase) {
    const auto& t = SineTable();
    const double x = phase * kSineSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

// Band-limits the jump of a saw or square edge (polyBLEP), so high notes do not alias.
inline float Blep(double p, double dt) {
    // Just after the edge the correction rises from -1 at p = 0 to 0 at p = dt; just before it,
    // the second branch rises from 0 to 1. Subtracted from a saw, both sides meet at 0 instead of
    // jumping from 1 to -1.
    if (p < dt) {
        const double x = p / dt;
        return static_cast<float>(x + x - x * x - 1.0);
    }
    if (p > 1.0 - dt) {
        const double x = (p - 1.0) / dt;
        return static_cast<float>(x * x + x + x + 1.0);
    }
    return 0.0f;
}

// The state must not be zero, since shifts and xors of zero stay zero and the noise would become a
// constant. The cursor's constructor replaces a zero seed with 1.
inline uint32_t XorShift(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

struct Oscillator {
    double phase = 0;
    template <Wave W>
    float Next(double dt, float duty, uint32_t& seed) {
        float v = 0;
        if constexpr (W == Wave::Sine) {
            v = SineAt(phase);
        } else if constexpr (W == Wave::Triangle) {
            // Runs from -1 at phase 0 through 0 at 0.25 to 1 at 0.5 and back. The wave has no
            // jump, so it needs no edge correction.
            v = static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5));
        } else if constexpr (W == Wave::Saw) {
            v = static_cast<float>(2.0 * phase - 1.0) - Blep(phase, dt);
        } else if constexpr (W == Wave::Square) {
            // The period has two edges: up at phase 0 and down at duty. The second is handled by
            // shifting the phase so that duty lands on 0; with duty 0.25, phase 0.3 becomes q =
            // 0.05, just past the falling edge.
            v = phase < duty ? 1.0f : -1.0f;
            v += Blep(phase, dt);
            double q = phase + 1.0 - duty;
            if (q >= 1.0) q -= 1.0;
            v -= Blep(q, dt);
        } else {
            // The top 24 bits fit a float exactly, and scaling maps 0..16777215 onto [-1, 1).
            v = static_cast<float>(XorShift(seed) >> 8) * (2.0f / 16777216.0f) - 1.0f;
        }
        phase += dt;
        if (phase >= 1.0) phase -= std::floor(phase);
        return v;
    }
};

// Topology-preserving state-variable filter: stable under fast cutoff sweeps.
struct Svf {
    // ic1 and ic2 are the filter's memory and the rest are coefficients. Set changes only the
    // coefficients, so the cutoff can move in mid-tone without resetting the signal.
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1.414f;
    void Set(float cutoff, float q, int rate) {
        // The upper bound keeps the tangent's argument below a quarter turn, where it would blow
        // up. At 48000 Hz the cutoff stops at 21600 Hz.
        cutoff = std::clamp(cutoff, 10.0f, 0.45f * rate);
        const float g = static_cast<float>(std::tan(kTwoPi * 0.5 * cutoff / rate));
        k = 1.0f / std::max(0.1f, q);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    float Run(FilterType type, float v0) {
        // One step yields the band-pass output v1 and the low-pass output v2 together; the
        // high-pass is what remains of the input after both are taken away. The memory must
        // advance for every sample, including those that are not written.
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (type) {
            case FilterType::LowPass:
                return v2;
            case FilterType::HighPass:
                return v0 - k * v1 - v2;
            case FilterType::BandPass:
                return v1;
            case FilterType::None:
                break;
        }
        return v0;
    }
};

// The envelope before its release, t seconds into the tone.
inline float Attack(const Envelope& e, float t) {
    // Linear rise to 1, then a squared fall to sustain: with sustain 0.5, halfway through the
    // decay x is 0.5 and the level is 0.5 + 0.5 * 0.25 = 0.625.
    if (t < e.attack) return t / e.attack;
    const float d = t - e.attack;
    if (d < e.decay) {
        const float x = 1.0f - d / e.decay;
        return e.sustain + (1.0f - e.sustain) * x * x;
    }
    return e.sustain;
}

}  // namespace

// Uses the same floors as ShapeOf for start, hold and release, so the two must change together or
// a sound's buffer could cut its tones short.
float ToneEnd(const Tone& tone) {
    return std::max(0.0f, tone.start) + std::max(0.0f, tone.hold) + std::max(0.001f, tone.envelope.release);
}

float Length(const Sound& sound) {
    float end = 0;
    for (const Tone& t : sound.tones)
        end = std::max(end, ToneEnd(t));
    return end;
}

namespace {

// A tone's envelope and extent in samples: the one place both the render and Span read them.
struct Shape {
    Envelope env;
    float hold = 0;
    int64_t first = 0;
    int64_t count = 0;
    float decayEndN = 0;
};

Shape ShapeOf(const Tone& tone, int sampleRate) {
    Shape s;
    Envelope& env = s.env;
    env = tone.envelope;
    env.attack = std::max(env.attack, 0.0005f);  // a zero attack would click
    // These floors also keep the reciprocals taken in the cursor's constructor finite.
    env.decay = std::max(env.decay, 0.0005f);
    env.release = std::max(env.release, 0.001f);
    env.sustain = std::clamp(env.sustain, 0.0f, 1.0f);
    s.hold = std::max(0.0f, tone.hold);
    const double rate = sampleRate;
    s.first = std::llround(std::max(0.0f, tone.start) * rate);
    s.count = static_cast<int64_t>(std::ceil((s.hold + env.release) * rate));
    // The early stop below requires the hold to outlast the decay, because a shorter hold starts
    // its release from an audible level. With attack 0.01, decay 0.2, sustain 0 and hold 1 at
    // 48000 Hz, about 10080 samples are kept instead of the full hold and release.
    s.decayEndN = static_cast<float>((env.attack + env.decay) * rate);
    // A struck tone is silent once it has decayed: stop there.
    if (env.sustain == 0.0f && static_cast<float>(s.hold * rate) >= s.decayEndN)
        s.count = std::min(s.count, static_cast<int64_t>(std::ceil(s.decayEndN)));
    return s;
}

// How many of the tone's samples must be computed for the window to be complete: one past the
// last sample that lands in it (counting wrapped copies), 0 when none does.
int64_t SamplesNeeded(int64_t first, int64_t count, int64_t windowFirst, int64_t windowFrames, int64_t frames,
                      bool wrap) {
    int64_t end = first + count;  // one past the last unwrapped position
    if (!wrap) end = std::min(end, frames);
    if (end <= first || windowFrames <= 0) return 0;
    // Tries the window's copies from the last lap backwards, so the first overlap found gives the
    // furthest sample needed. With frames 100 and a tone at 90 lasting 30, window 0..20 matches on
    // lap 1 and needs all 30 samples, while window 90..100 matches on lap 0 and needs 10. The
    // division requires frames above zero, which Render checks.
    for (int64_t k = (end - 1) / frames; k >= 0; --k) {
        const int64_t lo = windowFirst + k * frames, hi = lo + windowFrames;
        if (hi > first && lo < end) return std::min(end, hi) - first;
    }
    return 0;
}

}  // namespace

// Everything the per-sample loop reads: what the tone fixes at its start, then what it carries
// from one sample to the next.
struct ToneCursor::State {
    Wave wave;
    int channels;
    int64_t first, count;
    float attackN, invAttackN, decayEndN, invDecayN, holdN, invReleaseN, sustain, holdLevel;
    // Neutral values switch features off: a factor of 1 means no glide, and a detune of 0 means
    // the second oscillator is not run.
    double sweepFactor = 1, detune, vibratoDepth, vibratoStep, cutoffFactor = 1;
    bool filtered;
    FilterType filterType;
    float resonance;
    int sampleRate;
    float panL, panR, duty;

    // Counts from the tone's own start, not from a window's, and is where the next Render resumes.
    int64_t i = 0;  // samples computed
    double freq;    // cycles per sample
    int64_t sweepLeft = 0;
    double vibratoPhase = 0;
    double cutoff;
    Svf svf;
    uint32_t seed;
    Oscillator a, b;
};

ToneCursor::ToneCursor(const Tone& tone, int sampleRate, int channels) : state_(std::make_unique<State>()) {
    State& s = *state_;
    const Shape shape = ShapeOf(tone, sampleRate);
    const Envelope& env = shape.env;
    const float hold = shape.hold;
    const double rate = sampleRate;
    s.wave = tone.wave;
    s.channels = channels;
    s.first = shape.first;
    s.count = shape.count;
    // The release starts from the level actually reached. A hold of 0.05 s with an attack of 0.1 s
    // ends at half level, so the fall begins there rather than jumping to full.
    s.holdLevel = Attack(env, hold);
    // Envelope segments in samples, so the loop only multiplies.
    s.attackN = static_cast<float>(env.attack * rate);
    s.invAttackN = 1.0f / s.attackN;
    s.decayEndN = shape.decayEndN;
    s.invDecayN = 1.0f / static_cast<float>(env.decay * rate);
    s.holdN = static_cast<float>(hold * rate);
    s.invReleaseN = 1.0f / static_cast<float>(env.release * rate);
    s.sustain = env.sustain;

    const double invRate = 1.0 / rate;
    // The 1 Hz floor also keeps the glide ratio below from dividing by zero.
    s.freq = std::max(1.0f, tone.frequency) * invRate;
    if (tone.frequencyEnd > 0) {
        // Without a sweep time the glide lasts for the hold plus the release.
        const double sweepSeconds = tone.sweepTime > 0 ? tone.sweepTime : hold + env.release;
        s.sweepLeft = std::max<int64_t>(1, std::llround(sweepSeconds * rate));
        // An equal ratio per sample makes the glide even in musical pitch: 440 to 880 Hz over
        // 48000 samples multiplies by 2^(1/48000) each time and passes about 622 Hz halfway.
        s.sweepFactor =
            std::pow(tone.frequencyEnd * invRate / s.freq, 1.0 / static_cast<double>(s.sweepLeft));
    }
    // Cents become a frequency ratio, so 8 cents gives about 1.0046.
    s.detune = tone.detuneCents != 0 ? std::exp2(tone.detuneCents / 1200.0) : 0.0;
    s.vibratoDepth = std::exp2(tone.vibratoCents / 1200.0) - 1.0;
    s.vibratoStep = tone.vibratoRate / rate;

    s.filtered = tone.filter.type != FilterType::None;
    s.filterType = tone.filter.type;
    s.resonance = tone.filter.resonance;
    s.sampleRate = sampleRate;
    s.cutoff = tone.filter.cutoff;
    // The cutoff sweep is spread over the samples the tone really has, so a struck tone that stops
    // early still completes its sweep.
    if (s.filtered && tone.filter.cutoffEnd > 0 && s.count > 0)
        s.cutoffFactor =
            std::pow(tone.filter.cutoffEnd / std::max(10.0, s.cutoff), 1.0 / static_cast<double>(s.count));
    // Sets the starting coefficients; with a fixed cutoff they are not computed again.
    if (s.filtered) s.svf.Set(static_cast<float>(s.cutoff), s.resonance, sampleRate);

    // Pan only lowers the far side and leaves the near one at full gain: -0.3 gives left 1 and
    // right 0.7. Mono output ignores pan.
    s.panL = (channels == 2 ? std::min(1.0f, 1.0f - tone.pan) : 1.0f) * tone.gain;
    s.panR = (channels == 2 ? std::min(1.0f, 1.0f + tone.pan) : 1.0f) * tone.gain;
    s.seed = tone.seed ? tone.seed : 1;
    s.b.phase = 0.25;  // the detuned twin starts out of phase, so the onset is not doubled
    s.duty = std::clamp(tone.duty, 0.05f, 0.95f);
}

// Defined here, where State is complete, because destroying the owned object needs its full type.
ToneCursor::~ToneCursor() = default;
// Moving leaves the source without a state, so it can only be destroyed or assigned to afterwards.
ToneCursor::ToneCursor(ToneCursor&&) noexcept = default;
ToneCursor& ToneCursor::operator=(ToneCursor&&) noexcept = default;

int64_t ToneCursor::first() const {
    return state_->first;
}
int64_t ToneCursor::count() const {
    return state_->count;
}
// Can stay below count() when the tone is cut off at the end of an unwrapped buffer.
int64_t ToneCursor::done() const {
    return state_->i;
}

namespace {

// The per-sample loop, one instance per wave so the oscillator's switch leaves the loop. The
// state lives in locals while it runs (the window could alias it otherwise).
template <Wave W>
void RunWave(ToneCursor::State& s, float* window, int64_t windowFirst, int64_t windowFrames, int64_t frames,
             int64_t needed) {
    const int channels = s.channels;
    const int64_t first = s.first;
    const float attackN = s.attackN, invAttackN = s.invAttackN, decayEndN = s.decayEndN;
    const float invDecayN = s.invDecayN, holdN = s.holdN, invReleaseN = s.invReleaseN;
    const float sustain = s.sustain, holdLevel = s.holdLevel;
    const double sweepFactor = s.sweepFactor, detune = s.detune, vibratoDepth = s.vibratoDepth;
    const double vibratoStep = s.vibratoStep, cutoffFactor = s.cutoffFactor;
    const bool filtered = s.filtered;
    const FilterType filterType = s.filterType;
    const float resonance = s.resonance;
    const int sampleRate = s.sampleRate;
    const float panL = s.panL, panR = s.panR, duty = s.duty;
    double freq = s.freq;
    int64_t sweepLeft = s.sweepLeft;
    double vibratoPhase = s.vibratoPhase;
    double cutoff = s.cutoff;
    Svf svf = s.svf;
    uint32_t seed = s.seed;
    Oscillator a = s.a, b = s.b;
    const uint64_t windowSize = static_cast<uint64_t>(windowFrames);

    // Every sample up to the window's last is computed (oscillators and filters carry state);
    // only those landing in the window are written.
    for (int64_t i = s.i; i < needed; ++i) {
        int64_t at = first + i;
        if (at >= frames) at %= frames;  // only reached with wrap (SamplesNeeded stops at the end otherwise)
        double f = freq;
        if (vibratoStep > 0) {
            f *= 1.0 + vibratoDepth * SineAt(vibratoPhase);
            vibratoPhase += vibratoStep;
            if (vibratoPhase >= 1.0) vibratoPhase -= 1.0;
        }
        // Half a cycle per sample is the highest frequency the rate can represent. The cap also
        // keeps the two edge zones in Blep from overlapping.
        const double dt = std::min(0.5, f);
        float v = a.Next<W>(dt, duty, seed);
        // Averaging keeps the pair within the range of one oscillator. Both draw on the same seed,
        // so for noise the order of the two calls affects the samples.
        if (detune > 0) v = 0.5f * (v + b.Next<W>(std::min(0.5, dt * detune), duty, seed));
        if (filtered) {
            if (cutoffFactor != 1.0) {
                cutoff *= cutoffFactor;
                // Recomputing the coefficients takes a tangent, so it is done every 32 samples.
                // The test uses the tone's own index, which keeps the refresh points, and so the
                // output, the same however the windows are divided.
                if ((i & 31) == 0) svf.Set(static_cast<float>(cutoff), resonance, sampleRate);
            }
            v = svf.Run(filterType, v);
        }
        if (sweepLeft > 0) {
            freq *= sweepFactor;
            --sweepLeft;
        }
        // A position before the window becomes a huge unsigned number, so one comparison rejects
        // samples on either side. Anything that carries state must stay above this skip.
        const uint64_t w = static_cast<uint64_t>(at - windowFirst);
        if (w >= windowSize) continue;
        // The envelope carries no state, so it is only worked out for samples kept.
        const float n = static_cast<float>(i);
        float level;
        // The hold is tested first so that a note released early leaves its attack or decay at
        // once.
        if (n < holdN) {
            if (n < attackN) {
                level = n * invAttackN;
            } else if (n < decayEndN) {
                const float x = 1.0f - (n - attackN) * invDecayN;
                level = sustain + (1.0f - sustain) * x * x;
            } else {
                level = sustain;
            }
        } else {
            // The clamp matters because the sample count is rounded up and may step just past the
            // release; squaring a negative x would make the level rise again. Halfway through the
            // release the level is a quarter of holdLevel.
            const float x = std::max(0.0f, 1.0f - (n - holdN) * invReleaseN);
            level = holdLevel * x * x;
        }
        v *= level;
        // Samples are added, not stored, so tones and wrapped copies mix; the caller must supply a
        // buffer that is zeroed or already holds a mix.
        float* out = window + static_cast<int64_t>(w) * channels;
        out[0] += v * panL;
        if (channels == 2) out[1] += v * panR;
    }
    // Written back so the next window continues with the same phases, filter memory and noise
    // sequence.
    s.i = std::max(s.i, needed);
    s.freq = freq;
    s.sweepLeft = sweepLeft;
    s.vibratoPhase = vibratoPhase;
    s.cutoff = cutoff;
    s.svf = svf;
    s.seed = seed;
    s.a = a;
    s.b = b;
}

}  // namespace

void ToneCursor::Render(float* window, int64_t windowFirst, int64_t windowFrames, int64_t frames, bool wrap) {
    if (frames <= 0 || !window || windowFrames <= 0) return;
    State& s = *state_;
    const int64_t needed = SamplesNeeded(s.first, s.count, windowFirst, windowFrames, frames, wrap);
    // Samples already computed are not replayed. A window that needs earlier ones requires a fresh
    // cursor.
    if (needed <= s.i) return;
    switch (s.wave) {
        case Wave::Sine:
            return RunWave<Wave::Sine>(s, window, windowFirst, windowFrames, frames, needed);
        case Wave::Triangle:
            return RunWave<Wave::Triangle>(s, window, windowFirst, windowFrames, frames, needed);
        case Wave::Square:
            return RunWave<Wave::Square>(s, window, windowFirst, windowFrames, frames, needed);
        case Wave::Saw:
            return RunWave<Wave::Saw>(s, window, windowFirst, windowFrames, frames, needed);
        case Wave::Noise:
            return RunWave<Wave::Noise>(s, window, windowFirst, windowFrames, frames, needed);
    }
}

// Gives the extent before any wrapping or cut at the buffer's end, without building a cursor.
ToneSpan Span(const Tone& tone, int sampleRate) {
    const Shape s = ShapeOf(tone, sampleRate);
    return {s.first, s.count};
}

void RenderToneWindow(const Tone& tone, float* window, int64_t windowFirst, int64_t windowFrames,
                      int64_t frames, int channels, int sampleRate, bool wrap) {
    // The rate is checked before the cursor is built because its constructor divides by it.
    if (frames <= 0 || sampleRate <= 0 || !window || windowFrames <= 0) return;
    // A new cursor starts at the tone's first sample, so a window late in a long tone also pays
    // for everything before it.
    ToneCursor(tone, sampleRate, channels).Render(window, windowFirst, windowFrames, frames, wrap);
}

void RenderTone(const Tone& tone, float* buffer, int64_t frames, int channels, int sampleRate, bool wrap) {
    RenderToneWindow(tone, buffer, 0, frames, frames, channels, sampleRate, wrap);
}

AudioClipPtr Render(const Sound& sound, int sampleRate) {
    const int channels = sound.stereo ? 2 : 1;
    const int64_t frames = static_cast<int64_t>(std::ceil(Length(sound) * sampleRate));
    if (frames <= 0) {
        Debug::LogError("Synth: sound '{0}' has no tones", sound.name);
        return nullptr;
    }
    std::vector<float> samples(static_cast<size_t>(frames * channels), 0.0f);
    for (const Tone& tone : sound.tones)
        RenderTone(tone, samples.data(), frames, channels, sampleRate);
    // A positive peak scales in both directions: a mix reaching 1.6 with a target of 0.8 is
    // halved, and a quiet one is raised. Zero keeps the mix as it is, and a silent mix is skipped
    // to avoid dividing by zero.
    if (sound.peak > 0) {
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        if (peak > 0) {
            const float scale = sound.peak / peak;
            for (float& s : samples)
                s *= scale;
        }
    }
    return AudioClip::Create(sound.name, sampleRate, channels, std::move(samples));
}

// Accepts a letter in either case, an optional '#' or 'b', and one octave digit; anything else
// returns 0, which no valid note produces.
float NoteFrequency(std::string_view name) {
    if (name.size() < 2) return 0;
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Clearing this bit turns a lower-case ASCII letter into upper case; the range check then
    // rejects whatever is not A to G.
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (letter < 'A' || letter > 'G') return 0;
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // The length is compared first, so a name such as "C#" with no digit is refused before name[i]
    // could read past its end. "C10" fails the same test.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return 0;
    // C4 gives 12 * 5 + 0 = 60 and A4 gives 69, the 440 Hz reference. Accidentals may cross the
    // octave: Cb4 becomes 59, the same pitch as B3.
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    return static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
}

}  // namespace tl::synth
