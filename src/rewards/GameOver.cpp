/*
 * Shows a finished game's score and best, pays the coin reward and starts a replay on request.
 * SetLevelScore both fills the texts and writes the store, so calling it twice for one game pays
 * twice.
 */
#include "rewards/GameOver.h"

#include <climits>
#include <string>

#include "flow/AudioManager.h"
#include "foundations/PrefKeys.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "rewards/BestScore.h"
#include "ui/InputManager.h"

using namespace tl;

int GameOver::CoinBalance() {
    return PlayerPrefs::GetInt(PrefKeys::KEY_COIN_BALANCE, 0);
}

void GameOver::SetLevelScore(int score, int coinReward) {
    // With no best stored the score itself is the best.
    int best = PlayerPrefs::GetInt(BestScoreKey(), score);
    if (score >= best) {
        PlayerPrefs::SetInt(BestScoreKey(), score);
        best = score;
    }
    if (txtScore) txtScore->SetText(std::to_string(score));
    if (txtBestScore) txtBestScore->SetText(std::to_string(best));
    if (txtCoinReward) txtCoinReward->SetText(std::to_string(coinReward));
    int balance = CoinBalance();
    // Compares before adding, because the sum itself could overflow: with INT_MAX - 5 stored, a
    // reward of 10 leaves INT_MAX.
    PlayerPrefs::SetInt(PrefKeys::KEY_COIN_BALANCE,
                        balance > INT_MAX - coinReward ? INT_MAX : balance + coinReward);
}

void GameOver::OnClick_Replay() {
    if (!InputManager::Instance()->canInput(0.25f, true)) return;
    AudioManager::Instance()->PlayButtonClickSound();
    // Hidden before the callback, so the new game starts with this screen off.
    gameObject()->SetActive(false);
    if (onReplay) onReplay();
}
