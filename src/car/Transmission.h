#pragma once
// The automatic gearbox: reverse (index 0), neutral (1) and forward gears (2 up). It turns the
// driven wheels' speed into engine speed and the engine's torque into wheel torque, and picks
// the gear from the car's speed, the throttle direction and the engine load.
//
// Every gear change starts a shift: for shiftDuration no torque reaches the wheels, and no
// further automatic shift is accepted until shiftDisableDuration has passed since it began.
#include <vector>

namespace game {

class CarController;

struct Transmission {
    static constexpr int kReverse = 0;
    static constexpr int kNeutral = 1;
    static constexpr int kFirst = 2;
    static constexpr int kMaxGears = 22;  // entries of gearRatios, reverse and neutral included

    float toEngineRpm = 0;  // engine speed implied by the wheels
    int shiftUpRpm = 2700;  // raised with load
    int shiftDownRpm = 1400;
    std::vector<float> gearRatios{-6, 0, 7, 5, 3.7f, 3, 2.6f};
    float finalGearRatio = 3.7f;  // multiplies every gear ratio, 1..10
    int gear = kReverse;
    float shiftDuration = 0.4f;  // s without wheel torque
    float shiftTimer = 0;
    bool isShifting = false;
    float shiftDisableDuration = 0.7f;  // s from the start of a shift to the next allowed one
    float disableTimer = 0;
    bool isDisabled = false;
    float fromEngineTorque = 0;  // N*m, from the engine
    float toWheelTorque = 0;     // N*m for all driven wheels together

    void Main(CarController& controller);
    bool ShiftUp();
    bool ShiftDown();
    // m/s at which the current forward gear shifts up or down at this load and wheel radius.
    float shiftSpeed(int rpm, float load, float wheelRadius) const;

  private:
    void advanceDisableTimer(float dt);
};

}  // namespace game
