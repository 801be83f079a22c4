// PopupDoubleScoreBooster: shown when the player presses the double button with no booster
// left. A watched video earns one booster (the score is then doubled by pressing the double
// button again); or the daily gift opens, whose days give boosters too.
#pragma once

#include "platform/core/Ref.h"
#include "ui/Popup.h"

class PopupEndGame;

class PopupDoubleScoreBooster : public Popup {
  public:
    // Configuration.
    tl::Ref<PopupEndGame> popupEndgame;
    tl::Ref<tl::GameObject> btnShowDaily;  // hidden while the card has no daily gift to open

    static PopupDoubleScoreBooster* Instance();

    void Show();
    // Hides, then plays the click sound (the close button's press).
    void Hide();
    void Init() {}
    void _OnclickShowDaily();
    void _OnclickReward();
    void _OnclickClose();
};
