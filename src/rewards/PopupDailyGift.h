// PopupDailyGift: the seven-day gift calendar. One gift a calendar day, taken plainly or
// twice over for a rewarded video.
#pragma once

#include "ui/Popup.h"

class PopupDailyGift : public Popup {
  public:
    void Show();
    void Hide();
};
