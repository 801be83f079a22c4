// The remote values, the device announcement and the event queue against a fake server on
// 127.0.0.1: which answers are taken, what the requests carry, what the log never holds, and
// events kept while the server is away and then sent in batches, each once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/FreshStore.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/net/Json.h"
#include "platform/store/PlayerPrefs.h"
#include "services/AdsControl.h"
#include "services/EventQueue.h"
#include "services/LogManager.h"
#include "services/NetManager.h"
#include "services/NetMonobehavior.h"
#include "services/RemoteConfigManager.h"

using namespace tl;

namespace {

// Runs the networking services against a local HTTP server that has its own threads, while the
// test thread advances the engine by hand. A test sets the replies, starts the transport with
// StartNet, steps until a condition holds, and then compares the recorded requests with the
// services' state, the stored preferences and the log. The services keep their state in statics
// that outlive a test, so SetUp and TearDown both reset them. The recorded requests and the
// replies are shared between threads and guarded by the server's mutex.
struct Seen {
    // The target is the raw request line with its escapes still in place, while the parameters are
    // already decoded; the escaping test needs both views.
    std::string method, path, target, accessKey, body;
    // A multimap keeps repeated names, so a count above 1 would reveal a value that broke out into
    // a second parameter.
    std::multimap<std::string, std::string> params;
    // The status sent back, which lets a test tell accepted requests from failed attempts carrying
    // the same events.
    int replied = 0;
};

class FakeServer {
  public:
    FakeServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads. Holding the lock for the whole handler means a
            // reply cannot change between choosing it and recording its status.
            std::lock_guard lock(mutex);
            Seen s{req.method, req.path, req.target, req.get_header_value("access-key"), req.body, {}};
            for (const auto& [k, v] : req.params)
                s.params.emplace(k, v);
            auto it = replies.find(req.path);
            // A path without a prepared reply gets 404 and an empty body.
            res.status = it == replies.end() ? 404 : it->second.first;
            s.replied = res.status;
            seen.push_back(s);
            res.set_content(it == replies.end() ? "" : it->second.second, "application/json");
        };
        http.Post(R"(/.*)", handle);
        http.Get(R"(/.*)", handle);
        // One request per connection, so no worker waits on an idle connection when the server is
        // stopped.
        http.set_keep_alive_max_count(1);
        // Binding happens here and not in the thread, so the port is known and Base() is usable as
        // soon as the constructor returns.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~FakeServer() {
        // Stopping makes the listening call return, which lets the join finish; destroying a
        // thread that is still joinable would end the program.
        http.stop();
        thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Replaces any earlier reply for the path and may be called while the server runs; the next
    // request gets the new one.
    void Reply(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex);
        replies[path] = {status, std::move(body)};
    }
    // Returns copies in order of arrival, so the caller can inspect them without the lock while
    // more requests come in.
    std::vector<Seen> Requests(const std::string& path) {
        std::lock_guard lock(mutex);
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.path == path) out.push_back(s);
        return out;
    }

    std::mutex mutex;
    std::map<std::string, std::pair<int, std::string>> replies;
    std::vector<Seen> seen;
    httplib::Server http;
    int port = 0;
    std::thread thread;
};

const char* kKey = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

class RemoteConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        setenv("TESSALOOM_ACCESS_KEY", kKey, 1);
        RemoteConfigManager::Reset();
        EventQueue::Reset();
        // Retries come after a twentieth of a second instead of 5, so a failed send and its repeat
        // fit well within StepUntil's time limit.
        EventQueue::retrySeconds = 0.05;
        NetMonobehavior::ResetStarted();
        // The address function holds a pointer to this fixture, so TearDown must clear it before
        // the server is destroyed.
        NetMonobehavior::SetServerAddress([this] { return server.Base(); });
        server.Reply("/api/user.jsp", 200, R"({"status":"ok"})");
        SceneManager::Register("remote-test", [] {});
        SceneManager::LoadScene("remote-test");
        engine.Step();
        // Clears what the setup logged, so later log checks see lines from the test itself.
        Debug::ClearHistory();
    }
    void TearDown() override {
        unsetenv("TESSALOOM_ACCESS_KEY");
        NetMonobehavior::SetServerAddress({});
        EventQueue::retrySeconds = 5;
        EventQueue::Reset();
        RemoteConfigManager::Reset();
    }
    // The transport's first start: the announcement and the remote values.
    NetMonobehavior* StartNet() {
        NetMonobehavior* net = NetMonobehavior::Instance();
        engine.Step();
        return net;
    }
    // The limit is measured in real time because the server answers in real time, however fast the
    // engine's frames go by. Returns false on timeout; on success it runs one more frame, so work
    // triggered by the last one can finish.
    bool StepUntil(const std::function<bool()>& done, double seconds = 4) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Step();
        return true;
    }
    // The server records a request before its answer has gone out, so seeing it does not mean the
    // client has handled the reply. A refused answer leaves nothing to wait for, hence the fixed
    // run of 50 frames over at least 100 ms.
    void AwaitConfigAnswer() {
        ASSERT_TRUE(StepUntil([this] { return !server.Requests("/api/remote_config.jsp").empty(); }));
        // The answer's frame and one more.
        for (int i = 0; i < 50; ++i) {
            engine.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    FreshStore store;
    FakeServer server;
    // Members are destroyed in reverse order, so the engine goes while the server and the store
    // still exist.
    Engine engine{1.0 / 60.0};
};

TEST_F(RemoteConfig, OnlyAnObjectWithDataIsTaken) {
    const struct {
        const char* what;
        int status;
        std::string body;
        bool taken;
    } cases[] = {
        {"data with one member", 200, R"({"data":{"adr_TimeAutoShow":0,"adr_LevelRateGame":"4"}})", true},
        {"an empty object", 200, "{}", false},
        {"text that merely mentions data", 200, "no data here", false},
        {"a string holding data", 200, R"("{\"data\":{}}")", false},
        {"data that is not an object", 200, R"({"data":[1,2]})", false},
        {"an error status with data", 500, R"({"data":{"adr_TimeAutoShow":0}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must start with no loaded values, no stored copy and a transport that counts
        // as not yet started; otherwise an earlier answer could pass for this one.
        RemoteConfigManager::Reset();
        PlayerPrefs::DeleteKey(PrefKeys::KEY_SC_REMOTE_CONFIG);
        NetMonobehavior::ResetStarted();
        {
            std::lock_guard lock(server.mutex);
            // Without this, AwaitConfigAnswer would find the previous case's request and stop
            // waiting too early.
            server.seen.clear();
        }
        server.Reply("/api/remote_config.jsp", c.status, c.body);
        // Created before the transport starts, so it first holds the defaults and can match the
        // served values later only if the answer reaches it.
        GameObject* adsGo = GameObject::Create("AdsControl");
        auto* ads = adsGo->AddComponent<AdsControl>();
        engine.Step();
        EXPECT_EQ(RemoteConfigManager::CurrentSource(), RemoteConfigManager::Source::Default);
        int raised = 0;
        int sub = VexNetWork::NetManager::SubscribeOnCallback([&raised] { ++raised; });
        NetMonobehavior* net = StartNet();
        AwaitConfigAnswer();
        // The callback refers to a local variable of this round, so it must be removed before the
        // round ends.
        VexNetWork::NetManager::UnsubscribeOnCallback(sub);

        const DataRemote& d = RemoteConfigManager::Config().data;
        std::optional<RemoteConfigData> stored =
            RemoteConfigData::Parse(PlayerPrefs::GetString(PrefKeys::KEY_SC_REMOTE_CONFIG));
        // A stored copy is expected even after a refused answer: the defaults are written then.
        ASSERT_TRUE(stored);
        EXPECT_EQ(raised, c.taken ? 1 : 0);
        EXPECT_EQ(RemoteConfigManager::CurrentSource(),
                  c.taken ? RemoteConfigManager::Source::Served : RemoteConfigManager::Source::Default);
        EXPECT_EQ(d.adr_TimeAutoShow, c.taken ? 0.0f : 1.0f);
        // The answer carries this number as the text "4", and it must still arrive as 4.
        EXPECT_EQ(d.adr_LevelRateGame, c.taken ? 4 : 1);
        EXPECT_EQ(d.adr_StepLevelPushGame, 10) << "a member missing from the answer keeps its default";
        EXPECT_EQ(stored->data.adr_TimeAutoShow, d.adr_TimeAutoShow) << "the stored copy is the whole object";
        EXPECT_EQ(stored->ToJson(), RemoteConfigManager::Config().ToJson());
        EXPECT_EQ(ads->timeAutoShow, d.adr_TimeAutoShow) << "ad pacing copies the served values";
        DestroyImmediate(adsGo);
        DestroyImmediate(net->gameObject());
    }
}

TEST_F(RemoteConfig, TheStoredCopyServesUntilAnAnswerAndABadOneGivesWayToDefaults) {
    RemoteConfigData served;
    served.data.adr_IndexShowAds = 3;
    PlayerPrefs::SetString(PrefKeys::KEY_SC_REMOTE_CONFIG, JsonUtil::Dump(served.ToJson()));
    EXPECT_EQ(RemoteConfigManager::Config().data.adr_IndexShowAds, 3);
    EXPECT_EQ(RemoteConfigManager::CurrentSource(), RemoteConfigManager::Source::Stored);
    auto* ads = GameObject::Create("AdsControl")->AddComponent<AdsControl>();
    engine.Step();
    EXPECT_EQ(ads->indexShowAds, 3);

    // Forgets the values in memory, so the next Config() call has to read the store again.
    RemoteConfigManager::Reset();
    PlayerPrefs::SetString(PrefKeys::KEY_SC_REMOTE_CONFIG, "{\"data\":");
    EXPECT_EQ(RemoteConfigManager::Config().data.adr_IndexShowAds, 1);
    EXPECT_EQ(RemoteConfigManager::CurrentSource(), RemoteConfigManager::Source::Default);
    // The cut-off text has been overwritten with the full defaults, so the next read finds
    // something it can parse.
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::KEY_SC_REMOTE_CONFIG),
              JsonUtil::Dump(RemoteConfigData{}.ToJson()));
}

TEST_F(RemoteConfig, RequestsCarryEscapedValuesAndTheKeyButTheLogNeither) {
    server.Reply("/api/remote_config.jsp", 200, R"({"data":{}})");
    server.Reply("/api/ad_log", 200, "{}");
    NetMonobehavior* net = StartNet();
    // Sent unescaped, the & would start a second player_id and the # would cut off the rest of the
    // address.
    const std::string tricky = "a b&player_id=x#y%z";
    VexNetWork::NetManager::Instance().LoadRemoteConfig(tricky);
    ASSERT_TRUE(StepUntil([this] {
        // StartNet causes one request without a key, and the call above adds the second.
        return server.Requests("/api/remote_config.jsp").size() == 2 &&
               !server.Requests("/api/user.jsp").empty();
    }));
    const std::string id = Device::UniqueIdentifier();
    std::vector<Seen> gets = server.Requests("/api/remote_config.jsp");
    for (const Seen& g : gets) {
        EXPECT_EQ(g.accessKey, kKey);
        EXPECT_EQ(g.params.count("player_id"), 1u) << g.target;
        EXPECT_EQ(g.params.find("player_id")->second, id);
        EXPECT_EQ(g.params.find("environment")->second, "RELEASED");
    }
    EXPECT_EQ(gets[0].params.count("key"), 0u) << "an empty key is left out";
    ASSERT_EQ(gets[1].params.count("key"), 1u) << gets[1].target;
    EXPECT_EQ(gets[1].params.find("key")->second, tricky);
    EXPECT_NE(gets[1].target.find("key=a%20b%26player_id%3Dx%23y%25z"), std::string::npos) << gets[1].target;

    Seen user = server.Requests("/api/user.jsp").at(0);
    EXPECT_EQ(user.method, "POST");
    EXPECT_EQ(user.accessKey, kKey);
    Json body = Json::parse(user.body);
    EXPECT_EQ(body["player_id"], id);
    EXPECT_EQ(body["platform"], "android");
    EXPECT_TRUE(body["clientTime"].is_number_integer());

    // Sends an ad event too, so the log check below also covers whatever that request writes.
    LogManager::LogAds(AdsType::RewardedVideo, "getRewardDailyGift", 2);
    ASSERT_TRUE(StepUntil([] { return EventQueue::Queued() == 0; }));
    for (const auto& line : Debug::History()) {
        EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("3b8e1f6a9d2c4e7b0a5f8c1d6e9b2a4f"), std::string::npos) << line.text;
    }
    DestroyImmediate(net->gameObject());
}

TEST_F(RemoteConfig, EventsWaitForTheServerThenGoInBatchesEachOnce) {
    const std::string adLog = "/api/ad_log", analytics = "/api/analytics";
    server.Reply(adLog, 503, "");
    server.Reply(analytics, 503, "");
    NetMonobehavior* net = StartNet();
    for (int i = 0; i < 5; ++i)
        LogManager::LogAds(AdsType::RewardedVideo, "getRewarDoubleScoreBooster", i);
    for (int i = 0; i < 3; ++i)
        CC_Tracking::LogReward();  // the 1st and the 3rd are milestones, each for both services
    for (int i = 0; i < 19; ++i)
        CC_Tracking::LogEvent("e" + std::to_string(i));
    // 5 ad records, 2 milestones for two services, and 19 events for two services make 47.
    const size_t total = 5 + 4 + 38;
    // Two requests mean a first attempt and a retry have both reached the failing server, so the
    // full queue below shows that failures lose nothing.
    ASSERT_TRUE(StepUntil([&] { return server.Requests(adLog).size() >= 2; }));
    EXPECT_EQ(EventQueue::Queued(), total);
    EXPECT_EQ(EventQueue::Sent(), 0);
    EXPECT_EQ(Json::parse(PlayerPrefs::GetString(PrefKeys::KEY_EVENT_QUEUE)).size(), total) << "in the store";

    server.Reply(adLog, 200, R"({"isSuccess":true})");
    server.Reply(analytics, 200, R"({"isSuccess":true})");
    ASSERT_TRUE(StepUntil([] { return EventQueue::Queued() == 0; }));
    EXPECT_EQ(EventQueue::Sent(), static_cast<int>(total));
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::KEY_EVENT_QUEUE), "[]");

    // Only the taken requests count: every event in exactly one of them.
    std::multiset<int> ids;
    std::vector<std::string> names;
    std::vector<size_t> batches;
    for (const Seen& s : server.Requests(adLog)) {
        EXPECT_EQ(s.params.count("apikey"), 1u);
        // Ad records carry their key as a parameter and leave the header empty; the analytics
        // requests do the opposite.
        EXPECT_TRUE(s.accessKey.empty());
        if (s.replied != 200) continue;
        Json record = Json::parse(s.body);
        ASSERT_TRUE(record.is_object()) << "one record a request";
        EXPECT_EQ(record["type"], "RewardedVideo");
        ids.insert(record["eventId"].get<int>());
    }
    for (const Seen& s : server.Requests(analytics)) {
        EXPECT_EQ(s.accessKey, kKey);
        if (s.replied != 200) continue;
        Json body = Json::parse(s.body);
        EXPECT_EQ(body["player_id"], Device::UniqueIdentifier());
        batches.push_back(body["events"].size());
        for (const Json& e : body["events"]) {
            ids.insert(e["eventId"].get<int>());
            names.push_back(e["service"].get<std::string>() + ":" + e["name"].get<std::string>());
        }
    }
    // The multiset counts repeats, so this finds lost events, while the set built from it below
    // finds repeated ones.
    EXPECT_EQ(ids.size(), total);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), total) << "no event twice";
    // Of the 47 events 42 are for analytics, and a full batch holds 20.
    EXPECT_EQ(batches, (std::vector<size_t>{20, 20, 2}));
    ASSERT_GE(names.size(), 4u);
    // The rewards were logged before the numbered events, so they must also arrive first.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"firebase:reward_1", "appsflyer:af_reward_1", "firebase:reward_3",
                                        "appsflyer:af_reward_3"}));

    // A record the server calls malformed is dropped, not tried for ever ahead of the rest.
    server.Reply(adLog, 400, R"({"isSuccess":false})");
    LogManager::LogAds(AdsType::Interstitial, "x", 1);
    CC_Tracking::LogEvent("after");
    ASSERT_TRUE(StepUntil([] { return EventQueue::Queued() == 0; }));
    // The dropped record counts as sent as well, which makes 47 + 2 = 49.
    EXPECT_EQ(EventQueue::Sent(), static_cast<int>(total) + 2);
    DestroyImmediate(net->gameObject());
}

}  // namespace
