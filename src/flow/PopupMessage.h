// PopupMessage: a message with an OK button that closes it (results and errors of a server
// request).
#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "ui/Popup.h"

namespace tl {
class Text;
}  // namespace tl

class PopupMessage : public Popup {
  public:
    // Configuration.
    tl::Ref<tl::Text> txtMessage;

    void Show(const std::string& message);
    void Hide();
    void OnClick_OK();
};
