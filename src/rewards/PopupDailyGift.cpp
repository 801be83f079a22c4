#include "rewards/PopupDailyGift.h"

void PopupDailyGift::Show() {
    RunShow(0);
}

void PopupDailyGift::Hide() {
    RunHide(0);
}
