// PopupNoInternet: the no-connection notice, shown when a game is wired while the device
// reports no network. Its OK closes it only once the device is online again.
#pragma once

#include "ui/Popup.h"

class PopupNoInternet : public Popup {
  public:
    // The device reports no network reachability.
    static bool CheckShow();

    void Show();
    void Hide();
    void OnClick_OK();
};
