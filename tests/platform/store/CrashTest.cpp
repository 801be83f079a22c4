// Kills a writer with SIGKILL at random moments: every save it reported must be there,
// whole, and the store must always open cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "../../support/TempDir.h"
#include "platform/store/PlayerPrefs.h"

using tl::PrefStore;

namespace {

constexpr int kKeysPerBatch = 8;

std::string BatchKey(int batch, int j) {
    return "b" + std::to_string(batch) + "_" + std::to_string(j);
}

// Picks up at the stored batch count, so successive writers extend one sequence. It leaves only by
// _exit, which keeps the forked child from running the test framework's teardown; codes 3, 4 and 5
// tell a failed open, save or report apart.
[[noreturn]] void Writer(const std::filesystem::path& file, int reportFd) {
    PrefStore s;
    if (s.Open(file) != PrefStore::OpenStatus::Opened) _exit(3);
    int batch = s.GetInt("batches", 0);
    for (;;) {
        ++batch;
        // The value follows from the key, so the parent can recompute it: batch 12, j 3 is stored
        // as b12_3 = 1203.
        for (int j = 0; j < kKeysPerBatch; ++j)
            s.SetInt(BatchKey(batch, j), batch * 100 + j);
        s.SetString("note", std::string(static_cast<size_t>(batch % 300), 'n'));
        s.SetInt("batches", batch);
        if (!s.Save()) _exit(4);
        // Sent only after Save() succeeded, so a number in the pipe is a lower bound for what the
        // file must hold.
        if (write(reportFd, &batch, sizeof batch) != sizeof batch) _exit(5);
        // Unsaved writes in between: may or may not survive, never break anything.
        s.SetInt("unsaved", batch);
        s.DeleteKey(BatchKey(batch - 1, 0) + "x");
    }
}

}  // namespace

TEST(PrefStoreCrash, KilledWriterNeverLosesASavedKey) {
    TempDir dir;
    auto file = dir / "prefs.db";
    unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 25000);
    const int kills = 60;
    int maxBatch = 0;
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Writer(file, fds[1]);
        }
        // With this write end left open, the read loop below would never see end of file and would
        // hang.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "writer stopped by itself, status " << status << ", seed " << seed;
        int reported = 0, b = 0;
        while (read(fds[0], &b, sizeof b) == sizeof b)
            reported = b;
        close(fds[0]);

        PrefStore s;
        ASSERT_EQ(s.Open(file), PrefStore::OpenStatus::Opened) << "kill " << k << ", seed " << seed;
        int batches = s.GetInt("batches", 0);
        // Not an equality: a kill between Save() and the pipe write leaves the store one batch
        // ahead of the report.
        ASSERT_GE(batches, reported) << "a reported save is missing, kill " << k << ", seed " << seed;
        ASSERT_GE(batches, maxBatch);
        // The file carries over between kills, so batches from earlier rounds are checked again
        // too.
        for (int i = 1; i <= batches; ++i)
            for (int j = 0; j < kKeysPerBatch; ++j)
                ASSERT_EQ(s.GetInt(BatchKey(i, j), -1), i * 100 + j) << BatchKey(i, j) << ", seed " << seed;
        ASSERT_FALSE(s.HasKey(BatchKey(batches + 1, 0)));  // a save is all or nothing
        ASSERT_EQ(s.GetString("note").size(), static_cast<size_t>(batches % 300));
        maxBatch = batches;
        // The store admits one process at a time; still held, it would make the next writer exit
        // with 3.
        s.Close();
    }
    std::printf("[ crash    ] %d kills tried, %d saves verified (seed %u)\n", kills, maxBatch, seed);
}
