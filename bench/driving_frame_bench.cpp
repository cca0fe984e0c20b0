// Cost of one headless frame of the driving scene "Gameplay" on level 5 while the bot drives:
// the car's drivetrain and wheels, the display, fuel and the physics world, no drawing.
// Goal: at most 0.1 ms a frame. When a drive ends the level is loaded afresh outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/CarAutoplay.h"
#include "car/GameConstantLocal.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Drive {
  public:
    explicit Drive(int level)
        : store_(ew::SettingsStore::openInMemory()),
          scoped_(*store_),
          engine_(std::make_unique<ew::Engine>()),
          level_(level) {
        game::addGameSystems(*engine_, false);
        game::registerGameScenes(*engine_);
        load();
    }

    void load() {
        game::GameConstantLocal::Level = level_;
        engine_->scenes().loadSceneNow("Gameplay");
        bot_ = std::make_unique<app::CarAutoplay>(level_);
        for (int i = 0; i < 30; ++i)
            step();
    }

    // Not inlined, so that a profiler can count the timed frames alone.
    [[gnu::noinline]] void step() {
        bot_->beforeFrame(*engine_);
        engine_->frame(kFrame);
    }
    bool done() const { return bot_->finished(); }

  private:
    std::unique_ptr<ew::SettingsStore> store_;
    ew::ScopedSettings scoped_;
    std::unique_ptr<ew::Engine> engine_;
    std::unique_ptr<app::CarAutoplay> bot_;
    int level_;
};

void BM_DrivingFrameLevel5(benchmark::State& state) {
    ew::Log::setStderrEnabled(false);
    ew::Log::setMinLevel(ew::LogLevel::Warning);
    Drive drive(5);
    for (auto _ : state) {
        drive.step();
        if (drive.done()) {
            state.PauseTiming();
            drive.load();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_DrivingFrameLevel5)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
