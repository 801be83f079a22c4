// Load on tessaloom-server: seeds a board of many entries straight through the store, starts the
// built server on it, and runs many keep-alive clients doing fetches and some submissions for a
// bounded time; prints requests per second and latency percentiles. With --restart, a second
// server joins the port midway (SO_REUSEPORT) and the first is stopped with SIGTERM: every
// request must still succeed, at most after one retry of a connection the old server closed.
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/Store.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Config {
    std::string server;
    std::string db;
    int seed = 1'000'000;
    int clients = 200;
    double seconds = 10;
    // Submissions keep this share even with healthOnly, so a run of /healthz alone also needs
    // --submit-percent 0.
    int submitPercent = 10;
    bool restart = false;
    bool healthOnly = false;  // /healthz instead of fetches: the HTTP layer's own ceiling
};

// Seed and Client both build ids here, so a client's random pick names a seeded entry: 42 gives
// seed-0000042.
std::string SeedId(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "seed-%07d", i);
    return buf;
}

void Seed(const Config& c) {
    auto store = tsrv::Store::Open(c.db);
    // Chunks go in ascending order, so finding the highest id means an earlier run got to its last
    // chunk. A board seeded larger than asked is reused as it is.
    if (store->Find("CLASSIC", SeedId(c.seed - 1))) {
        std::printf("seed: %d entries already there (%s)\n", c.seed, store->Backend().c_str());
        return;
    }
    auto t0 = Clock::now();
    // The fixed generator seed gives the same sequence of scores on each run, which keeps boards
    // comparable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> score(0, 2'000'000);
    const int chunk = 20'000;
    for (int first = 0; first < c.seed; first += chunk) {
        std::vector<tsrv::LeaderboardRow> rows;
        for (int i = first; i < std::min(c.seed, first + chunk); ++i)
            rows.push_back({SeedId(i), "Player" + std::to_string(i % 100000), score(rng), 0});
        store->SubmitMany("CLASSIC", rows, 1'700'000'000'000 + first);
    }
    std::printf("seed: %d entries in %.1f s (%s)\n", c.seed,
                std::chrono::duration<double>(Clock::now() - t0).count(), store->Backend().c_str());
}

struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Launches the server binary and learns its port from the first line it prints, then polls
// /healthz. A port of 0 in the result means that no usable line came, and main takes that as a
// failed start.
Server Start(const Config& c, int port, bool reusePort) {
    std::vector<std::string> args = {c.server,       "--port", std::to_string(port), "--db", c.db,
                                     "--access-log", "off",    "--submit-limit",     "0"};
    if (reusePort) args.push_back("--reuse-port");
    int out[2];
    if (pipe(out) != 0) return {};
    Server s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the parent's atexit handlers and stdio buffers, which the forked child has
        // copies of. It is reached only when execv fails.
        _exit(127);
    }
    // The parent must drop its write end, or read would never see end of file when the child exits
    // without printing a line.
    close(out[1]);
    std::string line;
    char ch;
    pollfd p{out[0], POLLIN, 0};
    // The 30 s limit applies to each wait for a byte, not to the whole line.
    while (poll(&p, 1, 30'000) > 0 && read(out[0], &ch, 1) == 1 && ch != '\n')
        line += ch;
    close(out[0]);
    // The port follows the last colon, since the scheme has a colon of its own: a line ending in
    // :8080 gives 8080.
    auto colon = line.rfind(':');
    if (line.rfind("listening on http://", 0) == 0 && colon != std::string::npos)
        s.port = std::stoi(line.substr(colon + 1));
    // Ready once the store answers.
    httplib::Client probe("127.0.0.1", s.port);
    // Up to 3000 tries with 10 ms pauses allow about 30 s plus the time of the requests. With port
    // 0 the loop is skipped.
    for (int i = 0; s.port && i < 3000; ++i) {
        auto r = probe.Get("/healthz");
        if (r && r->status == 200) break;
        usleep(10'000);
    }
    return s;
}

int Stop(Server& s) {
    int status = 0;
    kill(s.pid, SIGTERM);
    waitpid(s.pid, &status, 0);
    // A server killed by the signal, rather than exiting by itself, gives -1, so main counts it as
    // a failed run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each client thread writes to its own element without a lock, and main reads them only after the
// joins. With healthOnly, fetchUs holds the /healthz times.
struct ClientStats {
    std::vector<uint32_t> fetchUs, submitUs;
    long failures = 0, retries = 0;
};

void Client(int port, const Config& c, int index, const std::atomic<bool>& running, ClientStats& st) {
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    http.set_connection_timeout(5);
    http.set_read_timeout(5);
    // Seeding by index gives each client its own repeatable sequence instead of all of them asking
    // for the same ids.
    std::mt19937 rng(1000 + index);
    // Scores reach past the seeded maximum of 2 000 000, so about one submission in 21 beats every
    // seeded entry and the top rows keep changing.
    std::uniform_int_distribution<int> pick(0, c.seed - 1), pct(0, 99), score(0, 2'100'000);
    while (running) {
        // pct draws 0 to 99, so 10 selects the values 0 to 9, 0 never submits and 100 always does.
        bool submit = pct(rng) < c.submitPercent;
        std::string id = SeedId(pick(rng));
        auto send = [&] {
            if (submit) {
                std::string body =
                    R"({"Id":")" + id + R"(","Name":"Bench","Score":)" + std::to_string(score(rng)) + "}";
                return http.Post("/api/leaderboard/submit", body, "application/json");
            }
            if (c.healthOnly) return http.Get("/healthz");
            return http.Get(("/api/leaderboard/rank/" + id).c_str());
        };
        // The clock starts before the first attempt, so a retried request is charged for both
        // attempts.
        auto t0 = Clock::now();
        auto r = send();
        // A keep-alive connection the stopping server closed: one retry, on a new connection
        // (both requests are safe to repeat: a fetch reads, a repeated submission changes nothing).
        if (!r) {
            ++st.retries;
            r = send();
        }
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
        // Status 200 alone is not enough: the body must hold this exact text, without spaces.
        // Submissions answer with isSuccess even in a healthOnly run.
        const char* ok = c.healthOnly && !submit ? "\"status\":\"ok\"" : "\"isSuccess\":true";
        if (!r || r->status != 200 || r->body.find(ok) == std::string::npos) {
            ++st.failures;
            continue;
        }
        (submit ? st.submitUs : st.fetchUs).push_back(static_cast<uint32_t>(us));
    }
}

// Picks the sample at index p times the count, in milliseconds: with 150 samples, 0.99 gives index
// 148, the 149th smallest. nth_element reorders the vector, which does not change later results.
// No samples give 0.
double Pct(std::vector<uint32_t>& v, double p) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    Config c;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A missing value reads as empty text: numbers become 0 and are then clamped, while an
        // empty --server or --db is rejected after the loop.
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--server")
            c.server = v, ++i;
        else if (a == "--db")
            c.db = v, ++i;
        else if (a == "--seed")
            c.seed = std::max(1, std::atoi(v)), ++i;
        else if (a == "--clients")
            c.clients = std::max(1, std::atoi(v)), ++i;
        else if (a == "--seconds")
            c.seconds = std::clamp(std::atof(v), 1.0, 120.0), ++i;
        else if (a == "--submit-percent")
            c.submitPercent = std::clamp(std::atoi(v), 0, 100), ++i;
        else if (a == "--restart")
            c.restart = true;
        else if (a == "--healthz")
            c.healthOnly = true;
        else {
            std::fprintf(stderr,
                         "usage: server_load --server BIN --db URL [--seed N] [--clients N] [--seconds S] "
                         "[--submit-percent P] [--restart] [--healthz]\n");
            return 2;
        }
    }
    if (c.server.empty() || c.db.empty())
        return std::fprintf(stderr, "server_load: --server and --db are needed\n"), 2;
    // Writing to a connection the server closed must return an error, not kill the benchmark. An
    // ignored signal stays ignored through execv, so the servers start with it ignored too.
    signal(SIGPIPE, SIG_IGN);
    Seed(c);

    // Port 0 lets the system choose a free one. For a restart the first server needs port reuse as
    // well, since sharing works only if both sockets ask for it.
    Server first = Start(c, 0, c.restart);
    if (!first.port) return std::fprintf(stderr, "server_load: the server did not start\n"), 1;
    std::atomic<bool> running{true};
    // Sized before the threads start and never resized, as each thread keeps a reference to its
    // element.
    std::vector<ClientStats> stats(static_cast<size_t>(c.clients));
    std::vector<std::thread> threads;
    auto t0 = Clock::now();
    for (int i = 0; i < c.clients; ++i)
        threads.emplace_back(Client, first.port, std::cref(c), i, std::cref(running),
                             std::ref(stats[static_cast<size_t>(i)]));
    Server second;
    int firstExit = 0;
    if (c.restart) {
        // Midway: the new process joins the port, then the old one stops and drains.
        std::this_thread::sleep_for(std::chrono::duration<double>(c.seconds / 2));
        // The second server gets the actual port of the first, because clients go on connecting to
        // that number.
        second = Start(c, first.port, true);
        if (!second.port) std::fprintf(stderr, "server_load: the second server did not start\n");
        // Stop blocks until the old process has exited, so a restart run lasts longer than
        // c.seconds; the rates use the measured time instead.
        firstExit = Stop(first);
        std::this_thread::sleep_for(std::chrono::duration<double>(c.seconds / 2));
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(c.seconds));
    }
    // Clients finish the request in hand before they see the flag. The last server is stopped only
    // after the joins, so its shutdown cannot cause failures.
    running = false;
    for (auto& t : threads)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    int lastExit = Stop(c.restart ? second : first);

    ClientStats all;
    for (auto& s : stats) {
        all.fetchUs.insert(all.fetchUs.end(), s.fetchUs.begin(), s.fetchUs.end());
        all.submitUs.insert(all.submitUs.end(), s.submitUs.begin(), s.submitUs.end());
        all.failures += s.failures;
        all.retries += s.retries;
    }
    // Only successful requests have a latency, so failures lower the rate and a retried request
    // counts once.
    size_t ok = all.fetchUs.size() + all.submitUs.size();
    std::printf("clients %d, %.1f s, %d%% submissions%s%s\n", c.clients, elapsed, c.submitPercent,
                c.healthOnly ? ", /healthz instead of fetches" : "",
                c.restart ? ", graceful restart midway" : "");
    std::printf("requests/s %.0f (fetches/s %.0f)\n", static_cast<double>(ok) / elapsed,
                static_cast<double>(all.fetchUs.size()) / elapsed);
    std::printf("fetch  p50 %.2f ms  p99 %.2f ms  (%zu)\n", Pct(all.fetchUs, 0.5), Pct(all.fetchUs, 0.99),
                all.fetchUs.size());
    std::printf("submit p50 %.2f ms  p99 %.2f ms  (%zu)\n", Pct(all.submitUs, 0.5), Pct(all.submitUs, 0.99),
                all.submitUs.size());
    std::printf("failed %ld, retried %ld, server exits %d %d\n", all.failures, all.retries, firstExit,
                lastExit);
    // Retries do not fail the run; a failed request or a nonzero server exit does.
    return all.failures == 0 && firstExit == 0 && lastExit == 0 ? 0 : 1;
}
