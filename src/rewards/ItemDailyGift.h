// ItemDailyGift: one day of the gift calendar, a child of the calendar's list; its ID is
// its place among its siblings. Tapping today's open gift collects it.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Button;
class Image;
}  // namespace tl
class PopupDailyGift;

class ItemDailyGift : public tl::Component {
  public:
    // Configuration.
    tl::Ref<tl::Image> imgTick;    // shown when collected
    tl::Ref<tl::Image> imgBGTick;  // the dimmed face of a collected day
    tl::Ref<tl::Image> imgIcon;
    tl::Ref<tl::Button> btnClick;
    tl::Ref<tl::Image> imgFrameNextDay;  // marks the gift that can be collected next
    tl::Ref<PopupDailyGift> popupDailyGift;
    int indexRotationTurn = 0;        // rotations this day grants
    int indexDoubleScoreBooster = 0;  // boosters this day grants

    int ID() const;
    // "istrueClick" + ID: collected in the current seven-day cycle.
    bool IsTrueClick() const;
    void SetIsTrueClick(bool value);

    void OnclikItemDailyGift();
    void OnclikItemDailyGiftRewardX2();
    void GiftDayItem();
    void GiftDayItemX2();
    void CheckInfo();

  private:
    PopupDailyGift* Popup() const;
    void Click(int factor);
    void Grant(int factor);
};
