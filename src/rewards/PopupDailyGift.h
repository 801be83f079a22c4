// PopupDailyGift: the seven-day gift calendar. One gift a calendar day, taken plainly or
// twice over for a rewarded video; the calendar moves on at the first change of date after
// a claim and starts over after the seventh gift.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "rewards/DailyGiftRules.h"
#include "ui/Popup.h"

namespace tl {
class Button;
}
class AdsControl;
class ItemDailyGift;
class PopupClaimDailySuccess;
class PopupEndGame;
class ShapeRotationControl;

class PopupDailyGift : public Popup {
  public:
    static constexpr const char* kRewardWhere = "getRewardDailyGift";

    // Configuration.
    tl::Ref<AdsControl> adsControl;
    tl::Ref<PopupEndGame> popupEndGame;
    tl::Ref<PopupClaimDailySuccess> popupClaimDailySuccess;
    std::vector<tl::Ref<ItemDailyGift>> lstItemDaily;  // in day order: element i is day i
    tl::Ref<tl::Button> btnClaimDaily;
    tl::Ref<tl::Button> btnClaimX2Daily;
    // The game's rotation controller; when unset it is looked for at the claim (there is one
    // per game), and without one the turns go straight into the stored stock.
    tl::Ref<ShapeRotationControl> shapeRotationControl;
    int indexDayDailyGift = DailyGiftRules::kDays - 1;  // the calendar's last day

    static PopupDailyGift* Instance();

    // "isClaimDaily": the gift of the current date has been collected.
    static bool IsClaimDaily();
    static void SetIsClaimDaily(bool value);
    // "isShow": a gift was collected through the calendar since the last date change; while
    // set, the calendar does not open by itself. (IsShow() is the popup's own state.)
    static bool IsShowDaily();
    static void SetIsShowDaily(bool value);
    // "isFirstClick": the first tap on an open gift has happened (that tap closes the calendar).
    static bool IsFirstClick();
    static void SetIsFirstClick(bool value);

    // The calendar's stored state, and the same after a change of date, stored.
    static DailyGiftRules::State StoredState();
    static void ApplyDateChange(int lastDay);

    void Show();
    void Hide();
    // Refreshes every day and the claim buttons, usable exactly while today's gift is open.
    void Init();
    // A change of date: the calendar moves on (see DailyGiftRules::AfterDateChange).
    void UpdateTimeGiftDay();
    // Today's gift is being collected: stored as collected, buttons unusable, the
    // confirmation opens.
    void CheckClaimDailyGift();
    // The double-score hint on the end-game card, while doubling has never been tried.
    void CheckTutorialX2Score();
    // The booster count into the end-game card's badge.
    void UpdateTextPopupEndgame();
    // The rewarded video's answer.
    void CallBack(bool _IsTrue);

    void _OnclickClaim();
    void _OnclickClaimX2();
    void _OnclickBtnClose();
    void _OnclickButtonSound();

    // A claim-twice video is playing: nothing else can be claimed until it answers.
    bool IsWaitingForVideo() const { return waitingForVideo_; }
    // The rotation controller of the game in play, or null.
    ShapeRotationControl* RotationControl();
    ItemDailyGift* ItemOfToday();

  private:
    void SetButtonsUsable(bool usable);
    bool waitingForVideo_ = false;
};
