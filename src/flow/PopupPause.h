// PopupPause: the pause card of the game screen, opened by the pause button. It holds
// the music and sound switches, the music chooser's button, replay and continue. Nothing of the game stops
// while it is open (the timed modes, which would stop their timer here, are dormant).
#pragma once

#include <functional>

#include "platform/core/Ref.h"
#include "ui/Popup.h"

class AdsControl;
class ButtonSwitch;
class GameManager;
class PopupContinue;

class PopupPause : public Popup {
  public:
    static constexpr const char* kReplayPlacement = "PopupPause_Replay";

    // Configuration.
    tl::Ref<GameManager> gameManager;
    tl::Ref<AdsControl> adsControl;
    tl::Ref<PopupContinue> popupContinue;
    tl::Ref<ButtonSwitch> btnMusic;
    tl::Ref<ButtonSwitch> btnSound;
    // The pause button's news badge of the current game (set as each game is created).
    tl::Ref<tl::GameObject> newsBadge;
    // The music chooser button's badge: shown until the chooser has been opened from here.
    tl::Ref<tl::GameObject> imgNotifical;

    // Shows the switches as the audio manager has them.
    void Show();
    void Hide();

    // Bound to the switches' OnClick (the switch has already flipped its face).
    void OnClick_Music();
    void OnClick_Sound();
    void OnClick_Replay();
    void OnClick_Continue();
    // Opens the music chooser (also while the card is still growing in).
    void _OnclickBtnChooseMusic();
    // Opens the language popup the scene set, above this card.
    std::function<void()> showLanguage;
    void _OnclickBtnLanguage();

    // Applies the music switch to the players.
    void UpdatePauseMusicBG();
};
