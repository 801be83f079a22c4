// The running score: stored under "Score" on every change, counted up on the score
// display over ten frames, and the mode's best score shown beside it.
#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class NumberFont;
class ScoreControl;

class ScoreManager : public tl::Component {
  public:
    static ScoreManager* Instance();

    tl::Ref<NumberFont> txtBestScore;
    tl::Ref<NumberFont> txtScore;
    // Floating-score templates: plain drops and clears (optional).
    tl::Ref<ScoreControl> scoreControl_normal;
    tl::Ref<ScoreControl> scoreControl_combo;

    int Score() const;
    void SetScoreValue(int v);
    int GetScore() const { return Score(); }
    // The stored best of the current mode ("BestScore_" + mode name), the current score by default.
    int BestScore() const;
    static std::string BestScoreKey();

    void AddScore(int scoreToAdd, bool isCombo, bool doAnimate);
    tl::Routine SetScore(int lastScore, int currentScore);

    // What the displays show now (the dump reads these).
    int ShownScore() const { return shownScore_; }
    int ShownBest() const { return shownBest_; }

    void Start() override;

  private:
    void Show(int v);
    uint64_t countUp_ = 0;
    int shownScore_ = 0;
    int shownBest_ = 0;
};
