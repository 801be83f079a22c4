// Synthesis at start and mixing per device callback.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/synth/Music.h"
#include "platform/audio/synth/Synth.h"
#include "platform/core/Resources.h"
#include "sound/GameSounds.h"

using namespace tl;

// Every game effect, as GameSounds::Prepare renders them at start.
static void BM_RenderAllEffects(benchmark::State& state) {
    // One iteration renders the whole set of designs, so the time reported is for all effects
    // together, not for one.
    for (auto _ : state)
        for (const auto& design : GameSounds::Designs())
            benchmark::DoNotOptimize(synth::Render(design));
}
BENCHMARK(BM_RenderAllEffects)->Unit(benchmark::kMillisecond);

// The benchmark argument is an index into MusicNames. Loading and parsing happen before the timed
// loop, so only the rendering is measured.
static void BM_RenderMusic(benchmark::State& state) {
    const auto text = Resources::LoadText("music/" + GameSounds::MusicNames()[state.range(0)] + ".txt");
    const auto score = synth::ParseMusic(text.value_or(""), "bench");
    // The loop below dereferences the score, so a track that gives none ends the case here with an
    // error.
    if (!score) {
        state.SkipWithError("no music");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(synth::RenderMusic(*score));
}
// Each Arg is a track index, so MusicNames must hold at least two entries.
BENCHMARK(BM_RenderMusic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A streamed track read a second at a time, as the mixer's worker renders ahead of a voice
// (with MeasurePeak, the one-off measure of its loudness scale). items_per_second is seconds
// of music per second of one core.
static void BM_StreamMusic(benchmark::State& state) {
    const auto text = Resources::LoadText("music/" + GameSounds::MusicNames()[state.range(0)] + ".txt");
    const auto score = synth::ParseMusic(text.value_or(""), "bench");
    if (!score) {
        state.SkipWithError("no music");
        return;
    }
    const synth::MusicStream stream(*score);
    // Done before the loop, which keeps this one-off cost out of the streaming time.
    stream.MeasurePeak();
    // Two samples per frame, left and right interleaved.
    std::vector<int16_t> window(static_cast<size_t>(Mixer::kStreamSegmentFrames) * 2);
    for (auto _ : state) {
        // A new reader for each iteration, so every pass pays for starting from frame 0.
        auto reader = stream.Open();
        // The last read is cut to what remains: a track of 2.5 segments is read as 1, 1 and 0.5.
        for (int64_t at = 0; at < stream.frames(); at += Mixer::kStreamSegmentFrames)
            reader->Read(
                at, static_cast<int>(std::min<int64_t>(Mixer::kStreamSegmentFrames, stream.frames() - at)),
                window.data());
        benchmark::DoNotOptimize(window.data());
    }
    // Ten iterations over a 60-second track count as 600 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * score->seconds()));
}
BENCHMARK(BM_StreamMusic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_MeasureMusicPeak(benchmark::State& state) {
    const auto text = Resources::LoadText("music/" + GameSounds::MusicNames()[state.range(0)] + ".txt");
    const auto score = synth::ParseMusic(text.value_or(""), "bench");
    if (!score) {
        state.SkipWithError("no music");
        return;
    }
    for (auto _ : state) {
        // Built inside the loop, so each iteration measures the peak on a fresh stream.
        const synth::MusicStream stream(*score);
        stream.MeasurePeak();
        benchmark::DoNotOptimize(stream.peak());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * score->seconds()));
}
BENCHMARK(BM_MeasureMusicPeak)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One 512-frame callback with N overlapping effects.
static void BM_Mix(benchmark::State& state) {
    Mixer mixer;
    auto clip = GameSounds::Get("clear3");
    // The effects loop, so all N voices still sound however many callbacks the benchmark runs.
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
