// Preference store: cached reads and writes, the cost of one Save() after N changed keys, and a
// placement's frame with its commit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/PlayerPrefs.h"

namespace {

struct Store {
    std::filesystem::path dir;
    tl::PrefStore store;
    std::vector<std::string> keys;
    Store() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tessaloom-bench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        store.Open(dir / "prefs.db");
        // About what a saved game holds: 64 cells x 2 keys, tray, counters.
        for (int i = 0; i < 200; ++i) {
            keys.push_back("blockID" + std::to_string(i));
            store.SetInt(keys.back(), i);
        }
        store.Save();
    }
    ~Store() {
        store.Close();
        std::filesystem::remove_all(dir);
    }
};

void BM_StoreGetInt(benchmark::State& state) {
    Store s;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.store.GetInt(s.keys[i++ % s.keys.size()], -1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreSetInt(benchmark::State& state) {
    Store s;
    size_t i = 0;
    int32_t v = 0;
    for (auto _ : state)
        s.store.SetInt(s.keys[i++ % s.keys.size()], ++v);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreSetString(benchmark::State& state) {
    Store s;
    size_t i = 0;
    std::string text(200, 'x');
    for (auto _ : state) {
        text[i % text.size()]++;
        s.store.SetString(s.keys[i++ % s.keys.size()], text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetString);

// One commit (fsync included) after `range(0)` changed keys.
void BM_StoreSave(benchmark::State& state) {
    Store s;
    int32_t v = 1000;
    const int changed = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ++v;
        for (int k = 0; k < changed; ++k)
            s.store.SetInt(s.keys[k % s.keys.size()], v);
        state.ResumeTiming();
        s.store.Save();
    }
}
BENCHMARK(BM_StoreSave)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// One frame of a placement as the game makes it: about 70 keys change (the cells and their
// pieces, the tray, score and counters), then the commit the autosave makes as the frame ends.
void BM_StorePlacementFrame(benchmark::State& state) {
    Store s;
    int32_t v = 1000;
    for (auto _ : state) {
        ++v;
        for (int k = 0; k < 70; ++k)
            s.store.SetInt(s.keys[k], v);
        s.store.Save();
    }
}
BENCHMARK(BM_StorePlacementFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
