/*
 * Drives the car levels with a bot and checks the outcome, time and remaining fuel that each run
 * reports. The tests in process share a fixture that adds the game's systems and scenes to a test
 * engine, and driveLevel then plays the level; the last test runs the program by its command line
 * and reads its output and exit code.
 */
#include <gtest/gtest.h>

#include "app/CarAutoplay.h"
#include "platform/core/Engine.h"
#include "scenes/SceneRegistry.h"
#include "support/RunGame.h"
#include "support/TestEngine.h"

namespace app {
namespace {

class DrivingRun : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        game::addGameSystems(t.engine(), false);
        game::registerGameScenes(t.engine());
    }
    ew::test::TestEngine t;
};

TEST_P(DrivingRun, TheBotCompletesTheLevelInOneToTwoMinutes) {
    const CarAutoplaySummary s = driveLevel(t.engine(), GetParam());
    EXPECT_EQ(s.outcome, "complete") << s.toJson();
    EXPECT_GT(s.seconds, 60) << s.toJson();
    EXPECT_LT(s.seconds, 130) << s.toJson();
    EXPECT_GT(s.fuel, 0) << s.toJson();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, DrivingRun, ::testing::Values(1, 2, 3, 4, 5));

// TEST_F works on this parameterised fixture as long as GetParam() is not called, so the level is
// passed directly. The tank lasts 1 / 0.018 = 55.6 s.
TEST_F(DrivingRun, WithNoInputALevelRunsDryAndStartsAgain) {
    CarAutoplaySettings watch;
    watch.act = false;
    const CarAutoplaySummary s = driveLevel(t.engine(), 2, watch);
    EXPECT_EQ(s.outcome, "out of fuel");
    // fuelController and the D-mode drain empty a full tank in 1 / 0.018 s.
    EXPECT_NEAR(s.seconds, 1 / 0.018, 0.5);
    EXPECT_EQ(t->scenes().activeSceneName(), "Gameplay");
}

TEST(DrivingCommandLine, AutoplayPrintsOneSummaryLine) {
    const std::string dir = ew::test::makeTempDir("drive");
    const ew::test::GameRun run =
        ew::test::runGame({"--headless", "--scene", "Gameplay", "--level", "1", "--autoplay",
                           "--data-dir", dir, "--log-level", "warning"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"scene\": \"Gameplay\", \"level\": 1, \"outcome\": \"complete\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"fuel\": "), std::string::npos);
    // Level 6 is outside the range, so the run has to end with exit code 2 and name the option.
    const ew::test::GameRun bad =
        ew::test::runGame({"--headless", "--scene", "Gameplay", "--level", "6"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--level"), std::string::npos);
}

}  // namespace
}  // namespace app
