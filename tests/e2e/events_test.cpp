// Events and remote values through the real program: events queued while the server cannot be
// reached outlive a SIGKILL and are sent once by the next run that reaches it; the
// served values are applied to ad pacing and are the stored values of the run after.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "PlayHarness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// A loopback port that is bound but never listens: every connection to it is refused.
struct DeadPort {
    // Held open for the object's whole life so that no other process can take the port; the third
    // run points at it again.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    DeadPort() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        // The port was left at zero, so the system picks a free one and getsockname reads it back.
        // If either call fails, port stays 0, which the test rejects.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
    }
    ~DeadPort() { close(fd); }
};

// Stands in for the real server on a thread of its own. Handlers run on the library's threads
// while the test reads, so adLogs is touched only under the mutex.
class Server {
  public:
    Server() {
        http.Post(R"(/api/ad_log)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            adLogs.push_back(req.body);
            res.set_content(R"({"status":"ok"})", "application/json");
        });
        http.Post(R"(/api/user\.jsp)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":"ok"})", "application/json");
        });
        // 7 differs from the default of 1 seen in the first run, so the test can tell a served
        // value from a built-in one.
        http.Get(R"(/api/remote_config\.jsp)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"data":{"adr_TimeAutoShow":7}})", "application/json");
        });
        // One request per connection, so no idle connection holds up the shutdown.
        http.set_keep_alive_max_count(1);
        // Binding before the thread starts means Base() has the real port as soon as the
        // constructor returns.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~Server() {
        // stop() makes the listening call return; the join must follow, since destroying a running
        // std::thread ends the process.
        http.stop();
        thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Returns a copy, so the caller can loop over it without holding the lock.
    std::vector<std::string> AdLogs() {
        std::lock_guard lock(mutex);
        return adLogs;
    }
    httplib::Server http;
    std::mutex mutex;
    std::vector<std::string> adLogs;
    int port = 0;
    std::thread thread;
};

class Events : public Play {
  protected:
    void TearDown() override { unsetenv("TESSALOOM_SERVER"); }
    // Polls because the program is still running: a missing or half-written file is tried again
    // every 20 ms. After 30 s it records a failure and returns null instead of throwing.
    Json AwaitDump(const std::string& name) {
        auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(dir / (name + ".json"));
            if (in) {
                Json j = Json::parse(in, nullptr, false);
                if (!j.is_discarded()) return j;
            }
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "no dump " << name << " in time";
        return nullptr;
    }
};

TEST_F(Events, QueuedOfflineOutliveAKillAndAreSentOnceLater) {
    DeadPort dead;
    ASSERT_GT(dead.port, 0);
    setenv("TESSALOOM_SERVER", ("http://127.0.0.1:" + std::to_string(dead.port)).c_str(), 1);
    // The final long wait keeps the program alive well past the dump, so the kill hits a running
    // game and not a finished one.
    pid_t pid = SpawnRealtime(
        "wait 1\n"
        "logads getRewardDailyGift 3\n"
        "logads getRewarDoubleScoreBooster 4\n"
        "wait 0.2\n"
        "dump queued.json\n"
        "wait 60\n");
    Json queued = AwaitDump("queued");
    // Killed and reaped before the dump is asserted, so a failed check leaves no child process
    // behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(queued.is_object());
    EXPECT_EQ(queued["events"], (Json{{"queued", 2}, {"sent", 0}}));
    EXPECT_EQ(queued["remoteConfig"]["source"], "default");
    EXPECT_EQ(queued["remoteConfig"]["adsPacing"]["timeAutoShow"], 1);

    Server server;
    setenv("TESSALOOM_SERVER", server.Base().c_str(), 1);
    // Script waits now take real seconds, which gives the requests time to be answered.
    extraArgs = "--realtime";
    RunResult r = Tessaloom("wait 3\ndump after.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json after = Dump("after");
    EXPECT_EQ(after["events"], (Json{{"queued", 0}, {"sent", 2}}));
    EXPECT_EQ(after["remoteConfig"]["source"], "served");
    EXPECT_EQ(after["remoteConfig"]["adsPacing"]["timeAutoShow"], 7);
    // A multiset ignores arrival order but keeps duplicates: an event sent twice would give three
    // entries and fail.
    std::multiset<std::string> wheres;
    for (const std::string& body : server.AdLogs()) {
        Json e = Json::parse(body);
        wheres.insert(e["adWhere"].get<std::string>() + "@" + std::to_string(e["level"].get<int>()));
    }
    EXPECT_EQ(wheres, (std::multiset<std::string>{"getRewardDailyGift@3", "getRewarDoubleScoreBooster@4"}));

    // The next start without the server: the served values, from the store.
    setenv("TESSALOOM_SERVER", ("http://127.0.0.1:" + std::to_string(dead.port)).c_str(), 1);
    r = Tessaloom("wait 0.5\ndump third.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json third = Dump("third");
    EXPECT_EQ(third["remoteConfig"]["source"], "stored");
    EXPECT_EQ(third["remoteConfig"]["values"]["adr_TimeAutoShow"], 7);
    // Still zero in a new process, so the sent events also left the stored queue, not just memory.
    EXPECT_EQ(third["events"]["queued"], 0);
}

}  // namespace
}  // namespace e2e
