// The top-down dragon: the level's full health, the health bar, hits, death and revive.
#include <algorithm>
#include <ostream>
#include <string>

#include "combat/PlayerStats.h"
#include "dragon/DragonFixture.h"
#include "dragon/TopDownController.h"
#include "platform/motion/Path.h"
#include "platform/motion/PathFollower.h"

namespace game::test {
namespace {

// Sets up a dragon with PlayerStats, an animator and a path follower, then sends it damage
// messages and reads the effects on the bar, the animator, the log and the flight. Starting the
// controller records the full health in GameConstants, and the bar divides by that value. A hit
// passes through the stats, which lead to the bar update and, at zero health, to the death; revive
// undoes the death and lets the follower go on.
class TopDown : public ::testing::Test {
  protected:
    void SetUp() override {
        // Starts at 1, so that finding 0 later proves the controller wrote it.
        GameConstants::levelPart = 1;
        bar = &w.addHealthBar();
        ew::Object& pathObject = w.t.make("Path");
        path = &pathObject.addComponent<ew::Path>();
        // A straight line much longer than any test flies, so the end of the path never plays a
        // part.
        path->points = {{0, 10, 0}, {0, 10, 1000}};

        w.engine().beginBuild();
        dragon = &w.t.make("TDPlayer");
        dragon->setTag("Player");
        stats = &dragon->addComponent<PlayerStats>();
        stats->character = Character::Player;
        stats->CurrentHealth = stats->MaxHealth = 50;
        anim = &w.addAnimator(*dragon);
        follower = &dragon->addComponent<ew::PathFollower>();
        controller = &dragon->addComponent<TopDownController>();
        controller->Anim = anim;
        w.engine().endBuild();
        follower->setPath(path);
        w.step();
    }
    float barX() const { return bar->transform().localScale().x; }
    void hit(int damage) { ew::sendMessage(*dragon, msg::TakeDamage{damage}); }

    DragonWorld w;
    ew::Object* bar = nullptr;
    ew::Path* path = nullptr;
    ew::Object* dragon = nullptr;
    PlayerStats* stats = nullptr;
    ew::Animator* anim = nullptr;
    ew::PathFollower* follower = nullptr;
    TopDownController* controller = nullptr;
};

TEST_F(TopDown, StartMarksThePartAndRecordsTheLevelsFullHealth) {
    EXPECT_EQ(GameConstants::levelPart, 0);
    EXPECT_EQ(GameConstants::PlayerMaxHealth, 50);
    EXPECT_EQ(controller->spline.get(), follower);
}

TEST_F(TopDown, AHitUpdatesTheBarAndPlaysTheReaction) {
    // A value other than 0 beforehand makes the later 0 prove that the hit set it; the fatal-hit
    // test does the same with "death".
    anim->setInteger("reactionID", 4);
    hit(13);
    EXPECT_FLOAT_EQ(barX(), 37.0f / 50.0f);  // 0.74
    EXPECT_EQ(bar->transform().localScale().y, 0.3f);
    EXPECT_EQ(bar->transform().localScale().z, 2.0f);
    EXPECT_TRUE(anim->getBool("React"));
    EXPECT_EQ(anim->getInteger("reactionID"), 0);
    EXPECT_TRUE(w.t.log().contains("Max: 50"));
}

TEST_F(TopDown, TwoHitsInOneSecondBothReact) {
    hit(5);
    ASSERT_TRUE(anim->getBool("React"));
    // Clears the trigger by hand, so the last check can pass only through the second hit, three
    // frames after the first.
    anim->resetTrigger("React");
    w.step(3);
    hit(5);
    EXPECT_TRUE(anim->getBool("React"));
}

TEST_F(TopDown, AFatalHitUpdatesTheBarFirstThenDiesAndStopsTheFlight) {
    w.runSeconds(0.5);
    anim->setInteger("death", 3);
    hit(80);
    const auto& lines = w.t.log().lines();
    // The bar update logs "Max: 50" and the death logs its own line, so their positions in the log
    // give the order. Both must be found before comparing, as a missing line would yield end().
    const auto max = std::find(lines.begin(), lines.end(), "Max: 50");
    const auto dead = std::find(lines.begin(), lines.end(), "Dragon is dead");
    ASSERT_NE(max, lines.end());
    ASSERT_NE(dead, lines.end());
    EXPECT_LT(max, dead);
    EXPECT_EQ(barX(), 0.0f);
    EXPECT_TRUE(anim->getBool("React"));
    EXPECT_EQ(anim->getInteger("death"), 0);
    EXPECT_TRUE(anim->getBool("deathTrigger"));
    EXPECT_TRUE(follower->isPaused());
    const ew::Vec3 where = dragon->transform().position();
    w.runSeconds(1.0);
    EXPECT_EQ(dragon->transform().position(), where);
}

TEST_F(TopDown, ReviveRestoresHealthAndBarAndFliesOnFromWhereItDied) {
    w.runSeconds(0.5);
    hit(80);
    w.runSeconds(1.0);
    // Read after a second of being dead, so the expected 5 units come from the half second after
    // the revive alone, at 10 units a second. The tolerance of 0.3 is less than two frames of
    // flight.
    const float travelled = follower->distanceTravelled();
    controller->revive();
    EXPECT_EQ(stats->CurrentHealth, 50);
    EXPECT_EQ(barX(), 1.0f);
    EXPECT_FALSE(anim->getBool("deathTrigger"));
    EXPECT_FALSE(anim->getBool("React"));
    EXPECT_FALSE(follower->isPaused());
    w.runSeconds(0.5);
    EXPECT_NEAR(follower->distanceTravelled(), travelled + 5.0f, 0.3f);
    hit(10);  // damage applies again
    EXPECT_EQ(stats->CurrentHealth, 40);
}

// The recorded 50 must survive three deaths and revives. Starting the ground controller switches
// levelPart to 1, but its own health of 80 must not replace the recorded value.
TEST_F(TopDown, TheFullHealthStaysTheSameOverRevivesAndTheGroundPart) {
    for (int i = 0; i < 3; ++i) {
        hit(100);
        controller->revive();
    }
    EXPECT_EQ(GameConstants::PlayerMaxHealth, 50);
    ew::Object& ground = w.t.make("TPSPlayer");
    ground.addComponent<PlayerStats>().CurrentHealth = 80;
    ground.addComponent<DragonController>();
    w.step();
    EXPECT_EQ(GameConstants::levelPart, 1);
    EXPECT_EQ(GameConstants::PlayerMaxHealth, 50);
}

// The bar is clamp(health / full health, 0, 1), and 0 without a full health. A bare division
// drew overkill as a negative bar, a raised health beyond the frame and 0 full health as
// infinity or NaN.
struct BarCase {
    const char* name;
    int health;
    int maxHealth;
    float x;
};
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class TopDownBar : public TopDown, public ::testing::WithParamInterface<BarCase> {};

// Writes the values directly instead of sending hits, which allows states such as a full health of
// -5. The divisor is the recorded GameConstants value, not the MaxHealth of the stats.
TEST_P(TopDownBar, ShowsTheClampedShare) {
    stats->CurrentHealth = GetParam().health;
    GameConstants::PlayerMaxHealth = GetParam().maxHealth;
    controller->UpdateHealthBar();
    EXPECT_FLOAT_EQ(barX(), GetParam().x);
    EXPECT_EQ(bar->transform().localScale().y, 0.3f);
}

// Unclamped, Overkill would be -10 / 20 = -0.5 and AboveFull 150 / 100 = 1.5. The last two rows
// have no positive full health to divide by and show an empty bar.
INSTANTIATE_TEST_SUITE_P(Shares, TopDownBar,
                         ::testing::Values(BarCase{"Share", 37, 50, 0.74f},
                                           BarCase{"Full", 50, 50, 1.0f},
                                           BarCase{"Overkill", -10, 20, 0.0f},
                                           BarCase{"AboveFull", 150, 100, 1.0f},
                                           BarCase{"NoFullHealth", 10, 0, 0.0f},
                                           BarCase{"NegativeFullHealth", 10, -5, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// 20 - 30 leaves -10 for the bar update, which draws it as 0; after the death the stored health is
// 0 rather than -10.
TEST_F(TopDown, AnOverkillHitKeepsItsMessageOrderAndShowsAnEmptyBar) {
    stats->CurrentHealth = 20;
    hit(30);  // "UpdateHealth" carries -10, then "OnDeath"
    EXPECT_EQ(barX(), 0.0f);
    EXPECT_EQ(stats->CurrentHealth, 0);
    EXPECT_TRUE(GameConstants::GameOver);
}

// No health bar is added here, so hit and revive must get by without one. The final 30 is the
// health the dragon started with.
TEST(TopDownAlone, WithoutALevelControllerTheBarStepDoesNothing) {
    DragonWorld w;
    ew::Object& dragon = w.t.make("TDPlayer");
    dragon.addComponent<PlayerStats>().CurrentHealth = 30;
    auto& controller = dragon.addComponent<TopDownController>();
    w.step();
    ew::sendMessage(dragon, msg::TakeDamage{10});
    controller.revive();
    EXPECT_EQ(dragon.getComponent<PlayerStats>()->CurrentHealth, 30);
}

}  // namespace
}  // namespace game::test
