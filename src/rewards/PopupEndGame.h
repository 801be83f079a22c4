// PopupEndGame: the end-game card with the score and the best score, and replay. It
// opens as the end of every game (straight away, or after the new-best celebration),
// first asking the game manager to throw the finished board away.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "ui/Popup.h"

class GameManager;
class NumberFont;
class PopupDailyGift;

class PopupEndGame : public Popup {
  public:
    // Configuration.
    tl::Ref<GameManager> gameManager;
    tl::Ref<NumberFont> txtScore;
    tl::Ref<NumberFont> txtBestScore;
    tl::Ref<tl::Transform> imgLight;  // light rays behind the score, turning clockwise
    tl::Ref<PopupDailyGift> popupDailyGift;

    int scoreFake = 0;           // the score on the card
    bool IsClickDouble = false;  // a doubled score was taken since the card opened
    bool IsEndGame = false;      // open as the end of a game

    // The current mode's best score.
    static int BestScore();

    void Show(int score);
    void Hide();
    void OnClick_Replay();
    // The double-score hint, on while the double button has never been pressed.
    void ShowTutorialX2();
    // Writes the stored booster count into the double button's badge.
    void UpdateBoosterBadge();

    void Update() override;

  private:
    tl::Routine Appear();
};
