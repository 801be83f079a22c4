#include "rewards/PopupTutorialDoubleScore.h"

#include "flow/AudioManager.h"
#include "platform/core/Singleton.h"
#include "rewards/PopupEndGame.h"

PopupTutorialDoubleScore* PopupTutorialDoubleScore::Instance() {
    return tl::Singleton<PopupTutorialDoubleScore>::Instance();
}

void PopupTutorialDoubleScore::Show() {
    RunShow(0);
}

void PopupTutorialDoubleScore::Hide() {
    RunHide(0);
}

void PopupTutorialDoubleScore::_OnclickFreeX2() {
    // Once: the popup is gone after the first press, so the score doubles only once.
    if (!IsShow()) return;
    if (PopupEndGame* card = popupEndgame.get())
        card->_OnclickFreeX2();
    else
        Hide();
}

void PopupTutorialDoubleScore::_OnclickButtonSound() {
    AudioManager::Instance()->PlayButtonClickSound();
}
