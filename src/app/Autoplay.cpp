/*
 * Plays or merely watches a level, one call per frame, and keeps a running summary. beforeFrame()
 * retries State::init() until LevelView can read the scene, then observes, tests the stop
 * conditions and, if acting is on, feeds the planned control. Observing comes first so the summary
 * is current when the bot stops. Limits run on unscaled time, while planning and the reported
 * seconds use game time since init, so a pause or slow motion does not stretch the limits.
 */
#include "app/Autoplay.h"

#include <cstdio>

#include "app/AutoplayPlanner.h"
#include "app/ControlFeeder.h"
#include "app/LevelView.h"
#include "app/RunBot.h"
#include "combat/PlayerStats.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "scenes/LevelPick.h"

namespace app {

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Complete:
            return "complete";
        case Outcome::Failed:
            return "failed";
        case Outcome::None:
            break;
    }
    return "none";
}

// The scene name goes in unescaped, and the whole line has to fit in 319 characters.
std::string AutoplaySummary::toJson() const {
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "{\"scene\": \"%s\", \"level\": %d, \"outcome\": \"%s\", \"frames\": %ld, "
                  "\"seconds\": %.3f, \"coins\": %d, \"xp\": %d, \"health\": %d}",
                  scene.c_str(), level, outcomeName(outcome), frames, seconds, coins, xp, health);
    return buf;
}

struct Autoplay::State {
    int level = 1;
    AutoplaySettings settings;
    bool ready = false;
    LevelView view;
    std::unique_ptr<ControlFeeder> feeder;
    std::unique_ptr<AutoplayPlanner> planner;
    int lastPart = 0;

    // Bookkeeping.
    double firstCall = -1;  // unscaled time of the first beforeFrame
    std::uint64_t startFrame = 0;
    double startGameTime = 0;
    int xpAtStart = 0;
    double resultShownAt = -1;
    AutoplaySummary summary;

    bool init(ew::Engine& e);
    void observe(ew::Engine& e);
    DragonControl plan(double now);
};

// Fails without side effects on the counters while the view cannot be read, so it can be tried
// again next frame. On success it stores the starting values that observe() subtracts.
bool Autoplay::State::init(ew::Engine& e) {
    if (!view.read())
        return false;
    feeder = std::make_unique<ControlFeeder>(e);
    planner = std::make_unique<AutoplayPlanner>(view, *feeder);
    startFrame = e.time().frameCount;
    startGameTime = e.time().gameTime;
    // Experience carries over between levels, so the gain needs this base: 500 at the start and
    // 620 now report 120.
    if (const game::XPManagerScript* keeper = game::XPManagerScript::instance())
        xpAtStart = keeper->currentXP;
    summary.scene = e.scenes().activeSceneName();
    summary.level = level;
    return true;
}

void Autoplay::State::observe(ew::Engine& e) {
    view.watch(e.time().gameTime - startGameTime);
    // Counted from init, not from engine start: frame 120 at init and 300 now give 180.
    summary.frames = static_cast<long>(e.time().frameCount - startFrame);
    summary.seconds = e.time().gameTime - startGameTime;
    if (const game::LevelManager* manager = view.lm.get()) {
        summary.coins = manager->CurrentCoinsCollected;
        if (const game::PlayerHealth* health = manager->currentPartHealth())
            summary.health = health->health();
    }
    if (const game::XPManagerScript* keeper = game::XPManagerScript::instance())
        summary.xp = keeper->currentXP - xpAtStart;
    if (const game::GameHandler* h = view.handler.get()) {
        switch (h->outcome()) {
            case game::GameHandler::Outcome::Completed:
                summary.outcome = Outcome::Complete;
                break;
            case game::GameHandler::Outcome::Failed:
                summary.outcome = Outcome::Failed;
                break;
            case game::GameHandler::Outcome::None:
                summary.outcome = Outcome::None;
                break;
        }
        const ew::Object* panel = h->ResultPanel.get();
        // Only a panel visible in the hierarchy starts the settle time. Hiding it resets the mark
        // to -1, so a later showing waits the full time again.
        if (panel != nullptr && panel->activeInHierarchy()) {
            if (resultShownAt < 0)
                resultShownAt = e.time().unscaledTime;
        } else {
            resultShownAt = -1;
        }
    }
}

DragonControl Autoplay::State::plan(double now) {
    const int part = game::GameConstants::levelPart;
    // lastPart starts at 0, so beginning in part 0 releases nothing, while a start in another part
    // does so once.
    if (part != lastPart) {
        // The other part's controls are gone: lift every finger before using the new ones.
        feeder->releaseAll();
        lastPart = part;
    }
    // Once the level is decided the feeder gets an empty control, so the bot plays no further.
    if (summary.outcome != Outcome::None)
        return {};
    return planner->plan(part, now);
}

Autoplay::Autoplay(int level, AutoplaySettings settings) : s_(std::make_unique<State>()) {
    s_->level = level;
    s_->settings = settings;
    s_->summary.level = level;
    // A placeholder until init() reads the active scene's name; it remains if the level never
    // becomes readable.
    s_->summary.scene = game::scene_names::kLevels;
}

// Defined here because State is incomplete in the header and unique_ptr needs the full type to
// delete it.
Autoplay::~Autoplay() = default;

void Autoplay::beforeFrame(ew::Engine& engine) {
    State& s = *s_;
    if (finished_)
        return;
    if (s.firstCall < 0)
        s.firstCall = engine.time().unscaledTime;
    if (!s.ready) {
        s.ready = s.init(engine);
        if (!s.ready) {
            // Waiting for the scene counts against the time limit too, so a scene that never
            // becomes readable still ends the run.
            if (engine.time().unscaledTime - s.firstCall >= s.settings.timeLimit)
                finished_ = true;
            return;
        }
    }
    s.observe(engine);
    const double now = engine.time().unscaledTime;
    // With the default 2 seconds, a panel first seen at 50.0 ends the run at the first call from
    // 52.0 on.
    if (s.resultShownAt >= 0 && now - s.resultShownAt >= s.settings.settleSeconds) {
        finished_ = true;
        return;
    }
    if (now - s.firstCall >= s.settings.timeLimit) {
        finished_ = true;
        return;
    }
    // A watching bot still observes and can still finish; it only skips the input.
    if (!s.settings.act)
        return;
    s.feeder->feed(s.plan(engine.time().gameTime - s.startGameTime));
}

AutoplaySummary Autoplay::summary() const {
    return s_->summary;
}

AutoplaySummary playLevel(ew::Engine& engine, int level, const AutoplaySettings& settings,
                          float dt) {
    // The level has to be picked before the load, since the scene is built for the level chosen at
    // that moment.
    game::pickLevel(engine, level);
    engine.scenes().loadSceneNow(game::scene_names::kLevels);
    Autoplay bot(level, settings);
    runBot(engine, bot, dt);
    return bot.summary();
}

}  // namespace app
