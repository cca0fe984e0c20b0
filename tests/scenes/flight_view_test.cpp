// What the flight shows: the camera is on the dragon from the first frame, upright things stay
// upright to the screen's edges, enemies carry a ring that goes with them, and a dive pitches
// the dragon's body into a swoop.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/EnemyStats.h"
#include "game_state/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "scenes/GroundRing.h"
#include "scenes/LevelScene.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace game {
namespace {

class FlightView : public ew::test::LevelOneTest {
  protected:
    void SetUp() override {
        LevelOneTest::SetUp();
        if (HasFatalFailure())
            return;
        cam = lm->TDCamera->getComponent<ew::Camera>();
        ASSERT_NE(cam, nullptr);
    }
    ew::Camera* cam = nullptr;
};

TEST_F(FlightView, CameraIsOnTheDragonFromTheFirstFrame) {
    const ew::Vec2 screen = ew::Camera::screenSize();
    const ew::Vec3 s = cam->worldToScreenPoint(lm->TDPlayer->transform().position());
    ASSERT_GT(s.z, 0);
    EXPECT_NEAR(s.x, screen.x * 0.5f, screen.x / 6);
    EXPECT_NEAR(s.y, screen.y * 0.5f, screen.y / 4);
}

// A 10 m post on the ground at the left and right edges of the picture leans little.
TEST_F(FlightView, UprightThingsStayUprightAtTheEdges) {
    const ew::Vec2 screen = ew::Camera::screenSize();
    const float groundY = lm->TDPlayer->transform().position().y - 17;
    for (const float u : {0.04f, 0.96f}) {
        for (const float v : {0.1f, 0.5f, 0.9f}) {
            const ew::Ray ray = cam->screenPointToRay({screen.x * u, screen.y * v});
            ASSERT_LT(ray.direction.y, 0);
            const float k = (groundY - ray.origin.y) / ray.direction.y;
            const ew::Vec3 foot = ray.origin + ray.direction * k;
            const ew::Vec3 a = cam->worldToScreenPoint(foot);
            const ew::Vec3 b = cam->worldToScreenPoint(foot + ew::Vec3{0, 10, 0});
            const float lean =
                std::atan2(std::fabs(b.x - a.x), std::fabs(b.y - a.y)) * ew::mathf::kRad2Deg;
            EXPECT_LT(lean, 22.0f) << "at " << u << "," << v;
        }
    }
}

TEST_F(FlightView, EnemiesCarryARingThatGoesWithThem) {
    ew::Object* enemies = lm->levels[0]->findChild("Enemies");
    ASSERT_NE(enemies, nullptr);
    EnemyStats* first = nullptr;
    GroundRing* firstRing = nullptr;
    int ringed = 0;
    for (std::size_t i = 0; i < enemies->childCount(); ++i) {
        ew::Object& e = enemies->child(i);
        auto* ring = e.getComponent<GroundRing>();
        auto* stats = e.getComponent<EnemyStats>();
        if (ring == nullptr)
            continue;
        ++ringed;
        EXPECT_NE(stats, nullptr) << e.name();
        ASSERT_TRUE(ring->ring);
        EXPECT_TRUE(ring->ring->activeSelf());
        EXPECT_NE(&e.child(0), ring->ring.get()) << "the ring took the dive's height mark";
        if (first == nullptr) {
            first = stats;
            firstRing = ring;
        }
    }
    ASSERT_GT(ringed, 3);
    first->TakeDamage(1000000);
    EXPECT_FALSE(firstRing->ring->activeSelf());
}

TEST_F(FlightView, DiveDropPitchesTheBodyNoseDown) {
    ew::Object* rig = lm->TDPlayer->findChild("DiveRig");
    ASSERT_NE(rig, nullptr);
    ew::Object* body = rig->findChild("Body");
    ASSERT_NE(body, nullptr);
    // Down at the dive's 10 m/s for half a second.
    for (int i = 0; i < 30; ++i) {
        ew::Vec3 p = rig->transform().localPosition();
        p.y -= 10.0f / 60;
        rig->transform().setLocalPosition(p);
        t.step();
    }
    const ew::Vec3 nose = body->transform().forward();
    EXPECT_LT(nose.y, -std::sin(15 * ew::mathf::kDeg2Rad)) << "the body did not dip its nose";
    // Level again once the height holds.
    t.runSeconds(1);
    EXPECT_NEAR(body->transform().forward().y, 0, 0.05f);
}

}  // namespace
}  // namespace game
