/*
 * Runs the HTTP server and carries each request from arrival to its access log line. The
 * pre-routing handler starts a fresh note, the wrapper made by Routes adds the route label and
 * turns exceptions into JSON answers, the error handler fills in empty error bodies, and the
 * logger writes the note out. These steps share a thread-local note, which works because one
 * worker handles a request from start to end. Bind must come before Serve; SetStore and Stop may
 * come from other threads while it serves.
 */
#include "Service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "Context.h"
#include "store/Store.h"

namespace tsrv::http {

namespace {

// The feature modules, each adding its own routes.
constexpr Module kModules[] = {RegisterHealth,   RegisterLeaderboard, RegisterWebPage,
                               RegisterServices, RegisterMoreGames,   RegisterOperatorPage};

// What the access log needs to know about the request this worker is answering.
struct RequestNote {
    // The default value means no start was recorded, and Log then reports 0 ms.
    std::chrono::steady_clock::time_point start{};
    std::string label;
    // Goes to the log and may say more than the client was told, as with the exception texts in
    // Wrap.
    std::string refusal;
    std::string device;
};
thread_local RequestNote tNote;

std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the second: a count of 61007 gives 7, printed as .007.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// Used when no handler gave a reason of its own. Statuses not listed fall into two groups: 502
// gives "Server error", 409 "Request refused". The size named for 413 has to agree with
// kMaxBodyBytes.
const char* StatusMessage(int status) {
    switch (status) {
        case 400:
            return "Bad request";
        case 404:
            return "Not found";
        case 405:
            return "Method not allowed";
        case 413:
            return "Request body is larger than 4096 bytes";
        case 429:
            return "Too many requests";
        case 503:
            return "The leaderboard is starting, try again shortly";
        default:
            return status >= 500 ? "Server error" : "Request refused";
    }
}

}  // namespace

// Wall clock time, which can jump when the system clock is set. Request durations use the steady
// clock instead.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The two limiters have the same limit and a window of 60,000 ms but count separately, so one
// device and one client address each have their own allowance.
Context::Context(const Options& o)
    : options(o),
      hash(o.logSalt),
      submitsByDevice(o.submitsPerMinute, 60'000),
      submitsByClient(o.submitsPerMinute, 60'000) {}

std::string Context::ClientOf(const httplib::Request& req) const {
    if (options.trustProxy) {
        std::string xff = req.get_header_value("X-Forwarded-For");
        if (!xff.empty()) {
            // The last entry is the one added by the nearest proxy; the earlier ones may be
            // whatever the client sent. "a, b " yields "b". If the last entry is blank, the peer
            // address of the connection is used.
            size_t comma = xff.rfind(',');
            std::string last = comma == std::string::npos ? xff : xff.substr(comma + 1);
            size_t b = last.find_first_not_of(' ');
            size_t e = last.find_last_not_of(' ');
            if (b != std::string::npos) return last.substr(b, e - b + 1);
        }
    }
    return req.remote_addr;
}

// Must run on the worker that answers the request, since the note belongs to the thread. Both
// fields are overwritten, so the latest refusal is the one logged.
void NoteRefusal(const std::string& reason, const std::string& deviceHash) {
    tNote.refusal = reason;
    tNote.device = deviceHash;
}

void AnswerJson(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
    res.status = status;
    // With the replace handler, invalid UTF-8 in a string becomes a replacement character; the
    // default would throw from dump.
    res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// The message goes to both the client and the log. The device argument is logged as given, so
// callers must pass the hash and not the id.
void Refuse(httplib::Response& res, int status, const std::string& message, const std::string& deviceHash) {
    NoteRefusal(message, deviceHash);
    AnswerJson(res, status, {{"isSuccess", false}, {"message", message}});
}

Handler Routes::Wrap(const std::string& label, Handler h) {
    return [label, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
        // Set before the handler runs, so a request that ends in an exception is still logged
        // under its route.
        tNote.label = label;
        try {
            h(req, res);
        } catch (const StoreError& e) {
            Refuse(res, 500, "The leaderboard could not be read or written");
            // Must follow Refuse, which has just put the public message into the note. The client
            // sees the general text and the log keeps the detail.
            tNote.refusal = std::string("store: ") + e.what();
        } catch (const std::exception& e) {
            Refuse(res, 500, "Server error");
            tNote.refusal = std::string("exception: ") + e.what();
        }
    };
}

void Routes::Get(const std::string& pattern, const std::string& label, Handler h) {
    // The pattern is compiled a second time here for LabelOf, because the server keeps its own
    // copy private. Routes are added in the Service constructor, before any worker reads this list
    // without a lock.
    labels_.emplace_back(std::regex(pattern), label);
    server_.Get(pattern, Wrap(label, std::move(h)));
}

void Routes::Post(const std::string& pattern, const std::string& label, Handler h) {
    labels_.emplace_back(std::regex(pattern), label);
    server_.Post(pattern, Wrap(label, std::move(h)));
}

// Names requests that did not reach a wrapped handler. The method is not compared, so a known path
// asked for with the wrong method still gets its label. Other paths share one label, which keeps
// raw client text out of the log.
std::string Routes::LabelOf(const std::string& path) const {
    for (const auto& [re, label] : labels_)
        if (std::regex_match(path, re)) return label;
    return "(unrouted)";
}

void RegisterHealth(Routes& routes, Context& ctx) {
    routes.Get("/healthz", "/healthz", [&ctx](const httplib::Request&, httplib::Response& res) {
        Store* store = ctx.store.load();
        if (!store) {
            AnswerJson(res, 503, {{"status", "starting"}});
            return;
        }
        AnswerJson(res, 200, {{"status", "ok"}, {"backend", store->Backend()}});
    });
}

// Members are built in the order declared: ctx needs options and routes needs server, so moving
// them would pass on objects not yet constructed.
struct Service::Impl {
    explicit Impl(Options o) : options(std::move(o)), ctx(options), routes(server) {}
    Options options;
    httplib::Server server;
    Context ctx;
    Routes routes;
    std::mutex logMutex;
    // Not cleared again, so a stopped Service does not serve a second time.
    std::atomic<bool> stopping{false};
    std::atomic<bool> serving{false};
    socket_t listenSocket = -1;  // the last socket the server made, the one it listens on

    void Log(const httplib::Request& req, const httplib::Response& res) {
        if (!options.accessLog) return;
        double ms = 0;
        if (tNote.start != std::chrono::steady_clock::time_point{})
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tNote.start)
                     .count();
        nlohmann::ordered_json line = {
            {"time", UtcNow()},
            {"method", req.method},
            {"route", tNote.label.empty() ? routes.LabelOf(req.path) : tNote.label},
            {"status", res.status},
            {"ms", std::round(ms * 1000) / 1000},
            {"client", ctx.hash(ctx.ClientOf(req))}};
        if (res.status >= 400)
            line["refused"] = tNote.refusal.empty() ? StatusMessage(res.status) : tNote.refusal;
        if (!tNote.device.empty()) line["device"] = tNote.device;
        // The line is built before the lock is taken, so workers wait for each other during the
        // write and flush alone.
        std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        {
            std::lock_guard lock(logMutex);
            std::fwrite(text.data(), 1, text.size(), options.accessLog);
            std::fflush(options.accessLog);
        }
        // A kept-alive connection stays on this thread, and a request that fails before the
        // pre-routing handler would otherwise be logged with this one's label and reason.
        tNote = RequestNote{};
    }
};

Service::Service(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
    auto& s = impl_->server;
    // Read from Impl because the parameter has been moved from.
    const Options& o = impl_->options;
    int threads = o.threads > 0 ? o.threads : 256;
    // The server takes ownership of the pool this returns.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(5);
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    s.set_payload_max_length(kMaxBodyBytes);
    bool reusePort = o.reusePort;
    Impl* impl = impl_.get();
    s.set_socket_options([reusePort, impl](socket_t sock) {
        // Called for each socket the server creates; when it tries several addresses, the last one
        // is kept for Bind.
        impl->listenSocket = sock;
        int yes = 1;
        // Only a restart asks to share the port; by default a second server on the same port
        // fails to start instead of silently taking half the connections.
        setsockopt(sock, SOL_SOCKET, reusePort ? SO_REUSEPORT : SO_REUSEADDR, &yes, sizeof yes);
        // An answer goes out in two writes (head, body); without this the body waits for the
        // client's delayed acknowledgement, 40 ms on every kept-alive request. Accepted
        // connections inherit it from the listening socket.
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tNote = RequestNote{};
        tNote.start = std::chrono::steady_clock::now();
        // Unhandled lets normal routing go on; Handled would end the request here.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
            // The server calls this for error statuses set by handlers too. A body that is already
            // there, such as one from Refuse, is left alone.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            if (req.path.rfind("/api/", 0) == 0)
                AnswerJson(res, res.status, {{"isSuccess", false}, {"message", StatusMessage(res.status)}});
            else
                res.set_content(StatusMessage(res.status), "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    s.set_logger([impl](const httplib::Request& req, const httplib::Response& res) { impl->Log(req, res); });
    // Comes last because the handlers take references to the context and routes, which live in
    // Impl and stay at the same address when the Service pointer changes hands.
    for (Module m : kModules)
        m(impl_->routes, impl_->ctx);
}

// Defined here, where Impl is a complete type, as unique_ptr needs for deleting it.
Service::~Service() = default;

// Both ways of binding end in one result: the real port, also when 0 was asked for, or -1. The
// second listen call on the open socket just changes its queue length, which the system may cap
// below 4096.
int Service::Bind() {
    auto& o = impl_->options;
    int port = o.port;
    if (port == 0)
        port = impl_->server.bind_to_any_port(o.host);
    else if (!impl_->server.bind_to_port(o.host, port))
        port = -1;
    // The library listens with a backlog of a handful of connections; when more clients connect
    // at once the rest wait for a SYN retry (a second or more), so the queue is made deep.
    if (port > 0 && impl_->listenSocket >= 0) ::listen(impl_->listenSocket, 4096);
    return port;
}

void Service::Serve() {
    // Set before stopping is read, while Stop writes stopping before it reads serving. Whichever
    // thread comes second sees the other's flag, so a stop during startup is not missed.
    impl_->serving = true;
    if (!impl_->stopping) impl_->server.listen_after_bind();
    impl_->serving = false;
}

// If Serve has not begun, the loop is skipped and the flag makes a later Serve return at once. If
// listening fails, Serve clears serving, which ends the wait.
void Service::Stop() {
    impl_->stopping = true;
    // A stop that comes while Serve is starting waits until the server runs, or it would be lost.
    while (impl_->serving && !impl_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    impl_->server.stop();
}

// Takes effect for requests that load the pointer afterwards; one already running keeps the store
// it loaded. The Service does not own the store.
void Service::SetStore(Store* store) {
    impl_->ctx.store = store;
}

}  // namespace tsrv::http
