// AudioManager: the scene-wide player of one-shot sound effects and the owner of the
// two audio switches (sound effects, music). Reach it through AudioManager::Instance().
//
// The switches persist inverted ("isSoundEnabled" 0 means on), so a fresh install
// starts with both on. Turning sound off silences new effects only; music is left to
// the music player, which listens to OnMusicStatusChangedEvent.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class AudioSource;
}  // namespace tl

class AudioManager : public tl::Component {
  public:
    // The scene's instance, created on an object named "Controller" when none exists.
    static AudioManager* Instance();

    // Configuration (set by the scene).
    tl::Ref<tl::AudioSource> audioSource;      // one-shot effects
    tl::Ref<tl::AudioSource> audioSoundPunch;  // a second player, so the count-up punch overlaps
    tl::AudioClipPtr clickSound;
    tl::AudioClipPtr gameOverSound;

    // Switch states, read from the store when the component becomes active.
    bool isSoundEnabled = true;
    bool isMusicEnabled = true;

    // Raised with the new state when a switch changes (and at enable when one is off).
    static inline tl::Event<bool> OnSoundStatusChangedEvent;
    static inline tl::Event<bool> OnMusicStatusChangedEvent;

    // Each plays nothing while sound is off, or for a null clip.
    void PlaySound(const tl::AudioClipPtr& clip);
    void PlaySoundPunch(const tl::AudioClipPtr& clip);
    void PlayButtonClickSound();
    // The end-game popup calls this as it opens; it stays silent (the popup has its own sounds).
    void PlayGameOverSound();

    void ToggleSoundStatus();
    void ToggleMusicStatus();

    void Awake() override;
    void OnEnable() override;

  private:
    // Creates a source on this object when the scene gave none (tests, a bare Singleton).
    tl::AudioSource* SourceOrOwn(tl::Ref<tl::AudioSource>& slot);
};
