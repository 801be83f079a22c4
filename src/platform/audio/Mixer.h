// Mixer: any number of voices mixed into 32-bit float stereo at one output rate.
//
// Threads: every call except Mix() and Advance() is main-thread only and takes the
// lock (the SDL device lock when a device drains the mixer). Mix() runs on the
// device thread under that lock and never allocates or frees: a finished voice only
// changes state, and its clip is released on the main thread by the next Start or
// Reclaim.
#pragma once

#include <cstdint>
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

    explicit Mixer(int sampleRate = 48000, int initialVoices = 32);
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
        double pos = 0;   // clip frames
        double step = 1;  // clip frames per output frame
        float scale = 1;  // one-shot volume scale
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

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Retarget(Voice& v, float target);
    void StopVoice(Voice& v);
    template <typename Sample, int Channels>
    void MixVoice(Voice& v, const Sample* data, float* out, int frames);

    int sampleRate_;
    float master_ = 1;
    MixerLock* lock_ = nullptr;
    std::vector<Voice> voices_;
    std::vector<AudioClipPtr> holders_;  // main thread only, parallel to voices_
};

}  // namespace tl
