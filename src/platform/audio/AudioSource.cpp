/*
 * Keeps a source's playback settings in plain fields and passes changes on to its voices in the
 * mixer. Play copies the fields into a new main voice and keeps its id; one-shot ids are dropped,
 * so those voices are reached only through the group number they share with the main one. The
 * mixer is fetched through MixerNow, which also clears voice_ when the Audio has changed.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/Audio.h"

namespace tl {

namespace {
// Counting starts past 0, the group of a voice started without one.
uint32_t gNextGroup = 1;
}

AudioSource::AudioSource() : group_(gNextGroup++) {}

Mixer* AudioSource::MixerNow() const {
    Audio& audio = Audio::Current();
    // An id from another mixer could match an unrelated voice in this one, so a new serial drops
    // it.
    if (audio.serial() != audioSerial_) {
        audioSerial_ = audio.serial();
        voice_ = {};
    }
    return &audio.mixer();
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    if (voice_.valid()) MixerNow()->Stop(voice_);
    voice_ = {};
    paused_ = false;
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    MixerNow()->SetGroupGain(group_, Gain());
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    MixerNow()->SetGroupGain(group_, Gain());
}

void AudioSource::SetLoop(bool l) {
    loop_ = l;
    // Comes before the test of voice_, which MixerNow may clear.
    Mixer* mixer = MixerNow();
    if (voice_.valid()) mixer->SetLoop(voice_, l);
}

void AudioSource::SetPitch(float p) {
    if (p <= 0) return;
    pitch_ = p;
    Mixer* mixer = MixerNow();
    if (voice_.valid()) mixer->SetPitch(voice_, p);
}

void AudioSource::SetPanStereo(float p) {
    pan_ = std::clamp(p, -1.0f, 1.0f);
    Mixer* mixer = MixerNow();
    if (voice_.valid()) mixer->SetPan(voice_, pan_);
}

float AudioSource::time() const {
    Mixer* mixer = MixerNow();
    return voice_.valid() ? static_cast<float>(mixer->Position(voice_)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    Mixer* mixer = MixerNow();
    if (voice_.valid()) mixer->Seek(voice_, seconds);
}

bool AudioSource::isPlaying() const {
    return MixerNow()->IsGroupPlaying(group_);
}

void AudioSource::Play() {
    Mixer* mixer = MixerNow();
    // A voice still heard fades out in its own slot while the new one starts in another, so the
    // two overlap briefly.
    if (voice_.valid()) mixer->Stop(voice_);
    voice_ = {};
    paused_ = false;
    if (!clip_) return;
    // Start releases only the clip of the slot it reuses; this drops those of the other ended
    // voices too.
    mixer->Reclaim();
    VoiceParams params;
    params.groupGain = Gain();
    params.pitch = pitch_;
    params.pan = pan_;
    params.loop = loop_;
    params.group = group_;
    voice_ = mixer->Start(clip_, params);
}

void AudioSource::Stop() {
    MixerNow()->StopGroup(group_);
    voice_ = {};
    paused_ = false;
}

void AudioSource::Pause() {
    Mixer* mixer = MixerNow();
    if (!voice_.valid() || !mixer->IsPlaying(voice_)) return;
    mixer->SetPaused(voice_, true);
    paused_ = true;
}

void AudioSource::UnPause() {
    Mixer* mixer = MixerNow();
    if (!paused_ || !voice_.valid()) return;
    mixer->SetPaused(voice_, false);
    paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) return;
    Mixer* mixer = MixerNow();
    mixer->Reclaim();
    VoiceParams params;
    // Only negative scales are cut: 2 at volume 0.5 gives a gain of 1.
    params.gain = std::max(0.0f, volumeScale);
    params.pitch = pitch_;
    params.pan = pan_;
    params.groupGain = Gain();
    params.group = group_;
    mixer->Start(clip, params);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace tl
