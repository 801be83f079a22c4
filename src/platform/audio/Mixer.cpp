#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace tl {

namespace {

inline float ToFloat(float s) {
    return s;
}
inline float ToFloat(int16_t s) {
    return s * (1.0f / 32768.0f);
}

}  // namespace

Mixer::Mixer(int sampleRate, int initialVoices) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {
    voices_.resize(static_cast<size_t>(std::max(1, initialVoices)));
    holders_.resize(voices_.size());
}

Mixer::Voice* Mixer::Find(VoiceId id) {
    if (id.index >= voices_.size()) return nullptr;
    Voice& v = voices_[id.index];
    return v.generation == id.generation && v.state != State::Free ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
    return const_cast<Mixer*>(this)->Find(id);
}

VoiceId Mixer::Start(AudioClipPtr clip, const VoiceParams& params) {
    if (!clip || clip->samples() == 0) {
        Debug::LogError("Mixer: cannot play {0}",
                        clip ? "an empty clip '" + clip->name() + "'" : "a null clip");
        return {};
    }
    AudioClipPtr released;
    Guard guard(*this);
    size_t slot = voices_.size();
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].state == State::Free || voices_[i].state == State::Done) {
            slot = i;
            break;
        }
    }
    if (slot == voices_.size()) {
        // Grown on the main thread under the lock, never inside Mix.
        voices_.resize(voices_.size() * 2);
        holders_.resize(voices_.size());
    }
    released = std::move(holders_[slot]);
    Voice& v = voices_[slot];
    const uint32_t generation = v.generation + 1;
    v = Voice{};
    v.generation = generation;
    v.clip = clip.get();
    v.pitch = params.pitch > 0 ? params.pitch : 1.0f;
    v.step = static_cast<double>(clip->frequency()) / sampleRate_ * v.pitch;
    v.pos = std::clamp(params.offset, 0.0, static_cast<double>(clip->length())) * clip->frequency();
    v.scale = std::max(0.0f, params.gain);
    v.groupGain = std::max(0.0f, params.groupGain);
    v.target = v.current = v.scale * v.groupGain;
    v.pan = std::clamp(params.pan, -1.0f, 1.0f);
    v.group = params.group;
    v.loop = params.loop;
    v.paused = params.paused;
    v.state = State::Playing;
    holders_[slot] = std::move(clip);
    return {static_cast<uint32_t>(slot), generation};
}

void Mixer::Retarget(Voice& v, float target) {
    v.target = target;
    v.rampLeft = kRampFrames;
    v.rampDelta = (target - v.current) / kRampFrames;
}

void Mixer::StopVoice(Voice& v) {
    if (v.state != State::Playing) return;
    v.state = State::Releasing;
    // A paused or silent voice has nothing to fade.
    if (v.paused || v.current == 0.0f) {
        v.state = State::Done;
        return;
    }
    Retarget(v, 0.0f);
}

void Mixer::Stop(VoiceId id) {
    Guard guard(*this);
    if (Voice* v = Find(id)) StopVoice(*v);
}

void Mixer::StopGroup(uint32_t group) {
    Guard guard(*this);
    for (Voice& v : voices_)
        if (v.group == group) StopVoice(v);
}

void Mixer::StopAll() {
    Guard guard(*this);
    for (Voice& v : voices_)
        StopVoice(v);
}

bool Mixer::IsPlaying(VoiceId id) const {
    Guard guard(*this);
    const Voice* v = Find(id);
    return v && v->state == State::Playing;
}

bool Mixer::IsPaused(VoiceId id) const {
    Guard guard(*this);
    const Voice* v = Find(id);
    return v && v->state == State::Playing && v->paused;
}

bool Mixer::IsGroupPlaying(uint32_t group) const {
    Guard guard(*this);
    for (const Voice& v : voices_)
        if (v.group == group && v.state == State::Playing && !v.paused) return true;
    return false;
}

int Mixer::PlayingCount() const {
    Guard guard(*this);
    int n = 0;
    for (const Voice& v : voices_)
        n += v.state == State::Playing;
    return n;
}

void Mixer::SetGain(VoiceId id, float gain) {
    Guard guard(*this);
    Voice* v = Find(id);
    if (!v || v->state != State::Playing) return;
    v->scale = std::max(0.0f, gain);
    Retarget(*v, v->scale * v->groupGain);
}

void Mixer::SetGroupGain(uint32_t group, float gain) {
    Guard guard(*this);
    gain = std::max(0.0f, gain);
    for (Voice& v : voices_) {
        if (v.group != group || v.state != State::Playing) continue;
        v.groupGain = gain;
        Retarget(v, v.scale * gain);
    }
}

void Mixer::SetPaused(VoiceId id, bool paused) {
    Guard guard(*this);
    if (Voice* v = Find(id)) v->paused = paused;
}

void Mixer::SetLoop(VoiceId id, bool loop) {
    Guard guard(*this);
    if (Voice* v = Find(id)) v->loop = loop;
}

void Mixer::SetPitch(VoiceId id, float pitch) {
    Guard guard(*this);
    Voice* v = Find(id);
    if (!v || pitch <= 0) return;
    v->pitch = pitch;
    v->step = static_cast<double>(v->clip->frequency()) / sampleRate_ * pitch;
}

void Mixer::SetPan(VoiceId id, float pan) {
    Guard guard(*this);
    if (Voice* v = Find(id)) v->pan = std::clamp(pan, -1.0f, 1.0f);
}

double Mixer::Position(VoiceId id) const {
    Guard guard(*this);
    const Voice* v = Find(id);
    if (!v || v->state == State::Done) return 0;
    return v->pos / v->clip->frequency();
}

void Mixer::Seek(VoiceId id, double seconds) {
    Guard guard(*this);
    Voice* v = Find(id);
    if (!v || v->state != State::Playing) return;
    v->pos = std::clamp(seconds, 0.0, static_cast<double>(v->clip->length())) * v->clip->frequency();
}

void Mixer::SetMasterVolume(float volume) {
    Guard guard(*this);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

template <typename Sample, int Channels>
void Mixer::MixVoice(Voice& v, const Sample* data, float* out, int frames) {
    const int64_t n = v.clip->samples();
    const double step = v.step;
    const float panL = v.pan > 0 ? 1.0f - v.pan : 1.0f;
    const float panR = v.pan < 0 ? 1.0f + v.pan : 1.0f;
    double pos = v.pos;
    for (int i = 0; i < frames; ++i) {
        if (pos >= static_cast<double>(n)) {
            if (!v.loop) {
                v.state = State::Done;
                break;
            }
            pos = std::fmod(pos, static_cast<double>(n));
        }
        const int64_t idx = static_cast<int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(idx));
        int64_t next = idx + 1;
        if (next >= n) next = v.loop ? 0 : -1;
        float gain = v.current;
        if (v.rampLeft > 0) {
            v.current += v.rampDelta;
            if (--v.rampLeft == 0) v.current = v.target;
            gain = v.current;
        }
        const Sample* a = data + idx * Channels;
        float l0 = ToFloat(a[0]);
        float r0 = Channels == 2 ? ToFloat(a[Channels - 1]) : l0;
        float l1 = 0, r1 = 0;
        if (next >= 0) {
            const Sample* b = data + next * Channels;
            l1 = ToFloat(b[0]);
            r1 = Channels == 2 ? ToFloat(b[Channels - 1]) : l1;
        }
        out[2 * i] += (l0 + (l1 - l0) * frac) * gain * panL;
        out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gain * panR;
        pos += step;
        if (v.state == State::Releasing && v.rampLeft == 0) {
            v.state = State::Done;
            break;
        }
    }
    v.pos = pos;
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    for (Voice& v : voices_) {
        if ((v.state != State::Playing && v.state != State::Releasing) || v.paused) continue;
        const AudioClip& c = *v.clip;
        if (c.format() == AudioClip::Format::Float32) {
            if (c.channels() == 2)
                MixVoice<float, 2>(v, c.floatData().data(), out, frames);
            else
                MixVoice<float, 1>(v, c.floatData().data(), out, frames);
        } else {
            if (c.channels() == 2)
                MixVoice<int16_t, 2>(v, c.int16Data().data(), out, frames);
            else
                MixVoice<int16_t, 1>(v, c.int16Data().data(), out, frames);
        }
    }
    const float master = master_;
    for (int i = 0; i < frames * kChannels; ++i)
        out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
}

void Mixer::Advance(int64_t frames) {
    if (frames <= 0) return;
    for (Voice& v : voices_) {
        if (v.state == State::Releasing) v.state = State::Done;
        if (v.state != State::Playing) continue;
        v.current = v.target;
        v.rampLeft = 0;
        if (v.paused) continue;
        const double n = static_cast<double>(v.clip->samples());
        v.pos += v.step * static_cast<double>(frames);
        if (v.pos >= n) {
            if (v.loop)
                v.pos = std::fmod(v.pos, n);
            else
                v.state = State::Done;
        }
    }
}

void Mixer::Reclaim() {
    std::vector<AudioClipPtr> released;
    {
        Guard guard(*this);
        for (size_t i = 0; i < voices_.size(); ++i) {
            if (voices_[i].state != State::Done) continue;
            voices_[i].state = State::Free;
            if (holders_[i]) released.push_back(std::move(holders_[i]));
        }
    }
    // Clips die here, outside the device lock.
}

}  // namespace tl
