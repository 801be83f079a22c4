/*
 * Sums voices into one stereo buffer, with the main thread steering them and the device pulling
 * sound through Mix. A voice goes from Free to Playing in Start, to Releasing while a stop fades,
 * to Done when it ends, and back to Free in Reclaim, unless Start reuses the slot first. Control
 * calls change Voice fields under Guard, and Mix or Advance acts on them at its next run. Voices
 * hold raw pointers; holders_ owns what they point to at the same index, and its references are
 * moved out under the lock but dropped after it.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/StreamBuffer.h"
#include "platform/core/Log.h"

namespace tl {

namespace {

inline float ToFloat(float s) {
    return s;
}
inline float ToFloat(int16_t s) {
    return s * (1.0f / 32768.0f);
}

// Where MixVoice reads a frame: a stored clip's samples, or a stream buffer (null while the
// frame's segment is missing).
template <typename Sample, int Channels>
struct StoredFrames {
    const Sample* data;
    const Sample* At(int64_t frame) const { return data + frame * Channels; }
};

struct StreamedFrames {
    StreamBuffer* buffer;
    const int16_t* At(int64_t frame) const { return buffer->Frame(frame); }
};

}  // namespace

Mixer::Mixer(int sampleRate, int initialVoices) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {
    voices_.resize(static_cast<size_t>(std::max(1, initialVoices)));
    holders_.resize(voices_.size());
}

Mixer::~Mixer() {
    worker_.reset();
}

void Mixer::Release(Holder& released) {
    if (released.stream && worker_) worker_->Remove(released.stream.get());
    released = {};
}

// An id matches only while its slot has the same generation; the default id fails the range test.
// Done voices are still found until their slot is reclaimed or reused, so callers that need a live
// voice test the state too. The pointer holds only under the lock and until voices_ grows.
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
    // Made before the lock is taken, so the device never waits for an allocation.
    std::shared_ptr<StreamBuffer> stream;
    if (clip->streamed()) {
        stream = std::make_shared<StreamBuffer>(clip, segmentFrames_);
        if (!worker_) worker_ = std::make_unique<StreamWorker>();
    }
    Holder released;
    VoiceId id;
    {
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
        // A Done slot may still own its old clip; it is taken out here and dropped after the guard
        // ends.
        released = std::move(holders_[slot]);
        Voice& v = voices_[slot];
        // Read before the reset below, which would set it back to 0 and let old ids match again.
        // After generation 4 the slot gets 5, and an id holding 4 is no longer found.
        const uint32_t generation = v.generation + 1;
        v = Voice{};
        v.generation = generation;
        v.clip = clip.get();
        v.stream = stream.get();
        v.pitch = params.pitch > 0 ? params.pitch : 1.0f;
        // A 44100 Hz clip at 48000 Hz output steps 0.91875 clip frames at pitch 1 and 1.8375 at
        // pitch 2.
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
        // A device already draining the mixer: the first segment is asked for now, not at the
        // next callback. The silent backend asks for nothing.
        if (stream && mixed_.load(std::memory_order_relaxed))
            stream->Follow(static_cast<int64_t>(v.pos), v.loop);
        holders_[slot] = {std::move(clip), stream};
        id = {static_cast<uint32_t>(slot), generation};
    }
    Release(released);
    // Done after the guard, so the device never waits on the worker's mutex.
    if (stream) worker_->Add(std::move(stream));
    return id;
}

// Ramps from the gain now heard, not from the old target, so a change during a ramp causes no
// jump. From 1 to 0 the step is -1/128; turned back to 1 after 64 frames, it climbs from 0.5 by
// 0.5/128 per frame.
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
        // Mix skips paused voices, so a fade would never finish and the slot would stay taken.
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
    // A voice fading out is left alone: a new ramp would lift its target from 0 and bring the
    // sound back.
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
        // One-shots keep their own scale: 0.5 at a source volume of 0.8 gives 0.4, and 0.2 once
        // the volume is 0.4.
        Retarget(v, v.scale * gain);
    }
}

void Mixer::SetPaused(VoiceId id, bool paused) {
    Guard guard(*this);
    if (Voice* v = Find(id)) v->paused = paused;
}

void Mixer::SetLoop(VoiceId id, bool loop) {
    bool wake = false;
    {
        Guard guard(*this);
        Voice* v = Find(id);
        if (!v) return;
        v->loop = loop;
        // The loop's start joins the window (or leaves it) at once.
        if (v->stream && v->state == State::Playing && mixed_.load(std::memory_order_relaxed)) {
            v->stream->Follow(static_cast<int64_t>(v->pos), loop);
            wake = true;
        }
    }
    if (wake) worker_->Wake();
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
    bool wake = false;
    {
        Guard guard(*this);
        Voice* v = Find(id);
        if (!v || v->state != State::Playing) return;
        v->pos = std::clamp(seconds, 0.0, static_cast<double>(v->clip->length())) * v->clip->frequency();
        if (v->stream) {
            // Waits for the new place's segment instead of playing the gap as silence.
            v->stream->primed = false;
            if (mixed_.load(std::memory_order_relaxed)) {
                v->stream->Follow(static_cast<int64_t>(v->pos), v->loop);
                wake = true;
            }
        }
    }
    if (wake) worker_->Wake();
}

// Probes the playhead, then one segment length further each time, and finally the last frame
// needed. With segments of 100, a playhead at 50 and a last frame of 271, it looks at 50, 150, 250
// and 271.
bool Mixer::IsBuffered(VoiceId id, double seconds) const {
    Guard guard(*this);
    const Voice* v = Find(id);
    if (!v || v->state != State::Playing) return false;
    if (!v->stream) return true;
    const int64_t n = v->clip->samples();
    const int64_t at = static_cast<int64_t>(v->pos);
    // One frame more: the last one is interpolated towards its successor.
    const int64_t last =
        at + static_cast<int64_t>(std::ceil(std::max(0.0, seconds) * v->clip->frequency())) + 1;
    // A frame in every segment on the way is enough: a segment is there whole or not at all.
    for (int64_t f = at;; f += v->stream->segmentFrames()) {
        const int64_t g = std::min(f, last);
        // In a clip of 1000 frames, frame 1020 is 20 when looping; otherwise it is held at 999.
        const int64_t frame = v->loop ? g % n : std::min(g, n - 1);
        if (!v->stream->Frame(frame)) return false;
        if (g == last) return true;
    }
}

void Mixer::SetMasterVolume(float volume) {
    Guard guard(*this);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

// Adds up to count frames of one voice to out, so voices sum there. The position is fractional and
// read by linear interpolation: 10.25 gives 0.75 of frame 10 plus 0.25 of frame 11. Sample type
// and channel count are template arguments, which keeps those choices out of the per-frame loop.
// Position, ramp and state live in the voice, so a fade or loop carries on across calls.
template <typename Sample, int Channels, typename Frames>
bool Mixer::MixVoice(Voice& v, Frames frames, float* out, int count) {
    const int64_t n = v.clip->samples();
    const double step = v.step;
    // Pan only lowers the far side: 0.5 halves the left and leaves the right full, and the centre
    // leaves both full.
    const float panL = v.pan > 0 ? 1.0f - v.pan : 1.0f;
    const float panR = v.pan < 0 ? 1.0f + v.pan : 1.0f;
    double pos = v.pos;
    bool missed = false;
    for (int i = 0; i < count; ++i) {
        if (pos >= static_cast<double>(n)) {
            if (!v.loop) {
                v.state = State::Done;
                break;
            }
            // A large step can pass the end by more than a clip length, so one subtraction would
            // not do. The fraction is kept: 1000.5 in 1000 frames becomes 0.5.
            pos = std::fmod(pos, static_cast<double>(n));
        }
        const int64_t idx = static_cast<int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(idx));
        int64_t next = idx + 1;
        // The last frame of a loop blends into frame 0 to close the seam; without a loop it blends
        // into silence.
        if (next >= n) next = v.loop ? 0 : -1;
        float gain = v.current;
        if (v.rampLeft > 0) {
            v.current += v.rampDelta;
            if (--v.rampLeft == 0) v.current = v.target;
            gain = v.current;
        }
        if (const Sample* a = frames.At(idx)) {
            float l0 = ToFloat(a[0]);
            float r0 = Channels == 2 ? ToFloat(a[Channels - 1]) : l0;
            float l1 = 0, r1 = 0;
            if (next >= 0) {
                // A streamed frame past a missing segment counts as silence.
                if (const Sample* b = frames.At(next)) {
                    l1 = ToFloat(b[0]);
                    r1 = Channels == 2 ? ToFloat(b[Channels - 1]) : l1;
                }
            }
            out[2 * i] += (l0 + (l1 - l0) * frac) * gain * panL;
            out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gain * panR;
        } else {
            missed = true;
        }
        // Moves on even when the frame was missing, so the voice keeps time and resumes where it
        // would have been.
        pos += step;
        if (v.state == State::Releasing && v.rampLeft == 0) {
            v.state = State::Done;
            break;
        }
    }
    v.pos = pos;
    return missed;
}

void Mixer::MixStream(Voice& v, float* out, int count) {
    StreamBuffer& buffer = *v.stream;
    const double n = static_cast<double>(v.clip->samples());
    // Wrapped before Follow, which would otherwise clamp a position past the end to the last
    // segment instead of the one the loop returns to.
    if (v.loop && v.pos >= n) v.pos = std::fmod(v.pos, n);
    const int64_t at = static_cast<int64_t>(v.pos);
    buffer.Follow(at, v.loop);
    // A voice at its end has no frame to wait for and goes on to MixVoice, which marks it Done.
    if (!buffer.primed && v.pos < n) {
        if (!buffer.Frame(at)) {
            // Not heard yet: a stop ends it at once; otherwise it holds its place.
            if (v.state == State::Releasing) v.state = State::Done;
            return;
        }
        buffer.primed = true;
    }
    const bool missed = buffer.channels() == 2 ? MixVoice<int16_t, 2>(v, StreamedFrames{&buffer}, out, count)
                                               : MixVoice<int16_t, 1>(v, StreamedFrames{&buffer}, out, count);
    if (missed) underruns_.fetch_add(1, std::memory_order_relaxed);
    if (v.state == State::Done) buffer.Unfollow();
}

void Mixer::Mix(float* out, int frames) {
    if (!mixed_.load(std::memory_order_relaxed)) mixed_.store(true, std::memory_order_relaxed);
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    for (Voice& v : voices_) {
        if ((v.state != State::Playing && v.state != State::Releasing) || v.paused) continue;
        if (v.stream) {
            MixStream(v, out, frames);
            continue;
        }
        const AudioClip& c = *v.clip;
        if (c.format() == AudioClip::Format::Float32) {
            if (c.channels() == 2)
                MixVoice<float, 2>(v, StoredFrames<float, 2>{c.floatData().data()}, out, frames);
            else
                MixVoice<float, 1>(v, StoredFrames<float, 1>{c.floatData().data()}, out, frames);
        } else {
            if (c.channels() == 2)
                MixVoice<int16_t, 2>(v, StoredFrames<int16_t, 2>{c.int16Data().data()}, out, frames);
            else
                MixVoice<int16_t, 1>(v, StoredFrames<int16_t, 1>{c.int16Data().data()}, out, frames);
        }
    }
    // Clamped only after the sum and the master volume: two peaks of 0.8 make 1.6, which a master
    // of 0.5 brings to 0.8 and a master of 1 cuts to 1.
    const float master = master_;
    for (int i = 0; i < frames * kChannels; ++i)
        out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
}

// Does the timekeeping of Mix without its sound: ramps jump to their target and releases end at
// once. With a step of 0.91875, 480 output frames move a voice 441 clip frames.
void Mixer::Advance(int64_t frames) {
    if (frames <= 0) return;
    for (Voice& v : voices_) {
        if (v.state == State::Releasing) v.state = State::Done;
        if (v.state != State::Playing) continue;
        if (v.stream) {
            // Moved unheard: nothing to render, and a device taking over waits for its segment.
            v.stream->Unfollow();
            v.stream->primed = false;
        }
        v.current = v.target;
        v.rampLeft = 0;
        // Comes after the gain update, so a volume set during a pause is in effect on resuming.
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
    std::vector<Holder> released;
    {
        Guard guard(*this);
        for (size_t i = 0; i < voices_.size(); ++i) {
            if (voices_[i].state != State::Done) continue;
            // Makes the old ids fail in Find; the generation is kept for the next Start to count
            // on from.
            voices_[i].state = State::Free;
            if (holders_[i].clip) released.push_back(std::move(holders_[i]));
        }
    }
    // Clips and stream buffers die here, outside the device lock.
    for (Holder& h : released)
        Release(h);
}

}  // namespace tl
