/*
 * Sends the leaderboard's HTTP requests and reports each outcome through one of two callbacks.
 * SendData and SendRequest start the operation at once and return the Await routine, which polls
 * the shared HttpClient once a frame until the operation is done. Addresses, errors and answers
 * pass through ForLog before they are logged, while the callbacks receive the unaltered text.
 */
#include "rewards/leaderboard/WebRequest.h"

#include <memory>
#include <utility>

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"

namespace Tessaloom::UI::Leaderboard {

namespace {

// Stops a request whose routine ends before its answer (the popup went away).
struct CancelUnlessDone {
    std::shared_ptr<const tl::HttpOperation> op;
    // Runs when the coroutine frame is destroyed, even while it is suspended at co_await. After a
    // normal finish isDone is true and nothing is cancelled.
    ~CancelUnlessDone() {
        if (op && !op->isDone()) tl::HttpClient::Default().Cancel(op);
    }
};

// The parameters are taken by value because the coroutine outlives the call that created it;
// references to the caller's strings would dangle after a suspension.
tl::Routine Await(std::shared_ptr<const tl::HttpOperation> op, std::string url,
                  WebRequest::Completion onError, WebRequest::Completion onSuccess) {
    CancelUnlessDone guard{op};
    // Poll from here: the request advances once a frame wherever it was started from.
    tl::HttpClient::Default().Poll();
    while (!op->isDone()) {
        co_await tl::NextFrame();
        tl::HttpClient::Default().Poll();
    }
    const tl::HttpResponse& r = op->response();
    // An HTTP error status still carries an answer: its body is read like any other.
    bool answered = r.result == tl::HttpResult::Success || r.result == tl::HttpResult::ProtocolError;
    if (answered) {
        Debug::Log("Response: {0}", WebRequest::ForLog(r.text));
        if (onSuccess) onSuccess(r.text);
    } else {
        std::string error = r.error.empty() ? std::string("Request failed") : r.error;
        Debug::Log("{0} : {1}", WebRequest::ForLog(url), WebRequest::ForLog(error));
        if (onError) onError(error);
    }
}

}  // namespace

tl::Routine WebRequest::SendData(std::string url, std::string data, Completion OnComplete_Error,
                                 Completion OnComplete_Success) {
    tl::HttpRequest request;
    request.method = "POST";
    // Copied, not moved: Await still needs the address for its error log.
    request.url = url;
    request.body = std::move(data);
    request.headers = {{"Accept", "text/json"}, {"Content-Type", "application/json"}};
    request.timeoutSeconds = timeoutSeconds;
    auto op = tl::HttpClient::Default().Send(std::move(request));
    return Await(std::move(op), std::move(url), std::move(OnComplete_Error), std::move(OnComplete_Success));
}

tl::Routine WebRequest::SendRequest(std::string url, Completion OnComplete_Error,
                                    Completion OnComplete_Success) {
    tl::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    auto op = tl::HttpClient::Default().Send(std::move(request));
    return Await(std::move(op), std::move(url), std::move(OnComplete_Error), std::move(OnComplete_Success));
}

std::string WebRequest::ForLog(std::string_view text) {
    static const std::string id = tl::Device::UniqueIdentifier();
    static const std::string hashed = "device-" + tl::Sha256Hex("tessaloom-log-salt:" + id).substr(0, 10);
    std::string out(text);
    // With an empty identifier find would match at every position, and the loop below would insert
    // the hash without end.
    if (id.empty()) return out;
    // Each search resumes after the inserted hash, so the replacement itself is not searched.
    for (size_t at = out.find(id); at != std::string::npos; at = out.find(id, at + hashed.size()))
        out.replace(at, id.size(), hashed);
    return out;
}

}  // namespace Tessaloom::UI::Leaderboard
