/*
 * Offers two ways out of a restored game: continuing just closes the popup, while replaying also
 * schedules a new game and resets the stored state. Both ignore a tap while the popup is not
 * showing.
 */
#include "flow/PopupContinue.h"

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"

bool PopupContinue::IsReplay() {
    return ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_REPLAY);
}

void PopupContinue::SetIsReplay(bool value) {
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_REPLAY, value);
}

void PopupContinue::MarkReplay() {
    SetIsReplay(true);
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_SCORE, 0);
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_SHAPE_ID_DATA, -1);
}

void PopupContinue::Show() {
    RunShow();
}

void PopupContinue::Hide() {
    RunHide();
}

void PopupContinue::_OnclickReplay() {
    if (!IsShow()) return;
    Hide();
    if (gameManager) gameManager->Replay(0.5f);
    // Replay has only started a routine that waits 0.5 seconds, so these values are stored before
    // the new controller is created.
    MarkReplay();
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupContinue::_OnclickContinue() {
    if (!IsShow()) return;
    Hide();
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupContinue::_OnclickSoundButton() {
    AudioManager::Instance()->PlayButtonClickSound();
}
