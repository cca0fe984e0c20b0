// Cost of one headless frame of the level scene "GamePlayTPS" during the top-down flight: every
// component, timed routine and the physics world, no drawing. Goal: at most 0.2 ms a frame.
//
// BM_FlightFrame plays level 1 as the player meets it. BM_FlightFrameAllShooting plays the level
// with the most enemies, with every enemy of both parts aiming at the flying dragon and in range
// for the whole flight, and the dragon unhurt by it all, so that every shooter keeps shooting.
// When a flight ends the scene is loaded afresh outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "combat/PlayerStats.h"
#include "enemies/ArcherEnemyController.h"
#include "enemies/BuildingShootingScript.h"
#include "enemies/EnemyBuildingsScript.h"
#include "enemies/MechanicalAIShooting.h"
#include "enemies/RampCartEnemyScript.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/motion/PathFollower.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/DataReader.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kEverywhere = 1e4f;  // m: a range that holds the whole level
constexpr int kUnhurt = 1 << 30;

// Index (0-based) of the level with the most enemies; the first of equals.
int busiestLevel() {
    const auto& levels = game::levelCatalog();
    std::size_t best = 0;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (levels[i].enemies.size() > levels[best].enemies.size())
            best = i;
    }
    return static_cast<int>(best);
}

// One play of a level, from the main menu's pick to the flight.
class Play {
  public:
    Play(int levelIndex, bool everyoneShoots)
        : store_(ew::SettingsStore::openInMemory()),
          scoped_(*store_),
          engine_(std::make_unique<ew::Engine>()),
          levelIndex_(levelIndex),
          everyoneShoots_(everyoneShoots) {
        game::addGameSystems(*engine_, false);
        game::registerGameScenes(*engine_);
        load();
    }

    void load() {
        game::GameConstants::reset();
        game::GameConstants::levelIndex = levelIndex_;
        if (game::XPManagerScript::instance() == nullptr) {
            auto& keeper = engine_->createObject("XPManager").addComponent<game::XPManagerScript>();
            keeper.CurrentLevel = levelIndex_ + 1;
        }
        engine_->scenes().loadSceneNow("GamePlayTPS");
        engine_->frame(kFrame);  // every start() has run
        lm_ = game::LevelManager::instance();
        follower_ = lm_->TDPlayer->getComponent<ew::PathFollower>();
        if (everyoneShoots_)
            provoke();
        // Past the first frames, which make the scene's first copies and caches.
        for (int i = 0; i < 30; ++i)
            engine_->frame(kFrame);
    }

    // Not inlined, so that a profiler can count the timed frames alone.
    [[gnu::noinline]] void frame() { engine_->frame(kFrame); }

    bool flightOver() const {
        return game::GameConstants::levelPart != 0 || follower_ == nullptr ||
               follower_->finished() || !lm_->TDPlayer->activeInHierarchy();
    }

    std::size_t components() const { return engine_->componentCount(); }
    std::size_t colliders() const { return ew::PhysicsWorld::of(*engine_)->colliderCount(); }
    std::size_t bodies() const { return ew::PhysicsWorld::of(*engine_)->bodyCount(); }

  private:
    // Every enemy of the level turns on the flying dragon, from wherever it stands.
    void provoke() {
        ew::Object& dragon = *lm_->TDPlayer;
        dragon.getComponent<game::PlayerStats>()->CurrentHealth = kUnhurt;
        ew::Object* enemies =
            lm_->levels[static_cast<std::size_t>(levelIndex_)]->findChild("Enemies");
        if (enemies == nullptr)
            return;
        for (std::size_t i = 0; i < enemies->childCount(); ++i) {
            ew::Object& e = enemies->child(i);
            if (auto* a = e.getComponent<game::ArcherEnemyController>()) {
                a->target = &dragon;
                a->alertRange = kEverywhere;
            }
            if (auto* b = e.getComponent<game::BuildingShootingScript>()) {
                b->target = &dragon;
                b->shootingRange = kEverywhere;
            }
            if (auto* m = e.getComponent<game::MechanicalAIShooting>()) {
                m->target = &dragon;
                m->shootingRange = kEverywhere;
            }
            if (auto* b = e.getComponent<game::EnemyBuildingsScript>()) {
                b->target = &dragon;
                b->shootingRange = kEverywhere;
            }
            if (auto* r = e.getComponent<game::RampCartEnemyScript>()) {
                r->target = &dragon;
                r->Range = kEverywhere;
            }
        }
    }

    std::unique_ptr<ew::SettingsStore> store_;
    ew::ScopedSettings scoped_;
    std::unique_ptr<ew::Engine> engine_;
    int levelIndex_;
    bool everyoneShoots_;
    game::LevelManager* lm_ = nullptr;
    ew::PathFollower* follower_ = nullptr;
};

void runFlight(benchmark::State& state, bool everyoneShoots) {
    ew::Log::setStderrEnabled(false);
    int levelIndex = 0;
    std::unique_ptr<Play> made;
    try {
        levelIndex = everyoneShoots ? busiestLevel() : 0;
        made = std::make_unique<Play>(levelIndex, everyoneShoots);
    } catch (const game::DataError& e) {  // the level files are being edited
        state.SkipWithError(e.what());
        return;
    }
    Play& play = *made;
    long reloads = 0;
    for (auto _ : state) {
        if (play.flightOver()) {
            state.PauseTiming();
            play.load();
            ++reloads;
            state.ResumeTiming();
        }
        play.frame();
    }
    state.counters["level"] = levelIndex + 1;
    state.counters["components"] = static_cast<double>(play.components());
    state.counters["colliders"] = static_cast<double>(play.colliders());
    state.counters["bodies"] = static_cast<double>(play.bodies());
    state.counters["reloads"] = static_cast<double>(reloads);
}

void BM_FlightFrame(benchmark::State& state) {
    runFlight(state, false);
}
BENCHMARK(BM_FlightFrame)->Unit(benchmark::kMicrosecond);

void BM_FlightFrameAllShooting(benchmark::State& state) {
    runFlight(state, true);
}
BENCHMARK(BM_FlightFrameAllShooting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
