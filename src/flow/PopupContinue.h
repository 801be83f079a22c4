// PopupContinue: offers to go on with the restored game or to start over. Nothing in the
// game's own flow opens it; the scene that hosts it decides when.
#pragma once

#include "platform/core/Ref.h"
#include "ui/Popup.h"

class GameManager;

class PopupContinue : public Popup {
  public:
    // Configuration.
    tl::Ref<GameManager> gameManager;

    // "IsReplay": a replay was asked for; the next game starts fresh.
    static bool IsReplay();
    static void SetIsReplay(bool value);
    // What every replay button of a running game does besides replaying: the next game
    // must not resume this one, its score starts at 0 and its hold slot is empty.
    static void MarkReplay();

    void Show();
    void Hide();
    void _OnclickReplay();
    void _OnclickContinue();
    void _OnclickSoundButton();
};
