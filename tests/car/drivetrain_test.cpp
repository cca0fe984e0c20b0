/*
 * Checks the engine, turbine and gearbox by calling their Main methods directly, and then the
 * sound, smoke and lights that follow them. Engine and gearbox feed each other: the gearbox turns
 * wheel speed into toEngineRpm, the engine answers with fromEngineTorque, and the gearbox passes
 * that on as toWheelTorque. As the parts run one at a time, a test fills in by hand what the
 * others would have written, such as the input direction or the count of driven axles. Timed
 * behaviour is counted in calls of 0.02 s each.
 */
#include <cmath>

#include "CarFixture.h"

namespace game::test {
namespace {

// ---- engine ----

struct PowerCase {
    // Engine speed, the power expected there in kW and the torque expected in N*m.
    float rpm, kw, torque;
};

TEST(EngineCurve, PowerAndTorqueOfTheDefaultCurve) {
    // The torques fit 9549 * kW / (rpm + 1): at 1500 rpm that is 9549 * 60 / 1501 = 381.71. The
    // curve jumps at 2000 rpm, where the power drops from nearly 90 to 60 kW, so 1999 and 2000 pin
    // down which side the boundary belongs to.
    const PowerCase cases[] = {
        {700, 21, 286.06f},  {1500, 60, 381.71f},  {1999, 89.94f, 429.42f},
        {2000, 60, 286.33f}, {4200, 116, 263.67f},
    };
    for (const PowerCase& c : cases) {
        BareCar b;
        b.car->transmission.toEngineRpm = c.rpm;
        b.car->engine.Main(*b.car);
        EXPECT_FLOAT_EQ(b.car->engine.currentRpm, c.rpm) << c.rpm;
        EXPECT_NEAR(b.car->engine.getPowerAtRpm(c.rpm), c.kw, 0.01f) << c.rpm;
        EXPECT_NEAR(b.car->transmission.fromEngineTorque, c.torque, 0.01f) << c.rpm;
    }
}

TEST(EngineCurve, SpeedStaysBetweenIdleAndTopAndDropsToIdleWhileShifting) {
    BareCar b;
    Engine& e = b.car->engine;
    // A negative speed from the gearbox, as when rolling against the gear, is raised to idle at
    // 700; one beyond the top is cut to 4200.
    b.car->transmission.toEngineRpm = -300;
    e.Main(*b.car);
    EXPECT_FLOAT_EQ(e.currentRpm, 700);
    b.car->transmission.toEngineRpm = 9000;
    e.Main(*b.car);
    EXPECT_FLOAT_EQ(e.currentRpm, 4200);
    // The speed falls to idle at once, but the torque of this call is still worked out from the
    // speed before the drop.
    b.car->transmission.isShifting = true;
    e.Main(*b.car);
    EXPECT_FLOAT_EQ(e.currentRpm, 700);
    EXPECT_NEAR(b.car->transmission.fromEngineTorque, 263.67f, 0.01f);  // from the 4200 rpm
}

TEST(EngineCurve, ThrottleAtStandstillRevsTheEngineAndReverseGivesNoLoad) {
    BareCar b;
    Engine& e = b.car->engine;
    b.car->inputs.yAxis = 1;
    b.car->inputs.direction = 1;
    b.car->transmission.toEngineRpm = 0;
    e.Main(*b.car);
    EXPECT_FLOAT_EQ(e.load, 1);
    EXPECT_FLOAT_EQ(e.currentRpm, 700 + 1000);  // 2000 / (0 + 2) at full load
    // The extra revs of the call before are not kept: without load the speed is back at idle
    // straight away.
    b.car->inputs.yAxis = -1;
    b.car->inputs.direction = -1;
    e.Main(*b.car);
    EXPECT_FLOAT_EQ(e.load, 0);
    EXPECT_FLOAT_EQ(e.currentRpm, 700);
}

TEST(Turbine, TorqueFactorAtNoneHalfAndFullSpeed) {
    const float factors[] = {1.0f, 1.15f, 1.3f};
    for (int i = 0; i < 3; ++i) {
        const float rpm = 2100.0f * static_cast<float>(i);  // 0, 2100, 4200 engine rpm
        // The same engine without a turbine gives the torque to compare with, so the test does not
        // depend on the power curve.
        BareCar plain;
        plain.car->transmission.toEngineRpm = 2500;
        plain.car->engine.Main(*plain.car);
        BareCar turbo;
        Engine& e = turbo.car->engine;
        e.hasTurbine = true;
        e.currentRpm = rpm;  // the previous step's speed, which the turbine follows
        // This is the turbine speed that belongs to the engine speed, so there is no gap to close
        // and Main leaves it in place. The factors then fit 1 + 0.3 * turbine speed / 100000,
        // which is 1.15 at 50000.
        e.turbine.rpm = rpm * 100000 / 4200;
        turbo.car->transmission.toEngineRpm = 2500;
        e.Main(*turbo.car);
        EXPECT_NEAR(
            turbo.car->transmission.fromEngineTorque / plain.car->transmission.fromEngineTorque,
            factors[i], 1e-4f)
            << i;
    }
}

TEST(Turbine, SpinsUpByOnePercentOfTheGapPerStepAndStopsAtOrBelowItsStart) {
    Engine e;
    // Half the engine's top speed asks for 50000 turbine rpm. One percent of that gap is 500; the
    // next step closes one percent of the remaining 49500, which is 495.
    e.currentRpm = 2100;
    e.turbine.Main(e, 0.02f);
    EXPECT_NEAR(e.turbine.rpm, 500, 1e-3f);
    e.turbine.Main(e, 0.02f);
    EXPECT_NEAR(e.turbine.rpm, 500 + 495, 1e-2f);
    // The engine turns exactly at the start speed, which still counts as too slow.
    e.turbine.startRpm = 2100;
    e.turbine.Main(e, 0.02f);
    EXPECT_FLOAT_EQ(e.turbine.rpm, 0);
    e.turbine.startRpm = 0;
    e.currentRpm = 0;
    // A turbine that is already spinning is set to 0 in a single step, not run down slowly.
    e.turbine.rpm = 800;
    e.turbine.Main(e, 0.02f);
    EXPECT_FLOAT_EQ(e.turbine.rpm, 0);
    e.currentRpm = 4200;
    // The gap is only 1 rpm, but a step of 1000 s closes it 500 times over, so without the limit
    // the speed would pass 100000.
    e.turbine.rpm = 99999;
    e.turbine.Main(e, 1000);  // a huge step still stops at the turbine's top speed
    EXPECT_FLOAT_EQ(e.turbine.rpm, 100000);
}

// ---- gearbox ----

struct ShiftCase {
    int gear;            // index: 2 is first gear
    float up, upLoaded;  // m/s; 0: no up-shift case
    float down;          // m/s; 0: never shifts down
};
// An engine under load shifts up later, for example at 4.20 instead of 4.00 m/s out of first. Each
// down-shift speed lies well below the speed that led into the gear: second is entered at 4.00 and
// left at 2.77, which keeps the gearbox from hunting between the two.
constexpr ShiftCase kShifts[] = {
    {2, 4.00f, 4.20f, 0},     {3, 5.35f, 5.88f, 2.77f}, {4, 7.23f, 7.95f, 3.75f},
    {5, 8.92f, 9.81f, 4.62f}, {6, 0, 0, 5.33f},
};
constexpr float kMargin = 0.02f;  // m/s either side of a shift speed

// The gear after one step at speed s, throttle forward, at the given engine load.
int gearAfter(int gear, float s, float load) {
    BareCar b;
    // Clears the timers as well, so a shift can happen in the single call below.
    b.inGear(gear);
    b.roll(s);
    // The gearbox runs without the step's input handling, so direction has to be set beside the
    // axis.
    b.car->inputs.direction = 1;
    b.car->inputs.yAxis = 1;
    b.car->engine.load = load;
    b.car->transmission.Main(*b.car);
    return b.car->transmission.gear;
}

TEST(Gearbox, ShiftsUpJustAboveTheShiftSpeedAndNotBelow) {
    for (const ShiftCase& c : kShifts) {
        if (c.up == 0)
            continue;
        // With the margin, first gear is tried at 4.02 and 3.98 m/s without load: the former must
        // give second, the latter must stay.
        EXPECT_EQ(gearAfter(c.gear, c.up + kMargin, 0), c.gear + 1) << c.gear;
        EXPECT_EQ(gearAfter(c.gear, c.up - kMargin, 0), c.gear) << c.gear;
        EXPECT_EQ(gearAfter(c.gear, c.upLoaded + kMargin, 1), c.gear + 1) << c.gear;
        EXPECT_EQ(gearAfter(c.gear, c.upLoaded - kMargin, 1), c.gear) << c.gear;
    }
    EXPECT_EQ(gearAfter(6, 40, 0), 6);  // the last gear has nowhere to go
}

TEST(Gearbox, ShiftsDownJustBelowTheShiftSpeedAndFirstGearNever) {
    for (const ShiftCase& c : kShifts) {
        if (c.down == 0) {
            // First gear at 0.5 m/s with the throttle forward must neither drop to neutral nor to
            // reverse.
            EXPECT_EQ(gearAfter(c.gear, 0.5f, 0), c.gear);
            continue;
        }
        EXPECT_EQ(gearAfter(c.gear, c.down - kMargin, 0), c.gear - 1) << c.gear;
        EXPECT_EQ(gearAfter(c.gear, c.down + kMargin, 0), c.gear) << c.gear;
    }
}

TEST(Gearbox, NoShiftWithinShiftDisableDurationOfTheLast) {
    BareCar b;
    b.inGear(2);
    b.roll(20);  // above every shift-up speed
    b.car->inputs.direction = 1;
    Transmission& tr = b.car->transmission;
    tr.Main(*b.car);
    ASSERT_EQ(tr.gear, 3);
    float t = 0;
    // t counts the time since the first shift; the limit of 2 s ends the loop if no second shift
    // comes.
    while (tr.gear == 3 && t < 2) {
        tr.Main(*b.car);
        t += BareCar::kStep;
    }
    EXPECT_EQ(tr.gear, 4);
    EXPECT_GT(t, 0.7f);
    // The lock lasts 0.7 s; up to three steps more are allowed for rounding and for the call in
    // which the timer runs out.
    EXPECT_LT(t, 0.7f + 3 * BareCar::kStep);
}

TEST(Gearbox, NoWheelTorqueWhileShifting) {
    BareCar b;
    b.inGear(3);
    b.roll(5.4f);  // above second gear's shift-up speed, between third gear's two
    b.car->inputs.direction = 1;
    Transmission& tr = b.car->transmission;
    tr.fromEngineTorque = 300;
    tr.Main(*b.car);
    EXPECT_EQ(tr.gear, 4);
    EXPECT_TRUE(tr.isShifting);
    float t = 0;
    while (tr.isShifting) {
        tr.Main(*b.car);
        EXPECT_FLOAT_EQ(tr.toWheelTorque, 0);
        t += BareCar::kStep;
    }
    // Summing steps of 0.02 can land just on either side of 0.4, so both 20 and 21 steps pass.
    EXPECT_NEAR(t, 0.41f, 0.015f);  // the step whose timer passes 0.4 s ends the shift
    tr.Main(*b.car);
    // The torque returns in full on the call after the shift: 300 * 3.7 * 3.7 = 4107 N*m.
    EXPECT_FLOAT_EQ(tr.toWheelTorque, 300 * 3.7f * 3.7f);
}

TEST(Gearbox, FreshGearboxGoesToNeutralThenFirstOnceAllowed) {
    BareCar b;
    Transmission& tr = b.car->transmission;
    b.car->inputs.direction = 1;
    // A new gearbox starts in gear 0, so the way to first leads through neutral.
    tr.Main(*b.car);  // reverse -> neutral at once
    EXPECT_EQ(tr.gear, 1);
    EXPECT_TRUE(tr.isShifting);
    tr.Main(*b.car);  // the refused shift-up ends that shift
    EXPECT_EQ(tr.gear, 1);
    EXPECT_FALSE(tr.isShifting);
    // Counts the two calls above, so the time below is measured from the very first one.
    int steps = 2;
    while (tr.gear == 1 && steps < 100) {
        tr.Main(*b.car);
        ++steps;
    }
    EXPECT_EQ(tr.gear, 2);
    // Allows 34 to 38 calls, which is the time lock after the change into neutral plus a few
    // steps.
    EXPECT_NEAR(static_cast<float>(steps) * BareCar::kStep, 0.72f, 0.05f);

    BareCar idle;
    idle.car->transmission.Main(*idle.car);
    EXPECT_EQ(idle.car->transmission.gear, 1);  // no throttle: neutral
}

TEST(Gearbox, ThrottleReleasedAtLowEngineSpeedGoesToNeutral) {
    // Reverse, first and third: the rule is the same on both sides of neutral.
    for (int gear : {0, 2, 4}) {
        BareCar b;
        b.inGear(gear);
        b.roll(0.1f);
        b.car->inputs.direction = 0;
        b.car->transmission.Main(*b.car);
        EXPECT_EQ(b.car->transmission.gear, 1) << gear;
    }
}

TEST(Gearbox, BackwardThrottleEngagesReverseOnlyWhenNearlyStopped) {
    struct Case {
        float v;
        bool reverse;
    };
    // The limit lies somewhere between 0.7 and 1.2 m/s. Below it the gearbox goes from second
    // straight to reverse; above it reverse stays out while the car still rolls forward.
    for (const Case c : {Case{0.3f, true}, Case{0.7f, true}, Case{1.2f, false}}) {
        BareCar b;
        b.inGear(3);
        b.roll(c.v);
        b.car->inputs.direction = -1;
        b.car->inputs.yAxis = -1;
        b.car->transmission.Main(*b.car);
        EXPECT_EQ(b.car->transmission.gear == 0, c.reverse) << c.v;
    }
}

TEST(Gearbox, ReverseStaysEngagedAndDrivesAfterItsShift) {
    // Held backwards from standstill, reverse must get past its shift: a gearbox that starts
    // the shift again every step never hands any torque to the wheels.
    BareCar b;
    b.inGear(1);
    b.roll(0);
    b.car->inputs.direction = -1;
    b.car->inputs.yAxis = -1;
    Transmission& tr = b.car->transmission;
    tr.fromEngineTorque = 286;
    // 50 calls are 1 s, well past the 0.4 s of a shift.
    for (int i = 0; i < 50; ++i)
        tr.Main(*b.car);
    EXPECT_EQ(tr.gear, 0);
    EXPECT_FALSE(tr.isShifting);
    // The negative ratio turns the torque round, so the wheels are driven backwards with about
    // 6349 N*m.
    EXPECT_FLOAT_EQ(tr.toWheelTorque, 286 * 3.7f * -6);
}

TEST(Gearbox, ReverseOverRevvingGivesNoTorqueAndShiftDownInFirstIsRefused) {
    BareCar b;
    b.inGear(0);
    b.roll(-20);  // 546 rpm at the wheels, x 22.2: far over 4200
    b.car->inputs.direction = -1;
    Transmission& tr = b.car->transmission;
    tr.fromEngineTorque = 263;
    tr.Main(*b.car);
    EXPECT_FLOAT_EQ(tr.toWheelTorque, 0);

    tr.gear = 2;
    tr.isShifting = true;
    // The lock after a shift is off, so the refusal does not come from it.
    tr.isDisabled = false;
    EXPECT_FALSE(tr.ShiftDown());
    EXPECT_EQ(tr.gear, 2);
}

TEST(Gearbox, WithoutADrivenAxleTheEngineSeesNoSpeed) {
    BareCar b;
    b.inGear(2);
    b.roll(10);
    for (AxleInfo& a : b.car->axleInfos)
        a.motor = false;
    // The count is normally renewed by the car's step, which is not called here.
    b.car->motorAxleCount = 0;
    // An axle that does turn, to show that its speed is left out when nothing drives it.
    b.car->axleInfos[0].axleRpm = 300;
    b.car->transmission.Main(*b.car);
    EXPECT_FLOAT_EQ(b.car->transmission.toEngineRpm, 0);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// ---- effects ----

TEST(EngineEffects, SoundPitchFollowsTheEngineWithASeededWobble) {
    // Two cars alike in everything, the seed of the wobble included.
    BareCar a;
    BareCar b;
    for (BareCar* c : {&a, &b}) {
        ew::Object& o = c->t.make("EngineSound");
        c->car->engine.sound = o.addComponent<ew::AudioSource>();
        c->car->engine.currentRpm = 4200;
        c->car->inputs.yAxis = 1;
    }
    std::vector<float> pa, pb;
    for (int i = 0; i < 40; ++i) {
        a.car->sound.Main(*a.car);
        b.car->sound.Main(*b.car);
        pa.push_back(a.car->engine.sound->pitch());
        pb.push_back(b.car->engine.sound->pitch());
    }
    EXPECT_EQ(pa, pb);  // the same seed, the same wobble
    // Rising at 8 per second: 16 % of the way each step towards 1 + 3500 / 4200 * 1.5 = 2.25.
    EXPECT_NEAR(pa[0], 1 + (2.25f - 1) * 0.16f, 0.1f * 0.16f + 1e-4f);
    // After 40 steps the gap has shrunk by 0.84 to the power of 40, to about a thousandth, so only
    // the wobble of up to 0.1 is left.
    EXPECT_NEAR(pa.back(), 2.25f, 0.1f);
    // The target is about 1.22 and may go above 1; the limit is applied by the source.
    EXPECT_FLOAT_EQ(a.car->sound.targetVolume, 0.5f + 0.3f + 3500 / 4200.0f * 0.5f);
    EXPECT_FLOAT_EQ(a.car->engine.sound->volume, 1);  // a source plays at most at full volume
    // Both cars have made the same number of calls, so from here only the seed can set their
    // targets apart.
    b.car->sound.seed = 12345;
    b.car->sound.Main(*b.car);
    a.car->sound.Main(*a.car);
    EXPECT_NE(a.car->sound.targetPitch, b.car->sound.targetPitch);
}

TEST(EngineEffects, TurbineWhistleSmokeAndLights) {
    BareCar b;
    CarController& c = *b.car;
    c.engine.hasTurbine = true;
    c.engine.turbine.rpm = 50000;
    c.engine.turbine.sound = b.t.make("Turbo").addComponent<ew::AudioSource>();
    c.sound.Main(c);
    EXPECT_FLOAT_EQ(c.engine.turbine.sound->volume, 0.05f);
    EXPECT_FLOAT_EQ(c.engine.turbine.sound->pitch(), 0.35f);

    ew::Object& pipe = b.t.make("Exhaust");
    c.smoke.exhaust = pipe.addComponent<ew::ParticleSystem>();
    // At half speed the colour is 0.6 - 0.5 / 3 = 0.433 and the opacity is 1 minus that, 0.567, so
    // darker smoke is also denser.
    c.engine.currentRpm = 2100;  // half of the top speed
    c.smoke.Main(c);
    const ew::ParticleSystem& ps = *c.smoke.exhaust;
    EXPECT_FLOAT_EQ(ps.startSpeed.min, 3);
    EXPECT_NEAR(ps.startColor.min.r, 0.6f - 0.5f / 3, 1e-6f);
    EXPECT_NEAR(ps.startColor.min.a, 1 - (0.6f - 0.5f / 3), 1e-6f);
    EXPECT_FLOAT_EQ(ps.emissionRate, 12.5f);

    ew::Object* lamps[4];
    const char* names[4] = {"RL", "RR", "VL", "VR"};
    for (int i = 0; i < 4; ++i)
        lamps[i] = &b.t.make(names[i]);
    // Filled by position: rear left, rear right, then the two reversing lights.
    c.lights = {lamps[0], lamps[1], lamps[2], lamps[3]};
    struct Case {
        int gear;
        bool brake, rear, reverse;
    };
    // Reverse gear lights all four lamps even without the brake, while braking in a forward gear
    // lights only the rear pair. The cases run on the same car in this order, so the second also
    // shows that the lamps lit by the first go out again.
    for (const Case k : {Case{0, false, true, true}, Case{1, false, false, false},
                         Case{3, false, false, false}, Case{3, true, true, false}}) {
        c.transmission.gear = k.gear;
        c.brake = k.brake;
        c.lights.Main(c);
        EXPECT_EQ(lamps[0]->activeSelf(), k.rear) << k.gear << k.brake;
        EXPECT_EQ(lamps[1]->activeSelf(), k.rear) << k.gear << k.brake;
        EXPECT_EQ(lamps[2]->activeSelf(), k.reverse) << k.gear << k.brake;
        EXPECT_EQ(lamps[3]->activeSelf(), k.reverse) << k.gear << k.brake;
    }
}

}  // namespace
}  // namespace game::test
