// Server store: Find (a device's rank) and Top at boards of 1 000, 100 000 and 1 000 000
// entries, on SQLite and, when TSRV_BENCH_PG_URL names a database, on PostgreSQL. Each board
// is seeded once with SubmitMany; the seeding time is printed to stderr.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Store.h"

namespace {

struct Board {
    std::unique_ptr<tsrv::Store> store;
    std::string mode;
    std::vector<std::string> byRank;  // device ids in score order (ties in any order)
};

std::filesystem::path BenchDir() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tsrv-bench-XXXXXX").string();
        return std::filesystem::path(mkdtemp(tmpl.data()));
    }();
    return dir;
}

// Scores drawn like a game's: many low, few high (exponential, mean 50 000), so low scores tie.
Board& GetBoard(bool postgres, int64_t n) {
    static std::map<std::pair<bool, int64_t>, Board> boards;
    auto key = std::make_pair(postgres, n);
    auto it = boards.find(key);
    if (it != boards.end()) return it->second;
    Board b;
    b.mode = "BENCH" + std::to_string(n);
    if (postgres) {
        b.store = tsrv::Store::Open(getenv("TSRV_BENCH_PG_URL"));
        b.mode += "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    } else {
        b.store = tsrv::Store::Open((BenchDir() / ("board" + std::to_string(n) + ".db")).string());
    }
    std::mt19937_64 rng(7);
    std::exponential_distribution<double> dist(1.0 / 50000);
    std::vector<tsrv::LeaderboardRow> rows(n);
    for (int64_t i = 0; i < n; ++i)
        rows[i] = {"device-" + std::to_string(rng()), "Player " + std::to_string(i),
                   static_cast<int64_t>(dist(rng)), 0};
    auto t0 = std::chrono::steady_clock::now();
    b.store->SubmitMany(b.mode, rows, 1000);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fprintf(stderr, "seeded %s %lld entries in %.2f s\n", b.store->Backend().c_str(),
            static_cast<long long>(n), s);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& x, const auto& y) { return x.score > y.score; });
    for (auto& r : rows)
        b.byRank.push_back(std::move(r.deviceId));
    // The first reads after a big write pay for it once (the log is checkpointed, pages come
    // back into the cache, the allocator sorts out the million rows just freed): not what a
    // fetch costs.
    rows = {};
    for (size_t i = 0; i < b.byRank.size(); i += b.byRank.size() / 20 + 1)
        b.store->Find(b.mode, b.byRank[i]);
    return boards.emplace(key, std::move(b)).first->second;
}

bool SkipWithoutPg(benchmark::State& state, bool postgres) {
    if (postgres && !getenv("TSRV_BENCH_PG_URL")) {
        state.SkipWithError("set TSRV_BENCH_PG_URL to a PostgreSQL database");
        return true;
    }
    return false;
}

// range(0): 1 for PostgreSQL; range(1): entries; range(2): where the device ranks, in tenths
// (0 the top, 5 the middle, 9 the 90 % mark).
void BM_Find(benchmark::State& state) {
    const bool pg = state.range(0) != 0;
    if (SkipWithoutPg(state, pg)) return;
    Board& b = GetBoard(pg, state.range(1));
    const size_t at = std::min(b.byRank.size() - 1, b.byRank.size() * state.range(2) / 10);
    // A few devices around that rank, so that one cached row does not stand for all.
    std::vector<std::string> devices;
    for (size_t i = 0; i < 16; ++i)
        devices.push_back(b.byRank[std::min(b.byRank.size() - 1, at + i)]);
    int64_t rank = 0;
    size_t i = 0;
    for (auto _ : state) {
        auto row = b.store->Find(b.mode, devices[i++ % devices.size()]);
        rank = row->rank;
        benchmark::DoNotOptimize(rank);
    }
    state.counters["rank"] = static_cast<double>(rank);
}

void BM_Top(benchmark::State& state) {
    const bool pg = state.range(0) != 0;
    if (SkipWithoutPg(state, pg)) return;
    Board& b = GetBoard(pg, state.range(1));
    const int limit = static_cast<int>(state.range(2));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.store->Top(b.mode, limit));
}

// A raise of a device near the 90 % mark: the entry, its index and one tree path down and up.
void BM_SubmitRaise(benchmark::State& state) {
    const bool pg = state.range(0) != 0;
    if (SkipWithoutPg(state, pg)) return;
    Board& b = GetBoard(pg, state.range(1));
    const std::string& dev = b.byRank[b.byRank.size() * 9 / 10];
    int64_t score = b.store->Find(b.mode, dev)->score;
    for (auto _ : state)
        b.store->SubmitScore(b.mode, dev, "Raiser", ++score, 2000);
}

void Sizes(benchmark::internal::Benchmark* bm, std::vector<int64_t> third) {
    for (int64_t pg : {0, 1})
        for (int64_t n : {1000, 100000, 1000000})
            for (int64_t t : third)
                bm->Args({pg, n, t});
}

BENCHMARK(BM_Find)->Apply([](auto* bm) { Sizes(bm, {0, 5, 9}); }) -> Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Top)->Apply([](auto* bm) { Sizes(bm, {10, 100}); }) -> Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitRaise)->Apply([](auto* bm) { Sizes(bm, {0}); }) -> Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(BenchDir(), ec);
    return 0;
}
