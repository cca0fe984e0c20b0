/*
 * Walks an object straight at a trigger volume and then a solid wall, to check that GroundFollower
 * holds it back at the wall only. The wall is then removed, and the same walk must carry on.
 */
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/SceneComponents.h"
#include "support/TestEngine.h"

namespace game {
namespace {

// Walks its object forward at a fixed speed, as the walk animation does.
struct Walker : ew::Component {
    float speed = 5;
    void update() override { transform().translate({0, 0, speed * time().deltaTime()}); }
};

TEST(GroundFollower, WallsStopTheWalkAndTriggersDoNot) {
    ew::test::TestEngine t;
    GameConstants::reset();
    GameConstants::levelIndex = -1;  // no level's ground: the test's floor is flat at y = 0
    t->addSystem<ew::PhysicsWorld>();
    ew::Object& wall = t.make("Wall");
    wall.transform().setPosition({0, 1, 10});
    wall.addComponent<ew::BoxCollider>(ew::Vec3{6, 2, 1});
    ew::Object& zone = t.make("Zone");
    zone.transform().setPosition({0, 1, 4});
    zone.addComponent<ew::BoxCollider>(ew::Vec3{6, 2, 1}).setTrigger(true);

    ew::Object& dragon = t.make("Dragon");
    dragon.addComponent<Walker>();
    dragon.addComponent<GroundFollower>();
    // Unhindered, 4 s at speed 5 would reach z = 20, far beyond the wall at 10.
    t.runSeconds(4);
    const float z = dragon.transform().position().z;
    EXPECT_GT(z, 5.0f) << "a trigger volume is no obstacle";
    // The wall's near face is at 9.5; a body radius of about 1 leaves 8.5.
    EXPECT_LT(z, 10.0f - 0.5f - 1.0f) << "the wall holds the dragon off by about its body radius";

    t->destroy(wall);
    t.runSeconds(2);
    EXPECT_GT(dragon.transform().position().z, 12.0f) << "the way is free once the wall is gone";
    // The constants are static and would otherwise carry the level index of -1 into later tests.
    GameConstants::reset();
}

}  // namespace
}  // namespace game
