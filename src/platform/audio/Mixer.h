// Mixer: any number of voices mixed into 32-bit float stereo at one output rate.
//
// Threads: every call except Mix() and Advance() is main-thread only and takes the
// lock (the SDL device lock when a device drains the mixer). Mix() runs on the
// device thread under that lock and never allocates, frees or waits: a finished voice
// only changes state, and its clip is released on the main thread by the next Start or
// Reclaim.
//
// A streamed clip plays from a StreamBuffer of its own per voice: a few segments around the
// playhead, rendered ahead by the mixer's worker thread (started with the first streamed
// voice), which never takes the mixer lock. Rendering follows Mix: a voice only moved by
// Advance (the silent backend) renders nothing. A voice waits, silent and holding its
// place, until its first segment is ready (after a start or a seek); a segment missing later
// plays as silence and counts in streamUnderruns().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tl {

// Names one started voice; stale once that voice has ended and its slot was reused.
struct VoiceId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return index != UINT32_MAX; }
};

struct VoiceParams {
    float gain = 1;       // this voice's own scale (a one-shot's volumeScale)
    float groupGain = 1;  // the source's volume; 0 silences, the voice keeps time
    float pitch = 1;      // playback-rate factor, > 0
    float pan = 0;        // -1 left .. 1 right
    bool loop = false;
    bool paused = false;
    uint32_t group = 0;  // a source's voices share one group, for Stop/volume by source
    double offset = 0;   // start position, seconds into the clip
};

class StreamBuffer;
class StreamWorker;

class MixerLock {
  public:
    virtual ~MixerLock() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

class Mixer {
  public:
    static constexpr int kChannels = 2;
    // Length of the gain ramp on volume changes and stops, so neither clicks.
    static constexpr int kRampFrames = 128;

    // Clip frames per stream segment: 1 s at 48 kHz (StreamBuffer::kSlots of them per voice).
    static constexpr int kStreamSegmentFrames = 48000;

    explicit Mixer(int sampleRate = 48000, int initialVoices = 32);
    ~Mixer();  // the stream worker stops before the voices go
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }
    void SetLock(MixerLock* lock) { lock_ = lock; }

    // Starts a voice; an invalid id (and a logged error) for a null or empty clip.
    VoiceId Start(AudioClipPtr clip, const VoiceParams& params);
    // Fades the voice out over kRampFrames; it no longer counts as playing.
    void Stop(VoiceId id);
    void StopGroup(uint32_t group);
    void StopAll();

    // Playing: started, not ended, not stopped. Paused voices still count.
    bool IsPlaying(VoiceId id) const;
    bool IsPaused(VoiceId id) const;
    // Any voice of the group playing and not paused.
    bool IsGroupPlaying(uint32_t group) const;
    int PlayingCount() const;

    void SetGain(VoiceId id, float gain);
    // Multiplies by the voice's own scale, so a source's volume reaches its one-shots.
    void SetGroupGain(uint32_t group, float gain);
    void SetPaused(VoiceId id, bool paused);
    void SetLoop(VoiceId id, bool loop);
    void SetPitch(VoiceId id, float pitch);
    void SetPan(VoiceId id, float pan);
    // Playback position in seconds of the clip; 0 for an ended voice.
    double Position(VoiceId id) const;
    void Seek(VoiceId id, double seconds);

    float masterVolume() const { return master_; }
    void SetMasterVolume(float v);

    // Streamed voices: the segment length of voices started from now on (tests use short ones).
    void SetStreamSegmentFrames(int frames) { segmentFrames_ = frames > 0 ? frames : kStreamSegmentFrames; }
    // True when the voice's samples from its playhead to `seconds` of clip time after it are
    // there (round the loop's end): always for a stored clip; for a streamed one once those
    // segments are rendered. False for a voice that is not playing.
    bool IsBuffered(VoiceId id, double seconds = 0) const;
    // Times a playing streamed voice found its next segment not yet rendered (once per Mix call
    // and voice); it played silence meanwhile.
    uint64_t streamUnderruns() const { return underruns_.load(std::memory_order_relaxed); }

    // Device thread: writes `frames` stereo frames (interleaved) to out.
    void Mix(float* out, int frames);
    // Moves voices on by `frames` output frames without producing sound (the silent backend).
    void Advance(int64_t frames);
    // Main thread: drops the clips of ended voices.
    void Reclaim();

  private:
    enum class State : uint8_t { Free, Playing, Releasing, Done };
    struct Voice {
        const AudioClip* clip = nullptr;
        StreamBuffer* stream = nullptr;  // a streamed clip's samples
        double pos = 0;                  // clip frames
        double step = 1;                 // clip frames per output frame
        float scale = 1;                 // one-shot volume scale
        float groupGain = 1;
        float target = 1;  // scale * groupGain
        float current = 1;
        float rampDelta = 0;
        int rampLeft = 0;
        float pan = 0;
        float pitch = 1;
        uint32_t group = 0;
        uint32_t generation = 0;
        bool loop = false;
        bool paused = false;
        State state = State::Free;
    };

    class Guard {
      public:
        explicit Guard(const Mixer& m) : lock_(m.lock_) {
            if (lock_) lock_->Lock();
        }
        ~Guard() {
            if (lock_) lock_->Unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        MixerLock* lock_;
    };

    // What keeps a voice's clip and stream buffer alive; main thread only.
    struct Holder {
        AudioClipPtr clip;
        std::shared_ptr<StreamBuffer> stream;
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Retarget(Voice& v, float target);
    void StopVoice(Voice& v);
    template <typename Sample, int Channels, typename Frames>
    bool MixVoice(Voice& v, Frames frames, float* out, int count);  // true when a frame was missing
    void MixStream(Voice& v, float* out, int count);
    // Outside the lock: lets the worker forget the buffer, then drops the holder's references.
    void Release(Holder& released);

    int sampleRate_;
    float master_ = 1;
    MixerLock* lock_ = nullptr;
    std::vector<Voice> voices_;
    std::vector<Holder> holders_;  // main thread only, parallel to voices_
    int segmentFrames_ = kStreamSegmentFrames;
    std::unique_ptr<StreamWorker> worker_;  // main thread only, made with the first stream
    std::atomic<bool> mixed_{false};        // Mix has run: streams render from their start
    std::atomic<uint64_t> underruns_{0};
};

}  // namespace tl
