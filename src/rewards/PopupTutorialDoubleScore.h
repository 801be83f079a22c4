// PopupTutorialDoubleScore: opens at the very first press of the double button and gives that
// game's doubling free; from then on doubling costs a booster.
#pragma once

#include "platform/core/Ref.h"
#include "ui/Popup.h"

class PopupEndGame;

class PopupTutorialDoubleScore : public Popup {
  public:
    // Configuration.
    tl::Ref<PopupEndGame> popupEndgame;

    static PopupTutorialDoubleScore* Instance();

    void Show();
    void Hide();
    // The free doubling (the end-game card hides this popup).
    void _OnclickFreeX2();
    void _OnclickButtonSound();
};
