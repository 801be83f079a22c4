/*
 * Runs the daily gift calendar over stored flags: the current day, whether its gift is collected,
 * whether the calendar was used, and a tick per day. A change of date rewrites that state and
 * refreshes the items. A plain claim goes straight to today's item, while a doubled claim first
 * waits for a rewarded video and finishes in CallBack. waitingForVideo_ keeps the two apart: it is
 * set before the video is requested, blocks both claim buttons, and is cleared by the answer.
 */
#include "rewards/PopupDailyGift.h"

#include "flow/AudioManager.h"
#include "foundations/PrefKeys.h"
#include "foundations/VariableSystem.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "rewards/ItemDailyGift.h"
#include "rewards/PopupClaimDailySuccess.h"
#include "rewards/PopupEndGame.h"
#include "services/AdsControl.h"
#include "services/LogManager.h"

using namespace tl;

namespace {

void ShowButton(Button* b, bool shown) {
    if (b && b->gameObject()->activeSelf() != shown) b->gameObject()->SetActive(shown);
}

}  // namespace

PopupDailyGift* PopupDailyGift::Instance() {
    return Singleton<PopupDailyGift>::Instance();
}

bool PopupDailyGift::IsClaimDaily() {
    return VariableSystem::IsClaimDaily();
}
void PopupDailyGift::SetIsClaimDaily(bool value) {
    VariableSystem::SetIsClaimDaily(value);
}
bool PopupDailyGift::IsShowDaily() {
    return ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_SHOW, false);
}
void PopupDailyGift::SetIsShowDaily(bool value) {
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_SHOW, value);
}
bool PopupDailyGift::IsFirstClick() {
    return ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_FIRST_CLICK, false);
}
void PopupDailyGift::SetIsFirstClick(bool value) {
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_FIRST_CLICK, value);
}

DailyGiftRules::State PopupDailyGift::StoredState() {
    DailyGiftRules::State s;
    s.day = VariableSystem::DayInDailyGift();
    s.isClaimDaily = IsClaimDaily();
    s.isShow = IsShowDaily();
    for (int i = 0; i < DailyGiftRules::kDays; ++i)
        s.ticks[i] = ZorbPlayerPrefs::GetBool(PrefKeys::IsTrueClick(i), false);
    return s;
}

void PopupDailyGift::ApplyDateChange(int lastDay) {
    DailyGiftRules::State before = StoredState();
    // The rules' result is kept apart from `before`, which still tells which ticks differ, so only
    // those are written back.
    DailyGiftRules::State s = DailyGiftRules::AfterDateChange(before, lastDay);
    VariableSystem::SetDayInDailyGift(s.day);
    SetIsClaimDaily(s.isClaimDaily);
    SetIsShowDaily(s.isShow);
    for (int i = 0; i < DailyGiftRules::kDays; ++i)
        if (s.ticks[i] != before.ticks[i]) ZorbPlayerPrefs::SetBool(PrefKeys::IsTrueClick(i), s.ticks[i]);
}

void PopupDailyGift::UpdateTimeGiftDay() {
    ApplyDateChange(indexDayDailyGift);
    for (auto& item : lstItemDaily)
        if (item) item->CheckInfo();
    // A date that changed while the calendar is open opens today's gift on it at once.
    if (IsShow()) Init();
}

void PopupDailyGift::Show() {
    RunShow(0);
    Init();
}

void PopupDailyGift::Hide() {
    RunHide(0);
}

void PopupDailyGift::Init() {
    for (auto& item : lstItemDaily)
        if (item) item->CheckInfo();
    // A claim hides one of the two buttons, so both are brought back here.
    ShowButton(btnClaimDaily.get(), true);
    ShowButton(btnClaimX2Daily.get(), true);
    // A date change can run Init while a video plays; the waiting flag then keeps the buttons off
    // even though the new day's gift is open.
    SetButtonsUsable(!IsClaimDaily() && !waitingForVideo_);
}

void PopupDailyGift::SetButtonsUsable(bool usable) {
    for (Button* b : {btnClaimDaily.get(), btnClaimX2Daily.get()})
        if (b && b->interactable() != usable) b->SetInteractable(usable);
}

ItemDailyGift* PopupDailyGift::ItemOfToday() {
    int day = VariableSystem::DayInDailyGift();
    // Null for a day outside the list, and below also for an unset slot, so callers test the
    // result.
    if (day < 0 || day >= static_cast<int>(lstItemDaily.size())) return nullptr;
    return lstItemDaily[day].get();
}

ShapeRotationControl* PopupDailyGift::RotationControl() {
    if (ShapeRotationControl* c = shapeRotationControl.get()) return c;
    // Each game brings its own controller, so it is found at the claim, not kept.
    return FindObjectOfType<ShapeRotationControl>();
}

void PopupDailyGift::CheckClaimDailyGift() {
    // Stored first, so _OnclickClaimX2 refuses from here on and a later Init keeps the buttons
    // off.
    SetIsClaimDaily(true);
    SetButtonsUsable(false);
    if (PopupClaimDailySuccess* success = popupClaimDailySuccess.get()) success->Show();
}

void PopupDailyGift::CheckTutorialX2Score() {
    PopupEndGame* endGame = popupEndGame.get();
    if (endGame && endGame->IsEndGame && !VariableSystem::IsFirstScoreBooster()) endGame->ShowTutorialX2();
}

void PopupDailyGift::UpdateTextPopupEndgame() {
    if (PopupEndGame* endGame = popupEndGame.get()) endGame->UpdateBoosterBadge();
}

void PopupDailyGift::_OnclickClaim() {
    if (!IsShow() || waitingForVideo_) return;
    AudioManager::Instance()->PlayButtonClickSound();
    if (ItemDailyGift* item = ItemOfToday()) item->OnclikItemDailyGift();
    SetIsShowDaily(true);
    ShowButton(btnClaimX2Daily.get(), false);
    Hide();
}

void PopupDailyGift::_OnclickClaimX2() {
    // One video at a time: a second tap while it plays would ask for a second reward.
    if (!IsShow() || waitingForVideo_ || IsClaimDaily()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    // Set before the request: if the answer came during the ShowRewardAds call, setting it
    // afterwards would leave it on and block further claims.
    waitingForVideo_ = true;
    SetButtonsUsable(false);
    AdsControl* ads = adsControl ? adsControl.get() : AdsControl::Instance();
    // The callback tests this reference before using it, as the answer can come long after the
    // tap.
    Ref<PopupDailyGift> self(this);
    ads->ShowRewardAds(kRewardWhere, [self](bool earned) {
        if (self) self->CallBack(earned);
    });
}

void PopupDailyGift::CallBack(bool _IsTrue) {
    // Cleared on either answer, or an unearned video would go on blocking both claims.
    waitingForVideo_ = false;
    if (!_IsTrue) {
        SetIsClaimDaily(false);
        SetButtonsUsable(true);
        return;
    }
    LogManager::LogAds(AdsType::RewardedVideo, kRewardWhere,
                       PlayerPrefs::GetInt(PrefKeys::KEY_CURRENT_LEVEL, 0));
    SetIsShowDaily(true);
    SetIsClaimDaily(true);
    // Read at the answer, not at the tap: if the stored day moved on during the video, the gift
    // and the amount are those of the new day.
    int day = VariableSystem::DayInDailyGift();
    if (ItemDailyGift* item = ItemOfToday()) item->OnclikItemDailyGiftRewardX2();
    if (PopupClaimDailySuccess* success = popupClaimDailySuccess.get()) {
        // Show must come first: it resets valueFake and writes the plain amount, which the lines
        // below replace. For "15", valueFake becomes 15 and the text "+30"; 2LL doubles in long
        // long, so a large amount cannot overflow int.
        success->Show();
        success->valueFake = success->ValueFake(day);
        if (success->txtValueItem)
            success->txtValueItem->SetText("+" + std::to_string(2LL * success->valueFake));
    }
    SetButtonsUsable(false);
    ShowButton(btnClaimDaily.get(), false);
    Hide();
}

void PopupDailyGift::_OnclickBtnClose() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    Hide();
    CheckTutorialX2Score();
}

void PopupDailyGift::_OnclickButtonSound() {
    AudioManager::Instance()->PlayButtonClickSound();
}
