// The dive: arming, the depth chosen by the first report, the strike and the climb back.
#include <algorithm>
#include <ostream>
#include <string>

#include "dragon/DiveAttackScript.h"
#include "dragon/DragonFixture.h"

namespace game::test {
namespace {

constexpr float kCruise = 10.0f;

// A dragon flying at height 10 with a detection volume reaching down to the ground and a
// strike box, both carried by a kinematic body.
class Dive : public ::testing::Test {
  protected:
    void SetUp() override {
        dragon = &w.t.make("Dragon");
        dragon->setTag("Player");
        dragon->transform().setPosition({0, kCruise, 0});
        dragon->addComponent<ew::RigidBody>().setKinematic(true);
        auto& detect = dragon->addComponent<ew::BoxCollider>(ew::Vec3{4, 30, 4});
        detect.setTrigger(true);
        anim = &w.addAnimator(*dragon);
        ew::Object& box = w.t.make("HitBox", dragon);
        hitBox = &box.addComponent<ew::BoxCollider>(ew::Vec3{2, 2, 2});
        hitBox->setTrigger(true);
        hitBox->setEnabled(false);
        dive = &dragon->addComponent<DiveAttackScript>();
        dive->HitBox = hitBox;
        w.step();
    }
    float y() const { return dragon->transform().position().y; }

    // Runs until the dive is over, noting the lowest and highest heights and how long the
    // strike box was on.
    struct Track {
        float lowest = 1e9f, highest = -1e9f;
        double strikeStart = -1, strikeEnd = -1;
    };
    Track runDive(double seconds = 6) {
        Track t;
        const double end = w.gameTime() + seconds;
        while (w.gameTime() < end) {
            w.step();
            t.lowest = std::min(t.lowest, y());
            t.highest = std::max(t.highest, y());
            if (hitBox->enabled() && t.strikeStart < 0)
                t.strikeStart = w.gameTime();
            if (!hitBox->enabled() && t.strikeStart >= 0 && t.strikeEnd < 0) {
                t.strikeEnd = w.gameTime();
            }
        }
        return t;
    }

    DragonWorld w;
    ew::Object* dragon = nullptr;
    ew::Animator* anim = nullptr;
    ew::BoxCollider* hitBox = nullptr;
    DiveAttackScript* dive = nullptr;
};

TEST_F(Dive, TakesItsOwnAnimatorWhenNoneIsAssigned) {
    EXPECT_EQ(dive->Anim.get(), anim);
}

TEST_F(Dive, ArmedWithNothingInsideKeepsCruising) {
    dive->DiveAttack();
    w.runSeconds(2);
    EXPECT_TRUE(dive->canDiveAttack);
    EXPECT_FALSE(dive->startDive);
    EXPECT_EQ(y(), kCruise);
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 3.0f);
    w.step(3);
    EXPECT_FALSE(dive->canDiveAttack);
    EXPECT_TRUE(dive->startDive || dive->flyUp || y() < kCruise);
}

TEST_F(Dive, NotArmedDoesNotDive) {
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 3.0f);
    w.runSeconds(2);
    EXPECT_EQ(y(), kCruise);
    EXPECT_FALSE(dive->startDive);
}

struct TargetCase {
    const char* name;
    const char* tag;
    float mark;    // height of the target's first child
    float bottom;  // lowest height of the dive
    bool logsEnemy;
};
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class DiveAt : public Dive, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(DiveAt, GoesToItsDepthStrikesTwoSecondsAndClimbsBackExactly) {
    const TargetCase& c = GetParam();
    ew::Object& target = w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, c.mark, "Archer");
    target.setTag(c.tag);
    dive->DiveAttack();
    const Track t = runDive();
    EXPECT_FLOAT_EQ(t.lowest, c.bottom);
    EXPECT_EQ(y(), kCruise);  // exactly the starting height
    EXPECT_FALSE(dive->startDive);
    EXPECT_FALSE(dive->flyUp);
    ASSERT_GE(t.strikeStart, 0);
    ASSERT_GE(t.strikeEnd, 0);
    EXPECT_NEAR(t.strikeEnd - t.strikeStart, 2.0, 2.5 / 60);
    EXPECT_EQ(w.t.log().contains(std::string("tag: ") + c.tag + "  name: Archer"), true);
    EXPECT_EQ(w.t.log().contains("in can dive Enemy"), c.logsEnemy);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DiveAt,
    ::testing::Values(TargetCase{"EnemyMark", "Enemy", 3.0f, 3.0f, true},
                      TargetCase{"NotAnEnemy", "Untagged", 3.0f, kCruise - 2.0f, false},
                      // A mark above: the first step goes up toward it and the strike begins.
                      TargetCase{"EnemyMarkAbove", "Enemy", 15.0f, kCruise, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An enemy without a mark gets the depth of any other target: the dive happens when asked,
// and no later contact starts one the player did not ask for.
TEST_F(Dive, AnEnemyWithoutAMarkGetsTheDefaultDepth) {
    ew::Object& enemy = w.t.make("Bare");
    enemy.setTag("Enemy");
    enemy.transform().setPosition({0, 0.5f, 0});
    enemy.addComponent<ew::BoxCollider>(ew::Vec3{1, 1, 1});
    dive->DiveAttack();
    const Track t = runDive();
    EXPECT_FALSE(dive->canDiveAttack) << "the arming is used up";
    EXPECT_FLOAT_EQ(t.lowest, kCruise - 2.0f);
    EXPECT_EQ(y(), kCruise);
    ASSERT_GE(t.strikeStart, 0);
    EXPECT_TRUE(w.t.log().contains("in can dive Enemy"));

    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 3.0f, "Later");
    const Track later = runDive(3);
    EXPECT_EQ(later.lowest, kCruise) << "no dive without a new arming";
}

TEST_F(Dive, AMarkAboveStrikesAtOnceAndTheClimbEndsAtTheStartingHeight) {
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 15.0f);
    dive->DiveAttack();
    for (int i = 0; i < 10 && dive->canDiveAttack; ++i)
        w.step();
    ASSERT_FALSE(dive->canDiveAttack);
    // In the frame of the report: one step up toward the mark, and the strike has begun.
    EXPECT_NEAR(y(), kCruise + 10.0f / 60, 1e-4f);
    EXPECT_FALSE(dive->startDive);
    EXPECT_TRUE(hitBox->enabled());
    w.runSeconds(2.1);
    EXPECT_EQ(y(), kCruise);
}

TEST_F(Dive, DescendsAtTenAndClimbsAtFivePerSecond) {
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 0.0f);
    dive->DiveAttack();
    for (int i = 0; i < 10 && !dive->startDive; ++i)
        w.step();
    const float before = y();
    w.step(6);
    EXPECT_NEAR(before - y(), 1.0f, 1e-3f);
    while (!dive->flyUp)
        w.step();
    w.step();  // the climb's first frame
    const float low = y();
    w.step(12);
    EXPECT_NEAR(y() - low, 1.0f, 1e-3f);
}

TEST_F(Dive, SetsTheDiveAndStrikeTriggers) {
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 3.0f);
    dive->DiveAttack();
    for (int i = 0; i < 10 && !dive->startDive; ++i)
        w.step();
    EXPECT_TRUE(anim->getBool("flyDive"));
    EXPECT_FALSE(anim->getBool("flyAttack"));
    w.runSeconds(1.0);
    EXPECT_TRUE(anim->getBool("flyAttack"));
}

TEST_F(Dive, LaterReportsNeedANewArming) {
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 3.0f);
    dive->DiveAttack();
    runDive();
    ASSERT_EQ(y(), kCruise);
    w.runSeconds(2);  // the enemy is still inside the volume
    EXPECT_EQ(y(), kCruise);
    dive->DiveAttack();
    const Track t = runDive();
    EXPECT_FLOAT_EQ(t.lowest, 3.0f);
}

// Re-armed mid-dive, the next report took the lowered height as the one to climb back to.
struct PhaseCase {
    const char* name;
    double armAfter;  // s after the dive began
};
void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class ReArm : public Dive, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(ReArm, MidDiveDoesNothingAndTheDragonReturnsToItsHeight) {
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 3.0f);
    dive->DiveAttack();
    for (int i = 0; i < 10 && !dive->startDive; ++i)
        w.step();
    ASSERT_TRUE(dive->startDive);
    w.runSeconds(GetParam().armAfter);
    ASSERT_FALSE(dive->cruising());
    dive->DiveAttack();
    EXPECT_FALSE(dive->canDiveAttack);
    runDive(8);
    EXPECT_EQ(y(), kCruise);
    EXPECT_TRUE(dive->cruising());
}

INSTANTIATE_TEST_SUITE_P(Phases, ReArm,
                         ::testing::Values(PhaseCase{"Descending", 0.2}, PhaseCase{"Striking", 1.5},
                                           PhaseCase{"Climbing", 3.2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dive, DeactivatedDuringTheStrikeClimbsBackWhenActiveAgain) {
    w.addEnemy({0, 0.5f, 0}, {1, 1, 1}, 3.0f);
    dive->DiveAttack();
    w.runSeconds(1.5);
    ASSERT_FALSE(dive->cruising());
    dragon->setActive(false);
    w.runSeconds(3);
    dragon->setActive(true);
    runDive();
    EXPECT_EQ(y(), kCruise);
    EXPECT_TRUE(dive->cruising());
    EXPECT_FALSE(hitBox->enabled());
}

}  // namespace
}  // namespace game::test
