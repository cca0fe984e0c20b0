// Start-up cost of the synthesised sounds. Goal: all clips together well under 100 ms.
#include <benchmark/benchmark.h>

#include "platform/audio/ClipSynth.h"

namespace {

void BM_AllClips(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = ew::ClipSynth::all();
        benchmark::DoNotOptimize(clips.data());
    }
    state.SetLabel("every clip of the game");
}
BENCHMARK(BM_AllClips)->Unit(benchmark::kMillisecond);

void BM_LevelMusic(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ew::ClipSynth::levelMusic());
}
BENCHMARK(BM_LevelMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
