// SIGKILL at random moments while a simple player plays (`autoplace`): every restart must
// resume at least the last move the killed run had shown. A move is committed by the end of
// its frame, so a dump written after it can never be ahead of the store.
//
// TL_KILLS sets the number of kills (a few in the suite); TL_KILL_SEED repeats a campaign.
// `bash tools/kill-campaign.sh` runs a long one in parallel workers.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "PlayHarness.h"

namespace e2e {
namespace {

constexpr int kMoves = 12;
constexpr double kMoveSeconds = 1.4;  // a placement, and its lines cleared and the tray refilled

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

class KillCampaign : public Play {
  protected:
    // Plays kMoves moves in real time, a dump after each; run `run` names its dumps.
    pid_t SpawnPlay(int run, bool fresh) {
        std::string script = fresh ? "pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\n" : "";
        script += "wait 4.5\n";
        for (int i = 1; i <= kMoves; ++i)
            // The dump right after the drop's frame: a store that saved later would lose it.
            script += "autoplace\nwait 0.25\ndump r" + std::to_string(run) + "-" + std::to_string(i) +
                      ".json\nwait " + std::to_string(kMoveSeconds - 0.25) + "\n";
        return SpawnRealtime(script);
    }

    // The last whole dump of run `run`, or null.
    Json LastShown(int run) const {
        Json last;
        for (int i = 1; i <= kMoves; ++i) {
            std::ifstream in(dir / ("r" + std::to_string(run) + "-" + std::to_string(i) + ".json"));
            if (!in) break;
            Json j = Json::parse(in, nullptr, false);
            if (j.is_discarded()) break;  // cut short by the kill
            last = std::move(j);
        }
        return last;
    }
};

TEST_F(KillCampaign, EveryRestartKeepsEveryShownMove) {
    const int kills = EnvInt("TL_KILLS", 3);
    const unsigned seed = unsigned(EnvInt("TL_KILL_SEED", int(std::random_device{}() & 0x7fffffff)));
    std::mt19937 rng(seed);
    // Mostly while playing, sometimes during the start.
    std::uniform_real_distribution<double> killAt(0.3, 4.5 + kMoveSeconds * kMoves);

    int killed = 0, checked = 0, lost = 0, gamesOver = 0;
    bool fresh = true;
    for (int run = 0; killed < kills; ++run) {
        pid_t pid = SpawnPlay(run, fresh);
        ASSERT_GT(pid, 0);
        fresh = false;
        std::this_thread::sleep_for(std::chrono::duration<double>(killAt(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        killed += wasKilled;
        Json shown = LastShown(run);

        RunResult resumed = Tessaloom("wait 0.2\ndump resume.json\n");
        ASSERT_EQ(resumed.exitCode, 0) << resumed.output;
        Json now = Dump("resume");
        // A game that failed after its last dump restarts as a new game ("IsSetFade" still 1).
        bool failedLater = Pref(now, "IsSetFade", 0) == 1;
        if (!shown.is_null() && !Flag(shown, "isFailGame", false) && !failedLater) {
            ++checked;
            int before = Int(shown, "score"), after = Int(now, "score");
            // Every move scores, so an equal score must mean the same board.
            bool kept = after > before || (after == before && BoardOf(now) == BoardOf(shown));
            if (!kept) {
                ++lost;
                ADD_FAILURE() << "run " << run << " (seed " << seed << "): shown score " << before
                              << ", resumed " << after;
            }
        }
        // A game over (or a player with nothing left to do) starts afresh.
        if (!wasKilled || failedLater || Flag(now, "isFailGame", false) || Flag(shown, "isFailGame", false)) {
            ++gamesOver;
            fs::remove_all(dir / "data");
            fresh = true;
        }
    }
    std::printf("kill campaign (seed %u): %d kills, %d restarts checked, %d moves lost, %d games over\n",
                seed, killed, checked, lost, gamesOver);
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace e2e
