// PopupLeaderboardFake: the end of every game. A score above the stored best becomes
// the new best at once, then a celebration plays (crown, then a simulated ranking with
// the player's row sliding in among guest rows); confirming opens the end-game card.
// A score that does not beat the best goes straight to the card.
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "ui/Popup.h"

namespace tl {
class Text;
}  // namespace tl

class NumberFont;
class PopupEndGame;

// A row of the simulated ranking: it waits, jumps to startPoint, slides to endPoint.
class PlayerGuest : public tl::Component {
  public:
    tl::Ref<NumberFont> numberRank;
    tl::Ref<tl::Text> txt_score;
    tl::Vector2 startPoint{0, 0};
    tl::Vector2 endPoint{0, 0};

    int rank() const { return rank_; }
    int score() const { return score_; }
    void Show(int rank, int score, float delay);

  protected:
    void SetContent(int rank, int score);
    // Moves the anchored position to `to` at `speed` layout units per second.
    tl::Routine MoveTo(tl::Vector2 to, float speed);
    // The way from startPoint on; a guest row slides straight to endPoint.
    virtual tl::Routine Slide();

  private:
    tl::Routine Enter(float delay);
    int rank_ = 0;
    int score_ = 0;
};

// The player's row: slides to delayPoint, rests 1 s, then moves on to endPoint.
class PlayerYou : public PlayerGuest {
  public:
    tl::Vector2 delayPoint{0, 0};

  protected:
    tl::Routine Slide() override;
};

class PopupLeaderboardFake : public Popup {
  public:
    // Configuration.
    tl::Ref<PopupEndGame> popEndGame;
    tl::Ref<NumberFont> numberScore;
    std::vector<tl::Ref<PlayerGuest>> playerGuests;  // display order; the last sits right below the player
    tl::Ref<PlayerYou> playerYou;
    tl::AudioClipPtr clipNewBestScore;
    tl::AudioClipPtr effectClipBestScore;
    tl::Ref<tl::GameObject> effectBestScore;  // burst shown as the celebration starts
    tl::Ref<tl::Transform> effectVuongMien;   // the crown
    tl::Ref<tl::GameObject> panelBestScore;   // backdrop of the crown

    static constexpr tl::Vector3 kCrownScale{100, 100, 1};
    static constexpr float kCrownSpeed = 333.3333f;  // scale units per second: full size in 0.3 s

    // The stored best of the current mode; the setter flushes.
    static int BestScore();
    static void SetBestScore(int score);

    // The end-of-game handler: called once per finished game with the final score.
    void Show(int score);
    void OnClickOk();
    // True while the crown part of the celebration runs (before the ranking shows).
    bool isCelebrating() const { return celebrating_; }

    // Fills the ranking for `score` (also used by tests).
    void Init(int score);

  private:
    tl::Routine Celebrate(int score);
    bool celebrating_ = false;
};
