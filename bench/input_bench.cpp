// The input path's own costs: colliders joining and leaving the physics queries, and a
// pointer hit test over a UI scene, reused while nothing changed or walked again after a
// change. The per-item counters divide by the operations of one iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Raycast.h"

using namespace tl;

namespace {

void PerItem(benchmark::State& state, int n) {
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(n) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// N colliders are switched off and on again in a shuffled order, with one query after
// each half (so the list is compacted as the game would see it): 2N operations.
void BM_CollidersDisableEnable(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    std::vector<BoxCollider2D*> colliders;
    for (int i = 0; i < n; ++i) {
        auto* go = GameObject::Create("c");
        go->transform()->SetLocalPosition({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
        colliders.push_back(go->AddComponent<BoxCollider2D>());
    }
    std::mt19937 rng(7);
    std::shuffle(colliders.begin(), colliders.end(), rng);
    for (auto _ : state) {
        for (BoxCollider2D* c : colliders)
            c->SetEnabled(false);
        benchmark::DoNotOptimize(Physics2D::OverlapPoint({0, 0}));
        for (BoxCollider2D* c : colliders)
            c->SetEnabled(true);
        benchmark::DoNotOptimize(Physics2D::OverlapPoint({0, 0}));
    }
    PerItem(state, 2 * n);
}
BENCHMARK(BM_CollidersDisableEnable)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// A menu-like canvas: 20 panels of 15 images each (300 graphics, one in ten not a target).
struct UiScene {
    Engine engine;
    Image* moved = nullptr;
    UiScene() {
        Screen::width = 540;
        Screen::height = 960;
        Camera::position = {0, 0};
        auto* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>();
        for (int p = 0; p < 20; ++p) {
            auto* panel = GameObject::Create("Panel", root);
            panel->transform()->SetSizeDelta({1000, 90});
            panel->transform()->SetAnchoredPosition({0, 900.0f - 95.0f * static_cast<float>(p)});
            for (int i = 0; i < 15; ++i) {
                auto* go = GameObject::Create("Image", panel);
                go->transform()->SetSizeDelta({60, 80});
                go->transform()->SetAnchoredPosition({-455.0f + 65.0f * static_cast<float>(i), 0});
                auto* img = go->AddComponent<Image>();
                if ((p * 15 + i) % 10 == 9) img->SetRaycastTarget(false);
                moved = img;
            }
        }
        engine.Step();
    }
};

void BM_HitTestUnchanged(benchmark::State& state) {
    UiScene s;
    Vector2 pixel{270, 480};
    for (auto _ : state)
        benchmark::DoNotOptimize(RaycastGraphics(pixel));
}
BENCHMARK(BM_HitTestUnchanged);

// One image moves before every query, so every query walks the scene again.
void BM_HitTestAfterChange(benchmark::State& state) {
    UiScene s;
    Vector2 pixel{270, 480};
    float x = 0;
    for (auto _ : state) {
        x = x == 0 ? 1.0f : 0.0f;
        s.moved->transform()->SetAnchoredPosition({x, 0});
        benchmark::DoNotOptimize(RaycastGraphics(pixel));
    }
}
BENCHMARK(BM_HitTestAfterChange);

}  // namespace

BENCHMARK_MAIN();
