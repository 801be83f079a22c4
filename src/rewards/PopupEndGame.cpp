#include "rewards/PopupEndGame.h"

#include "flow/AudioManager.h"
#include "flow/FlowKeys.h"
#include "flow/GameManager.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "rewards/BestScore.h"
#include "ui/NumberFont.h"

using namespace tl;

int PopupEndGame::BestScore() {
    return BestScoreOfCurrentMode();
}

void PopupEndGame::Show(int score) {
    IsEndGame = true;
    scoreFake = score;
    if (gameManager) gameManager->DestroyCurrentGamePlay();
    if (!IsClickDouble) {
        PlayerPrefs::SetInt(KEY_CURRENT_LEVEL, PlayerPrefs::GetInt(KEY_CURRENT_LEVEL, 0) + 1);
        PlayerPrefs::Save();
    }
    if (txtScore) txtScore->SetNumber(score);
    if (txtBestScore) txtBestScore->SetNumber(BestScore());
    StartRoutine(Appear());
}

Routine PopupEndGame::Appear() {
    // Real time: an interstitial may hold the game's time scale at 0 meanwhile.
    co_await WaitRealtime(0.3f);
    AudioManager::Instance()->PlayGameOverSound();
    RunShow(0.3f);
}

void PopupEndGame::Hide() {
    IsEndGame = false;
    RunHide(0);
}

void PopupEndGame::OnClick_Replay() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    if (gameManager) gameManager->Replay(0.5f);
    IsClickDouble = false;
    PlayerPrefs::SetInt(KEY_SHAPE_ID_DATA, -1);
    Hide();
}

void PopupEndGame::Update() {
    if (Transform* light = imgLight.get())
        if (light->gameObject()->activeInHierarchy())
            light->SetLocalRotation(light->localRotation() - 30.0f * Time::deltaTime);
}

void PopupEndGame::ShowTutorialX2() {}

void PopupEndGame::UpdateBoosterBadge() {}
