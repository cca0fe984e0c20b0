// Whole frames of "GamePlayTPS" drawn at 1280x720 with Mesa's software renderer: the level with
// the most enemies, its flight and its ground part, the game running as it plays (logic,
// physics, particles, interface, buffer swap). Goal: 60 frames per second or more. Beside the
// rate: the triangles and draw calls of an average frame; the headless runs of the same frames
// show how much of the time is the game itself. Starts its own Xvfb when no display is set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "../tests/platform/render/XvfbDisplay.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Window.h"
#include "platform/services/Log.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmFrames = 60;  // uploads, text, the cameras settling
constexpr int kFrames = 600;     // ten seconds of play

struct Display {
    std::unique_ptr<ew::test::XvfbDisplay> xvfb;
    std::unique_ptr<ew::Window> window;

    static Display& get() {
        static Display d = [] {
            Display out;
            ew::Log::setStderrEnabled(false);
            const char* existing = std::getenv("DISPLAY");
            if (existing == nullptr || *existing == '\0')
                out.xvfb = ew::test::XvfbDisplay::start();
            ew::WindowOptions o;
            o.vsync = false;  // measure the work, not the pacing
            out.window = ew::Window::open(o);
            return out;
        }();
        return d;
    }
};

// 1-based number of the level with the most enemies (the first of equals).
int busiestLevel(std::size_t* enemies) {
    const auto& levels = game::levelCatalog();
    std::size_t best = 0;
    int level = 1;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].enemies.size() > best) {
            best = levels[i].enemies.size();
            level = static_cast<int>(i) + 1;
        }
    }
    *enemies = best;
    return level;
}

struct Run {
    bool groundPart = false;
    bool withRenderer = true;  // false: the same frames undrawn, to tell the game's share
    float dt = kFrame;         // a longer step surveys more of the level in fewer frames
};

void levelFrames(benchmark::State& state, const Run& run) {
    const bool withRenderer = run.withRenderer;
    Display* d = withRenderer ? &Display::get() : nullptr;
    if (withRenderer && !d->window) {
        state.SkipWithError("no display (Xvfb missing?)");
        return;
    }
    ew::Log::setStderrEnabled(false);
    std::size_t enemies = 0;
    const int level = busiestLevel(&enemies);
    game::GameConstants::reset();
    ew::Engine engine;
    game::addGameSystems(engine, false);
    ew::GLRenderer* renderer =
        withRenderer ? &engine.addSystem<ew::GLRenderer>(*d->window) : nullptr;
    game::registerGameScenes(engine);
    // As the menu picks a level: the keeper carries the player level into the scene.
    game::GameConstants::levelIndex = level - 1;
    engine.createObject("XPManager").addComponent<game::XPManagerScript>().CurrentLevel = level;
    engine.scenes().loadSceneNow(game::scene_names::kLevels);
    engine.frame(kFrame);
    if (run.groundPart) {
        if (auto* lm = engine.findFirst<game::LevelManager>())
            lm->ChangeMode();
    }
    for (int i = 0; i < kWarmFrames; ++i)
        engine.frame(kFrame);

    double triangles = 0, drawCalls = 0, drawn = 0, culled = 0, shadows = 0, particles = 0;
    double uiQuads = 0;
    int worstTriangles = 0;
    for (auto _ : state) {
        engine.frame(run.dt);
        if (renderer == nullptr)
            continue;
        const ew::RenderStats& s = renderer->stats();
        triangles += s.triangles;
        drawCalls += s.drawCalls;
        drawn += s.objectsDrawn;
        culled += s.objectsCulled;
        shadows += s.shadows;
        particles += s.particles;
        uiQuads += s.uiQuads;
        worstTriangles = std::max(worstTriangles, s.triangles);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["enemies"] = static_cast<double>(enemies);
    state.counters["level"] = level;
    if (renderer == nullptr)
        return;
    state.counters["triangles"] = triangles / n;
    state.counters["maxTriangles"] = worstTriangles;
    state.counters["drawCalls"] = drawCalls / n;
    state.counters["drawn"] = drawn / n;
    state.counters["culled"] = culled / n;
    state.counters["shadows"] = shadows / n;
    state.counters["particles"] = particles / n;
    state.counters["uiQuads"] = uiQuads / n;
}

// The first ten seconds of the flight, as the player sees them.
void BM_LevelFlight(benchmark::State& state) {
    levelFrames(state, {});
}
// Frames four times as far apart: 100 s of the path (nearly all of the flight) in 1,500 frames.
void BM_LevelFlightWholePath(benchmark::State& state) {
    levelFrames(state, {.dt = 4 * kFrame});
}
void BM_LevelGround(benchmark::State& state) {
    levelFrames(state, {.groundPart = true});
}
void BM_LevelFlightHeadless(benchmark::State& state) {
    levelFrames(state, {.withRenderer = false});
}
void BM_LevelGroundHeadless(benchmark::State& state) {
    levelFrames(state, {.groundPart = true, .withRenderer = false});
}

BENCHMARK(BM_LevelFlight)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_LevelFlightWholePath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1500);
BENCHMARK(BM_LevelGround)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_LevelFlightHeadless)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_LevelGroundHeadless)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

}  // namespace

BENCHMARK_MAIN();
