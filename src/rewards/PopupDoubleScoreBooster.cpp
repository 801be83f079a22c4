/*
 * Offers two ways to a booster, the daily gift or a video, and hands both presses to the end-game
 * card, which does the work.
 */
#include "rewards/PopupDoubleScoreBooster.h"

#include "flow/AudioManager.h"
#include "platform/core/Singleton.h"
#include "rewards/PopupEndGame.h"

PopupDoubleScoreBooster* PopupDoubleScoreBooster::Instance() {
    return tl::Singleton<PopupDoubleScoreBooster>::Instance();
}

void PopupDoubleScoreBooster::Show() {
    if (tl::GameObject* daily = btnShowDaily.get()) {
        PopupEndGame* card = popupEndgame.get();
        daily->SetActive(card && card->popupDailyGift);
    }
    RunShow(0);
}

void PopupDoubleScoreBooster::Hide() {
    RunHide(0);
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupDoubleScoreBooster::_OnclickShowDaily() {
    if (!IsShow()) return;
    if (PopupEndGame* card = popupEndgame.get()) card->OnclickDailyGift();
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupDoubleScoreBooster::_OnclickReward() {
    if (!IsShow()) return;
    // The popup stays open while the video runs: the card's CallBack hides it only when the reward
    // was earned, so otherwise the player can try again.
    if (PopupEndGame* card = popupEndgame.get()) card->_OnclickRewarBonusDoubleScore();
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupDoubleScoreBooster::_OnclickClose() {
    // Hide plays the click itself, so no sound is played here.
    if (IsShow()) Hide();
}
