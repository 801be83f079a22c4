#include "flow/PopupContinue.h"

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "foundations/PrefKeys.h"
#include "platform/store/PlayerPrefs.h"

bool PopupContinue::IsReplay() {
    return tl::PlayerPrefs::GetInt(PrefKeys::KEY_IS_REPLAY, 0) == 1;
}

void PopupContinue::SetIsReplay(bool value) {
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_IS_REPLAY, value ? 1 : 0);
}

void PopupContinue::MarkReplay() {
    SetIsReplay(true);
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_SCORE, 0);
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_SHAPE_ID_DATA, -1);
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
