/*
 * Drives a complete car in the physics world and checks what engine, gearbox, brakes and body do
 * together: standing still, full throttle, reversing and being set upright. The fixture builds the
 * ground, puts the car on it and lets it settle, so a test begins with a car at rest. Time passes
 * only through steps(), one engine frame of 0.02 s each. Since the results come out of a
 * simulation, speeds and stopping times are held to ranges rather than exact values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "car/CarController.h"
#include "platform/core/Engine.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "scenes/DrivingScene.h"
#include "support/TestEngine.h"

namespace game::test {
namespace {

// A two-axle car of the driving levels (rear drive, front steering) on flat ground, driven
// through its inputs at the 0.02 s physics step.
class FlatGroundCar : public ::testing::Test {
  protected:
    void SetUp() override {
        t->addSystem<ew::PhysicsWorld>();
        // Flat ground as the levels have it: a height field, 2 m cells.
        ew::Object& ground = t.make("Ground");
        // The 101 by 1001 heights lie 2 m apart and cover 200 by 2000 m, with the long side along
        // z, the way the car drives.
        ground.transform().setPosition({-100, 0, -1000});
        ground.addComponent<ew::HeightFieldCollider>().setHeights(
            101, 1001, 2, std::vector<float>(101 * 1001, 0.0f));
        carData.axles = {AxleSpec{}, AxleSpec{}};
        carData.axles[0].z = 1.35f;
        carData.axles[0].halfTrack = 0.9f;
        carData.axles[0].motor = false;
        carData.axles[0].steering = true;
        carData.axles[0].steerCoeff = 1;
        carData.axles[1].z = -1.3f;
        carData.axles[1].halfTrack = 0.9f;
        carData.drag = 0.16f;
        carData.mass = 1350;
        ew::Object& root = t.make("Vehicle");
        // carRestHeight reads the finished spec, so axles and mass are filled in before this call.
        ew::Object& body =
            buildDrivingCar(root, carData, {0, carRestHeight(carData), -900}, 0, nullptr);
        car = body.getComponent<CarController>();
        rb = body.getComponent<ew::RigidBody>();
        steps(100);  // settle on the wheels
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            t->frame(0.02f);
    }
    float forwardSpeed() const { return car->velocity; }

    ew::test::TestEngine t;
    CarSpec carData;
    CarController* car = nullptr;
    ew::RigidBody* rb = nullptr;
};

TEST_F(FlatGroundCar, StaysPutAtRestWithoutNaN) {
    const ew::Vec3 before = car->transform().position();
    steps(500);  // 10 s
    const ew::Vec3 after = car->transform().position();
    EXPECT_LT(ew::distance(before, after), 0.01f);
    EXPECT_FALSE(std::isnan(after.x) || std::isnan(car->engine.currentRpm));
    EXPECT_EQ(car->transmission.gear, 1);  // idling in neutral
    EXPECT_FLOAT_EQ(car->engine.currentRpm, car->engine.minRpm);
}

TEST_F(FlatGroundCar, ClimbsTheGearsInOrderToAPlausibleTopSpeed) {
    // One press is enough: the axis stays at 1 until another handler or the test changes it.
    car->OnPointerDown_Accelerate();
    // Notes the gear at each change, so a skipped gear, a shift back or hunting between two gears
    // would all show in the list.
    std::vector<int> gears{car->transmission.gear};
    float top = 0;
    for (int i = 0; i < 3000; ++i) {  // 60 s
        steps(1);
        if (car->transmission.gear != gears.back())
            gears.push_back(car->transmission.gear);
        top = std::max(top, forwardSpeed());
    }
    const std::vector<int> expected{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(gears, expected);
    // No rev cut-off in the forward gears: the body's drag sets the top speed.
    EXPECT_GT(top, 25.0f);
    EXPECT_LT(top, 50.0f);
    RecordProperty("topSpeedMetresPerSecond", std::to_string(top));
    EXPECT_FALSE(std::isnan(car->transform().position().z));
}

TEST_F(FlatGroundCar, ReversePedalStopsTheCarThenBacksItUp) {
    car->OnPointerDown_Accelerate();
    // 15 m/s lies well below the 25 m/s that the top speed test demands, so full throttle gets
    // there.
    while (forwardSpeed() < 15)
        steps(1);
    car->inputs.yAxis = -1;  // the reverse pedal
    int n = 0;
    // The count ends the loop even if the car never stops. The check below asks for less than 250
    // steps, which is 5 s.
    while (forwardSpeed() > 0.05f && n < 1000) {
        steps(1);
        ++n;
    }
    EXPECT_LT(n, 250) << "took " << n * 0.02f << " s to stop";
    // Another 3 s leave time for the shift into reverse, gear index 0, and for picking up speed
    // backwards.
    steps(150);
    EXPECT_EQ(car->transmission.gear, 0);
    EXPECT_LT(forwardSpeed(), -1.0f);  // backing up
    EXPECT_TRUE(car->lights.reverseLeft->activeSelf());
}

TEST_F(FlatGroundCar, ResetStandsTheCarUpBesideWhereItWas) {
    // Almost on its roof, with a heading of 30 degrees. The reset must take away the roll but keep
    // the heading, and move the car 3 m along x and 1.6 m up.
    car->transform().setRotation(ew::Quat::euler(0, 30, 170));
    const ew::Vec3 at = car->transform().position();
    car->ResetVehicle();
    EXPECT_GT(car->transform().up().y, 0.999f);
    EXPECT_NEAR(car->transform().eulerAngles().y, 30, 0.5f);
    EXPECT_NEAR(car->transform().position().x, at.x + 3, 1e-3f);
    EXPECT_NEAR(car->transform().position().y, at.y + 1.6f, 1e-3f);
    EXPECT_FLOAT_EQ(rb->velocity().length(), 0);
}

}  // namespace
}  // namespace game::test
