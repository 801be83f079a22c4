// PopupEndGame: the end-game card. It opens as the end of every game (straight away, or
// after the new-best celebration), first asking the game manager to throw the finished board
// away, and shows the score and the best score. From it the player replays, doubles the score
// (with a held booster; the very first press gives one doubling free; with no booster a video
// earns one), opens the daily gift and, once they exist, the leaderboard and more games. A
// doubled score that beats the best is celebrated, and the card opens again with it.
#pragma once

#include <functional>

#include "platform/audio/AudioClip.h"
#include "platform/core/AnimationCurve.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "ui/Popup.h"

namespace tl {
class Button;
class Image;
class Text;
}  // namespace tl
class AdsControl;
class GameManager;
class NumberFont;
class PopupDailyGift;
class PopupLeaderboardFake;

// A prompt that may follow the card (the rate prompt, the cross-promotion popup). Whoever
// builds the prompt sets its three calls; while they are unset it is never due.
struct EndGamePrompt {
    std::function<bool(int level)> checkShow;  // due at this count of finished games
    std::function<void()> show;
    std::function<bool()> isShow;

    bool Due(int level) const { return checkShow && show && checkShow(level); }
    bool Showing() const { return isShow && isShow(); }
};

class PopupEndGame : public Popup {
  public:
    static constexpr const char* kRewardWhere = "getRewarDoubleScoreBooster";

    // Configuration.
    tl::Ref<GameManager> gameManager;
    tl::Ref<AdsControl> adsControl;
    tl::Ref<NumberFont> txtScore;
    tl::Ref<NumberFont> txtBestScore;
    tl::Ref<tl::Transform> imgLight;  // light rays behind the score, turning clockwise
    tl::Ref<PopupLeaderboardFake> popupLeaderFake;
    // Set by the daily gift's builder; the card's gift button hides while it is unset.
    tl::Ref<PopupDailyGift> popupDailyGift;
    // The leaderboard and more games; their buttons hide while these are unset.
    std::function<void()> showLeaderboard;
    std::function<void()> openMoreGames;
    std::function<void(tl::Image*)> putMoreGameIcon;  // a promoted game's icon onto imgMoreGame
    // The prompts that may follow a finished game; the rate prompt comes last.
    EndGamePrompt popupRate;
    EndGamePrompt popupPushGame;

    // The round buttons, spaced evenly in their row among those shown.
    tl::Ref<tl::Transform> buttonRow;
    float buttonRowStep = 250;
    tl::Ref<tl::GameObject> btnDailyGift;
    tl::Ref<tl::GameObject> btnLeaderboard;
    tl::Ref<tl::GameObject> btnMoreGame;
    tl::Ref<tl::Image> imgMoreGame;

    // Doubling.
    tl::Ref<tl::Button> btnDoubleScore;
    tl::Ref<tl::GameObject> imgCircleValueX2;  // the badge with the booster count
    tl::Ref<tl::Text> txtValueDoubleScore;
    tl::Ref<tl::GameObject> imgLabelX2;  // shown once the score is doubled
    tl::Ref<tl::GameObject> TutorialX2;  // points at the double button until it was first pressed
    tl::Ref<tl::GameObject> imgFrameNewBest;
    tl::Ref<tl::GameObject> imgHandClickDouble;
    tl::Ref<tl::Text> txtScoreFake;      // in the frame: the score now
    tl::Ref<tl::Text> txtBestScoreFake;  // and doubled
    tl::Ref<tl::Text> txtPoint;          // the score's caption: its colour and outline mark a doubling
    tl::Color colorTxtPointDefault = tl::Color::white();
    tl::Color colorTxtPointX2Click = tl::Color::white();
    tl::AnimationCurve animcurve = tl::AnimationCurve::Linear(0, 0, 1, 1);
    float timeInit = 1;  // seconds of the count-up
    tl::AudioClipPtr clipPunch;

    int scoreFake = 0;           // the score on the card (doubled by a doubling)
    bool IsClickDouble = false;  // doubled since the card last opened for a finished game
    bool IsEndGame = false;      // open as the end of a game
    int amountCoin = 0;          // the score before doubling: the count-up's step...
    int valueCoinFake = 0;       // ...and its start

    // The current mode's best score.
    static int BestScore();
    // Twice a score, held at the largest score there is.
    static int Doubled(int score);

    void Show(int score);
    void Hide();
    // The double-score hint, on while the double button has never been pressed.
    void ShowTutorialX2();
    // Writes the stored booster count into the double button's badge.
    void UpdateBoosterBadge();
    void UpdateBtnX2();
    // The invitation to beat the best by doubling, while twice the score would.
    void CompareScore();
    void SetScore();
    void CheckNewBestScore();
    tl::Routine IE_SetCoin(int amount, float isIncress);
    // The punch of the doubled label, while no doubled best has been celebrated this game.
    void _PlayerSoundX2Poin();

    void OnClick_Replay();
    void OnClick_Leaderboard();
    void OnClick_MoreGame();
    void OnclickDailyGift();
    void _OnclickBtnDailyGIft();
    void _OnclickBtnSoundX2Score();
    void _OnclickDoubleScore();
    void _OnclickFreeX2();
    void _OnclickRewarBonusDoubleScore();
    void CallBack(bool _IsTrue);

    // How many finished games ran the first-gift and prompt checks (tests, the dump).
    int followUpChecks() const { return followUpChecks_; }

    void Start() override;
    void Update() override;

  private:
    tl::Routine Appear(bool finishedGame);
    tl::Routine FirstGift();
    tl::Routine CheckShowPopup(float delay);
    tl::Routine CompareLater();
    tl::Routine TutorialX2Later(bool on);
    tl::Routine IE_CheckNewBestScore();
    tl::Routine PunchLabelX2();
    void ShowLabelX2();
    void ArrangeButtons();
    void MarkDoubled();
    bool RatePromptShowing() const { return popupRate.Showing(); }

    float outlineTxtPoint = 0;  // txtPoint's outline width, read when the card first starts
    int followUpChecks_ = 0;
};
