// WebRequest: the leaderboard's two requests, each a routine run on the popup that asks
// (popup->StartRoutine(WebRequest::SendData(...))), so a request ends with its popup. Each ends
// in exactly one completion: the error one with the transport error text when no answer came
// (no connection, time-out), otherwise the success one with the body, whatever the HTTP status.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Routine.h"

namespace Tessaloom::UI::Leaderboard {

class WebRequest {
  public:
    using Completion = std::function<void(const std::string&)>;

    // Seconds a request may take (tests shorten it).
    static inline double timeoutSeconds = 5;

    // POST of `data` (JSON) to url.
    static tl::Routine SendData(std::string url, std::string data, Completion OnComplete_Error,
                                Completion OnComplete_Success);
    // GET of url.
    static tl::Routine SendRequest(std::string url, Completion OnComplete_Error,
                                   Completion OnComplete_Success);

    // Text fit for the log: this device's identifier replaced by a short salted hash of it, so a
    // log can still tell devices apart without ever holding the identifier.
    static std::string ForLog(std::string_view text);
};

}  // namespace Tessaloom::UI::Leaderboard
