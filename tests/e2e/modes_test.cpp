// The timed and bomb modes through the real program started with --mode: the time bar runs
// out, fails the game with its notice and is rescued with 30 s; bombs come on their moves,
// count down and fail the game at 0; both survive SIGKILL; each mode keeps its own best.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "PlayHarness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kStart =
    std::string("pref IsShowHelpNew int 1\n") + kGiftSeen + "pref \"Block Spawner\" int 1\n";

class GameModes : public Play {
  protected:
    RunResult Run(const std::string& script, const std::string& mode) {
        std::ofstream(dir / "script.txt") << script;
        return testsupport::RunCommand("cd '" + dir.string() + "' && '" + Binary().string() +
                                       "' --headless --seed 3 --data data --mode " + mode +
                                       " --script script.txt");
    }
    pid_t SpawnRealtime(const std::string& script, const std::string& mode) {
        std::ofstream(dir / "live.txt") << script;
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            std::string bin = Binary().string();
            execl(bin.c_str(), bin.c_str(), "--realtime", "--seed", "3", "--data", "data", "--mode",
                  mode.c_str(), "--script", "live.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    static Json M(const Json& d) { return d.is_object() && d.contains("modes") ? d["modes"] : Json(); }
    static double Remaining(const Json& d) {
        Json t = M(d)["timer"];
        return t.is_object() ? t["remaining"].get<double>() : -1;
    }
    static std::vector<int> Counters(const Json& d) {
        std::vector<int> out;
        Json m = M(d);
        for (const Json& b : m["bombs"])
            out.push_back(b["counter"].get<int>());
        return out;
    }
};

TEST_F(GameModes, TimeRunsOutFailsOnceAndARescueGivesThirtySeconds) {
    RunResult r = Run(kStart +
                          "wait 4.5\nautoplace\nwait 1.5\ndump t0.json\n"
                          "tap PauseButton\nwait 2\ndump paused.json\ntap PauseContinue\nwait 0.5\n"
                          "timer 0.3\nwait 1\ndump over.json\nwait 1.6\ndump offer.json\n"
                          "tap RescueButton\nwait 6.5\ndump rescued.json\n"
                          // The second failure has no rescue left: the game ends.
                          "timer 0.2\nwait 8\ndump end.json\n",
                      "TIMED");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json t0 = Dump("t0"), paused = Dump("paused"), over = Dump("over"), offer = Dump("offer");
    Json rescued = Dump("rescued"), end = Dump("end");
    // The loading screen holds the bar: about 2 s have gone since it went.
    EXPECT_GT(Remaining(t0), 56);
    EXPECT_LT(Remaining(t0), 60);
    EXPECT_EQ(M(t0)["timer"]["label"], std::to_string(int(std::ceil(Remaining(t0) - 1e-4))));
    EXPECT_NEAR(Remaining(paused), Remaining(t0), 0.11) << "the pause popup stops the bar";
    EXPECT_TRUE(Flag(over, "isFailGame"));
    EXPECT_EQ(M(over)["failReason"], "TIME_OVER");
    EXPECT_FALSE(M(over)["notice"].is_null()) << "the notice shows";
    EXPECT_EQ(Remaining(over), 0);
    EXPECT_FALSE(M(over)["timer"]["ticking"].get<bool>()) << "time over stops the ticks";
    EXPECT_TRUE(Popup(offer, "PopupRescue"));
    EXPECT_EQ(Remaining(offer), 0);
    EXPECT_FALSE(Flag(rescued, "isFailGame"));
    EXPECT_TRUE(M(rescued)["timer"]["ticking"].get<bool>());
    EXPECT_GT(Remaining(rescued), 29);
    EXPECT_LE(Remaining(rescued), 30);
    // The game ended in TIMED: its best, and CLASSIC's untouched.
    int score = Int(t0, "score");
    EXPECT_GT(score, 0);
    EXPECT_EQ(Pref(end, "BestScore_TIMED"), score);
    EXPECT_EQ(Pref(end, "BestScore_CLASSIC"), -999);
}

TEST_F(GameModes, ClassicShowsNoBarNoBombAndKeepsItsOwnBest) {
    RunResult r = Run(
        kStart +
            "pref BestScore_TIMED int 900\nwait 4.5\nautoplace\nwait 1.5\nautoplace\nwait 1.5\ndump d.json\n",
        "CLASSIC");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json d = Dump("d");
    EXPECT_TRUE(M(d)["timer"].is_null());
    EXPECT_TRUE(M(d)["bombs"].empty());
    EXPECT_EQ(M(d)["counterLabels"], 0);
    EXPECT_EQ(Int(d, "best"), Int(d, "score")) << "the best of CLASSIC, not TIMED's 900";
}

TEST_F(GameModes, BombsComeOnScheduleCountDownAndBlowUp) {
    std::string play;
    for (int i = 0; i < 5; ++i)
        play += "autoplace\nwait 1.6\n";
    RunResult r = Run(kStart + "wait 4.5\ndump b0.json\n" + play + "dump b5.json\n", "BLAST");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json b0 = Dump("b0"), b5 = Dump("b5");
    // The start's board check places the first bomb with 9.
    EXPECT_EQ(Counters(b0), std::vector<int>{9});
    EXPECT_EQ(M(b0)["bombs"][0]["label"], "9");
    EXPECT_TRUE(M(b0)["slotBySlot"].get<bool>());
    ASSERT_EQ(Int(b5, "moveCount"), 5);
    // Five checks later the first shows 4 (unless a line took it), and move 5 brought a new 9.
    std::vector<int> c = Counters(b5);
    EXPECT_NE(std::find(c.begin(), c.end(), 9), c.end());
    for (int v : c)
        EXPECT_TRUE(v == 9 || v == 4) << v;

    // A stored bomb at 1: the next move sets it off; the rescue gives it back 3.
    fs::remove_all(dir / "data");
    r = Run(kStart +
                "pref BombCounter10 int 1\npref ModeMoveCount int 3\nwait 4.5\ndump s0.json\n"
                "autoplace\nwait 1\ndump boom.json\nwait 2\ntap RescueButton\nwait 6.5\ndump saved.json\n",
            "BLAST");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json s0 = Dump("s0"), boom = Dump("boom"), saved = Dump("saved");
    EXPECT_EQ(Counters(s0), std::vector<int>{1}) << "the stored bomb is back and the start moved nothing";
    EXPECT_EQ(BoardOf(s0)[1][2], -1);
    EXPECT_TRUE(Flag(boom, "isFailGame"));
    EXPECT_EQ(M(boom)["failReason"], "BOMB_COUNTER_ZERO");
    EXPECT_EQ(Counters(boom), std::vector<int>{0});
    EXPECT_FALSE(Flag(saved, "isFailGame"));
    EXPECT_EQ(Counters(saved), std::vector<int>{3});
}

TEST_F(GameModes, BombsAndTimeSurviveAKill) {
    pid_t pid = SpawnRealtime(
        kStart + "wait 4.5\nautoplace\nwait 1.6\nautoplace\nwait 1.6\ndump k0.json\nwait 60\n", "CHALLENGE");
    Json k0;
    for (auto until = std::chrono::steady_clock::now() + 40s; std::chrono::steady_clock::now() < until;) {
        std::ifstream in(dir / "k0.json");
        if (in) {
            k0 = Json::parse(in, nullptr, false);
            if (!k0.is_discarded()) break;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the program ended on its own";
    ASSERT_TRUE(k0.is_object());
    ASSERT_FALSE(M(k0)["bombs"].empty());

    RunResult r = Run("wait 2.5\ndump k1.json\n", "CHALLENGE");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json k1 = Dump("k1");
    EXPECT_EQ(M(k1)["bombs"], M(k0)["bombs"]);
    EXPECT_EQ(Int(k1, "moveCount"), Int(k0, "moveCount"));
    // Stored once a second as it runs, and held under the loading screen since.
    EXPECT_GE(Remaining(k1), Remaining(k0) - 1.0);
    EXPECT_LE(Remaining(k1), Remaining(k0) + 1.0);
    EXPECT_LT(Remaining(k1), 60);
}

}  // namespace
}  // namespace e2e
