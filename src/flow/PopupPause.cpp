#include "flow/PopupPause.h"

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "flow/PopupContinue.h"
#include "services/AdsControl.h"
#include "ui/ButtonSwitch.h"

void PopupPause::Show() {
    AudioManager* audio = AudioManager::Instance();
    if (btnMusic) btnMusic->SetIsActive(audio->isMusicEnabled);
    if (btnSound) btnSound->SetIsActive(audio->isSoundEnabled);
    RunShow();
}

void PopupPause::Hide() {
    RunHide();
}

void PopupPause::OnClick_Music() {
    if (!IsShow()) return;
    // The music player follows OnMusicStatusChangedEvent.
    AudioManager::Instance()->ToggleMusicStatus();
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
    AdsControl* ads = adsControl ? adsControl.get() : AdsControl::Instance();
    ads->ShowInterAds(kReplayPlacement);
}

void PopupPause::OnClick_Continue() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    Hide();
}
