/*
 * Draws one day of the calendar and pays out its gift. A tap goes through Click, which checks the
 * stored tick, a waiting video and the current day before it calls Grant. The GiftDayItem methods
 * go straight to Grant, so their caller must have made those checks. Ticks are stored under the
 * item's place among its siblings, so reordering the items gives their ticks to other days.
 */
#include "rewards/ItemDailyGift.h"

#include <algorithm>
#include <climits>

#include "foundations/PrefKeys.h"
#include "foundations/VariableSystem.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "rewards/PopupDailyGift.h"

using namespace tl;

namespace {

void Shown(Image* img, bool on) {
    if (img && img->gameObject()->activeSelf() != on) img->gameObject()->SetActive(on);
}

// A stock that never wraps however much is granted.
int32_t Plus(int32_t stock, int64_t amount) {
    // Adds in 64 bits and then clamps: INT_MAX - 1 plus 5 gives INT_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{stock} + amount, INT_MIN, INT_MAX));
}

}  // namespace

int ItemDailyGift::ID() const {
    return transform()->GetSiblingIndex();
}

bool ItemDailyGift::IsTrueClick() const {
    return ZorbPlayerPrefs::GetBool(PrefKeys::IsTrueClick(ID()), false);
}

void ItemDailyGift::SetIsTrueClick(bool value) {
    ZorbPlayerPrefs::SetBool(PrefKeys::IsTrueClick(ID()), value);
}

// The configured popup comes first; an item without one looks for it among its parents.
PopupDailyGift* ItemDailyGift::Popup() const {
    if (PopupDailyGift* p = popupDailyGift.get()) return p;
    return GetComponentInParent<PopupDailyGift>();
}

void ItemDailyGift::CheckInfo() {
    bool collected = IsTrueClick();
    Shown(imgTick.get(), collected);
    Shown(imgBGTick.get(), collected);
    Shown(imgFrameNextDay.get(), !collected && ID() == VariableSystem::DayInDailyGift());
}

void ItemDailyGift::OnclikItemDailyGift() {
    Click(1);
}

void ItemDailyGift::OnclikItemDailyGiftRewardX2() {
    Click(2);
}

void ItemDailyGift::Click(int factor) {
    if (IsTrueClick()) return;
    PopupDailyGift* popup = Popup();
    // While a claim-twice video plays, today's gift waits for its answer.
    if (popup && popup->IsWaitingForVideo()) return;
    // A tap on another uncollected day grants nothing, but still goes on to the first-click step
    // below and can close the popup.
    if (ID() == VariableSystem::DayInDailyGift()) {
        if (popup) popup->CheckClaimDailyGift();
        Grant(factor);
        PopupDailyGift::SetIsClaimDaily(true);
        // A claim, whichever way it came, keeps the calendar from reopening by itself today.
        PopupDailyGift::SetIsShowDaily(true);
    }
    if (!PopupDailyGift::IsFirstClick()) {
        PopupDailyGift::SetIsFirstClick(true);
        if (popup) popup->Hide();
    }
}

void ItemDailyGift::GiftDayItem() {
    Grant(1);
}

void ItemDailyGift::GiftDayItemX2() {
    Grant(2);
}

void ItemDailyGift::Grant(int factor) {
    Debug::LogWarning("ID ======== {0}", ID());
    // The tick is stored before CheckInfo, which reads it back to draw the day as collected; a
    // later Click then stops at its first line.
    SetIsTrueClick(true);
    CheckInfo();
    PopupDailyGift* popup = Popup();
    // Widened before multiplying, so doubling a large configured amount cannot overflow.
    int64_t boosters = int64_t{indexDoubleScoreBooster} * factor;
    if (boosters > 0) {
        VariableSystem::SetIndexDoubleScoreBooster(Plus(VariableSystem::indexDoubleScoreBooster(), boosters));
        if (popup) popup->UpdateTextPopupEndgame();
    }
    int64_t turns = int64_t{indexRotationTurn} * factor;
    if (turns > 0) {
        // With a rotation control at hand the turns go through it, capped to what its int
        // parameter holds; otherwise they are added straight to the stored number.
        ShapeRotationControl* control = popup ? popup->RotationControl() : nullptr;
        if (control)
            control->Number_Add_RotationTurn(0, static_cast<int>(std::min<int64_t>(turns, INT_MAX)));
        else
            ZorbPlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER,
                                    Plus(ZorbPlayerPrefs::GetInt(PrefKeys::KEY_ROTATION_NUMBER, 0), turns));
    }
}
