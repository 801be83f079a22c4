/*
 * The OK button asks the device again on each press, so a press while still offline plays the
 * click and leaves the card up.
 */
#include "flow/PopupNoInternet.h"

#include "flow/AudioManager.h"
#include "platform/device/Device.h"

bool PopupNoInternet::CheckShow() {
    return tl::Device::InternetReachability() == tl::NetworkReachability::NotReachable;
}

void PopupNoInternet::Show() {
    RunShow();
}

void PopupNoInternet::Hide() {
    RunHide();
}

void PopupNoInternet::OnClick_OK() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    if (!CheckShow()) Hide();
}
