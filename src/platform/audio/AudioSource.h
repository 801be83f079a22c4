// AudioSource: a component that plays clips through the current Audio.
//
// Play() plays `clip` on the source's own voice (restarting it); PlayOneShot() adds
// overlapping voices that only Stop() or their end silences. volume and mute reach
// every voice of the source at once. isPlaying() is true while the main voice plays
// (not paused) or any one-shot still sounds. Disabling the component stops it.
#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Object.h"

namespace tl {

class Audio;

class AudioSource : public Component {
  public:
    AudioSource();

    const AudioClipPtr& clip() const { return clip_; }
    // A new clip stops the one playing on the main voice.
    void SetClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    bool mute() const { return mute_; }
    void SetMute(bool m);
    bool loop() const { return loop_; }
    void SetLoop(bool l);
    float pitch() const { return pitch_; }
    void SetPitch(float p);  // > 0
    float panStereo() const { return pan_; }
    void SetPanStereo(float p);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool p) { playOnAwake_ = p; }
    // Seconds into the main voice's clip; 0 when it is not playing.
    float time() const;
    void SetTime(float seconds);

    bool isPlaying() const;
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // The mixer of the current Audio; forgets the voices of an Audio that went away.
    Mixer* MixerNow() const;
    float Gain() const { return mute_ ? 0.0f : volume_; }

    AudioClipPtr clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    float pitch_ = 1;
    float pan_ = 0;
    bool playOnAwake_ = false;
    bool paused_ = false;
    uint32_t group_;
    mutable uint32_t audioSerial_ = 0;
    mutable VoiceId voice_;
};

}  // namespace tl
