// PopupMusic: the music chooser, opened from the pause popup, and the playlist it keeps.
// Every ticked track row is in the playlist; while music is on and the playlist is active
// (IsPlayMusic), a finished track is followed on the next frame by a random one of the
// playlist. The all-tracks choice ticks every row and locks the boxes; the custom choice
// starts with nothing ticked. A row's preview plays its track alone on the preview player
// until the chooser is confirmed. Reach it through PopupMusic::Instance().
//
// Opening the chooser only shows the stored choices: it never stops the music. A box the
// player changes stops the background music until the chooser is confirmed.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"
#include "ui/Popup.h"

namespace tl {
class Image;
class Sprite;
}  // namespace tl
class TogglePopupMusic;

class PopupMusic : public Popup {
  public:
    static constexpr float kHintDelay = 0.3f;

    // The scene's instance, created on an object named "Controller" when none exists.
    static PopupMusic* Instance();

    // Configuration and state, in the chooser's own terms.
    bool IsPlayMusic = false;
    std::shared_ptr<tl::Sprite> sprClickPlay, sprClickStop;
    std::vector<tl::Ref<TogglePopupMusic>> lstTogglePopupMusicMain;
    std::vector<tl::AudioClipPtr> lstAudioClipRandomMain;  // the playlist, in row order
    tl::Ref<tl::Image> imgCheckMarkAll;
    tl::Ref<tl::GameObject> allTutoriall;  // the hint pointing at the all-tracks choice
    tl::Ref<tl::Image> imgTutorialBG;      // the hint's dimming background
    tl::Ref<tl::Image> imgCheckMarkNone;
    int currenIndex = 0;  // playlist position of the next track

    void Show();
    void Hide();
    void InitMain();

    // Buttons: nothing while the chooser is hidden; then the click sound, then the action.
    void _OnclickAll();
    void _OnclickNone();
    void _OnclickBtnPlay(int _index);
    void _OnclickBtnOK();
    void _OnclickButtonSound();

    // A row's box changed (a player's tap, or the custom choice unticking it).
    void OnValueChangeToggleMain(int _index);

    void UpdatelstAudioClipRandomMain();
    void PlayCurrentMusic();
    // Starts the next track when the current one has ended (every frame).
    void UpdateNextMusic();
    // Applies the music switch to both players: off stops them, on plays the current
    // track from its start.
    void CheckOnclickPauseSound();

    // The row being previewed; -1 for none.
    int PreviewRow() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    // The music switch went off somewhere: both players stop.
    void OnMusicStatusChanged(bool isOn);
    void ShowHint(bool show);

    // The boxes are being set by the chooser itself (a choice), not tapped.
    bool settingBoxes_ = false;
};
