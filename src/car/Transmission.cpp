/*
 * Each step runs in a fixed order: wheel speed gives engine speed, the shift state and engine
 * torque give wheel torque, and only then is a gear chosen. The ratio is read once at the top, so
 * a gear picked now first affects speed and torque in the next step. The axles' speeds and
 * fromEngineTorque must be in place before Main runs.
 */
#include "car/Transmission.h"

#include <cmath>

#include "car/CarController.h"

namespace game {

namespace {
constexpr float kRpmToMetresPerSecond = 0.10472f;  // 2 pi / 60, times the radius
constexpr float kLowestShiftUpSpeed = 4;           // m/s
}  // namespace

float Transmission::shiftSpeed(int rpm, float load, float wheelRadius) const {
    const float factor = 1.0f + load / 10.0f;
    return static_cast<float>(rpm) * factor / finalGearRatio /
           gearRatios[static_cast<std::size_t>(gear)] * wheelRadius * kRpmToMetresPerSecond;
}

void Transmission::advanceDisableTimer(float dt) {
    disableTimer += dt;
    if (disableTimer > shiftDisableDuration)
        isDisabled = false;
}

void Transmission::Main(CarController& c) {
    const float dt = c.stepTime();
    const float ratio = gearRatios[static_cast<std::size_t>(gear)];

    // 1. Engine speed from the driven wheels. With no driven axle the engine sees none.
    float sum = 0;
    for (const AxleInfo& axle : c.axleInfos) {
        if (axle.motor)
            sum += axle.axleRpm;
    }
    toEngineRpm = c.motorAxleCount > 0
                      ? sum / static_cast<float>(c.motorAxleCount) * ratio * finalGearRatio
                      : 0.0f;

    // 2. Torque and timers.
    if (isShifting) {
        toWheelTorque = 0;
        shiftTimer += dt;
        isDisabled = true;
        if (shiftTimer > shiftDuration)
            isShifting = false;
        advanceDisableTimer(dt);
    } else {
        // Reverse's ratio is negative, so the sign of toEngineRpm depends on the rolling
        // direction; the limit holds for both.
        const bool overRevving = gear == kReverse && std::fabs(toEngineRpm) > c.engine.maxRpm;
        toWheelTorque = overRevving ? 0.0f : fromEngineTorque * finalGearRatio * ratio;
        shiftTimer = 0;
        // The timer carries on from the shift's own steps: after a full 0.4 s shift about 0.3 s of
        // the default 0.7 s remain.
        if (isDisabled)
            advanceDisableTimer(dt);
        else
            disableTimer = 0;
    }

    // 3. Gear choice, first matching case only.
    const float d = c.inputs.direction;
    const float v = c.velocity;
    const float s = c.speed;
    if (d == 0 && v < 0) {
        gear = kReverse;
        isShifting = true;
    } else if (gear >= kFirst && d < 0) {
        if (v < 0.4f) {
            gear = kReverse;
            isShifting = true;
        }
    } else if (gear >= kFirst && d >= 0) {
        // The first axle's left wheel stands for all; without axles both thresholds are 0.
        const float r = c.axleInfos.empty() ? 0.0f : c.axleInfos[0].leftWheel.radius;
        const float up = shiftSpeed(shiftUpRpm, c.engine.load, r);
        const float down = shiftSpeed(shiftDownRpm, c.engine.load, r);
        if (s > up && s > kLowestShiftUpSpeed)
            isShifting = ShiftUp();
        else if (s < down)
            isShifting = ShiftDown();
    } else if (gear == kReverse && d > 0) {
        // One step up from reverse is neutral; first gear takes another shift.
        isShifting = ShiftUp();
    } else if (gear == kNeutral) {
        if (d > 0)
            isShifting = ShiftUp();
        else if (d < 0)
            isShifting = false;
    }

    // 4. Idle to neutral; backing up engages reverse. Reverse that is already in starts no new
    // shift: restarting it every step would keep the wheels without torque for good.
    if (gear != kNeutral && toEngineRpm < 400 && d == 0) {
        gear = kNeutral;
        isShifting = true;
    }
    // Also catches what the gear choice above leaves alone: neutral, and forward gears between 0.4
    // and 1 m/s.
    if (d < 0 && v < 1.0f && gear != kReverse) {
        gear = kReverse;
        isShifting = true;
    }
}

bool Transmission::ShiftUp() {
    if (isShifting || isDisabled || gear >= static_cast<int>(gearRatios.size()) - 1)
        return false;
    ++gear;
    return true;
}

bool Transmission::ShiftDown() {
    // First gear is index 2, so a downshift never lands in neutral.
    if (isShifting || isDisabled || gear < 3)
        return false;
    --gear;
    return true;
}

}  // namespace game
