#include "flow/PopupMessage.h"

#include "flow/AudioManager.h"
#include "platform/ui/Text.h"

void PopupMessage::Show(const std::string& message) {
    if (txtMessage) txtMessage->SetText(message);
    RunShow();
}

void PopupMessage::Hide() {
    RunHide();
}

void PopupMessage::OnClick_OK() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    Hide();
}
