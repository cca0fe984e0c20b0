// The first look of every ground part, on the game's own levels: the dragon faces down its
// route, and whatever stands close to the start is on screen, not behind the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/EnemyStats.h"
#include "game_state/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "scenes/LevelData.h"
#include "scenes/LevelScene.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace game {
namespace {

constexpr float kMaxRouteAngle = 30;  // degrees
constexpr float kNearStart = 20;      // m

float flatAngle(ew::Vec3 a, ew::Vec3 b) {
    a.y = 0;
    b.y = 0;
    const float la = a.length();
    const float lb = b.length();
    if (la < 1e-6f || lb < 1e-6f)
        return 180;
    const float c = ew::mathf::clamp(ew::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * ew::mathf::kRad2Deg;
}

class GroundStart : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ew::test::setUpGame(t);
        ew::test::startLevel(t, GetParam());
        t.step();
        lm = LevelManager::instance();
        ASSERT_NE(lm, nullptr);
        // The mode change as the fade's routine makes it, then the first frame of the part.
        lm->ChangeMode();
        t.step();
    }
    const LevelData& data() const {
        return levelCatalog()[static_cast<std::size_t>(GetParam() - 1)];
    }
    void expectNearEnemiesInView();
    ew::test::TestEngine t;
    LevelManager* lm = nullptr;
};

TEST_P(GroundStart, DragonFacesAlongItsRoute) {
    const std::vector<ew::Vec3>& route = data().groundRoute;
    ASSERT_GE(route.size(), 2u);
    const ew::Vec3 way = route[1] - route[0];
    const ew::Vec3 forward = lm->TPSPlayer->transform().forward();
    EXPECT_LT(flatAngle(forward, way), kMaxRouteAngle)
        << "forward " << forward.x << "," << forward.z << " route " << way.x << "," << way.z;
}

TEST_P(GroundStart, CameraLooksTheSameWayAsTheDragon) {
    const ew::Vec3 look = lm->TPSCamera->transform().forward();
    EXPECT_LT(flatAngle(look, lm->TPSPlayer->transform().forward()), 10.0f);
}

// Checked at the first frame and again once the follow camera has settled behind the dragon.
TEST_P(GroundStart, EnemiesNearTheStartAreInView) {
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first frame" : "after a second");
        if (pass == 1)
            t.runSeconds(1);
        expectNearEnemiesInView();
    }
}

void GroundStart::expectNearEnemiesInView() {
    const ew::Camera* cam = lm->TPSCamera->getComponent<ew::Camera>();
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(ew::Camera::main(), cam);
    const ew::Vec2 screen = ew::Camera::screenSize();
    const ew::Vec3 start = lm->PlayerPositionTP->transform().position();
    ew::Object* enemies =
        lm->levels[static_cast<std::size_t>(GetParam() - 1)]->findChild("Enemies");
    ASSERT_NE(enemies, nullptr);
    int near = 0;
    for (std::size_t i = 0; i < enemies->childCount(); ++i) {
        ew::Object& enemy = enemies->child(i);
        if (!enemy.activeInHierarchy() || enemy.getComponent<EnemyStats>() == nullptr)
            continue;
        const ew::Vec3 at = enemy.transform().position();
        ew::Vec3 off = at - start;
        off.y = 0;
        if (off.length() > kNearStart)
            continue;
        ++near;
        // Its middle, a metre up, lies inside the picture and in front of the camera.
        const ew::Vec3 s = cam->worldToScreenPoint(at + ew::Vec3{0, 1, 0});
        EXPECT_GT(s.z, 0) << enemy.name() << " is behind the camera";
        EXPECT_TRUE(s.x >= 0 && s.x <= screen.x && s.y >= 0 && s.y <= screen.y)
            << enemy.name() << " at " << s.x << "," << s.y << " is off screen";
    }
    EXPECT_GT(near, 0) << "no enemy waits near the start of the ground part";
}

INSTANTIATE_TEST_SUITE_P(Levels, GroundStart, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace game
