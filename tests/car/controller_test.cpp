/*
 * Checks how CarController turns wheel readings and inputs into motor torque, brake torque and
 * steering angle. The torque split is first tried alone as a static function, then through whole
 * steps, with the results read from the wheel colliders. A test usually sets the gear, calls roll
 * and only then changes single readings, because roll overwrites rpm and ground contact of every
 * wheel. No physics moves the car, so the speed passed to step is the one the test chooses.
 */
#include <cmath>

#include "CarFixture.h"

namespace game::test {
namespace {

// ---- torque split ----

TEST(TorqueSplit, SlowerEntriesGetMore) {
    struct Case {
        std::vector<bool> on;
        std::vector<float> rpm;
        std::vector<float> share;  // of the available torque
    };
    // With n driven entries the shares fit (sum - rpm) / (sum * (n - 1)). For 100 and 300 rpm that
    // is 300 / 400 = 0.75 and 100 / 400 = 0.25; for 100, 100 and 200 it is 300 / 800 = 0.375 twice
    // and 200 / 800 = 0.25. One driven entry under 1 rpm makes the split even. A disabled entry at
    // 0 rpm does not, and stays out of the sum.
    const Case cases[] = {
        {{true, true}, {100, 300}, {0.75f, 0.25f}},
        {{true, true, true}, {100, 100, 200}, {0.375f, 0.375f, 0.25f}},
        {{true, true}, {-100, 300}, {0.75f, 0.25f}},  // signs do not count
        {{true, true, true}, {0.5f, 100, 300}, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},  // under 1 rpm
        {{true, false}, {100, 300}, {1, 0}},                      // one driven: all of it
        {{false, true, true}, {0, 100, 300}, {0, 0.75f, 0.25f}},  // disabled stays at 0
        {{false, false}, {100, 300}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A vector of bool packs its values into bits and can't be viewed as a span of bool, so
        // the flags are copied into a plain array first.
        std::array<bool, CarController::kMaxAxles> on{};
        std::copy(c.on.begin(), c.on.end(), on.begin());
        const auto t = CarController::TorqueSplit(std::span(on.data(), c.on.size()), c.rpm, 1000);
        for (std::size_t i = 0; i < c.share.size(); ++i)
            EXPECT_NEAR(t[i], c.share[i] * 1000, 1e-2f) << c.rpm[0] << " entry " << i;
    }
}

// A car in first gear with torque to give, rolling at `v`.
void driving(BareCar& b, float v, bool awdOn) {
    b.inGear(2);
    b.roll(v);
    b.car->awd = awdOn;
    // Only the axis is set here; the step's own input handling derives the direction from it.
    b.car->inputs.yAxis = 1;
    b.car->transmission.fromEngineTorque = 300;
}

TEST(TorqueSplit, AllWheelDriveSplitsByAxleThenWheelAndLosesWheelsInTheAir) {
    BareCar b;
    driving(b, 8, true);
    AxleInfo& front = b.car->axleInfos[0];
    AxleInfo& rear = b.car->axleInfos[1];
    // Both wheels of an axle turn alike, so the axles split 0.75 to 0.25 by the rule above and
    // each axle then halves its part: 0.375 and 0.125 of the total per wheel.
    front.leftWheel.rpm = front.rightWheel.rpm = 100;
    rear.leftWheel.rpm = rear.rightWheel.rpm = 300;
    rear.rightWheel.grounded = false;
    b.car->step(8);
    // Read after the step, which works it out. The assertion keeps the ratios below from passing
    // with zero on both sides.
    const float total = b.car->maxAvailableTorque;
    ASSERT_GT(total, 0);
    EXPECT_NEAR(front.torque, 0.75f * total, 0.5f);
    EXPECT_NEAR(rear.torque, 0.25f * total, 0.5f);
    // The sum still counts the full total, although the wheel in the air receives nothing of its
    // eighth.
    EXPECT_NEAR(b.car->debTorque, total, 0.5f);
    EXPECT_NEAR(front.leftWheel.torque, 0.375f * total, 0.5f);
    EXPECT_NEAR(front.rightWheel.collider->motorTorque(), 0.375f * total, 0.5f);
    EXPECT_NEAR(rear.leftWheel.torque, 0.125f * total, 0.5f);
    EXPECT_FLOAT_EQ(rear.rightWheel.torque, 0);  // lost, not handed to the other wheel
}

TEST(TorqueSplit, WithoutAllWheelDriveEachDrivenAxleGetsItsPartHalfPerWheel) {
    BareCar b;
    driving(b, 5, false);
    b.car->axleInfos[0].motor = false;
    // Without all-wheel drive, contact with the ground plays no part: this wheel still gets its
    // half.
    b.car->axleInfos[1].leftWheel.grounded = false;
    b.car->step(5);
    const float total = b.car->maxAvailableTorque;
    ASSERT_GT(total, 0);
    // The fixture set the count to 2. The step counts the driven axles again, so a changed motor
    // flag takes effect at once.
    EXPECT_EQ(b.car->motorAxleCount, 1);
    EXPECT_FLOAT_EQ(b.car->axleInfos[1].torque, total);
    EXPECT_FLOAT_EQ(b.car->axleInfos[1].leftWheel.collider->motorTorque(), total / 2);
    EXPECT_FLOAT_EQ(b.car->axleInfos[1].rightWheel.collider->motorTorque(), total / 2);
    EXPECT_FLOAT_EQ(b.car->axleInfos[0].torque, 0);
    EXPECT_FLOAT_EQ(b.car->axleInfos[0].leftWheel.collider->motorTorque(), 0);
}

TEST(TorqueSplit, NoDrivenAxleGivesNoTorqueAndNoNaN) {
    for (bool awdOn : {true, false}) {
        BareCar b;
        driving(b, 5, awdOn);
        for (AxleInfo& a : b.car->axleInfos)
            a.motor = false;
        // Several steps, because a NaN from dividing by zero driven axles would be carried in the
        // engine speed from one step to the next.
        b.steps(5);
        EXPECT_EQ(b.car->motorAxleCount, 0);
        EXPECT_FALSE(std::isnan(b.car->engine.currentRpm));
        EXPECT_FALSE(std::isnan(b.car->maxAvailableTorque));
        for (AxleInfo& a : b.car->axleInfos) {
            EXPECT_FLOAT_EQ(a.leftWheel.collider->motorTorque(), 0) << awdOn;
            EXPECT_FLOAT_EQ(a.rightWheel.collider->motorTorque(), 0) << awdOn;
        }
    }
}

TEST(WheelSlip, ARimFasterThanTheCarGetsNoTorque) {
    BareCar b;
    driving(b, 5, true);
    // 1.5 x 5 + 3 = 10.5 m/s at the rim is the limit: 286.5 rpm at 0.35 m.
    b.car->axleInfos[1].leftWheel.rpm = 290;
    // 280 rpm is about 10.3 m/s at the rim, just under the limit, while 290 rpm is about 10.6 m/s
    // and over it. Slip is judged per wheel, and one slipping wheel is enough to set the car's own
    // flag.
    b.car->axleInfos[1].rightWheel.rpm = 280;
    b.car->step(5);
    EXPECT_TRUE(b.car->axleInfos[1].leftWheel.slip);
    EXPECT_FALSE(b.car->axleInfos[1].rightWheel.slip);
    EXPECT_TRUE(b.car->wheelSlip);
    EXPECT_FLOAT_EQ(b.car->axleInfos[1].leftWheel.collider->motorTorque(), 0);
    EXPECT_GT(b.car->axleInfos[1].rightWheel.collider->motorTorque(), 0);
}

// ---- brakes ----

struct BrakeCase {
    float speed;
    bool antiLock;
    // Replace the speeds that roll gives the front wheels.
    float leftRpm, rightRpm;
    float left, right;  // N*m on the front wheels
};

TEST(Brakes, OppositeThrottleBrakesWithTheAntiLockRule) {
    // At 10 m/s with anti-lock, a wheel is released when it turns too slowly. The limit lies
    // between 19 and 21 rpm on the left and between 49 and 51 on the right, and each wheel is
    // judged alone. At 0.5 m/s even standing wheels are braked, so the car can come to a full
    // stop; without anti-lock the wheel speeds do not matter.
    const BrakeCase cases[] = {
        {10, true, 19, 49, 0, 0},       {10, true, 21, 51, 7500, 7500},
        {10, true, 19, 51, 0, 7500},    {10, true, 21, 49, 7500, 0},
        {0.5f, true, 0, 0, 7500, 7500}, {10, false, 19, 49, 7500, 7500},
    };
    for (const BrakeCase& c : cases) {
        BareCar b;
        b.inGear(3);
        b.roll(c.speed);
        b.car->abs = c.antiLock;
        b.car->inputs.yAxis = -1;
        AxleInfo& front = b.car->axleInfos[0];
        front.leftWheel.rpm = c.leftRpm;
        front.rightWheel.rpm = c.rightRpm;
        b.car->step(c.speed);
        // The step raises the flag itself, from a backward throttle against forward motion.
        EXPECT_TRUE(b.car->brake);
        EXPECT_FLOAT_EQ(front.leftWheel.collider->brakeTorque(), c.left) << c.speed << c.leftRpm;
        EXPECT_FLOAT_EQ(front.rightWheel.collider->brakeTorque(), c.right) << c.speed << c.rightRpm;
    }
}

TEST(Brakes, TheBrakeButtonOnlyLightsTheRearLightsForOneStep) {
    BareCar b;
    driving(b, 8, true);
    ew::Object& left = b.t.make("RearLeft");
    ew::Object& right = b.t.make("RearRight");
    b.car->lights.rearLeft = left;
    b.car->lights.rearRight = right;
    // Takes back the throttle that driving() pressed.
    b.car->inputs.yAxis = 0;
    b.car->step(8);
    EXPECT_FALSE(left.activeSelf());
    b.car->OnPointerDown_Break();
    b.car->step(8);
    // The lights come on although the flag is already down after the step, so they must read it
    // before the inputs clear it. Swapping the two would leave the button without any visible
    // effect.
    EXPECT_TRUE(left.activeSelf());
    EXPECT_TRUE(right.activeSelf());
    EXPECT_FALSE(b.car->brake);  // cleared by the step's inputs
    for (AxleInfo& a : b.car->axleInfos)
        EXPECT_FLOAT_EQ(a.leftWheel.collider->brakeTorque(), 0);
    b.car->step(8);
    EXPECT_FALSE(left.activeSelf());
}

// ---- steering ----

TEST(Steering, FullLockNarrowsWithSpeed) {
    // The angles fit 42 / (1 + 0.07 v): at 20 m/s that is 42 / 2.4 = 17.5 degrees.
    const std::pair<float, float> cases[] = {{0, 42}, {10, 24.71f}, {20, 17.5f}, {30, 13.55f}};
    for (auto [v, angle] : cases) {
        BareCar b;
        b.roll(v);
        b.car->inputs.xAxis = 1;
        EXPECT_NEAR(b.car->steeringAngle(), angle, 0.01f) << v;
        b.car->step(v);
        EXPECT_NEAR(b.car->axleInfos[0].leftWheel.collider->steerAngle(), angle, 0.01f) << v;
        // Only the first axle of the fixture's car steers.
        EXPECT_FLOAT_EQ(b.car->axleInfos[1].leftWheel.collider->steerAngle(), 0) << v;
    }
}

TEST(Inputs, ClampsAndSetsTheDirectionAndClearsTheBrake) {
    BareCar b;
    // The direction takes just the sign of the axis: -0.2 gives a full -1, while an axis of 3 is
    // also cut to the range.
    const std::pair<float, float> cases[] = {{3, 1}, {-0.2f, -1}, {0, 0}};
    for (auto [y, d] : cases) {
        b.car->inputs.yAxis = y;
        b.car->inputs.xAxis = -7;
        // Raised on purpose, to see that Main clears flag and torque on every call.
        b.car->brake = true;
        b.car->brakeTorque = 30000;
        b.car->inputs.Main(*b.car);
        EXPECT_FLOAT_EQ(b.car->inputs.direction, d);
        EXPECT_GE(b.car->inputs.yAxis, -1);
        EXPECT_LE(b.car->inputs.yAxis, 1);
        EXPECT_FLOAT_EQ(b.car->inputs.xAxis, -1);
        EXPECT_FALSE(b.car->brake);
        EXPECT_FLOAT_EQ(b.car->brakeTorque, 0);
    }
}

TEST(Inputs, PointerHandlersWriteTheAxes) {
    BareCar b;
    CarController& c = *b.car;
    c.OnPointerDown_Accelerate();
    EXPECT_FLOAT_EQ(c.inputs.yAxis, 1);
    EXPECT_TRUE(b.t.log().contains("On pointer down "));
    c.OnPointerDown_Reverse();
    EXPECT_FLOAT_EQ(c.inputs.yAxis, -1);
    c.OnPointerDown_Break();
    EXPECT_TRUE(c.brake);
    EXPECT_FLOAT_EQ(c.brakeTorque, 30000);
    c.OnPointerUp_Break();
    EXPECT_FALSE(c.brake);
    // The axis stood at -1 from the reverse pedal, so pressing and releasing the brake also drops
    // the throttle.
    EXPECT_FLOAT_EQ(c.inputs.yAxis, 0);
    EXPECT_FLOAT_EQ(c.brakeTorque, 0);
    c.OnPointer_Right(1);
    EXPECT_FLOAT_EQ(c.inputs.xAxis, 1);
    // Releasing the left button zeroes the axis even though the right one had set it.
    c.OnPointerUp_Left(0);
    EXPECT_FLOAT_EQ(c.inputs.xAxis, 0);
}

}  // namespace
}  // namespace game::test
