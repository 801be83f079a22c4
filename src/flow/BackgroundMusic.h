// BackgroundMusic: the scene's two music players (the background music, and the music
// chooser's previews) and the list of every track; a track's ID is its index in lstBgClip.
// A second after it starts it rebuilds the playlist from the stored choices and starts
// the stored next track (Init). Reach it through BackgroundMusic::Instance().
//
// While the app is in the background both players hold where they are, and each plays on
// from there on the way back: a return never skips to another track.
#pragma once

#include <functional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class AudioSource;
}  // namespace tl

class BackgroundMusic : public tl::Component {
  public:
    static constexpr float kInitDelay = 1.0f;

    // The scene's instance, created on an object named "Controller" when none exists.
    static BackgroundMusic* Instance();

    // Configuration (set by the scene).
    tl::Ref<tl::AudioSource> CurrentAudioSource;  // the background music
    tl::Ref<tl::AudioSource> BgSourceFake;        // the chooser's previews
    std::vector<tl::AudioClipPtr> lstBgClip;
    // How the tracks arrive: prepareClips starts rendering them as the component starts,
    // loadClips hands them over when they are first needed (Init, a second later), so
    // neither building the scene nor a frame waits for a render. Either may be empty.
    std::function<void()> prepareClips;
    std::function<std::vector<tl::AudioClipPtr>()> loadClips;

    // lstBgClip, taken from loadClips on first use.
    const std::vector<tl::AudioClipPtr>& Clips();
    // The ID of a track's clip; -1 for none.
    int TrackOf(const tl::AudioClipPtr& clip);

    // Rebuilds the playlist and starts the stored next track (music on).
    void Init();
    // Puts playlist[_index] on the music player, playing while music is on; nothing when
    // the position is outside the playlist.
    void UpdateSourceMusic(int _index);
    void ButtonClickSound();

    // The app is in the background: nothing may start a track meanwhile.
    bool InBackground() const { return inBackground_; }

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

  private:
    // Creates a source on this object when the scene gave none (tests, a bare Singleton).
    tl::AudioSource* SourceOrOwn(tl::Ref<tl::AudioSource>& slot);

    bool loaded_ = false;
    bool inBackground_ = false;
    bool heldMain_ = false;
    bool heldPreview_ = false;
};
