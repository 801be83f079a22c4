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
    static const auto table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i)
            t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
        return t;
    }();
    return table;
}

inline float SineAt(double phase) {
    const auto& t = SineTable();
    const double x = phase * kSineSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

// Band-limits the jump of a saw or square edge (polyBLEP), so high notes do not alias.
inline float Blep(double p, double dt) {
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
            v = static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5));
        } else if constexpr (W == Wave::Saw) {
            v = static_cast<float>(2.0 * phase - 1.0) - Blep(phase, dt);
        } else if constexpr (W == Wave::Square) {
            v = phase < duty ? 1.0f : -1.0f;
            v += Blep(phase, dt);
            double q = phase + 1.0 - duty;
            if (q >= 1.0) q -= 1.0;
            v -= Blep(q, dt);
        } else {
            v = static_cast<float>(XorShift(seed) >> 8) * (2.0f / 16777216.0f) - 1.0f;
        }
        phase += dt;
        if (phase >= 1.0) phase -= std::floor(phase);
        return v;
    }
};

// Topology-preserving state-variable filter: stable under fast cutoff sweeps.
struct Svf {
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1.414f;
    void Set(float cutoff, float q, int rate) {
        cutoff = std::clamp(cutoff, 10.0f, 0.45f * rate);
        const float g = static_cast<float>(std::tan(kTwoPi * 0.5 * cutoff / rate));
        k = 1.0f / std::max(0.1f, q);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    float Run(FilterType type, float v0) {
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
    if (t < e.attack) return t / e.attack;
    const float d = t - e.attack;
    if (d < e.decay) {
        const float x = 1.0f - d / e.decay;
        return e.sustain + (1.0f - e.sustain) * x * x;
    }
    return e.sustain;
}

}  // namespace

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

// The per-sample loop, one instance per wave so the oscillator's switch leaves the loop.
template <Wave W>
void RenderWave(const Tone& tone, float* buffer, int64_t frames, int channels, int sampleRate, bool wrap) {
    Envelope env = tone.envelope;
    env.attack = std::max(env.attack, 0.0005f);  // a zero attack would click
    env.decay = std::max(env.decay, 0.0005f);
    env.release = std::max(env.release, 0.001f);
    env.sustain = std::clamp(env.sustain, 0.0f, 1.0f);
    const float hold = std::max(0.0f, tone.hold);
    const float holdLevel = Attack(env, hold);
    const double rate = sampleRate;
    const int64_t first = std::llround(std::max(0.0f, tone.start) * rate);
    int64_t count = static_cast<int64_t>(std::ceil((hold + env.release) * rate));
    // Envelope segments in samples, so the loop only multiplies.
    const float attackN = static_cast<float>(env.attack * rate), invAttackN = 1.0f / attackN;
    const float decayEndN = static_cast<float>((env.attack + env.decay) * rate);
    const float invDecayN = 1.0f / static_cast<float>(env.decay * rate);
    const float holdN = static_cast<float>(hold * rate);
    const float invReleaseN = 1.0f / static_cast<float>(env.release * rate);
    const float sustain = env.sustain;
    // A struck tone is silent once it has decayed: stop there.
    if (sustain == 0.0f && holdN >= decayEndN)
        count = std::min(count, static_cast<int64_t>(std::ceil(decayEndN)));

    const double invRate = 1.0 / rate;
    double freq = std::max(1.0f, tone.frequency) * invRate;  // cycles per sample
    double sweepFactor = 1;
    int64_t sweepLeft = 0;
    if (tone.frequencyEnd > 0) {
        const double sweepSeconds = tone.sweepTime > 0 ? tone.sweepTime : hold + env.release;
        sweepLeft = std::max<int64_t>(1, std::llround(sweepSeconds * rate));
        sweepFactor = std::pow(tone.frequencyEnd * invRate / freq, 1.0 / static_cast<double>(sweepLeft));
    }
    const double detune = tone.detuneCents != 0 ? std::exp2(tone.detuneCents / 1200.0) : 0.0;
    const double vibratoDepth = std::exp2(tone.vibratoCents / 1200.0) - 1.0;
    const double vibratoStep = tone.vibratoRate / rate;
    double vibratoPhase = 0;

    const bool filtered = tone.filter.type != FilterType::None;
    double cutoff = tone.filter.cutoff;
    double cutoffFactor = 1;
    if (filtered && tone.filter.cutoffEnd > 0 && count > 0)
        cutoffFactor =
            std::pow(tone.filter.cutoffEnd / std::max(10.0, cutoff), 1.0 / static_cast<double>(count));
    Svf svf;
    if (filtered) svf.Set(static_cast<float>(cutoff), tone.filter.resonance, sampleRate);

    const float panL = (channels == 2 ? std::min(1.0f, 1.0f - tone.pan) : 1.0f) * tone.gain;
    const float panR = (channels == 2 ? std::min(1.0f, 1.0f + tone.pan) : 1.0f) * tone.gain;
    uint32_t seed = tone.seed ? tone.seed : 1;
    Oscillator a, b;
    b.phase = 0.25;  // the detuned twin starts out of phase, so the onset is not doubled
    const float duty = std::clamp(tone.duty, 0.05f, 0.95f);

    for (int64_t i = 0; i < count; ++i) {
        int64_t at = first + i;
        if (at >= frames) {
            if (!wrap) break;
            at %= frames;
        }
        const float n = static_cast<float>(i);
        float level;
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
            const float x = std::max(0.0f, 1.0f - (n - holdN) * invReleaseN);
            level = holdLevel * x * x;
        }
        double f = freq;
        if (vibratoStep > 0) {
            f *= 1.0 + vibratoDepth * SineAt(vibratoPhase);
            vibratoPhase += vibratoStep;
            if (vibratoPhase >= 1.0) vibratoPhase -= 1.0;
        }
        const double dt = std::min(0.5, f);
        float v = a.Next<W>(dt, duty, seed);
        if (detune > 0) v = 0.5f * (v + b.Next<W>(std::min(0.5, dt * detune), duty, seed));
        if (filtered) {
            if (cutoffFactor != 1.0) {
                cutoff *= cutoffFactor;
                if ((i & 31) == 0) svf.Set(static_cast<float>(cutoff), tone.filter.resonance, sampleRate);
            }
            v = svf.Run(tone.filter.type, v);
        }
        if (sweepLeft > 0) {
            freq *= sweepFactor;
            --sweepLeft;
        }
        v *= level;
        float* out = buffer + at * channels;
        out[0] += v * panL;
        if (channels == 2) out[1] += v * panR;
    }
}

}  // namespace

void RenderTone(const Tone& tone, float* buffer, int64_t frames, int channels, int sampleRate, bool wrap) {
    if (frames <= 0 || sampleRate <= 0 || !buffer) return;
    switch (tone.wave) {
        case Wave::Sine:
            return RenderWave<Wave::Sine>(tone, buffer, frames, channels, sampleRate, wrap);
        case Wave::Triangle:
            return RenderWave<Wave::Triangle>(tone, buffer, frames, channels, sampleRate, wrap);
        case Wave::Square:
            return RenderWave<Wave::Square>(tone, buffer, frames, channels, sampleRate, wrap);
        case Wave::Saw:
            return RenderWave<Wave::Saw>(tone, buffer, frames, channels, sampleRate, wrap);
        case Wave::Noise:
            return RenderWave<Wave::Noise>(tone, buffer, frames, channels, sampleRate, wrap);
    }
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

float NoteFrequency(std::string_view name) {
    if (name.size() < 2) return 0;
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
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
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return 0;
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    return static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
}

}  // namespace tl::synth
