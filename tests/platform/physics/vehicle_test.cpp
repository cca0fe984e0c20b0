/*
 * Drives a simulated car on four wheel colliders and checks how it rests, speeds up, brakes,
 * steers, reverses and lands. The fixture builds the car and lets it settle, so each test starts
 * from rest on loaded springs. Tests call drive, which sets the wheel inputs and steps the world,
 * then read speed and heading back from the body and its transform. The inputs stay set after
 * drive returns and still act in later plain steps.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace ew::test {
namespace {

constexpr float kWheelRadius = 0.35f;

// A 1,500 kg car on flat ground: a body box and four wheels on child objects.
class CarTest : public PhysicsTest {
  protected:
    void SetUp() override {
        ground(500);
        car = &make("car", {0, 1.0f, 0});
        car->addComponent<BoxCollider>(Vec3{1.8f, 0.8f, 4.0f});
        rb = &body(*car, 1500);
        // Relative to the car: the first two are the front wheels, with even numbers on the left.
        // drive relies on this order to steer only wheels 0 and 1.
        const Vec3 corners[4] = {
            {-0.8f, -0.3f, 1.3f}, {0.8f, -0.3f, 1.3f}, {-0.8f, -0.3f, -1.3f}, {0.8f, -0.3f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            // make takes a world position even when given a parent, so the corner is converted
            // first.
            Object& w =
                make("wheel" + std::to_string(i), car->transform().transformPoint(corners[i]), car);
            wheels[i] = &w.addComponent<WheelCollider>(kWheelRadius, 0.3f);
        }
        step(100);  // settle on the suspension
    }
    // Signed: negative when the car rolls backwards. Sideways sliding does not count.
    float forwardSpeed() const { return dot(rb->velocity(), car->transform().forward()); }
    void drive(float motor, float brake, float steerFront, int steps) {
        for (int i = 0; i < 4; ++i) {
            wheels[i]->setMotorTorque(motor);
            wheels[i]->setBrakeTorque(brake);
            wheels[i]->setSteerAngle(i < 2 ? steerFront : 0);
        }
        step(steps);
    }
    // x comes first in atan2, so +Z is 0 and +X is 90 degrees. The result wraps at 180, so a
    // longer turn would change sign.
    float heading() const {  // degrees, positive to the right of +Z
        const Vec3 f = car->transform().forward();
        return std::atan2(f.x, f.z) * mathf::kRad2Deg;
    }
    Object* car = nullptr;
    RigidBody* rb = nullptr;
    WheelCollider* wheels[4] = {};
};

TEST_F(CarTest, RestsLevelOnItsSuspension) {
    for (WheelCollider* w : wheels)
        EXPECT_TRUE(w->isGrounded());
    EXPECT_LT(rb->velocity().length(), 0.05f);
    EXPECT_GT(car->transform().up().y, 0.999f);
    // 1,500 kg on four 35,000 N/m springs sinks about 0.105 m of the 0.3 m travel.
    const float bodyHeight = car->transform().position().y;
    // The wheels are fixed 0.3 below the car's origin, and 1500 * 9.81 / (4 * 35000) = 0.105,
    // which puts the origin at about 0.845.
    EXPECT_NEAR(bodyHeight, 0.3f + 0.3f - 0.105f + kWheelRadius, 0.03f);
    Vec3 p;
    Quat q;
    // This is the pose of the wheel on its spring, not of its object: the object sits near 0.545,
    // while the wheel's centre is one radius above the ground.
    wheels[0]->worldPose(p, q);
    EXPECT_NEAR(p.y, kWheelRadius, 0.02f);
    EXPECT_NEAR(p.x, -0.8f, 0.02f);
    EXPECT_NEAR(p.z, 1.3f, 0.02f);
}

TEST_F(CarTest, AcceleratesUnderMotorTorqueAndStopsUnderBrakeTorque) {
    drive(400, 0, 0, 150);  // 3 s at 4 x 400 N*m
    // Ideal speed after 3 s is about 9.1 m/s; the bounds leave room for losses below and little
    // above.
    const float speed = forwardSpeed();
    // About 4 * 400 / 0.35 / 1500 = 3 m/s^2.
    EXPECT_GT(speed, 7.0f);
    EXPECT_LT(speed, 10.0f);
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.1f);
    EXPECT_NEAR(heading(), 0.0f, 1.0f);
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        // Rolling: rim speed matches the car's.
        EXPECT_NEAR(w->rpm() * 2 * mathf::kPi / 60 * kWheelRadius, speed, 0.1f);
    }
    Vec3 p0;
    Quat q0;
    wheels[2]->worldPose(p0, q0);
    step();
    Vec3 p1;
    Quat q1;
    wheels[2]->worldPose(p1, q1);
    EXPECT_GT(p1.z, p0.z);
    // At about 9 m/s one step rolls 0.18 m, or some 29 degrees on a 0.35 m wheel, so 1 degree is a
    // low bar.
    EXPECT_GT(angle(q0, q1), 1.0f);  // the wheel spins as it rolls

    drive(0, 1500, 0, 100);
    EXPECT_LT(std::fabs(forwardSpeed()), 0.1f);
    const float stoppedAt = car->transform().position().z;
    // The brakes are still on from the last drive, so the car must hold its place and not creep.
    step(50);
    EXPECT_NEAR(car->transform().position().z, stoppedAt, 0.02f);
    EXPECT_GT(car->transform().up().y, 0.99f);
}

TEST_F(CarTest, TurnsWithSteeringAndStaysUpright) {
    drive(300, 0, 0, 75);
    drive(150, 0, 20, 150);
    EXPECT_GT(heading(), 45.0f);
    EXPECT_GT(car->transform().position().x, 2.0f);
    EXPECT_GT(car->transform().up().y, 0.97f);
    // Steering the other way for just as long has to undo more than the 45 degrees gained and
    // bring the nose past straight ahead to the left.
    drive(150, 0, -20, 150);
    EXPECT_LT(heading(), 0.0f);
    for (WheelCollider* w : wheels)
        EXPECT_TRUE(w->isGrounded());
}

TEST_F(CarTest, ReversesUnderNegativeTorqueAndKeepsSubstepSettings) {
    drive(-400, 0, 0, 50);
    EXPECT_LT(forwardSpeed(), -1.0f);
    EXPECT_LT(wheels[0]->rpm(), 0.0f);
    wheels[0]->configureVehicleSubsteps(5, 20, 20);
    EXPECT_FLOAT_EQ(wheels[0]->substepSpeedThreshold(), 5);
    EXPECT_EQ(wheels[0]->substepsBelowThreshold(), 20);
    EXPECT_EQ(wheels[0]->substepsAboveThreshold(), 20);
}

TEST_F(CarTest, LiftedCarsWheelsLeaveTheGround) {
    // Lifts the car at once by over 4 m, far beyond the spring travel, so a single step must clear
    // the contacts. The fall takes about 0.9 s of the 2 s stepped below, and the rest is for
    // settling.
    car->transform().setPosition({0, 5, 0});
    step();
    for (WheelCollider* w : wheels)
        EXPECT_FALSE(w->isGrounded());
    step(100);
    for (WheelCollider* w : wheels)
        EXPECT_TRUE(w->isGrounded());
    EXPECT_EQ(wheels[0]->attachedRigidBody(), rb);
}

}  // namespace
}  // namespace ew::test
