// Synthesis at start and mixing per device callback.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/synth/Music.h"
#include "platform/audio/synth/Synth.h"
#include "platform/core/Resources.h"
#include "sound/GameSounds.h"

using namespace tl;

// Every game effect, as GameSounds::Prepare renders them at start.
static void BM_RenderAllEffects(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& design : GameSounds::Designs())
            benchmark::DoNotOptimize(synth::Render(design));
}
BENCHMARK(BM_RenderAllEffects)->Unit(benchmark::kMillisecond);

static void BM_RenderMusic(benchmark::State& state) {
    const auto text = Resources::LoadText("music/" + GameSounds::MusicNames()[state.range(0)] + ".txt");
    const auto score = synth::ParseMusic(text.value_or(""), "bench");
    if (!score) {
        state.SkipWithError("no music");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(synth::RenderMusic(*score));
}
BENCHMARK(BM_RenderMusic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One 512-frame callback with N overlapping effects.
static void BM_Mix(benchmark::State& state) {
    Mixer mixer;
    auto clip = GameSounds::Get("clear3");
    for (int i = 0; i < state.range(0); ++i)
        mixer.Start(clip, {.gain = 0.1f, .loop = true});
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Mix)->Arg(1)->Arg(8)->Arg(32);

BENCHMARK_MAIN();
