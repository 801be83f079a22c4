// What the feature modules share: the store, the log hash, the limits, the route table. Each
// feature (leaderboard, web page, and the ones to come) registers its routes through one
// function of the Module signature, listed once in Service.cpp.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "LogHash.h"
#include "RateLimiter.h"
#include "Service.h"
#include "TopCache.h"

namespace tsrv::http {

int64_t NowMs();  // wall clock, milliseconds since the epoch

struct Context {
    explicit Context(const Options& o);
    const Options& options;
    std::atomic<Store*> store{nullptr};
    LogHash hash;
    RateLimiter submitsByDevice;
    RateLimiter submitsByClient;
    TopCache top;

    // The client's address: the socket peer, or with trustProxy the address the proxy put last
    // in X-Forwarded-For (the one it saw connect; earlier entries are the client's own word).
    std::string ClientOf(const httplib::Request& req) const;
};

// Notes a handler leaves for the access-log line of the request it is answering.
void NoteRefusal(const std::string& reason, const std::string& deviceHash = {});

// Answers: JSON bodies in the game's response shape.
void AnswerJson(httplib::Response& res, int status, const nlohmann::ordered_json& body);
// {"isSuccess":false,"message":...}, and the reason noted for the log.
void Refuse(httplib::Response& res, int status, const std::string& message,
            const std::string& deviceHash = {});

// The top rows of a mode (index into kModes) through the cache, loaded from the store if needed.
std::shared_ptr<const TopBoard> TopOf(Context& ctx, Store& store, size_t mode);

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class Routes {
  public:
    explicit Routes(httplib::Server& server) : server_(server) {}
    // pattern: an httplib regex; label: the route as logged (no identifiers in it).
    void Get(const std::string& pattern, const std::string& label, Handler h);
    void Post(const std::string& pattern, const std::string& label, Handler h);
    // The label of the route a path belongs to, for requests answered before routing (413).
    std::string LabelOf(const std::string& path) const;

  private:
    Handler Wrap(const std::string& label, Handler h);
    httplib::Server& server_;
    std::vector<std::pair<std::regex, std::string>> labels_;
};

using Module = void (*)(Routes&, Context&);
void RegisterHealth(Routes& routes, Context& ctx);
void RegisterLeaderboard(Routes& routes, Context& ctx);
void RegisterWebPage(Routes& routes, Context& ctx);
void RegisterServices(Routes& routes, Context& ctx);      // Services.cpp
void RegisterMoreGames(Routes& routes, Context& ctx);     // MoreGames.cpp
void RegisterOperatorPage(Routes& routes, Context& ctx);  // Operator.cpp

}  // namespace tsrv::http
