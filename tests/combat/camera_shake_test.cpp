#include <gtest/gtest.h>

#include "combat/CombatMessages.h"
#include "combat/EnemyStats.h"
#include "game_state/GameConstants.h"
#include "platform/motion/CameraShake.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace game {
namespace {

ew::CameraShake& addCamera(ew::test::TestEngine& t, const char* name) {
    ew::Object& o = t.make(name);
    o.setTag(ew::Camera::kMainCameraTag);
    o.addComponent<ew::Camera>();
    return o.addComponent<ew::CameraShake>();
}

// Each part of a level has its own camera; a hit shakes the one the player looks through,
// also after the first part's camera was switched off.
TEST(EnemyHitShake, ShakesTheCameraOfTheCurrentPart) {
    ew::test::TestEngine t;
    GameConstants::reset();
    ew::CameraShake& flight = addCamera(t, "TDCamera");
    ew::CameraShake& ground = addCamera(t, "TPSCamera");
    ground.object().setActive(false);
    ew::Object& enemy = t.make("Archer");
    auto& stats = enemy.addComponent<EnemyStats>();
    stats.CurrentHealth = 100;
    t.step();

    ew::sendMessage(enemy, msg::TakeDamage{5});
    EXPECT_TRUE(flight.isShaking());
    EXPECT_TRUE(t.log().contains("name: TDCamera"));

    t.runSeconds(1);
    flight.object().setActive(false);  // the mode change swaps the parts
    ground.object().setActive(true);
    t.step();
    t.log().clear();
    ew::sendMessage(enemy, msg::TakeDamage{5});
    EXPECT_TRUE(ground.isShaking());
    EXPECT_TRUE(t.log().contains("name: TPSCamera"));
    EXPECT_EQ(stats.CurrentHealth, 90);
}

}  // namespace
}  // namespace game
