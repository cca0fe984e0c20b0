// The fireball: its flight, its lifetime and its burst.
#include <ostream>
#include <string>
#include <vector>

#include "dragon/DragonFireScript.h"
#include "dragon/DragonFixture.h"
#include "platform/physics/Collision.h"
#include "platform/physics/SphereCollider.h"

namespace game::test {
namespace {

// Runs DragonFireScript in a world whose frames are stepped by hand and checks where the ball is,
// whether it still exists and whom it hurt. The flight and timeout tests use a bare ball, while
// Burst adds a collider and a gravity-free body so that a physics contact sets it off. A burst
// shows in the script's spent flag, in the positions recorded by the explosion prefab and in the
// DamageLog of the targets, which must stand in the world before the ball lands.
struct FlightCase {
    float dt;
};
void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << "dt " << c.dt;
}
class FireballFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FireballFlight, MovesItsSpeedAlongItsForwardAxisEveryFrame) {
    DragonWorld w;
    ew::Object& ball = w.t.make("FireBall");
    ball.transform().setEulerAngles({0, 90, 0});  // forward is +X
    ball.addComponent<DragonFireScript>();
    // Three frames must end at x = 30 for each frame time, so the default speed is 10 units a
    // frame; a step scaled by dt would miss.
    w.step(3, GetParam().dt);
    // Per frame, whatever the frame time.
    EXPECT_NEAR(ew::distance(ball.transform().position(), ew::Vec3{30, 0, 0}), 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FireballFlight,
                         ::testing::Values(FlightCase{1.0f / 60}, FlightCase{1.0f / 30},
                                           FlightCase{0.1f}));

TEST(Fireball, ThatTouchesNothingIsGoneAfterFiveSeconds) {
    DragonWorld w;
    ew::Object& ball = w.t.make("FireBall");
    ball.addComponent<DragonFireScript>();
    ew::Ref<ew::Object> ref(ball);
    w.runSeconds(4.9);
    EXPECT_TRUE(ref);
    // The checks at 4.9 s and 5.1 s bracket the limit.
    w.runSeconds(0.2);
    EXPECT_FALSE(ref);
}

// A fireball resting just above the ground, creeping down onto it.
class Burst : public ::testing::Test {
  protected:
    void SetUp() override { w.addGround(); }

    // The sphere's lowest point is 0.3 - 0.25 = 0.05 above the ground, and speed counts per frame,
    // so steps of 0.02 bring it down within about three frames. The default of 10 would carry it
    // far below in one.
    DragonFireScript& launch(ew::Vec3 at = {0, 0.3f, 0}) {
        ew::Object& o = w.t.make("FireBall");
        o.transform().setPosition(at);
        o.transform().setEulerAngles({90, 0, 0});  // forward is down
        o.addComponent<ew::SphereCollider>(0.25f);
        o.addComponent<ew::RigidBody>().setUseGravity(false);
        DragonFireScript& fire = o.addComponent<DragonFireScript>();
        fire.speed = 0.02f;
        // The prefab's build function records the root's position, so the size of explosions is
        // the number of bursts.
        fire.ExplosionParticles = ew::Prefab{"Explosion", [this](ew::Object& root) {
                                                 explosions.push_back(root.transform().position());
                                             }};
        ball = o;
        return fire;
    }
    // Steps until the fireball burst (or 2 s went by).
    bool untilBurst(DragonFireScript& fire) {
        for (int i = 0; i < 120 && !fire.spent; ++i)
            w.step();
        return fire.spent;
    }
    DamageLog& logOf(ew::Object& o) { return *o.getComponent<DamageLog>(); }

    DragonWorld w;
    ew::Ref<ew::Object> ball;
    std::vector<ew::Vec3> explosions;
};

TEST_F(Burst, OnTheGroundMakesOneExplosionAndEndsOneSecondLater) {
    DragonFireScript& fire = launch();
    ASSERT_TRUE(untilBurst(fire));
    ASSERT_EQ(explosions.size(), 1u);
    // Where it burst; the fireball itself flew on for the rest of that frame.
    const ew::Vec3 burstAt = ball->transform().position() - ew::Vec3{0, -fire.speed, 0};
    EXPECT_NEAR(ew::distance(explosions[0], burstAt), 0, 1e-4f);
    EXPECT_FALSE(ball->getComponent<ew::Collider>()->enabled());
    w.runSeconds(0.9);
    EXPECT_TRUE(ball);
    w.runSeconds(0.2);
    EXPECT_FALSE(ball);
    w.runSeconds(5);  // the 5-second removal finds nothing left to do
    EXPECT_EQ(explosions.size(), 1u);
}

// The ball faces straight down, yet the enemy at z = 40 is hit and the one at z = -12 is not, so
// the sweep follows world +Z and not the ball's own forward axis. The Untagged target stands
// between two that are hit, which leaves its tag as the reason it is spared.
TEST_F(Burst, DamagesEnemiesInTheSweepBandAlongWorldForward) {
    struct Row {
        const char* name;
        ew::Vec3 at;
        const char* tag;
        int hits;
    };
    const Row rows[] = {
        {"InsideTheBlast", {0, 0.5f, 3}, "Enemy", 1},
        {"FarAheadInTheBand", {2, 0.5f, 40}, "Enemy", 1},
        {"Behind", {0, 0.5f, -12}, "Enemy", 0},
        {"BesideTheBand", {9, 0.5f, 20}, "Enemy", 0},
        {"NotAnEnemy", {0, 0.5f, 10}, "Untagged", 0},
    };
    std::vector<ew::Object*> targets;
    for (const Row& r : rows) {
        ew::Object& e = w.addEnemy(r.at, {1, 1, 1}, 0.5f, r.name);
        e.setTag(r.tag);
        targets.push_back(&e);
    }
    DragonFireScript& fire = launch();
    // Differs from the default of 10, so the logged amounts prove that the ball's own Damage is
    // passed on.
    fire.Damage = 23;
    ASSERT_TRUE(untilBurst(fire));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const DamageLog& log = logOf(*targets[i]);
        EXPECT_EQ(log.hits.size(), static_cast<std::size_t>(rows[i].hits)) << rows[i].name;
        for (int damage : log.hits) {
            EXPECT_EQ(damage, 23) << rows[i].name;
        }
    }
}

// Damage goes out per collider found and not per object: both boxes belong to one enemy, whose log
// gets the default 10 twice.
TEST_F(Burst, AnEnemyWithTwoCollidersInTheSweepIsHitTwice) {
    ew::Object& e = w.addEnemy({0, 0.5f, 6});
    e.addComponent<ew::BoxCollider>(ew::Vec3{1, 1, 1}, ew::Vec3{0, 0, 2});
    ASSERT_TRUE(untilBurst(launch()));
    EXPECT_EQ(logOf(e).hits, (std::vector<int>{10, 10}));
}

// The box top is at 5.5 and the sphere's lowest point at 5.55, so creeping down 0.02 a frame soon
// brings them together. The ground is too far below to be reached in this second.
TEST_F(Burst, TheDragonItselfDoesNotMakeItBurst) {
    ew::Object& dragon = w.t.make("Dragon");
    dragon.setTag("Player");
    dragon.transform().setPosition({0, 5, 0});
    dragon.addComponent<ew::BoxCollider>(ew::Vec3{4, 1, 4});
    DragonFireScript& fire = launch({0, 5.8f, 0});
    w.runSeconds(1.0);
    EXPECT_FALSE(fire.spent);
    EXPECT_TRUE(explosions.empty());
    EXPECT_TRUE(ball->getComponent<ew::Collider>()->enabled());
}

// Two contacts delivered in one physics step (touching two bodies at once) used to burst twice:
// two explosions and double damage.
TEST_F(Burst, TwoContactsInOneStepBurstOnce) {
    ew::Object& enemy = w.addEnemy({0, 0.5f, 2});
    DragonFireScript& fire = launch();
    // One frame moves the ball 0.02 of the 0.05 gap, so it has not burst by itself before the
    // contacts below.
    w.step();
    ew::Object& ground = *w.engine().findObject("Ground");
    ew::Collision first;
    first.other = &ground;
    first.contacts.push_back({{0, 0, 0}, {0, 1, 0}});
    ew::Collision second = first;
    second.other = &enemy;
    second.contacts[0].point = {0, 0.5f, 1.5f};
    // Calling the handler directly puts both contacts in the same moment, with no step between
    // them.
    fire.onCollisionEnter(first);
    fire.onCollisionEnter(second);
    EXPECT_EQ(explosions.size(), 1u);
    EXPECT_EQ(logOf(enemy).hits.size(), 1u);
}

}  // namespace
}  // namespace game::test
