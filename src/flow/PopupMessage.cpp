/*
 * Fills in the text and the current language's font before the popup opens; the OK button responds
 * only while it shows, and closes it.
 */
#include "flow/PopupMessage.h"

#include "flow/AudioManager.h"
#include "platform/ui/Text.h"
#include "ui/LocalizationManager.h"

void PopupMessage::Show(const std::string& message) {
    if (txtMessage) {
        txtMessage->SetText(message);
        txtMessage->SetFont(LocalizationManager::Font());  // the message is in the player's language
    }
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
