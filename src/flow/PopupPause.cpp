/*
 * Fills the card from the audio manager and the stored badge flag each time it opens, then turns
 * its buttons into calls on the audio, game, advert and music-chooser objects. Every handler but
 * the chooser button's returns at once unless the card is showing. A music tap takes two steps:
 * the audio manager toggles its status, then the chooser applies it to the players.
 */
#include "flow/PopupPause.h"

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "flow/PopupContinue.h"
#include "flow/PopupMusic.h"
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "services/AdsControl.h"
#include "ui/ButtonSwitch.h"

void PopupPause::Show() {
    AudioManager* audio = AudioManager::Instance();
    if (btnMusic) btnMusic->SetIsActive(audio->isMusicEnabled);
    if (btnSound) btnSound->SetIsActive(audio->isSoundEnabled);
    // The stored flag is inverted: true means the chooser was already opened, so the badge is
    // hidden.
    if (imgNotifical)
        imgNotifical->SetActive(!ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_NOTIFICAL_BUTTON_MUSIC));
    RunShow();
}

void PopupPause::Hide() {
    RunHide();
}

void PopupPause::OnClick_Music() {
    if (!IsShow()) return;
    AudioManager::Instance()->ToggleMusicStatus();
    // Must follow the toggle, because the chooser applies the switch as it stands at that moment.
    UpdatePauseMusicBG();
}

void PopupPause::UpdatePauseMusicBG() {
    PopupMusic::Instance()->CheckOnclickPauseSound();
}

void PopupPause::OnClick_Sound() {
    if (!IsShow()) return;
    AudioManager::Instance()->ToggleSoundStatus();
}

void PopupPause::OnClick_Replay() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    if (gameManager) gameManager->Replay(0.5f);
    // Through the continue popup's store flag, as every replay of a running game.
    PopupContinue::MarkReplay();
    Hide();
    // The wired object wins; the shared instance is used when the scene set none.
    AdsControl* ads = adsControl ? adsControl.get() : AdsControl::Instance();
    ads->ShowInterAds(kReplayPlacement);
}

void PopupPause::OnClick_Continue() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    Hide();
}

void PopupPause::_OnclickBtnLanguage() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    if (showLanguage) showLanguage();
}

void PopupPause::_OnclickBtnChooseMusic() {
    if (!ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_NOTIFICAL_BUTTON_MUSIC))
        ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_NOTIFICAL_BUTTON_MUSIC, true);
    if (imgNotifical) imgNotifical->SetActive(false);
    PopupMusic::Instance()->Show();
    AudioManager::Instance()->PlayButtonClickSound();
}
