#pragma once
// The body of a drivable car: owns its axles, reads the driver's inputs, runs the drivetrain
// every physics step and turns its torque into motor torque, brake torque and steering on the
// wheel colliders, with an all-wheel-drive split, a slip cut-off, anti-lock and speed-sensitive
// steering. The touch controls only write the inputs.
//
// Each physics step first reads every wheel collider (rpm, radius, ground contact) and the
// body's forward velocity, then runs step(), which works on those readings alone; tests call
// step() with readings of their own.
#include <array>
#include <span>
#include <vector>

#include "car/AxleInfo.h"
#include "car/Engine.h"
#include "car/Inputs.h"
#include "car/Lighting.h"
#include "car/Smoke.h"
#include "car/Sound.h"
#include "car/Transmission.h"
#include "platform/core/Component.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Graphic.h"

namespace game {

class CarController : public ew::Component {
  public:
    static constexpr std::size_t kMaxAxles = 10;
    using Torques = std::array<float, kMaxAxles>;

    bool vehicleIsActive = false;
    ew::Ref<ew::RigidBody> m_rigidbody;
    ew::Ref<ew::ui::Image> petrol;  // drained by the petrol routine
    ew::Ref<ew::Object> HeadLights;
    std::vector<AxleInfo> axleInfos;  // up to kMaxAxles; the first left wheel serves the gearbox
    Engine engine;                    // hides Component::engine(); use Component::engine()
    Transmission transmission;
    Sound sound;
    Lighting lights;
    Smoke smoke;
    Inputs inputs;
    float debTorque = 0;  // sum of the axle torques of the last all-wheel-drive step
    float velocity = 0;   // m/s, signed forward speed in the car's frame
    float speed = 0;      // m/s
    float previousSpeed = 0;
    int direction = 0;                 // -1 while rolling backwards, else 1
    float speedSensitiveSteering = 7;  // 3..20
    float maxSteeringAngle = 42;       // degrees at full lock and standstill
    bool awd = true;
    bool brake = false;
    float maxAvailableTorque = 0;  // N*m this step
    bool wheelSlip = false;
    int motorAxleCount = 0;
    float maxBrakeTorque = 30000;  // N*m over all wheels
    float brakeTorque = 0;
    bool abs = true;

    // Touch controls.
    void OnPointerDown_Accelerate();
    void OnPointerDown_Reverse();
    void OnPointerUp();
    void OnPointer_Right(float value);
    void OnPointerUp_Left(float value);
    void OnPointerDown_Break();
    void OnPointerUp_Break();

    int countPoweredAxles();
    void HeadLightsOn();
    void HeadLightsOff();
    void Active(bool state);
    void ResetVehicle();
    void Scene_Manipulation(bool exit);
    static Torques TorqueSplit(std::span<const bool> enabled, std::span<const float> rpms,
                               float availableTorque);
    static bool DetectWheelSlip(WheelInfo& wheel, float speed);

    // Steering angle (degrees) for this step's inputs and speed.
    float steeringAngle() const;
    // Seconds of the current step: the physics step inside one.
    float stepTime() const;

    // One physics step on the readings in axleInfos and the body's forward velocity (m/s).
    void step(float forwardVelocity);

    void start() override;
    void fixedUpdate() override;

  private:
    float readWheels();
    ew::Routine PetrolBar();
};

}  // namespace game
