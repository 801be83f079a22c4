/*
 * Shows the short failure notice of a game and then hands control on, either to the rescue offer
 * or to the end of the game. ShowRescue notes the failure reason and starts the ShowRescueScreen
 * routine, which pauses the time bar in timed modes, then shows the alert window and hides it
 * again. The noted reason has to outlive the routine, because GamePlay::ExecuteRescue reads it
 * later to choose the kind of rescue.
 */
#include "puzzle/play/GamePlayUI.h"

#include "flow/AudioManager.h"
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Singleton.h"
#include "platform/ui/Text.h"
#include "puzzle/modes/Timer.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rules/ModeRules.h"
#include "ui/LocalizationManager.h"

GamePlayUI* GamePlayUI::Instance() {
    return tl::Singleton<GamePlayUI>::Instance();
}

const char* GamePlayUI::ReasonTag(GameOverReason reason) {
    switch (reason) {
        case GameOverReason::OUT_OF_MOVES:
            return "txt-out-moves";
        case GameOverReason::BOMB_COUNTER_ZERO:
            return "txt-bomb-blast";
        case GameOverReason::TIME_OVER:
            return "txt-time-over";
    }
    return "";
}

void GamePlayUI::OnPauseButtonPressed() {
    AudioManager::Instance()->PlayButtonClickSound();
    OnShowPause.Invoke();
    if (GamePlay* play = GetComponent<GamePlay>())
        if (play->imgNotifical) play->imgNotifical->SetActive(false);
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_TUTORIAL_MUSIC, true);
}

// A call while a close is pending does not extend it: with calls at 0 s and 1.5 s the window still
// closes at 2 s.
void GamePlayUI::ShowAlert() {
    if (alertWindow) alertWindow->SetActive(true);
    if (!IsInvoking("CloseAlert")) Invoke("CloseAlert", 2.0f, [this] { CloseAlert(); });
}

void GamePlayUI::CloseAlert() {
    if (alertWindow) alertWindow->SetActive(false);
}

tl::Routine GamePlayUI::ShowRescueScreen(GameOverReason reason, bool isRescue) {
    if (GamePlay* play = GetComponent<GamePlay>();
        play && play->timeSlider && ModeRules::HasTimer(GameController::gameMode))
        play->timeSlider->PauseTimer();
    LocalizationExtention::SetLocalizedTextForTag(txtAlertText.get(), ReasonTag(reason));
    co_await tl::Wait(0.5f);
    if (alertWindow) alertWindow->SetActive(true);
    co_await tl::Wait(1.5f);
    if (alertWindow) alertWindow->SetActive(false);
    // With nothing connected to OnRescueGame an offer would leave the failed game waiting, so the
    // game ends here instead.
    if (isRescue && !OnRescueGame.empty()) {
        OnRescueGame.Invoke();
    } else if (GamePlay* play = GetComponent<GamePlay>()) {
        play->OnGameOver();
    }
}

void GamePlayUI::ShowRescue(GameOverReason reason, bool isRescue) {
    currentGameOverReson = reason;
    StartRoutine(ShowRescueScreen(reason, isRescue));
}
