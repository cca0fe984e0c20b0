/*
 * Drives the game's menus, tutorial and levels from a hook that runs before each frame.
 * beforeFrame() looks at the active scene and hands control to the menu, tutorial or level
 * handler, which presses named buttons that are on screen. The handlers share nextAction_, the
 * unscaled time before which presses are held back, and a scene load clears the per-level state.
 * In a level an Autoplay object does the playing; its outcome is counted into the run's totals,
 * which decide when finish() ends the run.
 */
#include "app/MenuBot.h"

#include <algorithm>

#include "game_state/GameConstants.h"
#include "game_state/SceneNames.h"
#include "menus/TutorialScript.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/EventSystem.h"

namespace app {

namespace {

// A different finger from kTapFinger, so menu clicks and the tutorial's ground tap have separate
// pointer ids.
constexpr int kClickFinger = 9;
constexpr int kTapFinger = 0;
constexpr double kBetweenClicks = 0.5;   // s of unscaled time after a menu click
constexpr double kBetweenAttacks = 2.5;  // s: the dragons' controls cool down for 2
constexpr double kRetryTap = 2.5;        // s before a tap that moved nothing is tried again

}  // namespace

std::string GameRunSummary::toJson() const {
    char buf[320];
    // The values are numbers and fixed words, so nothing here needs JSON escaping.
    std::snprintf(buf, sizeof buf,
                  "{\"run\": \"%s\", \"levels_played\": %d, \"levels_complete\": %d, "
                  "\"unlockedlevels\": %d, \"tutorial\": %s, \"frames\": %ld, \"seconds\": %.3f}",
                  finished ? "complete" : "unfinished", levelsPlayed, levelsComplete,
                  unlockedLevels, tutorialPlayed ? "true" : "false", frames, seconds);
    return buf;
}

// The limit grows by one kTimeLimit for each started group of five levels: 12 levels give (12 + 4)
// / 5 = 3, so 10800 s. For 0 the quotient is 0 and max() keeps one full limit. levelsToPlay_ must
// stay declared before timeLimit_, which is computed from it.
MenuBot::MenuBot(std::FILE* out, int levelsToPlay)
    : out_(out),
      levelsToPlay_(std::max(0, levelsToPlay)),
      timeLimit_(kTimeLimit * std::max(1, (levelsToPlay_ + kLevels - 1) / kLevels)) {}
MenuBot::~MenuBot() = default;

bool MenuBot::shown(ew::Engine& engine, const char* name) const {
    const ew::ui::EventSystem* ui = ew::ui::EventSystem::of(engine);
    return ui != nullptr && ui->screenCenterOf(name).has_value();
}

// False means that nothing was pressed and nextAction_ is unchanged, so callers can try several
// names in order of priority until one is on screen.
bool MenuBot::click(ew::Engine& engine, const char* name) {
    ew::ui::EventSystem* ui = ew::ui::EventSystem::of(engine);
    ew::InputSystem* input = ew::InputSystem::of(engine);
    if (ui == nullptr || input == nullptr)
        return false;
    const auto centre = ui->screenCenterOf(name);
    if (!centre)
        return false;
    input->pointerDown(kClickFinger, *centre);
    input->pointerUp(kClickFinger, *centre);
    nextAction_ = engine.time().unscaledTime + kBetweenClicks;
    return true;
}

void MenuBot::beforeFrame(ew::Engine& engine) {
    if (finished_)
        return;
    summary_.frames = static_cast<long>(engine.time().frameCount);
    summary_.seconds = engine.time().gameTime;
    // Running out of time ends the run through the same finish() as success; the summary tells the
    // two apart by the levels completed.
    if (engine.time().unscaledTime >= timeLimit_) {
        finish(engine);
        return;
    }
    // The load count is compared rather than the scene name, so loading the same scene again also
    // drops the old Autoplay. levelPlaying_ is kept, because the click that led here has just set
    // it.
    const std::uint64_t loads = engine.scenes().loadCount();
    if (loads != sceneLoads_) {
        sceneLoads_ = loads;
        level_.reset();
        levelReported_ = false;
        tutorialTask_ = -1;
        nextAction_ = engine.time().unscaledTime + kBetweenClicks;
    }
    const std::string& scene = engine.scenes().activeSceneName();
    // Comes before the wait below: the level bot needs its call on each frame, and inLevel()
    // applies nextAction_ only to its own button presses.
    if (scene == game::scene_names::kLevels) {
        inLevel(engine);
        return;
    }
    if (engine.time().unscaledTime < nextAction_)
        return;
    if (scene == game::scene_names::kTutorial)
        inTutorial(engine);
    else
        inMenu(engine);
}

void MenuBot::inMenu(ew::Engine& engine) {
    // The start-up scene: answer the prompt, then wait for the menu.
    if (click(engine, "YesButton"))
        return;
    // Notices first: they lie over the screens.
    if (click(engine, "FirstStartOkButton") || click(engine, "DailyOkButton"))
        return;
    if (shown(engine, "LevelButton1")) {
        const int unlocked = ew::settings().getInt(game::GameConstants::UnlockedLevels, 1);
        // The unlocked level caps the choice. After 7 levels played, a soak asks for 1 + 7 % 5 =
        // 3, but with only level 2 unlocked it plays 2.
        int level = std::clamp(unlocked, 1, kLevels);
        // A soak goes round the levels once they are open.
        if (levelsToPlay_ > 0)
            level = std::min(level, 1 + summary_.levelsPlayed % kLevels);
        const std::string name = "LevelButton" + std::to_string(level);
        if (click(engine, name.c_str()))
            levelPlaying_ = level;
        return;
    }
    if (click(engine, "PlayButton"))
        return;
    click(engine, "UpgradeBackButton");
}

void MenuBot::inTutorial(ew::Engine& engine) {
    game::TutorialScript* tutorial = game::TutorialScript::instance();
    if (tutorial == nullptr)
        return;
    summary_.tutorialPlayed = true;
    if (click(engine, "TutorialOkButton"))
        return;
    const double now = engine.time().unscaledTime;
    // Acts at once on a new task number, and repeats an unchanged one only after kRetryTap: a task
    // acted on at 10.0 s is tried again from 12.5 s.
    const bool moved = tutorial->tasks != tutorialTask_;
    if (!moved && now - lastTutorialStep_ < kRetryTap)
        return;
    tutorialTask_ = tutorial->tasks;
    lastTutorialStep_ = now;
    ew::InputSystem* input = ew::InputSystem::of(engine);
    switch (tutorial->tasks) {
        case 0:
            if (input != nullptr) {
                // A tap on the ground below the dragon.
                const ew::Vec2 at{input->screenSize().x * 0.5f, input->screenSize().y * 0.58f};
                input->pointerDown(kTapFinger, at);
                input->pointerUp(kTapFinger, at);
            }
            break;
        case 1:
            click(engine, "FireButton");
            break;
        case 3:
            click(engine, "BiteButton");
            break;
        case 4:
            click(engine, "TailButton");
            break;
        case 5:
            click(engine, "BreathButton");
            break;
        default:
            break;  // the timed tasks move on by themselves
    }
    // Overrides the shorter wait that click() set, since the next attack button would otherwise be
    // pressed during the cooldown.
    nextAction_ = now + (tutorial->tasks >= 3 ? kBetweenAttacks : kBetweenClicks);
}

void MenuBot::inLevel(ew::Engine& engine) {
    if (!level_) {
        // 0 means that no menu click chose a level, so the number comes from the game's own index,
        // which counts from 0.
        if (levelPlaying_ == 0)
            levelPlaying_ = game::GameConstants::levelIndex + 1;
        level_ = std::make_unique<Autoplay>(levelPlaying_);
    }
    if (!level_->finished()) {
        // An ad shown as the level starts sends the game to the background, which pauses it.
        if (engine.time().unscaledTime >= nextAction_ && click(engine, "ResumeButton"))
            return;
        level_->beforeFrame(engine);
        return;
    }
    // level_ stays set until the next scene load, so without this flag the level would be counted
    // again on each frame of the result screen.
    if (!levelReported_) {
        levelReported_ = true;
        const AutoplaySummary s = level_->summary();
        if (out_ != nullptr) {
            std::fprintf(out_, "%s\n", s.toJson().c_str());
            std::fflush(out_);
        }
        ++summary_.levelsPlayed;
        // Flags rather than a counter, so a level completed twice counts once. The range test
        // guards the array, as the number may have come from levelIndex.
        if (s.outcome == Outcome::Complete && levelPlaying_ >= 1 && levelPlaying_ <= kLevels)
            completed_[levelPlaying_ - 1] = true;
        summary_.levelsComplete =
            static_cast<int>(std::count(completed_, completed_ + kLevels, true));
        // A soak counts failed levels too; a normal run goes on until five different levels are
        // complete.
        if (levelsToPlay_ > 0 ? summary_.levelsPlayed >= levelsToPlay_
                              : summary_.levelsComplete == kLevels) {
            finish(engine);
            return;
        }
        nextAction_ = engine.time().unscaledTime + kBetweenClicks;
    }
    if (engine.time().unscaledTime < nextAction_)
        return;
    // The rate prompt lies over the result screen every third completion: later.
    if (click(engine, "RateCloseButton"))
        return;
    // Back to the menu through the result screen: its level button leads to the level
    // selection after a completion and to the main screen after a failure.
    if (!click(engine, "LevelButton"))
        click(engine, "UpgradeButton");
}

void MenuBot::finish(ew::Engine& engine) {
    summary_.frames = static_cast<long>(engine.time().frameCount);
    summary_.seconds = engine.time().gameTime;
    summary_.unlockedLevels = ew::settings().getInt(game::GameConstants::UnlockedLevels, 0);
    // Separate from finished_, which only says that the bot has stopped: a soak of two levels
    // stops normally and still reads "unfinished" here.
    summary_.finished = summary_.levelsComplete == kLevels;
    finished_ = true;
}

}  // namespace app
