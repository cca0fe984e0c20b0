// Level 1 of the test levels played from start to finish with tests/data/input/
// level1_complete.json: the dragon flies its path, a lobbed shell of the enemy building hits it
// (150 -> 142), a tap kills the archer ahead (+6 XP), the mode change hands the ground dragon
// the 142, a mine takes 10 more, a bite fells the shooting building (+12 XP) whose coin flies to
// the dragon, and the walk ends on the goal gem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/motion/PathFollower.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "playthrough/Playthrough.h"
#include "support/RunGame.h"

namespace game::test {
namespace {

constexpr const char* kScript = "input/level1_complete.json";
constexpr int kFlightHealth = 150;  // 100 scaled at player level 1
constexpr int kAfterShell = 142;    // the enemy building's one hit of 8
constexpr int kAfterMine = 132;     // the mine's 10
constexpr int kArcherXP = 6;        // 5 + truncate(0.2 * 5)
constexpr int kRunXP = 18;          // archer 6 + shooting building 10 + truncate(0.2 * 10)

// ---- the real executable ----

// The log lines of a run, without the time and level in front.
std::vector<std::string> logLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("] ");
        lines.push_back(at == std::string::npos ? line : line.substr(at + 2));
    }
    return lines;
}

struct SavedCase {
    const char* name;
    int unlockedBefore;  // -1: not saved yet
    int coinsBefore;
    int xpBefore;  // "currentXP", which the keeper loads
    int unlockedAfter;
    int coinsAfter;
    int xpAfter;
};

void PrintTo(const SavedCase& c, std::ostream* os) {
    *os << c.name;
}

// Completing level 1 raises "unlockedlevels" only while level 1 is the highest unlocked one;
// the coins add to what was saved, and "XP" copies the keeper's experience.
const SavedCase kSavedCases[] = {
    {"FreshInstall", -1, 0, 0, 2, 1, kRunXP},
    {"FirstLevelOnlyUnlocked", 1, 50, 0, 2, 51, kRunXP},
    {"ReplayOfAnEarlierLevel", 3, 40, 100, 3, 41, 100 + kRunXP},
};

class LevelOneExecutable : public ::testing::TestWithParam<SavedCase> {
  protected:
    void SetUp() override {
        dir_ = ew::test::makeTempDir("level1-run");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

TEST_P(LevelOneExecutable, ScriptedPlaySavesWhatTheCompletionEarns) {
    const SavedCase& c = GetParam();
    {
        auto store = ew::SettingsStore::open(dir_);
        if (c.unlockedBefore >= 0)
            store->setInt("unlockedlevels", c.unlockedBefore);
        store->setInt("coins", c.coinsBefore);
        store->setInt("currentXP", c.xpBefore);
    }
    // The app reads its levels from $EW_ASSETS/levels.
    ASSERT_EQ(setenv("EW_ASSETS", testData().c_str(), 1), 0);
    const ew::test::GameRun run = ew::test::runGame(
        {"--headless", "--level", "1", "--seconds", "30", "--log-level", "debug", "--data-dir",
         dir_.string(), "--input", (testData() / kScript).string()});
    unsetenv("EW_ASSETS");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    auto store = ew::SettingsStore::open(dir_);
    EXPECT_EQ(store->getInt("unlockedlevels", -1), c.unlockedAfter);
    EXPECT_EQ(store->getInt("coins", -1), c.coinsAfter);
    EXPECT_EQ(store->getInt("XP", -1), c.xpAfter);
    EXPECT_EQ(store->getInt("currentXP", -1), c.xpAfter);
    EXPECT_EQ(store->getInt("currentLevel", -1), 1);

    // The story of the run, in order (the hits' lines are debug lines): the shell hit in flight,
    // the fireball's hit, the mine on the ground (the carried-over 142 less 10), the gem.
    const std::vector<std::string> lines = logLines(dir_ / "emberwing.log");
    const std::vector<std::string> story = {"Max: 150", "name: TDCamera",
                                            "current: 132    Max: 150", "in trigger"};
    auto at = lines.begin();
    for (const std::string& step : story) {
        at = std::find(at, lines.end(), step);
        ASSERT_NE(at, lines.end()) << "missing, or out of order: " << step;
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "in trigger"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Dragon is dead"), 0);
}

INSTANTIATE_TEST_SUITE_P(Saved, LevelOneExecutable, ::testing::ValuesIn(kSavedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelOneExecutableInput, BadEventStopsTheRunNamingIt) {
    const std::string dir = ew::test::makeTempDir("level1-bad");
    const std::filesystem::path file = std::filesystem::path(dir) / "bad.json";
    std::ofstream(file) << R"([{"t": 1, "type": "axis", "name": "Vertical", "value": 1},
                              {"t": 2, "type": "axis", "name": "Sideways", "value": 1}])";
    ASSERT_EQ(setenv("EW_ASSETS", testData().c_str(), 1), 0);
    const ew::test::GameRun run = ew::test::runGame({"--headless", "--level", "1", "--seconds", "3",
                                                     "--data-dir", dir, "--input", file.string()});
    unsetenv("EW_ASSETS");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("event 1"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Sideways"), std::string::npos) << run.err;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// ---- the same script in process, watched frame by frame ----

class LevelOneTimeline : public Playthrough {
  protected:
    void SetUp() override {
        Playthrough::SetUp();
        play(kScript);
        start(1);
        ASSERT_FALSE(HasFatalFailure());
        const auto all = enemies();
        ASSERT_EQ(all.size(), 4u);
        building = all[0];
        archer = all[1];
        groundBuilding = all[3];
    }
    ew::Object* building = nullptr;
    ew::Object* archer = nullptr;
    ew::Object* groundBuilding = nullptr;
};

TEST_F(LevelOneTimeline, FlightFollowsThePathAndTheTapKillsTheArcher) {
    frame();
    ew::PathFollower* follower = lm->TDPlayer->getComponent<ew::PathFollower>();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->path(), lm->paths[0].get());
    EXPECT_EQ(flightStats().CurrentHealth, kFlightHealth);
    EXPECT_EQ(GameConstants::PlayerMaxHealth, kFlightHealth);
    EXPECT_EQ(archer->getComponent<EnemyStats>()->CurrentHealth, 9);  // 8 scaled by 1.2

    // The path runs straight along +z at 17 m, 8 m/s.
    runUntil(1.0);
    float lastZ = lm->TDPlayer->transform().position().z;
    for (int i = 0; i < 30; ++i) {
        frame();
        const ew::Vec3 p = lm->TDPlayer->transform().position();
        EXPECT_NEAR(p.x, 0, 1e-3);
        EXPECT_NEAR(p.y, 17, 1e-3);
        EXPECT_NEAR(p.z - lastZ, 8 * ew::test::TestEngine::kFrame, 1e-3);
        lastZ = p.z;
    }
    // The tap at 7 s sends a fireball down the path; its blast sweeps on to the archer.
    ASSERT_TRUE(
        runUntil(8.0, [&] { return archer->getComponent<EnemyStats>()->CurrentHealth <= 0; }));
    EXPECT_EQ(keeper().currentXP, kArcherXP);
    EXPECT_EQ(lm->XPText->text, std::to_string(kArcherXP));
    EXPECT_TRUE(t.log().contains("name: TDCamera"));
    // Nothing else in the sweep's way was touched.
    EXPECT_EQ(building->getComponent<EnemyStats>()->CurrentHealth,
              building->getComponent<EnemyStats>()->MaxHealth);
    EXPECT_EQ(groundBuilding->getComponent<EnemyStats>()->CurrentHealth,
              groundBuilding->getComponent<EnemyStats>()->MaxHealth);

    ASSERT_TRUE(runUntil(12.0, [&] { return flightStats().CurrentHealth < kFlightHealth; }));
    EXPECT_EQ(flightStats().CurrentHealth, kAfterShell);
    EXPECT_TRUE(t.log().contains("Max: 150"));
}

TEST_F(LevelOneTimeline, ModeChangeHandsTheFlightHealthToTheGroundDragon) {
    ASSERT_TRUE(runUntil(20.0, [&] { return GameConstants::levelPart == 1; }));
    const ew::Object* start = lm->PlayerPositionTP.get();
    ASSERT_EQ(start, &level().child(0));
    EXPECT_EQ(groundStats().CurrentHealth, kAfterShell);
    EXPECT_EQ(flightStats().CurrentHealth, kAfterShell);
    EXPECT_EQ(GameConstants::PlayerMaxHealth, kFlightHealth);
    EXPECT_TRUE(lm->TPSObject->activeSelf());
    EXPECT_TRUE(lm->TPSControl->activeSelf());
    EXPECT_FALSE(lm->TDObject->activeSelf());
    EXPECT_FALSE(lm->TDControls->activeSelf());
    const ew::Vec3 at = lm->TPSPlayer->transform().position();
    EXPECT_NEAR(at.x, start->transform().position().x, 1e-3);
    EXPECT_NEAR(at.z, start->transform().position().z, 1e-3);
    // The mode change happened behind the black screen: the trigger is entered about 14 s in,
    // and the swap waits 2 s of game time.
    EXPECT_GT(now(), 15.9);
}

TEST_F(LevelOneTimeline, WalkToTheGemCompletesAndTheResultFollowsTwoRealSecondsLater) {
    ASSERT_TRUE(runUntil(20.0, [&] { return GameConstants::levelPart == 1; }));
    const float startZ = lm->TPSPlayer->transform().position().z;

    // The walk starts with the first axis event at 17 s; the mine is waiting at 47.
    ASSERT_TRUE(runUntil(20.0, [&] { return groundStats().CurrentHealth < kAfterShell; }));
    EXPECT_EQ(groundStats().CurrentHealth, kAfterMine);
    EXPECT_GT(lm->TPSPlayer->transform().position().z, startZ + 5);

    // The bite at 19.5 fells the shooting building; its coin comes to the dragon.
    ASSERT_TRUE(runUntil(
        20.0, [&] { return groundBuilding->getComponent<EnemyStats>()->CurrentHealth <= 0; }));
    EXPECT_EQ(keeper().currentXP, kRunXP);
    ASSERT_TRUE(runUntil(24.0, [&] { return lm->CurrentCoinsCollected == 1; }));
    EXPECT_EQ(lm->CoinText->text, "1");

    ASSERT_TRUE(runUntil(28.0, [&] { return handler->outcomePendingOrShown(); }));
    const double completedAt = now();
    EXPECT_EQ(handler->outcome(), GameHandler::Outcome::Completed);
    EXPECT_TRUE(t.log().contains("in trigger"));
    // Progress is written in the frame the completion is acted on, before the result screen.
    EXPECT_FALSE(resultShown());
    EXPECT_EQ(t.settings().getInt("unlockedlevels", -1), 2);
    EXPECT_EQ(t.settings().getInt("coins", -1), 1);
    EXPECT_EQ(t.settings().getInt("XP", -1), kRunXP);
    EXPECT_EQ(t.settings().getInt("currentXP", -1), kRunXP);

    ASSERT_TRUE(runUntil(completedAt + 3, [&] { return resultShown(); }));
    EXPECT_NEAR(now() - completedAt, GameHandler::kResultDelaySeconds,
                ew::test::TestEngine::kFrame + 1e-6);
    EXPECT_EQ(handler->Header->sprite, handler->LCText);
    EXPECT_EQ(GameConstants::MenuPanelNo, 1);
    // Nothing is banked twice while the screen is up.
    runUntil(now() + 2);
    EXPECT_EQ(t.settings().getInt("coins", -1), 1);
    EXPECT_EQ(t.settings().getInt("unlockedlevels", -1), 2);
    EXPECT_EQ(t.log().count("in trigger"), 1);
}

}  // namespace
}  // namespace game::test
