#pragma once
// The axles and wheels of a car. A wheel's reading fields are what its collider reported at
// the start of the current physics step.
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"

namespace game {

struct WheelInfo {
    ew::Ref<ew::WheelCollider> collider;  // a parent object carries the rigid body
    ew::Ref<ew::Object> visual;           // the visible wheel
    float torque = 0;                     // N*m, this step
    float brakeTorque = 0;                // N*m, this step
    bool slip = false;
    // Read from the collider at the start of each step.
    float rpm = 0;
    float radius = 0;  // m
    bool grounded = false;
};

struct AxleInfo {
    WheelInfo leftWheel, rightWheel;
    bool motor = true;      // receives torque
    bool steering = false;  // steers
    float steerCoeff = 0;   // multiplies the steering angle; negative steers the rear
    float torque = 0;       // N*m, this step
    float axleRpm = 0;      // mean absolute rpm of its wheels, this step
};

}  // namespace game
