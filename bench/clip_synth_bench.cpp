// Start-up cost of the synthesised sounds. Goal: all clips together well under 100 ms.
#include <benchmark/benchmark.h>

#include "scenes/GameClips.h"

namespace {

void BM_AllClips(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = game::GameClips::make();
        benchmark::DoNotOptimize(clips.music.get());
    }
    state.SetLabel("every clip of the game");
}
BENCHMARK(BM_AllClips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
