// Cost of one engine frame: many idle components, many waiting routines.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/services/Log.h"

namespace {

// Times engine frames over two populations: components with an empty update, and components that
// each run one endless coroutine. Both cases build all objects and run one frame before the clock
// starts, so set-up and first-frame work stay out of the figure.
struct Idle : ew::Component {
    void update() override {}
};

struct Looper : ew::Component {
    ew::Routine loop() {
        for (;;)
            co_await ew::nextFrame();
    }
    ew::Routine sleeper() {
        // At 1/60 s a frame, 0.5 s is about 30 frames; the sleepers start together, so they come
        // due together and wait in between.
        for (;;)
            co_await ew::waitGameSeconds(0.5);
    }
};

void BM_FrameIdleComponents(benchmark::State& state) {
    ew::Log::setStderrEnabled(false);
    ew::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine.createObject("idle").addComponent<Idle>();
    }
    engine.frame(1.0f / 60);
    for (auto _ : state)
        engine.frame(1.0f / 60);
    state.counters["components"] = count;
}
BENCHMARK(BM_FrameIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameRunningRoutines(benchmark::State& state) {
    ew::Log::setStderrEnabled(false);
    ew::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& l = engine.createObject("routine").addComponent<Looper>();
        // Half resume every frame, half sleep: both paths of the scheduler.
        l.startRoutine(i % 2 == 0 ? l.loop() : l.sleeper());
    }
    engine.frame(1.0f / 60);
    for (auto _ : state)
        engine.frame(1.0f / 60);
    state.counters["routines"] = count;
}
BENCHMARK(BM_FrameRunningRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
