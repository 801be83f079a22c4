// SIGTERM, SIGINT and SIGHUP end a run as a normal quit, headless and in a window: exit code 0
// and the store saved, so a placement made just before the signal is there at the next start.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "PlayHarness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The tutorial is done and the debug bag deals 18 (the big corner) first; it is placed with its
// anchor at row 0, column 2, for 50 points.
const std::string kPlaceThenWait =
    "pref IsShowHelpNew int 1\n"
    "pref \"Block Spawner\" int 1\n"
    "wait 4.5\n"
    "place 0 0 2\n"
    "dump placed.json\n"
    "wait 60\n";

struct Live {
    const char* name;
    bool window;  // a window on SDL's dummy video driver: the windowed code path without a screen
    int signal;
    fs::path folder;
    pid_t pid = -1;
};

class Signals : public Play {
  protected:
    // Starts the program in `r.folder` on the wall clock, its output in live.log.
    void Spawn(Live& r) {
        fs::create_directories(r.folder);
        std::ofstream(r.folder / "live.txt") << kPlaceThenWait;
        // Everything the child needs is built before the fork.
        std::string bin = Binary().string();
        std::vector<std::string> args = {bin, "--seed", "3", "--data", "data", "--script", "live.txt"};
        if (!r.window) args.insert(args.begin() + 1, "--realtime");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
                std::strncmp(*e, "SDL_", 4) != 0)
                env.emplace_back(*e);
        env.emplace_back("SDL_VIDEODRIVER=dummy");
        env.emplace_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string folder = r.folder.string();
        r.pid = fork();
        if (r.pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            int out = open("live.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }

    // True once the dump is there whole; false when the program ended first or after a minute.
    static bool AwaitDump(const Live& r, const char* name) {
        auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(r.folder / name);
            if (in && !Json::parse(in, nullptr, false).is_discarded()) return true;
            if (waitpid(r.pid, nullptr, WNOHANG) == r.pid) return false;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    static std::string Log(const Live& r) {
        std::ifstream in(r.folder / "live.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Signals, AreANormalQuitThatSavesTheStore) {
    Live runs[] = {
        {"headless SIGTERM", false, SIGTERM, dir / "term"},
        {"headless SIGINT", false, SIGINT, dir / "int"},
        {"headless SIGHUP", false, SIGHUP, dir / "hup"},
        {"window SIGHUP", true, SIGHUP, dir / "window-hup"},
        {"window SIGTERM", true, SIGTERM, dir / "window-term"},
    };
    // All at once: each waits for its game to load.
    for (Live& r : runs)
        Spawn(r);
    for (Live& r : runs) {
        SCOPED_TRACE(r.name);
        ASSERT_GT(r.pid, 0);
        bool placed = AwaitDump(r, "placed.json");
        kill(r.pid, placed ? r.signal : SIGKILL);
        int status = 0;
        waitpid(r.pid, &status, 0);
        if (!placed) {
            ADD_FAILURE() << "no placement dump\n" << Log(r);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "exit code " + std::to_string(WEXITSTATUS(status)))
            << "\n"
            << Log(r);
    }
    for (Live& r : runs) {
        SCOPED_TRACE(r.name);
        dir = r.folder;
        RunResult next = Tessaloom("wait 2\ndump after.json\n", 11);
        ASSERT_EQ(next.exitCode, 0) << next.output;
        Json after = Dump("after");
        Board board = BoardOf(after);
        ASSERT_EQ(board.size(), 8u);
        EXPECT_EQ(board[0][2], 18) << "the big corner's anchor";
        EXPECT_EQ(board, BoardOf(Dump("placed")));
        EXPECT_EQ(Int(after, "score"), 50);
    }
}

}  // namespace
}  // namespace e2e
