/*
 * Keeps the stored score and the displayed score apart: AddScore stores the new total at once,
 * while the display runs up to it frame by frame in the SetScore routine. Show changes the score
 * display and records the value together, so the two agree. Start fills both displays straight
 * from the store, without a count-up.
 */
#include "puzzle/play/ScoreManager.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Singleton.h"
#include "puzzle/effects/ScoreControl.h"
#include "puzzle/play/GameController.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rules/PuzzleRules.h"
#include "ui/NumberFont.h"

ScoreManager* ScoreManager::Instance() {
    return tl::Singleton<ScoreManager>::Instance();
}

// Stored scores are read back into [0, INT_MAX]: a store written elsewhere may hold anything.
int ScoreManager::Score() const {
    return PuzzleRules::ClampPoints(ZorbPlayerPrefs::GetInt(PrefKeys::KEY_SCORE, 0));
}

void ScoreManager::SetScoreValue(int v) {
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_SCORE, PuzzleRules::ClampPoints(v));
}

std::string ScoreManager::BestScoreKey() {
    return PrefKeys::BestScore(GameModeName(GameController::gameMode));
}

int ScoreManager::BestScore() const {
    return PuzzleRules::ClampPoints(ZorbPlayerPrefs::GetInt(BestScoreKey(), Score()));
}

void ScoreManager::Start() {
    Show(Score());
    // The best is read once, here; AddScore does not move this display.
    shownBest_ = BestScore();
    if (txtBestScore) txtBestScore->SetNumber(shownBest_);
}

void ScoreManager::Show(int v) {
    shownScore_ = v;
    if (txtScore) txtScore->SetNumber(v);
}

void ScoreManager::AddScore(int scoreToAdd, bool isCombo, bool doAnimate) {
    int last = Score();
    SetScoreValue(PuzzleRules::AddPoints(last, scoreToAdd));
    // A new count-up takes over from a running one; it starts from the stored value it replaces.
    if (countUp_) StopRoutine(countUp_);
    // With 100 stored, adding 50 stores 150 and counts up from 100. Adding 20 in mid-count starts
    // again from 150 towards 170, even if the display had only reached 120.
    countUp_ = StartRoutine(SetScore(last, Score()));
    if (scoreToAdd >= 1 && doAnimate)
        if (ScoreControl* tpl = (isCombo ? scoreControl_combo : scoreControl_normal).get())
            if (ScoreControl* popup = tpl->Copy()) popup->SetScore(scoreToAdd);
}

tl::Routine ScoreManager::SetScore(int lastScore, int currentScore) {
    auto values = PuzzleRules::CountUpValues(lastScore, currentScore);
    for (int i = 0; i < 9; ++i) {
        Show(values[i]);
        co_await tl::NextFrame();
    }
    // The tenth value has no wait after it, so the routine ends in the frame that shows it.
    Show(values[9]);
}
