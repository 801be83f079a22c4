// The frame loop's own cost: objects with an Update, routines waiting, tweens running.
// Each case steps a fixed-clock Engine with N of one thing; the per-item counters divide
// the frame by N (the empty frame, measured alone, is tiny next to them).
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"

using namespace tl;

namespace {

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

struct Sleeper : Component {};

Routine Nap() {
    co_await Wait(1e9f);
}

void PerItem(benchmark::State& state, int n) {
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(n) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EmptyFrame(benchmark::State& state) {
    Engine e;
    for (auto _ : state)
        e.Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_UpdateObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    for (int i = 0; i < n; ++i)
        GameObject::Create("o")->AddComponent<Spinner>();
    e.Step();  // Start
    for (auto _ : state)
        e.Step();
    PerItem(state, n);
}
BENCHMARK(BM_UpdateObjects)->Arg(1000)->Arg(10000);

void BM_WaitingRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    for (int i = 0; i < n; ++i)
        GameObject::Create("r")->AddComponent<Sleeper>()->StartRoutine(Nap());
    for (auto _ : state)
        e.Step();
    PerItem(state, n);
}
BENCHMARK(BM_WaitingRoutines)->Arg(1000)->Arg(10000);

// Local moves on their own transforms, looping forever so they never run out.
void BM_ActiveTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    for (int i = 0; i < n; ++i) {
        Transform* t = GameObject::Create("t")->transform();
        Tween::LocalMove(t, {1, 2, 0}, 0.5f + 0.001f * static_cast<float>(i)).SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state)
        e.Step();
    PerItem(state, n);
}
BENCHMARK(BM_ActiveTweens)->Arg(1000)->Arg(10000);

// Tweens in sequences of three, so every frame also walks the timelines.
void BM_SequencedTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    for (int i = 0; i < n / 3; ++i) {
        Transform* t = GameObject::Create("s")->transform();
        Sequence::Create()
            .Append(Tween::LocalMove(t, {1, 0, 0}, 0.3f))
            .Append(Tween::Scale(t, 1.2f, 0.3f))
            .Join(Tween::LocalRotate(t, 30, 0.3f))
            .SetLoops(-1);
    }
    for (auto _ : state)
        e.Step();
    PerItem(state, n / 3 * 3);
}
BENCHMARK(BM_SequencedTweens)->Arg(999);

// Starting and finishing: 1000 short tweens created, run to their end and freed.
void BM_TweenChurn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    std::vector<Transform*> ts;
    for (int i = 0; i < n; ++i)
        ts.push_back(GameObject::Create("c")->transform());
    for (auto _ : state) {
        for (Transform* t : ts)
            Tween::LocalMove(t, {1, 1, 0}, 0.0f);
        e.Step();
    }
    PerItem(state, n);
}
BENCHMARK(BM_TweenChurn)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
