// The leaderboard's HTTP answers, against the real program on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "../../support/TempDir.h"
#include "ServerProcess.h"

using nlohmann::json;

namespace {

// Starts the server program for each test on a data directory of its own and talks to it over HTTP
// as a game would. The helpers build a submission, send it, and fetch a ranking, and each answer
// comes back as a status with its parsed body. Whether something was stored is checked by a later
// fetch or search and not by looking into the data files. Most submissions name no mode, which
// puts them on the CLASSIC board.
json Body(const std::string& id, const std::string& name, const json& score) {
    return {{"Id", id}, {"Name", name}, {"Score", score}};
}

// Status 0 means that no HTTP answer came at all.
struct Answer {
    int status = 0;
    json body;
};

Answer Post(httplib::Client& c, const std::string& body, const std::string& query = "") {
    auto r = c.Post(("/api/leaderboard/submit" + query).c_str(), body, "application/json");
    if (!r) return {};
    // Parsing without exceptions turns a body that is not JSON into a discarded value, so the test
    // fails on its checks and goes on.
    return {r->status, json::parse(r->body, nullptr, false)};
}

// Writes every byte that is not a letter or digit as % and two hex digits, so "dev-a" becomes
// "dev%2Da". This keeps a "/" or "?" in a device id from splitting the address. The bytes are
// unsigned because isalnum is undefined for negative values. The buffer holds exactly the three
// characters and the terminator.
std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", ch);
        out += isalnum(ch) ? std::string(1, static_cast<char>(ch)) : std::string(buf);
    }
    return out;
}

Answer Fetch(httplib::Client& c, const std::string& id, const std::string& query = "") {
    auto r = c.Get(("/api/leaderboard/rank/" + Escaped(id) + query).c_str());
    if (!r) return {};
    return {r->status, json::parse(r->body, nullptr, false)};
}

// Keeps the server's order, which is what the ranking tests compare. The answer must have its
// `data` list, with a name in each entry.
std::vector<std::string> Names(const json& fetched) {
    std::vector<std::string> names;
    for (const auto& e : fetched["data"])
        names.push_back(e["Name"]);
    return names;
}

// Holds only the directory. Each test starts its own server in it, with the options it needs, and
// that server is gone before the directory is.
class LeaderboardApi : public ::testing::Test {
  protected:
    TempDir tmp;
};

TEST_F(LeaderboardApi, SubmitThenFetchRanksBestScoresWithTiesByWhoCameFirst) {
    ServerProcess server(tmp / "data");
    // Port 0 means the server did not come up; its output is shown as the reason.
    ASSERT_NE(server.port(), 0) << server.firstLine() << server.Log();
    httplib::Client c("127.0.0.1", server.port());

    EXPECT_EQ(Post(c, Body("dev-a", "Ann", 100).dump()).status, 200);
    EXPECT_EQ(Post(c, Body("dev-b", "Bo_b", 200).dump()).status, 200);
    EXPECT_EQ(Post(c, Body("dev-c", "Cy 3", 200).dump()).status, 200);

    Answer a = Fetch(c, "dev-a");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["isSuccess"], true);
    EXPECT_EQ(Names(a.body), (std::vector<std::string>{"Bo_b", "Cy 3", "Ann"}));
    // Compares the whole object, so an extra member such as the device id would fail it too.
    EXPECT_EQ(a.body["MyRank"], (json{{"id_seq", 3}, {"Name", "Ann"}, {"Score", 100}}));
    // Only the asking device's own row carries its identifier; the others cannot be read back.
    EXPECT_EQ(a.body["data"][2][""], "dev-a");
    EXPECT_NE(a.body["data"][0][""], "dev-b");
    EXPECT_NE(a.body["data"][0][""], a.body["data"][1][""]);

    // A better score raises the entry, a lower one leaves the best in place.
    EXPECT_EQ(Post(c, Body("dev-a", "Ann", 300).dump()).body["isSuccess"], true);
    // A lower score is still answered as a success, though the entry stays at 300.
    EXPECT_EQ(Post(c, Body("dev-a", "Ann", 50).dump()).body["isSuccess"], true);
    a = Fetch(c, "dev-a");
    EXPECT_EQ(Names(a.body), (std::vector<std::string>{"Ann", "Bo_b", "Cy 3"}));
    EXPECT_EQ(a.body["MyRank"]["id_seq"], 1);
    EXPECT_EQ(a.body["MyRank"]["Score"], 300);

    // Each mode has its own board; no entry means no rank.
    EXPECT_EQ(Post(c, Body("dev-b", "Bo_b", 7).dump(), "?mode=TIMED").status, 200);
    Answer t = Fetch(c, "dev-a", "?mode=TIMED");
    EXPECT_EQ(Names(t.body), (std::vector<std::string>{"Bo_b"}));
    // The board is still listed for a device with no entry on it; only its own rank is 0.
    EXPECT_EQ(t.body["MyRank"]["id_seq"], 0);
    // Naming CLASSIC gives the same board as naming no mode.
    EXPECT_EQ(Fetch(c, "dev-a", "?mode=CLASSIC").body["MyRank"]["id_seq"], 1);
}

TEST_F(LeaderboardApi, RefusedSubmissionsAnswerWhyAndStoreNothing) {
    // The raised limit keeps 429 out of the way, so each refusal is due to the submission itself.
    ServerProcess server(tmp / "data", {"--submit-limit", "1000"});
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    struct Case {
        const char* what;
        std::string body;
        int status;
        std::string query = "";
    };
    // Lengths are tried one past the limit, 21 for a name and 129 for a device id. The 5 KB body
    // also has a name that is too long, but its size is refused first, with 413 and not 400.
    const Case cases[] = {
        {"malformed JSON", R"({"Id":"d1","Name":"Ann",)", 400},
        {"not an object", R"(["d1","Ann",5])", 400},
        {"id not a string", R"({"Id":12,"Name":"Ann","Score":5})", 400},
        {"name missing", R"({"Id":"d1","Score":5})", 400},
        {"negative score", Body("d1", "Ann", -1).dump(), 400},
        {"fractional score", R"({"Id":"d1","Name":"Ann","Score":1.5})", 400},
        {"score as text", Body("d1", "Ann", "10").dump(), 400},
        {"score above 32 bits", Body("d1", "Ann", int64_t{1} << 40).dump(), 400},
        {"name of 21 characters", Body("d1", std::string(21, 'a'), 5).dump(), 400},
        {"accented name", Body("d1", "Zo\xc3\xa9", 5).dump(), 400},
        {"name with a full stop", Body("d1", "A.B", 5).dump(), 400},
        {"empty name", Body("d1", "", 5).dump(), 400},
        {"SQL in the name", Body("d1", "x'; DROP TABLE scores;--", 5).dump(), 400},
        {"empty device id", Body("", "Ann", 5).dump(), 400},
        {"device id of 129 characters", Body(std::string(129, 'd'), "Ann", 5).dump(), 400},
        {"device id with a control character", Body("d\n1", "Ann", 5).dump(), 400},
        {"unknown mode", Body("d1", "Ann", 5).dump(), 400, "?mode=ZEN"},
        {"body of 5 KB", Body("d1", std::string(5000, 'a'), 5).dump(), 413},
    };
    for (const Case& k : cases) {
        Answer a = Post(c, k.body, k.query);
        EXPECT_EQ(a.status, k.status) << k.what;
        EXPECT_EQ(a.body["isSuccess"], false) << k.what;
        EXPECT_TRUE(a.body["message"].is_string() && !a.body["message"].get<std::string>().empty()) << k.what;
    }
    // An empty search lists the rows of each mode, so an entry stored by mistake would show up
    // here.
    auto all = c.Get("/api/leaderboard/search?q=");
    ASSERT_TRUE(all);
    json boards = json::parse(all->body)["modes"];
    for (const auto& [mode, rows] : boards.items())
        EXPECT_TRUE(rows.empty()) << mode << " has " << rows.dump();
    // Refusals are logged, the device only as a hash.
    std::string log = server.Log();
    EXPECT_NE(log.find("\"refused\":\"Score must be an integer\""), std::string::npos);
    // Looks for the id in its quotes, the way it would stand as a value in a log line.
    EXPECT_EQ(log.find("\"d1\""), std::string::npos);
}

TEST_F(LeaderboardApi, DeviceIdIsStoredVerbatimWhateverItHolds) {
    ServerProcess server(tmp / "data");
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    // Mixes characters with a meaning in SQL, in LIKE patterns, in JSON and in addresses. Each
    // layer has to pass them on as plain text.
    const std::string tricky = "x'); DELETE FROM leaderboard; -- %_\\\"/?#";
    ASSERT_EQ(Post(c, Body("plain", "Ann", 10).dump()).status, 200);
    ASSERT_EQ(Post(c, Body(tricky, "Bob", 20).dump()).status, 200);
    Answer a = Fetch(c, tricky);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["MyRank"]["id_seq"], 1);
    EXPECT_EQ(a.body["data"][0][""], tricky);
    // The other entry is still there at rank 2, so nothing in the id ran as a statement.
    EXPECT_EQ(Fetch(c, "plain").body["MyRank"]["id_seq"], 2);
    // "x" is how the long id begins, and a partial match must not find it.
    EXPECT_EQ(Fetch(c, "x").body["MyRank"]["id_seq"], 0);
}

TEST_F(LeaderboardApi, TheThirtyFirstSubmissionInAMinuteIsRefused) {
    ServerProcess server(tmp / "data");
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    // The scores rise from 1 to 30, so the best one kept shows which submission was the last to
    // get in.
    for (int i = 1; i <= 30; ++i)
        ASSERT_EQ(Post(c, Body("flood", "Fl", i).dump()).status, 200) << i;
    Answer refused = Post(c, Body("flood", "Fl", 1000).dump());
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body["isSuccess"], false);
    // The refused 1000 left no trace, and fetching still works when submitting is over its limit.
    EXPECT_EQ(Fetch(c, "flood").body["MyRank"]["Score"], 30);
    // The same address is over its limit too, whatever device it names.
    EXPECT_EQ(Post(c, Body("other", "Ot", 5).dump()).status, 429);
    EXPECT_EQ(Fetch(c, "other").body["MyRank"]["id_seq"], 0);
}

TEST_F(LeaderboardApi, ForwardedForNamesTheClientOnlyBehindATrustedProxy) {
    // Each submission from a new device, so only the per-address limit (2 here) can refuse.
    auto submitAs = [](httplib::Client& c, const std::string& forwardedFor, int n) {
        httplib::Headers h = {{"X-Forwarded-For", forwardedFor}};
        auto r = c.Post("/api/leaderboard/submit", h, Body("dev" + std::to_string(n), "Ann", n).dump(),
                        "application/json");
        // 0 stands for no answer, so it can never pass for one of the expected statuses.
        return r ? r->status : 0;
    };
    {
        ServerProcess proxied(tmp / "proxied", {"--trust-proxy", "--submit-limit", "2"});
        ASSERT_NE(proxied.port(), 0) << proxied.Log();
        httplib::Client c("127.0.0.1", proxied.port());
        // The proxy's own entry is the last one; what the client wrote before it is its own word.
        EXPECT_EQ(submitAs(c, "10.0.0.1", 1), 200);
        EXPECT_EQ(submitAs(c, "6.6.6.6, 10.0.0.1", 2), 200);
        // The third submission from 10.0.0.1. The changed address in front does not give it a
        // fresh count.
        EXPECT_EQ(submitAs(c, "7.7.7.7, 10.0.0.1", 3), 429);
        // Another last entry is another client, with its own count of 2.
        EXPECT_EQ(submitAs(c, "10.0.0.2", 4), 200);
    }
    ServerProcess direct(tmp / "direct", {"--submit-limit", "2"});
    ASSERT_NE(direct.port(), 0) << direct.Log();
    httplib::Client c("127.0.0.1", direct.port());
    // All three come over loopback and count as one address whatever the header says, so the third
    // is refused.
    EXPECT_EQ(submitAs(c, "10.0.0.1", 1), 200);
    EXPECT_EQ(submitAs(c, "10.0.0.2", 2), 200);
    EXPECT_EQ(submitAs(c, "10.0.0.3", 3), 429) << "without --trust-proxy the header is not believed";
}

}  // namespace
