/*
 * Tests the bot that plays the levels, from whole runs down to single controls. The first two
 * suites start the game as a process with --autoplay, parse the JSON summary from its output and
 * compare it with the settings left in the data folder. The idle suite calls playLevel() in this
 * process with acting switched off, to show that a level is not won by itself. The feeder tests
 * load level 1, send a DragonControl through ControlFeeder and look at the dragon's scripts, and
 * the last test fixes the form of the summary line that the first suites read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "LevelControlsTest.h"
#include "app/Autoplay.h"
#include "app/ControlFeeder.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonController.h"
#include "dragon/TapToShootScript.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"
#include "support/RunGame.h"
#include "support/TestEngine.h"

namespace app {
namespace {

using nlohmann::json;

// The bot's summary: the last line of the run's output that holds a JSON object.
json summaryOf(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '{')
            last = line;
    }
    // Gives a null value when there is no such line and a discarded one, without throwing, when
    // the line does not parse. is_object() is false for both, so callers test that first.
    return last.empty() ? json() : json::parse(last, nullptr, false);
}

json playByBot(int level, const std::string& dataDir) {
    const auto run = ew::test::runGame(
        {"--headless", "--autoplay", "--level", std::to_string(level), "--data-dir", dataDir}, 240);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return summaryOf(run.out);
}

// What a data folder holds after a run. xp and keeperXp are stored under separate keys and have to
// agree after each level.
struct Saved {
    int unlocked, coins, xp, keeperXp;
};

Saved savedIn(const std::string& dataDir) {
    auto store = ew::SettingsStore::open(dataDir);
    // The fallbacks describe a new player: level 1 unlocked and nothing earned.
    return {store->getInt("unlockedlevels", 1), store->getInt("coins", 0), store->getInt("XP", 0),
            store->getInt("currentXP", 0)};
}

// ---- the bot plays each level to its gem (one process per level, so they run side by side) --

class BotPlaysLevel : public ::testing::TestWithParam<int> {};

TEST_P(BotPlaysLevel, ReachesTheGemWithTheDragonAlive) {
    const int level = GetParam();
    const std::string dir = ew::test::makeTempDir("bot" + std::to_string(level));
    const json s = playByBot(level, dir);
    ASSERT_TRUE(s.is_object()) << "no summary line";
    EXPECT_EQ(s["scene"], "GamePlayTPS");
    EXPECT_EQ(s["level"], level);
    EXPECT_EQ(s["outcome"], "complete");
    EXPECT_GT(s["health"].get<int>(), 0);
    // A flight of one to two minutes, then the ground part, at the fixed 1/60 s frame.
    const double seconds = s["seconds"].get<double>();
    EXPECT_GT(seconds, 90.0);
    EXPECT_LT(seconds, 300.0);
    // At 60 frames a second a run of 150 s has 9000 frames; the 2 leaves room for rounding.
    EXPECT_NEAR(s["frames"].get<double>(), seconds * 60, 2);
    EXPECT_GT(s["xp"].get<int>(), 0);
    // A fresh data folder holds exactly this play's rewards.
    const Saved saved = savedIn(dir);
    EXPECT_EQ(saved.coins, s["coins"].get<int>());
    EXPECT_EQ(saved.xp, s["xp"].get<int>());
    // A fresh folder has only level 1 unlocked, so completing level 1 gives 2, while completing
    // level 3 leaves the value at 1.
    EXPECT_EQ(saved.unlocked, level == 1 ? 2 : 1);  // only the highest unlocked level unlocks
    std::filesystem::remove_all(dir);
}

// Range leaves out its upper end, so this makes levels 1 to 5.
INSTANTIATE_TEST_SUITE_P(Levels, BotPlaysLevel, ::testing::Range(1, 6),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The four runs share one folder, each starting from what the last one saved, so they must be
// played in order and cannot be split into separate tests.
TEST(BotProgress, LevelsOneToFourInOrderUnlockTheFifthAndBankEverything) {
    const std::string dir = ew::test::makeTempDir("botprogress");
    int coins = 0;
    int xp = 0;
    for (int level = 1; level <= 4; ++level) {
        const json s = playByBot(level, dir);
        ASSERT_TRUE(s.is_object()) << "level " << level << ": no summary line";
        ASSERT_EQ(s["outcome"], "complete") << "level " << level;
        // A summary covers one play only, so totals are kept here to compare with the store, which
        // adds up over the runs.
        coins += s["coins"].get<int>();
        xp += s["xp"].get<int>();
        const Saved saved = savedIn(dir);
        EXPECT_EQ(saved.unlocked, level + 1) << "after level " << level;
        EXPECT_EQ(saved.coins, coins) << "after level " << level;
        EXPECT_EQ(saved.xp, saved.keeperXp) << "after level " << level;
        EXPECT_EQ(saved.xp, xp) << "after level " << level;
    }
    EXPECT_EQ(savedIn(dir).unlocked, 5);
    std::filesystem::remove_all(dir);
}

// ---- the same levels with nobody at the controls ----

class IdleLevel : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // GameConstants is static and outlives an engine, so values left by an earlier test in
        // this process have to be cleared first.
        game::GameConstants::reset();
        game::addGameSystems(t.engine(), false);
        game::registerGameScenes(t.engine());
    }
    ew::test::TestEngine t;
};

TEST_P(IdleLevel, IsFailedOrNeverReachesTheGem) {
    const int level = GetParam();
    AutoplaySettings watchOnly;
    // The bot leaves the controls alone. The time limit ends a level that is neither lost nor
    // completed, which is why the check below rules out only Complete.
    watchOnly.act = false;
    watchOnly.timeLimit = 240;
    const AutoplaySummary s = playLevel(t.engine(), level, watchOnly);
    EXPECT_NE(s.outcome, Outcome::Complete);
    EXPECT_EQ(s.coins, 0);
    const game::LevelManager* lm = game::LevelManager::instance();
    ASSERT_NE(lm, nullptr);
    // Level numbers start at 1 and the array at 0, so level 5 is at index 4.
    const ew::Object* gem = lm->levels[static_cast<std::size_t>(level - 1)]->findChild("GoalGem");
    ASSERT_NE(gem, nullptr);
    EXPECT_TRUE(gem->activeSelf()) << "the gem was picked up";
    // Without a win nothing is saved: the store still reads as a new player's.
    EXPECT_EQ(t.settings().getInt("unlockedlevels", 1), 1);
    EXPECT_EQ(t.settings().getInt("coins", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, IdleLevel, ::testing::Values(1, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// ---- the feeder: what a DragonControl does to the level's controls ----

class Feeder : public LevelControlsTest {
  protected:
    void SetUp() override {
        LevelControlsTest::SetUp();
        feeder = std::make_unique<ControlFeeder>(t.engine());
    }
    // The control is fed before the step that reads it and again in each frame, so a count above 1
    // means a control that is held down.
    void feed(const DragonControl& c, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            feeder->feed(c);
            t.step();
        }
    }
    ew::Vec2 centreOf(const char* element) {
        auto at = ew::ui::EventSystem::of(t.engine())->screenCenterOf(element);
        EXPECT_TRUE(at.has_value()) << element;
        // A missing element is recorded as a failure and gives a default point, so the empty
        // optional is never dereferenced.
        return at.value_or(ew::Vec2{});
    }
    // Takes the level from the flight to the ground part, where the stick and the attack buttons
    // are tested.
    void toGroundPart() {
        lm->ChangeMode();
        t.step(2);
    }

    std::unique_ptr<ControlFeeder> feeder;
    const ew::Vec2 ground{640, 420};  // open ground below the dragon
};

TEST_F(Feeder, OnlyTheOpenScreenReadsAsTheGroundArea) {
    EXPECT_TRUE(feeder->onGroundArea(ground));
    EXPECT_TRUE(feeder->onGroundArea({400, 40}));  // over the counters: they take no taps
    EXPECT_FALSE(feeder->onGroundArea(centreOf("DiveButton")));
    EXPECT_FALSE(feeder->onGroundArea(centreOf("FireButton")));
    EXPECT_FALSE(feeder->onGroundArea(centreOf("PauseButton")));
    // Points off the screen are not ground either, although no control lies there.
    EXPECT_FALSE(feeder->onGroundArea({-5, 300}));
    EXPECT_FALSE(feeder->onGroundArea({640, 9000}));
}

TEST_F(Feeder, ATapShootsAFireballAndStartsTheCoolDown) {
    auto& shooter = onFlyer<game::TapToShootScript>();
    ASSERT_TRUE(shooter.canShoot);
    DragonControl tap;
    tap.tap = ground;
    feed(tap);
    // The shot does not leave at once, so empty controls are fed for up to 30 frames, half a
    // second, until canShoot drops.
    for (int i = 0; i < 30 && shooter.canShoot; ++i)
        feed({});
    EXPECT_FALSE(shooter.canShoot) << "no fireball left the mouth";
    EXPECT_NE(t->findObject("Fireball"), nullptr);
}

TEST_F(Feeder, AHoldAimsTheBreathAndLiftingTheFingerEndsIt) {
    auto& breath = onFlyer<game::DragToBreatheFireScript>();
    DragonControl toggle;
    toggle.fireButton = true;
    // One press switches the breath on; only then does holding a finger down aim it.
    feed(toggle);
    ASSERT_TRUE(breath.breathFireEnabled);
    DragonControl hold;
    hold.hold = ground;
    feed(hold, 20);
    EXPECT_TRUE(breath.canRaycast);
    ASSERT_TRUE(breath.DragonFire);
    EXPECT_TRUE(breath.DragonFire->activeSelf());
    // The meter is full at 1, so any value below that shows that the held breath uses it up.
    EXPECT_LT(breath.FireMeter->fillAmount(), 1.0f);
    // The drag's release is no tap: no fireball comes of it.
    feed({}, 2);
    EXPECT_FALSE(breath.DragonFire->activeSelf());
    // A shot would have started the cool-down and cleared canShoot, so true means that none was
    // fired.
    EXPECT_TRUE(onFlyer<game::TapToShootScript>().canShoot);
}

TEST_F(Feeder, TheDiveButtonArmsTheDive) {
    auto& dive = onFlyer<game::DiveAttackScript>();
    DragonControl press;
    press.diveButton = true;
    feed(press);
    // The dive may already have begun in the frame that was fed, so either being armed or having
    // left the cruise will do.
    EXPECT_TRUE(dive.canDiveAttack || !dive.cruising());
}

TEST_F(Feeder, TheStickDrivesTheAxesAndLetsGoWhenCentred) {
    toGroundPart();
    ew::InputSystem& input = *ew::InputSystem::of(t.engine());
    const struct {
        ew::Vec2 stick;
        float horizontal, vertical;
    } cases[] = {
        {{0, 1}, 0, 1},
        {{1, 0}, 1, 0},
        {{-0.5f, 0.5f}, -0.5f, 0.5f},
        {{0, 0}, 0, 0},
    };
    // The cases run in order on one feeder. The centred stick comes last, right after (-0.5, 0.5),
    // so axes at zero show that the earlier push has been let go.
    for (const auto& c : cases) {
        DragonControl control;
        control.stick = c.stick;
        feed(control, 2);
        EXPECT_NEAR(input.getAxis(ew::Axis::Horizontal), c.horizontal, 0.02f)
            << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(input.getAxis(ew::Axis::Vertical), c.vertical, 0.02f)
            << c.stick.x << "," << c.stick.y;
    }
}

TEST_F(Feeder, TheAttackButtonsAttackOncePerCoolDown) {
    toGroundPart();
    auto& dragon = *lm->TPSPlayer->getComponent<game::DragonController>();
    const struct {
        // Pointers to members pair each button with the hit box it must switch on, so one loop
        // body serves all three attacks.
        bool DragonControl::*button;
        ew::Ref<ew::Collider> game::HitBoxes::*hitBox;
    } cases[] = {
        {&DragonControl::bite, &game::HitBoxes::BiteHitbox},
        {&DragonControl::tail, &game::HitBoxes::TailHitBox},
        {&DragonControl::breath, &game::HitBoxes::fireBreathTrigger},
    };
    for (const auto& c : cases) {
        feed({}, 180);  // past the cool-down and the previous attack
        ASSERT_TRUE(dragon.canAttack);
        DragonControl press;
        press.*c.button = true;
        feed(press);
        // A single fed frame is enough for the attack to start: the cool-down begins and the
        // matching hit box is on.
        EXPECT_FALSE(dragon.canAttack);
        EXPECT_TRUE((dragon.HitColliders.*c.hitBox)->enabled());
    }
}

// ---- the summary line ----

TEST(AutoplaySummary, IsOneJsonObjectWithTheRunsFigures) {
    const struct {
        Outcome outcome;
        const char* name;
    } cases[] = {
        {Outcome::Complete, "complete"}, {Outcome::Failed, "failed"}, {Outcome::None, "none"}};
    for (const auto& c : cases) {
        AutoplaySummary s;
        s.scene = "GamePlayTPS";
        s.level = 3;
        s.outcome = c.outcome;
        s.frames = 9000;
        s.seconds = 150.0;
        s.coins = 4;
        s.xp = 120;
        s.health = 77;
        const std::string line = s.toJson();
        // summaryOf() reads the output line by line and parses a single line, so a summary broken
        // over several could not be read back.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const json j = json::parse(line);
        // All eight fields are checked below, so a field added to the summary fails here until it
        // gets a check of its own.
        EXPECT_EQ(j.size(), 8u);
        EXPECT_EQ(j["scene"], "GamePlayTPS");
        EXPECT_EQ(j["level"], 3);
        EXPECT_EQ(j["outcome"], c.name);
        EXPECT_EQ(j["frames"], 9000);
        EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 150.0);
        EXPECT_EQ(j["coins"], 4);
        EXPECT_EQ(j["xp"], 120);
        EXPECT_EQ(j["health"], 77);
    }
}

}  // namespace
}  // namespace app
