// HTTP over libcurl's multi interface. Requests advance in Poll(), called once per frame
// from a BeforeUpdate hook; completions are delivered there, on the main thread. No threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tl {

class Engine;
class Sprite;
struct Transfer;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpResult {
    InProgress,
    Success,          // a 2xx answer
    ProtocolError,    // the server answered with another status; text holds its body
    ConnectionError,  // no answer: refused, unresolved, reset, TLS failure
    TimedOut,
    TooLarge,  // the body passed maxResponseBytes; the transfer was stopped
    Cancelled,
    Refused,  // never sent: the request itself is malformed (see HttpRequest); error says why
};

// A request is refused, never sent, when its time-out is not a positive number (NaN, zero,
// negative), its method is not a word of capital letters, a header name is not an HTTP token,
// or a header name or value holds CR, LF or NUL (which would forge or cut header lines).
struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    HttpHeaders headers;
    std::string body;  // sent as is (UTF-8)
    // Positive; a longer one (infinity too) is cut to kMaxTimeoutSeconds, a shorter one than
    // a millisecond waits a millisecond.
    double timeoutSeconds = 30;
    size_t maxResponseBytes = 8u << 20;
    static constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;
};

struct HttpResponse {
    HttpResult result = HttpResult::InProgress;
    long status = 0;    // 0 when no answer came
    std::string text;   // the body as received
    std::string error;  // transport error text; empty on an answer
    HttpHeaders headers;
    bool isDone() const { return result != HttpResult::InProgress; }
    bool ok() const { return result == HttpResult::Success; }
};

// One request in flight, for routines to wait on: co_await WaitUntil([op] { return op->isDone(); }).
class HttpOperation {
  public:
    bool isDone() const { return response_.isDone(); }
    const HttpResponse& response() const { return response_; }

  private:
    friend class HttpClient;
    friend struct Transfer;
    HttpResponse response_;
};

class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;
    using ImageCallback = std::function<void(const HttpResponse&, std::shared_ptr<Sprite>)>;

    HttpClient();
    ~HttpClient();  // cancels what is in flight without calling back
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The callback runs inside a later Poll(), never inside Send.
    std::shared_ptr<const HttpOperation> Send(HttpRequest request, Callback onDone = {});
    std::shared_ptr<const HttpOperation> Get(std::string url, HttpHeaders headers = {},
                                             double timeoutSeconds = 30, Callback onDone = {});
    std::shared_ptr<const HttpOperation> Post(std::string url, std::string body, HttpHeaders headers = {},
                                              double timeoutSeconds = 30, Callback onDone = {});
    // Downloads a PNG or JPEG and makes a sprite of it; the sprite is null when the
    // request or the decoding failed.
    std::shared_ptr<const HttpOperation> GetTexture(std::string url, double timeoutSeconds,
                                                    ImageCallback onDone);

    // Advances transfers without blocking and delivers finished ones.
    void Poll();
    void Cancel(const std::shared_ptr<const HttpOperation>& op);
    size_t pending() const;

    // The game's client; attach it to the engine once.
    static HttpClient& Default();
    int AttachTo(Engine& engine);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tl
