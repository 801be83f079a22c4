// The game's service routes and the operator command line, against the real program on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "../../support/RunProgram.h"
#include "../../support/TempDir.h"
#include "ServerProcess.h"

using nlohmann::json;

namespace {

// Each test starts a real server process on its own temporary data directory, talks to it over
// HTTP with httplib, and runs the same binary as a one-shot operator command while the server is
// up. Data crosses between the two through the shared store: a config value or message set on the
// command line is read back over HTTP, and events posted over HTTP are read back with the events
// command. The constants below are the credentials that Settings() hands to the server and the
// helpers send. The last test repeats the flow with --db pointing both sides at one PostgreSQL
// database.
const std::string kKey = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
const std::string kApiKey = "00112233445566778899aabbccddeeff";
const std::string kToken = "operator-secret-token";

// The apikey is configured as a name=key pair, but requests carry only the part after the equals
// sign. The default limit of 0 lets the bad-input test send over twenty requests from one address
// without meeting a 429; the flood test passes 3 instead.
std::vector<std::string> Settings(int limit = 0) {
    return {"--access-key",     kKey,   "--apikey",        "com.example.game=" + kApiKey,
            "--operator-token", kToken, "--service-limit", std::to_string(limit)};
}

// Works on the data directory of the running server, so its changes reach that server through the
// store. args goes into the command line as it stands: a value with spaces must bring its own
// shell quotes, as in message send 'Just for you'.
testsupport::RunResult Operator(const TempDir& dir, const std::string& args) {
    return testsupport::RunCommand(ServerBinary() + " --data " + dir.path.string() + " " + args);
}

httplib::Headers WithKey(const std::string& key = kKey) {
    return {{"access-key", key}};
}

// Does not throw on a failed request or a bad body: no answer gives a null json and status 0, and
// a body that is not JSON gives nlohmann's discarded value. Indexing the null value yields null
// again, so the caller's comparison fails instead of crashing the test.
json Get(httplib::Client& c, const std::string& path, int* status = nullptr) {
    auto r = c.Get(path.c_str(), WithKey());
    if (status) *status = r ? r->status : 0;
    return r ? json::parse(r->body, nullptr, false) : json();
}

// Returns 0 when no answer came, which matches no HTTP status a test expects. Ad log calls pass {}
// for h, because their key travels in the query string of kAdLog.
int PostStatus(httplib::Client& c, const std::string& path, const std::string& body,
               const httplib::Headers& h = WithKey()) {
    auto r = c.Post(path.c_str(), h, body, "application/json");
    return r ? r->status : 0;
}

// Built from kApiKey during static initialisation, so it has to stay below that constant in this
// file.
const std::string kAdLog = "/api/ad_log?apikey=" + kApiKey;
// The device id dev-A here is one of the strings that must not turn up in the server log, so
// changing it means changing that check too.
const std::string kAnnounce =
    R"({"clientTime":1,"request_id":"1dev-A","player_id":"dev-A","player_name":"dev-A","version":"1.0",)"
    R"("platform":"android","country":"FR","timezone":"Europe/Paris"})";

TEST(ServicesApi, BadInputIsRefusedAndNothingIsStored) {
    // Declared before the server so that it is destroyed after it: the process has stopped by the
    // time the directory object goes away.
    TempDir dir;
    ServerProcess server(dir.path, Settings());
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    struct Case {
        const char* what;
        std::string path;
        std::string body;  // empty: a GET
        httplib::Headers headers;
        int status;
    };
    // Pads an otherwise valid announcement to a little over 5000 bytes, so size is the only ground
    // for refusing it with 413.
    const std::string big(5000, ' ');
    // Each row aims at one fault, so the expected status points to one check. The wrong access key
    // is kKey without its first character and with a 0 added at the end, which keeps the length of
    // 36 but changes the value. The ad log rows expecting 400 carry a good apikey in their path,
    // so they get past the key check and fail on the body. The wrong apikey row sends the access
    // key, showing that one kind of key does not stand in for the other.
    const std::vector<Case> cases = {
        {"announce without key", "/api/user.jsp", kAnnounce, {}, 401},
        {"announce with a wrong key", "/api/user.jsp", kAnnounce, WithKey(kKey.substr(1) + "0"), 401},
        {"announce not JSON", "/api/user.jsp", "{\"player_id\":", WithKey(), 400},
        {"announce a list", "/api/user.jsp", "[1]", WithKey(), 400},
        {"announce without device", "/api/user.jsp", R"({"version":"1"})", WithKey(), 400},
        {"announce device not text", "/api/user.jsp", R"({"player_id":7})", WithKey(), 400},
        {"announce clientTime text", "/api/user.jsp", R"({"player_id":"d","clientTime":"5"})", WithKey(),
         400},
        {"announce oversize", "/api/user.jsp", R"({"player_id":"d","x":")" + big + "\"}", WithKey(), 413},
        {"config without key", "/api/remote_config.jsp?player_id=d&environment=DEV", "", {}, 401},
        {"config unknown environment", "/api/remote_config.jsp?player_id=d&environment=PROD", "", WithKey(),
         400},
        {"config without device", "/api/remote_config.jsp?environment=DEV", "", WithKey(), 400},
        {"ad log without apikey", "/api/ad_log", R"({"type":"Interstitial"})", {}, 401},
        {"ad log wrong apikey", "/api/ad_log?apikey=" + kKey, R"({"type":"Interstitial"})", {}, 401},
        {"ad log unknown type", kAdLog, R"({"type":"Banner","level":1})", {}, 400},
        {"ad log level negative", kAdLog, R"({"type":"Interstitial","level":-1})", {}, 400},
        {"ad log nested member", kAdLog, R"({"type":"Interstitial","adWhere":{"a":1}})", {}, 400},
        {"analytics without key",
         "/api/analytics",
         R"({"player_id":"d","events":[{"service":"firebase","name":"a"}]})",
         {},
         401},
        {"analytics no events", "/api/analytics", R"({"player_id":"d","events":[]})", WithKey(), 400},
        {"analytics unknown service", "/api/analytics",
         R"({"player_id":"d","events":[{"service":"other","name":"inters_3"}]})", WithKey(), 400},
        // One bad event refuses the whole batch.
        {"analytics bad name in batch", "/api/analytics",
         R"({"player_id":"d","events":[{"service":"firebase","name":"ok"},{"service":"firebase","name":"no space"}]})",
         WithKey(), 400},
        {"analytics nested param", "/api/analytics",
         R"({"player_id":"d","events":[{"service":"firebase","name":"x","params":{"a":[1]}}]})", WithKey(),
         400},
        {"messages without key", "/api/messages?player_id=d", "", {}, 401},
        {"messages bad after", "/api/messages?player_id=d&after=-1", "", WithKey(), 400},
        {"operator without token", "/operator", "", {}, 401},
        {"operator wrong token", "/operator?token=operator-secret-tokeN", "", {}, 401},
    };
    for (const Case& k : cases) {
        // An empty body selects GET, so a row cannot test a POST with an empty body.
        auto r = k.body.empty() ? c.Get(k.path.c_str(), k.headers)
                                : c.Post(k.path.c_str(), k.headers, k.body, "application/json");
        // Stops the test when no answer came, since the lines below dereference r.
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
        // The game takes any remote-config answer holding "data" as values.
        EXPECT_EQ(r->body.find("data"), std::string::npos) << k.what;
    }
    // No ad log or analytics row left an event behind, including the batch whose first event was
    // valid.
    EXPECT_EQ(Operator(dir, "events").output, "");
    // The operator page takes its token as a bearer header here, while the refused row above tried
    // a token in the query.
    auto page = c.Get("/operator", {{"Authorization", "Bearer " + kToken}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Devices announced: 0"), std::string::npos);
    // Keys and device identifiers never reach the log in clear.
    EXPECT_EQ(PostStatus(c, "/api/user.jsp", kAnnounce), 200);
    // Read after an accepted announcement, so the log covers a request that really carried the
    // access key and dev-A, as well as the refused ones.
    const std::string log = server.Log();
    for (const std::string& secret : {kKey, kApiKey, kToken, std::string("dev-A")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST(ServicesApi, OperatorConfigIsSeenByTheNextFetchOfItsEnvironment) {
    TempDir dir;
    ServerProcess server(dir.path, Settings());
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    // Values before any config set: these are the defaults that unset members must still show
    // further down.
    json before = Get(c, "/api/remote_config.jsp?player_id=d&environment=DEV");
    EXPECT_EQ(before["data"]["adr_TimeAutoShow"], 1);
    EXPECT_EQ(before["data"]["ios_changeIconName"], "icon_0");

    struct Set {
        std::string args;
        int exitCode;
    };
    // Exit code 0 means stored and 2 means refused. The refused rows cover a fraction, a word that
    // is not true or false, nan, an unknown member and an unknown environment. The row without
    // --env lands in RELEASED, as the two fetches below show. The shell strips the single quotes
    // of the name, so the stored text is Orbit "O" with its inner double quotes, which must
    // survive the trip through JSON.
    for (const Set& s : std::vector<Set>{{"adr_TimeAutoShow 0 --env DEV", 0},
                                         {"adr_NewRateGame true --env DEV", 0},
                                         {"adr_NameGamePush_Android 'Orbit \"O\"'", 0},
                                         {"adr_LevelRateGame 2.5", 2},
                                         {"adr_NewRateGame yes", 2},
                                         {"adr_TimeAutoShow nan", 2},
                                         {"no_such_member 1", 2},
                                         {"adr_LevelRateGame 3 --env PROD", 2}})
        EXPECT_EQ(Operator(dir, "config set " + s.args).exitCode, s.exitCode) << s.args;

    // The server has been running since before the commands, so this also shows that it needs no
    // restart to pick up a change. The name set without --env stays empty here.
    json dev = Get(c, "/api/remote_config.jsp?player_id=d&environment=DEV");
    EXPECT_EQ(dev["data"]["adr_TimeAutoShow"], 0);
    EXPECT_EQ(dev["data"]["adr_NewRateGame"], true);
    EXPECT_EQ(dev["data"]["adr_NameGamePush_Android"], "");
    // The DEV change to adr_TimeAutoShow must not leak in, so the default 1 is expected.
    // adr_LevelRateGame is still 1 because both attempts to set it, 2.5 and 3 for PROD, were
    // refused.
    json released = Get(c, "/api/remote_config.jsp?player_id=d&environment=RELEASED");
    EXPECT_EQ(released["data"]["adr_TimeAutoShow"], 1);
    EXPECT_EQ(released["data"]["adr_NameGamePush_Android"], "Orbit \"O\"");
    EXPECT_EQ(released["data"]["adr_LevelRateGame"], 1);
    // The number is listed as 0.0 although it was typed as 0. The comparison with 0 above still
    // holds, because nlohmann compares integers and floats by value.
    EXPECT_NE(Operator(dir, "config show --env DEV").output.find("DEV\tadr_TimeAutoShow\t0.0\n"),
              std::string::npos);
}

TEST(ServicesApi, EventsAreStoredAndCountedByType) {
    TempDir dir;
    ServerProcess server(dir.path, Settings());
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    // Two firebase events and one appsflyer event. The batch is posted twice, so each name must be
    // counted 2: a repeated batch is added again, not recognised as a duplicate.
    const std::string batch =
        R"({"player_id":"dev-A","events":[{"service":"firebase","name":"inters_3"},)"
        R"({"service":"appsflyer","name":"af_inters_3"},)"
        R"({"service":"firebase","name":"ad_impression","params":{"value":0.0125,"currency":"USD","ad_format":"INTER"}}]})";
    EXPECT_EQ(PostStatus(c, "/api/analytics", batch), 200);
    EXPECT_EQ(PostStatus(c, "/api/analytics", batch), 200);
    // Empty text members are accepted. The event is counted under source adlog with its type as
    // the name.
    const std::string ad =
        R"({"clientTime":1798000000000,"sessionId":"","type":"RewardedVideo","adId":"","adSource":"","adName":"",)"
        R"("adWhere":"getRewardDailyGift","level":4,"country":"FR","version":"1.0","platform":"android"})";
    EXPECT_EQ(PostStatus(c, kAdLog, ad, {}), 200);
    std::string out = Operator(dir, "events").output;
    // Lines are matched from a tab onwards, so whatever stands before that tab in the output is
    // left unchecked.
    for (const char* line : {"\tadlog\tRewardedVideo\t1\n", "\tappsflyer\taf_inters_3\t2\n",
                             "\tfirebase\tad_impression\t2\n", "\tfirebase\tinters_3\t2\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

TEST(ServicesApi, AQueuedMessageIsFetchedOnceByItsDevices) {
    TempDir dir;
    ServerProcess server(dir.path, Settings());
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    EXPECT_EQ(Operator(dir, "message send 'Double gifts today!'").exitCode, 0);
    EXPECT_EQ(Operator(dir, "message send 'Just for you' --device dev-B").exitCode, 0);
    // An empty text is refused and queues nothing, which the counts of 1 and 2 below rely on.
    EXPECT_EQ(Operator(dir, "message send ''").exitCode, 2);

    // dev-A gets the message sent to everyone but not the one for dev-B.
    json first = Get(c, "/api/messages?player_id=dev-A&after=0");
    ASSERT_EQ(first["messages"].size(), 1u);
    EXPECT_EQ(first["messages"][0]["text"], "Double gifts today!");
    // The client's place in the queue: sent back as after, it gives only newer messages. With
    // nothing new, last comes back unchanged, so a polling client does not lose its place.
    const int64_t last = first["last"];
    json again = Get(c, "/api/messages?player_id=dev-A&after=" + std::to_string(last));
    EXPECT_TRUE(again["messages"].empty());
    EXPECT_EQ(again["last"], last);
    // Without after the fetch starts at the beginning, so dev-B sees the general message and its
    // own.
    EXPECT_EQ(Get(c, "/api/messages?player_id=dev-B")["messages"].size(), 2u);
}

TEST(ServicesApi, AFloodFromOneAddressIsRefused) {
    TempDir dir;
    ServerProcess server(dir.path, Settings(3));
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PostStatus(c, "/api/user.jsp", kAnnounce), 200);
    // With a limit of 3 the fourth request is the first one refused.
    EXPECT_EQ(PostStatus(c, "/api/user.jsp", kAnnounce), 429);
    int status = 0;
    // A different route is refused as well, so the count belongs to the address and not to a
    // single route.
    Get(c, "/api/remote_config.jsp?player_id=d", &status);
    EXPECT_EQ(status, 429);
}

TEST(ServicesApi, KeysAreMadeAtFirstStartAndKept) {
    TempDir dir;
    std::string key;
    {
        // Started without Settings(), so no --access-key is given and the server writes one to the
        // access-key file. The enclosing block ends this server before the second one opens the
        // same directory.
        ServerProcess server(dir.path);
        ASSERT_NE(server.port(), 0) << server.Log();
        key = testsupport::RunCommand("cat " + (dir.path / "access-key").string()).output;
        while (!key.empty() && key.back() == '\n')
            key.pop_back();
        ASSERT_EQ(key.size(), 36u);
        EXPECT_EQ(server.Log().find(key), std::string::npos);
    }
    // Gets a new free port but the same directory, so the key read from the first run must still
    // be accepted.
    ServerProcess again(dir.path);
    httplib::Client c("127.0.0.1", again.port());
    auto r = c.Get("/api/remote_config.jsp?player_id=d", WithKey(key));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST(ServicesApi, MoreGamesListLinksToPagesAndIconsServedHere) {
    TempDir dir;
    ServerProcess server(dir.path, Settings());
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    auto list = c.Get("/moregames.xml");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    const std::string& xml = list->body;
    // The port is chosen at start, so links can begin with this base only if the server builds
    // them for its actual address.
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    int apps = 0;
    for (size_t at = xml.find("<app>"); at != std::string::npos; at = xml.find("<app>", at + 1), ++apps) {
        // Text of the first such tag at or after the current app. The added 2 stands for the angle
        // brackets: for link, b lies 4 + 2 = 6 characters past the start of the tag.
        auto inner = [&](const std::string& tag) {
            size_t b = xml.find("<" + tag + ">", at) + tag.size() + 2;
            return xml.substr(b, xml.find("</" + tag + ">", b) - b);
        };
        for (const std::string& url : {inner("link"), inner("icon")}) {
            ASSERT_EQ(url.rfind(base, 0), 0u) << url;
            // The client already holds host and port, so only the path after base is requested.
            auto r = c.Get(url.substr(base.size()).c_str());
            ASSERT_TRUE(r) << url;
            EXPECT_EQ(r->status, 200) << url;
        }
        EXPECT_EQ(c.Get((inner("icon").substr(base.size())).c_str())->body.rfind("<svg", 0), 0u);
    }
    // Keeps the test from passing on a list without apps, where the loop body would not run at
    // all.
    EXPECT_GE(apps, 3);
    EXPECT_EQ(c.Get("/games/none/icon.svg")->status, 404);
}

// The same flow on PostgreSQL: the operator command and the server share one database.
TEST(ServicesApi, OperatorAndServerShareAPostgresDatabase) {
    const std::string script = std::string(TL_TEST_RESOURCES) + "/../tools/pg-test-cluster.sh";
    std::string pg = "/tmp/tsrv-pg-XXXXXX";
    // mkdtemp replaces the X characters in the buffer itself, which is why it is given the
    // writable data().
    pg = mkdtemp(pg.data());
    auto started = testsupport::RunCommand(script + " start " + pg);
    ASSERT_EQ(started.exitCode, 0) << "no PostgreSQL test cluster: " << started.output;
    // Stops the cluster on each way out, including the early return of a failed ASSERT. It is
    // declared outside the server's block, so the server has ended before its database goes down.
    struct StopCluster {
        std::string command;
        ~StopCluster() { testsupport::RunCommand(command); }
    } stop{script + " stop " + pg};
    auto made = testsupport::RunCommand(script + " createdb " + pg + " services");
    std::string url = made.output;
    // The address is the last line of the output. Trailing newlines go first, then everything up
    // to the last remaining one: "a\nb\n" becomes "a\nb" and then "b".
    while (!url.empty() && url.back() == '\n')
        url.pop_back();
    url = url.substr(url.rfind('\n') == std::string::npos ? 0 : url.rfind('\n') + 1);
    {
        TempDir dir;
        auto args = Settings();
        args.insert(args.end(), {"--db", url});
        ServerProcess server(dir.path, args);
        ASSERT_NE(server.port(), 0) << server.Log();
        httplib::Client c("127.0.0.1", server.port());
        // Quoted so that the shell leaves special characters in the address alone. Operator() is
        // not used below because it would pass --data instead of --db.
        const std::string db = " --db '" + url + "' ";
        EXPECT_EQ(testsupport::RunCommand(ServerBinary() + db + "config set adr_LevelPushGame 7").exitCode,
                  0);
        EXPECT_EQ(testsupport::RunCommand(ServerBinary() + db + "message send hi").exitCode, 0);
        EXPECT_EQ(Get(c, "/api/remote_config.jsp?player_id=d")["data"]["adr_LevelPushGame"], 7);
        EXPECT_EQ(Get(c, "/api/messages?player_id=d")["messages"].size(), 1u);
        EXPECT_EQ(PostStatus(c, "/api/analytics",
                             R"({"player_id":"d","events":[{"service":"firebase","name":"reward_1"}]})"),
                  200);
        EXPECT_NE(
            testsupport::RunCommand(ServerBinary() + db + "events").output.find("\tfirebase\treward_1\t1\n"),
            std::string::npos);
    }
}

}  // namespace
