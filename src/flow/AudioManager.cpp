/*
 * Plays one-shot effects through two sources and keeps the sound and music switches. OnEnable
 * loads the switches from PlayerPrefs, the play methods check the sound switch on each call, and
 * the toggles store, flip and then announce the new state.
 */
#include "flow/AudioManager.h"

#include "flow/FlowKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Singleton.h"
#include "platform/store/PlayerPrefs.h"

using namespace tl;

AudioManager* AudioManager::Instance() {
    return Singleton<AudioManager>::Instance();
}

AudioSource* AudioManager::SourceOrOwn(Ref<AudioSource>& slot) {
    // Fills the caller's slot itself, so a source is added once and later calls reuse it.
    if (!slot) slot = gameObject()->AddComponent<AudioSource>();
    return slot.get();
}

void AudioManager::Awake() {
    SourceOrOwn(audioSource);
    SourceOrOwn(audioSoundPunch);
}

void AudioManager::OnEnable() {
    // Stored inverted: a missing key (0) means on.
    isSoundEnabled = PlayerPrefs::GetInt(KEY_IS_SOUND_ENABLED, 0) == 0;
    isMusicEnabled = PlayerPrefs::GetInt(KEY_IS_MUSIC_ENABLED, 0) == 0;
    // Only an off state is announced here, so a listener has to take silence as on and must be
    // subscribed before this runs to hear it.
    if (!isSoundEnabled) OnSoundStatusChangedEvent.Invoke(false);
    if (!isMusicEnabled) OnMusicStatusChangedEvent.Invoke(false);
}

void AudioManager::PlaySound(const AudioClipPtr& clip) {
    if (!isSoundEnabled || !clip) return;
    SourceOrOwn(audioSource)->PlayOneShot(clip);
}

void AudioManager::PlaySoundPunch(const AudioClipPtr& clip) {
    if (!isSoundEnabled || !clip) return;
    SourceOrOwn(audioSoundPunch)->PlayOneShot(clip);
}

void AudioManager::PlayButtonClickSound() {
    if (!isSoundEnabled || !clickSound) return;
    SourceOrOwn(audioSource)->PlayOneShot(clickSound);
}

void AudioManager::PlayGameOverSound() {}

void AudioManager::ToggleSoundStatus() {
    // The old state goes into the store: on (true) is written as 1, which reads as off.
    PlayerPrefs::SetInt(KEY_IS_SOUND_ENABLED, isSoundEnabled ? 1 : 0);
    isSoundEnabled = !isSoundEnabled;
    OnSoundStatusChangedEvent.Invoke(isSoundEnabled);
}

void AudioManager::ToggleMusicStatus() {
    // Must come before the flip: switching music off stores 1, which OnEnable reads back as off.
    PlayerPrefs::SetInt(KEY_IS_MUSIC_ENABLED, isMusicEnabled ? 1 : 0);
    isMusicEnabled = !isMusicEnabled;
    OnMusicStatusChangedEvent.Invoke(isMusicEnabled);
}
