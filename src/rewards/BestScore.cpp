/*
 * Stores one best score per game mode, taking the key from the mode current at each call; the
 * setter overwrites without comparing.
 */
#include "rewards/BestScore.h"

#include "flow/FlowKeys.h"
#include "platform/store/PlayerPrefs.h"
#include "puzzle/play/GameController.h"

using namespace tl;

std::string BestScoreKey() {
    return PrefKeys::BestScore(GameModeName(GameController::gameMode));
}

int BestScoreOfCurrentMode() {
    return PlayerPrefs::GetInt(BestScoreKey(), 0);
}

void SetBestScoreOfCurrentMode(int score) {
    PlayerPrefs::SetInt(BestScoreKey(), score);
    PlayerPrefs::Save();
}
