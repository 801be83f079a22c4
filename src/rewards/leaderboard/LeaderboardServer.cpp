/*
 * Works out the server's base address and builds the submit and fetch addresses from it. Address
 * is evaluated afresh at each call and takes the first source that is set: command line,
 * environment, then the config file.
 */
#include "rewards/leaderboard/LeaderboardServer.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/net/Json.h"

namespace Tessaloom::UI::Leaderboard {

namespace {

// A local static is created on first use, so it exists however early the address is set.
std::string& CommandLineAddress() {
    static std::string address;
    return address;
}

// Strips slashes and spaces from the end in any mix, because the paths added later begin with '/'.
std::string Trimmed(std::string url) {
    while (!url.empty() && (url.back() == '/' || url.back() == ' '))
        url.pop_back();
    return url;
}

}  // namespace

void LeaderboardServer::SetCommandLineAddress(std::string url) {
    CommandLineAddress() = std::move(url);
}

std::string LeaderboardServer::Address() {
    // The test is on the untrimmed text: a command line address of just "/" is still chosen and
    // comes out empty.
    if (!CommandLineAddress().empty()) return Trimmed(CommandLineAddress());
    if (const char* env = std::getenv("TESSALOOM_SERVER"); env && *env) return Trimmed(env);
    std::optional<std::string> text = tl::Resources::LoadText("config/server.json");
    if (!text) {
        Debug::LogWarning("Leaderboard: no config/server.json; the leaderboard has no server");
        return {};
    }
    std::optional<tl::Json> config = tl::JsonUtil::Parse(*text);
    if (!config || !config->is_object()) {
        Debug::LogWarning("Leaderboard: config/server.json is not a JSON object");
        return {};
    }
    return Trimmed(tl::JsonUtil::GetString(*config, "server"));
}

std::string LeaderboardServer::SubmitAddress() {
    return Address() + "/api/leaderboard/submit";
}

std::string LeaderboardServer::FetchTemplate() {
    return Address() + "/api/leaderboard/rank/{0}";
}

// The parameter goes before any fragment: "a?x=1#top" with mode "m" gives "a?x=1&mode=m#top", and
// plain "a" gives "a?mode=m".
std::string LeaderboardServer::WithMode(const std::string& url, std::string_view mode) {
    size_t hash = url.find('#');
    std::string base = url.substr(0, hash);
    base += base.find('?') == std::string::npos ? '?' : '&';
    base += "mode=";
    base += mode;
    if (hash != std::string::npos) base += url.substr(hash);
    return base;
}

}  // namespace Tessaloom::UI::Leaderboard
