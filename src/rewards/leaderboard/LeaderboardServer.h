// Where the leaderboard server is: the address given on the command line (--server), else the
// environment variable TESSALOOM_SERVER, else "server" in resources/config/server.json. Each game
// mode keeps its own board, named by a "mode" query parameter.
#pragma once

#include <string>
#include <string_view>

namespace Tessaloom::UI::Leaderboard {

struct LeaderboardServer {
    static void SetCommandLineAddress(std::string url);
    // Without a trailing '/'; empty when nothing is configured.
    static std::string Address();
    static std::string SubmitAddress();  // Address() + "/api/leaderboard/submit"
    static std::string FetchTemplate();  // Address() + "/api/leaderboard/rank/{0}"
    // url with "mode=" + mode added to its query.
    static std::string WithMode(const std::string& url, std::string_view mode);
};

}  // namespace Tessaloom::UI::Leaderboard
