/*
 * Runs HTTP requests on one curl multi handle that moves only when Poll is called. Send checks a
 * request, builds a Transfer that owns the curl handle, header list and body, and parks it among
 * the running transfers or the failed starts. Curl's callbacks write body and headers into the
 * HttpOperation shared with the caller. Poll takes a finished transfer away from curl and out of
 * the map, then Finish sets the result and calls back. Get, Post and GetTexture all end in Send,
 * and the shared operation stays readable after its Transfer is gone.
 */
#include "platform/net/HttpClient.h"

#include <SDL_image.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"

namespace tl {

namespace {

// Impl holds this as its first member, so curl is set up before the multi handle is made and shut
// down after that handle is cleaned up.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// Header lines arrive with their line ending, so " text/html\r\n" becomes "text/html". The casts
// matter: isspace is undefined for negative char values.
std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

// Header names compare without case; lower is already lower case.
bool EqualsLowercase(std::string_view text, std::string_view lower) {
    // With both ends given, texts of different length compare unequal and neither is read past its
    // end.
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

// An HTTP token (a header name): letters, digits and !#$%&'*+-.^_`|~.
bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// Why the request cannot go out as asked; empty when it can. A value is never repeated in
// the message: it may be a key.
std::string Refusal(const HttpRequest& r) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(r.timeoutSeconds > 0)) return "the time-out must be a positive number of seconds";
    if (r.method.empty() ||
        !std::all_of(r.method.begin(), r.method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return "the method must be a word of capital letters";
    for (size_t i = 0; i < r.headers.size(); ++i) {
        const auto& [name, value] = r.headers[i];
        if (!IsToken(name))
            return "header " + std::to_string(i + 1) + ": the name is not a token (letters, digits, " +
                   "!#$%&'*+-.^_`|~; no CR, LF, NUL, space or colon)";
        // The explicit length of 3 keeps the NUL in the search set; a plain literal would end
        // before it.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "header '" + name + "': the value holds a CR, LF or NUL";
    }
    return {};
}

// Milliseconds for curl, for a positive time-out: clamped before the conversion, so infinity
// and huge values stay defined, and rounded up, as 0 would mean no time-out at all.
long TimeoutMilliseconds(double seconds) {
    // 0.0004 s is 0.4 ms and rounds up to 1. Infinity is cut to 86400 s, which gives 86400000 ms
    // and fits even a 32-bit long.
    double ms = std::ceil(std::min(seconds, HttpRequest::kMaxTimeoutSeconds) * 1000.0);
    return std::max(1L, static_cast<long>(ms));
}

}  // namespace

// Holds what curl points into while a request runs. The easy handle keeps raw pointers to this
// object, its error buffer and its body, so a Transfer stays at one heap address and must not be
// freed while curl still works on the handle.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    std::shared_ptr<HttpOperation> op;
    HttpClient::Callback onDone;
    HttpResult startFailure = HttpResult::ConnectionError;  // for one that never started
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The handle goes first because it refers to the header list until it is cleaned up. A refused
    // request has neither, and both steps allow for that.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        // Checked before appending, so the stored text never passes maxBytes; a body of exactly
        // maxBytes still fits.
        if (t->op->response_.text.size() + n > t->maxBytes) {
            t->tooLarge = true;
            // Taking fewer bytes than offered makes curl fail the transfer with a write error; the
            // flag lets Finish tell that from a broken connection.
            return 0;  // stops the transfer
        }
        t->op->response_.text.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        // Curl passes one complete header line per call without a closing NUL, hence the explicit
        // length.
        std::string line(data, size * count);
        // Only the first colon splits the line: "X-Time: 10:30" gives "X-Time" and "10:30". The
        // blank line that ends the headers has no colon and is dropped.
        auto colon = line.find(':');
        if (line.starts_with("HTTP/"))
            t->op->response_.headers.clear();  // a redirect's headers go
        else if (colon != std::string::npos)
            t->op->response_.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        return size * count;
    }
};

// The map is keyed by easy handle because that is what curl names in its completion messages.
// Failed starts wait in their own list, as a refused request has no handle at all.
struct HttpClient::Impl {
    CurlGlobal global;
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::vector<std::unique_ptr<Transfer>> failedAtStart;

    Impl() : multi(curl_multi_init()) {}
    ~Impl() {
        // Easy handles leave the multi handle before they are cleaned up, and the multi handle
        // goes last, which is the order curl asks for. Finish is not run here.
        for (auto& [easy, t] : transfers)
            curl_multi_remove_handle(multi, easy);
        transfers.clear();
        curl_multi_cleanup(multi);
    }

    // Takes the transfer by value, so the Transfer and its curl handle are freed on return, after
    // the callback has run. The operation lives on for as long as a caller holds it.
    void Finish(std::unique_ptr<Transfer> t, CURLcode code) {
        HttpResponse& r = t->op->response_;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
        // Tested before the code, since stopping in OnBody also shows up as a curl error and would
        // otherwise count as a connection error.
        if (t->tooLarge) {
            r.result = HttpResult::TooLarge;
            r.error = "response larger than " + std::to_string(t->maxBytes) + " bytes";
            r.text.clear();
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            // A time-out keeps whatever status had arrived by then, while a connection error sets
            // it back to 0.
            r.result = HttpResult::TimedOut;
            // Curl can leave the buffer empty; the general text for the code then stands in.
            r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
        } else if (code != CURLE_OK) {
            r.result = HttpResult::ConnectionError;
            r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
            r.status = 0;
        } else {
            // Curl reports success for a complete answer whatever its status, so a 404 arrives
            // here and becomes a ProtocolError with its body kept.
            r.result = r.status >= 200 && r.status < 300 ? HttpResult::Success : HttpResult::ProtocolError;
        }
        if (t->onDone) t->onDone(r);
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the full Impl type to delete it.
HttpClient::~HttpClient() = default;

std::shared_ptr<const HttpOperation> HttpClient::Send(HttpRequest request, Callback onDone) {
    auto t = std::make_unique<Transfer>();
    t->op = std::make_shared<HttpOperation>();
    t->onDone = std::move(onDone);
    t->maxBytes = request.maxResponseBytes;
    t->body = std::move(request.body);
    auto op = t->op;

    // A refused request still gets an operation and a callback, both settled by the next Poll, so
    // callers handle one path. Until then the error text is set while the result stays InProgress.
    if (std::string why = Refusal(request); !why.empty()) {
        Debug::LogWarning("HTTP: request not sent: {0}", why);
        op->response_.error = why;
        t->startFailure = HttpResult::Refused;
        impl_->failedAtStart.push_back(std::move(t));
        return op;
    }

    t->easy = curl_easy_init();
    CURL* e = t->easy;
    // Curl copies string options such as the URL, so the request may end with this call. It keeps
    // only the pointers to the error buffer and to the Transfer.
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Keeps curl from using signals for its time-outs, which would act on the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes as the first URL.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(request.timeoutSeconds));
    // A declared length over the cap is refused before any body arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Curl keeps this pointer without copying the data, so it must point at the Transfer's own
        // body and not at the request's. The explicit size lets the body hold NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    bool hasContentType = false;
    for (auto& [name, value] : request.headers) {
        std::string line = name + ": " + value;
        hasContentType |= EqualsLowercase(name, "content-type");
        // The append copies the line, so the temporary may go; it returns the head of the list,
        // which must be stored again.
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // Without this curl labels a POST body as a form.
    if (request.method == "POST" && !hasContentType)
        t->headers = curl_slist_append(t->headers, "Content-Type: text/plain; charset=utf-8");
    // A name with no value tells curl to leave that header out. This stops the "Expect:
    // 100-continue" it can add to larger POSTs, and the wait for the server's go-ahead.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    // startFailure keeps its default on this path, so Poll reports a ConnectionError.
    if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
        Debug::LogError("HTTP: cannot start request to {0}", request.url);
        op->response_.error = "cannot start request";
        impl_->failedAtStart.push_back(std::move(t));
        return op;
    }
    // Only the owning pointer moves into the map; the Transfer keeps its address, so the pointers
    // given to curl stay good.
    impl_->transfers.emplace(e, std::move(t));
    return op;
}

std::shared_ptr<const HttpOperation> HttpClient::Get(std::string url, HttpHeaders headers,
                                                     double timeoutSeconds, Callback onDone) {
    HttpRequest r;
    r.url = std::move(url);
    r.headers = std::move(headers);
    r.timeoutSeconds = timeoutSeconds;
    return Send(std::move(r), std::move(onDone));
}

std::shared_ptr<const HttpOperation> HttpClient::Post(std::string url, std::string body, HttpHeaders headers,
                                                      double timeoutSeconds, Callback onDone) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers = std::move(headers);
    r.timeoutSeconds = timeoutSeconds;
    return Send(std::move(r), std::move(onDone));
}

std::shared_ptr<const HttpOperation> HttpClient::GetTexture(std::string url, double timeoutSeconds,
                                                            ImageCallback onDone) {
    // Copied before the URL is moved away, as the callback needs it for the sprite and the
    // warning.
    std::string name = url;
    // Wraps the image callback in a plain one, so decoding happens inside Poll and its time is
    // spent in that frame.
    return Get(std::move(url), {}, timeoutSeconds, [name, onDone = std::move(onDone)](const HttpResponse& r) {
        std::shared_ptr<Sprite> sprite;
        if (r.ok()) {
            // The stream reads r.text in place, which outlives this call. The 1 below makes
            // IMG_Load_RW close the stream, also when decoding fails.
            SDL_RWops* rw = SDL_RWFromConstMem(r.text.data(), static_cast<int>(r.text.size()));
            SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
            if (surface) {
                sprite = Sprite::FromSurface(surface, name);
                SDL_FreeSurface(surface);
            } else {
                Debug::LogWarning("HTTP: {0} is not an image", name);
            }
        }
        if (onDone) onDone(r, sprite);
    });
}

// Settles failed starts first, then lets curl do what it can without waiting and drains its queue
// of completions. Operations change to a final result only here or in Cancel.
void HttpClient::Poll() {
    auto& m = *impl_;
    for (auto& t : m.failedAtStart) {
        t->op->response_.result = t->startFailure;
        if (t->onDone) t->onDone(t->op->response_);
    }
    m.failedAtStart.clear();
    if (m.transfers.empty()) return;
    int running = 0;
    curl_multi_perform(m.multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Handle and code are copied out first, because the message is no longer valid once the
        // handle is removed.
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        curl_multi_remove_handle(m.multi, easy);
        auto it = m.transfers.find(easy);
        if (it == m.transfers.end()) continue;
        // The transfer leaves the map before its callback runs, so pending() no longer counts it
        // and a Cancel from inside the callback finds nothing.
        auto t = std::move(it->second);
        m.transfers.erase(it);
        // Callbacks may send new requests; the map is not being walked here.
        m.Finish(std::move(t), code);
    }
}

// Searches by operation, as the map is keyed by curl handle. The callback is dropped without a
// call, but a routine waiting on the operation sees Cancelled. An operation that has finished is
// no longer in the map, so cancelling it changes nothing.
void HttpClient::Cancel(const std::shared_ptr<const HttpOperation>& op) {
    auto& m = *impl_;
    for (auto it = m.transfers.begin(); it != m.transfers.end(); ++it) {
        if (it->second->op != op) continue;
        // Must come before the erase, which destroys the Transfer and cleans up this handle.
        curl_multi_remove_handle(m.multi, it->first);
        it->second->op->response_.result = HttpResult::Cancelled;
        m.transfers.erase(it);
        return;
    }
}

size_t HttpClient::pending() const {
    // Failed starts count too, since their callbacks are still due.
    return impl_->transfers.size() + impl_->failedAtStart.size();
}

HttpClient& HttpClient::Default() {
    static HttpClient client;
    return client;
}

int HttpClient::AttachTo(Engine& engine) {
    // The hook keeps a bare pointer to this client, so the client must outlive the hook.
    return engine.AddHook(Phase::BeforeUpdate, [this] { Poll(); });
}

}  // namespace tl
