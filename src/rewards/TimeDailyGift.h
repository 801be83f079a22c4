// TimeDailyGift: notices a change of calendar date and moves the gift calendar on. It checks
// at the scene's start, at every focus change and, as a game may stay open across midnight
// with no focus change, every few seconds of real time; the stamp of the last check is
// written only after the check has compared against it.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class PopupDailyGift;

class TimeDailyGift : public tl::Component {
  public:
    // Configuration.
    tl::Ref<PopupDailyGift> popupDailyGift;  // refreshed when the calendar moves on
    float checkInterval = 2.0f;              // real seconds between the cheap date checks

    static TimeDailyGift* Instance();

    // The day check: compares now (the unbiased clock, local time) with the stored stamp;
    // on a change of date the calendar moves on. Writes now as the stamp either way.
    void CheckIfTimePassMidnight();

    void OnEnable() override;
    void OnApplicationFocus(bool hasFocus) override;
    void Update() override;

  private:
    float sinceCheck_ = 0;
    int checkedDate_ = -1;  // year * 10000 + month * 100 + day of the last check
};
