/*
 * Drives a car once per physics step. fixedUpdate lets readWheels copy the colliders' readings
 * into the axle records, and step works from those copies and sends steering, motor and brake
 * torque back to the colliders. The pointer handlers only set input and brake fields, which take
 * effect in a later step. Within step the order matters: speed comes first, then the torque is
 * shared among axles and wheels, cut where a wheel slips, and only then applied.
 */
#include "car/CarController.h"
#include "platform/core/Time.h"

#include <cmath>

#include "car/GameConstantLocal.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"

namespace game {

namespace {
// 2 pi / 60, which turns rpm into radians per second; times the radius in metres it gives the rim
// speed. A 0.35 m wheel at 600 rpm moves at about 22 m/s.
constexpr float kRpmToMetresPerSecond = 0.10472f;
constexpr float kSubstepSpeed = 5;
constexpr int kSubsteps = 20;
}  // namespace

void CarController::OnPointerDown_Accelerate() {
    inputs.yAxis = 1;
    ew::Log::debug("On pointer down ");
}

void CarController::OnPointerDown_Reverse() {
    inputs.yAxis = -1;
}

// Also clears the brake flag that step raises when the pedal works against the motion. brakeTorque
// keeps its value, but step applies it only while brake is set.
void CarController::OnPointerUp() {
    brake = false;
    inputs.yAxis = 0;
}

void CarController::OnPointer_Right(float value) {
    inputs.xAxis = value;
}

void CarController::OnPointerUp_Left(float value) {
    inputs.xAxis = value;
}

void CarController::OnPointerDown_Break() {
    brake = true;
    brakeTorque = maxBrakeTorque;
}

void CarController::OnPointerUp_Break() {
    brake = false;
    inputs.yAxis = 0;
    brakeTorque = 0;
}

// Besides counting, this sets the substeps on each wheel that has a collider. It runs from start
// and again in each step, so a changed motor flag is picked up.
int CarController::countPoweredAxles() {
    int n = 0;
    for (AxleInfo& axle : axleInfos) {
        for (WheelInfo* w : {&axle.leftWheel, &axle.rightWheel}) {
            if (ew::WheelCollider* c = w->collider.get())
                c->configureVehicleSubsteps(kSubstepSpeed, kSubsteps, kSubsteps);
        }
        if (axle.motor)
            ++n;
    }
    return n;
}

void CarController::HeadLightsOn() {
    if (ew::Object* o = HeadLights.get())
        o->setActive(true);
}

void CarController::HeadLightsOff() {
    if (ew::Object* o = HeadLights.get())
        o->setActive(false);
}

void CarController::Active(bool state) {
    vehicleIsActive = state;
}

void CarController::ResetVehicle() {
    ew::Transform& t = transform();
    // Keeps only the heading, so the car stands upright again. The shifts below follow the world's
    // axes, not the car's, and clearing both velocities stops the old motion from carrying on.
    t.setRotation(ew::Quat::euler(0, t.rotation().eulerAngles().y, 0));
    t.setPosition(t.position() + ew::Vec3::right() * 3.0f);
    t.setPosition(t.position() + ew::Vec3::up() * 1.6f);
    if (ew::RigidBody* rb = m_rigidbody.get()) {
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
}

// True quits the game; false loads the active scene again.
void CarController::Scene_Manipulation(bool exit) {
    ew::Engine& e = Component::engine();
    if (exit)
        e.requestQuit();
    else
        e.scenes().loadScene(e.scenes().activeSceneIndex());
}

// Gives slower entries more torque, by the weight 1 - |rpm| / sum. At 100 and 300 rpm the weights
// are 0.75 and 0.25, so a torque of 400 splits into 300 and 100. Disabled entries get 0.
CarController::Torques CarController::TorqueSplit(std::span<const bool> enabled,
                                                  std::span<const float> rpms,
                                                  float availableTorque) {
    Torques out{};
    // Also limited by kMaxAxles, the size of the result, so longer spans cannot write past its
    // end.
    const std::size_t n = std::min({enabled.size(), rpms.size(), kMaxAxles});
    int count = 0;
    bool belowOne = false;
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!enabled[i])
            continue;
        ++count;
        const float rpm = std::fabs(rpms[i]);
        belowOne = belowOne || rpm < 1;
        sum += rpm;
    }
    if (count == 0)
        return out;
    // Equal shares where the weights would fail: with one entry its weight is 1 - 1 = 0, and with
    // all at rest the sum is 0, so either would divide by zero.
    if (count == 1 || belowOne) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = enabled[i] ? availableTorque / static_cast<float>(count) : 0.0f;
        return out;
    }
    // The weights add up to the count minus one, 2 for three entries, so dividing by their total
    // makes the shares add up to the available torque.
    float weights = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (enabled[i])
            weights += 1 - std::fabs(rpms[i]) / sum;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (enabled[i])
            out[i] = (1 - std::fabs(rpms[i]) / sum) / weights * availableTorque;
    }
    return out;
}

bool CarController::DetectWheelSlip(WheelInfo& wheel, float carSpeed) {
    const float rim = std::fabs(wheel.radius * wheel.rpm * kRpmToMetresPerSecond);
    // At 10 m/s a wheel slips once its rim passes 18 m/s. The fixed 3 m/s leaves room when pulling
    // away, where the car's speed is near zero.
    wheel.slip = rim > carSpeed * 1.5f + 3;
    return wheel.slip;
}

float CarController::steeringAngle() const {
    // The angle shrinks with speed: at speed 50 with a sensitivity of 1 the divisor is 1.5, so a
    // maximum of 30 becomes 20.
    return inputs.xAxis * maxSteeringAngle / (speed / 100.0f * speedSensitiveSteering + 1.0f);
}

float CarController::stepTime() const {
    return time().deltaTime();
}

// A body that is already set is kept; otherwise it is looked up through the parents. A missing
// level setting reads as 0, which leaves the petrol gauge still.
void CarController::start() {
    if (!m_rigidbody)
        m_rigidbody = object().getComponentInParent<ew::RigidBody>();
    motorAxleCount = countPoweredAxles();
    const int level = ew::settings().getInt(GameConstantLocal::level, 0);
    if (level != 0 && level != 1)
        startRoutine(PetrolBar());
}

ew::Routine CarController::PetrolBar() {
    // Takes 0.01 at once and then after each game second, so a full gauge of 1 lasts about 100
    // rounds. The loop has no end of its own and keeps going while the gauge is missing.
    while (true) {
        if (ew::ui::Image* gauge = petrol.get())
            gauge->setFillAmount(gauge->fillAmount() - 0.01f);
        co_await ew::waitGameSeconds(1);
    }
}

// Returns the forward speed, negative when rolling backwards, or 0 without a body. A wheel without
// a collider reads as still and off the ground, so the awd split gives it no torque.
float CarController::readWheels() {
    for (AxleInfo& axle : axleInfos) {
        for (WheelInfo* w : {&axle.leftWheel, &axle.rightWheel}) {
            if (const ew::WheelCollider* c = w->collider.get()) {
                w->rpm = c->rpm();
                w->radius = c->radius();
                w->grounded = c->isGrounded();
            } else {
                w->rpm = 0;
                w->grounded = false;
            }
        }
    }
    const ew::RigidBody* rb = m_rigidbody.get();
    if (rb == nullptr)
        return 0;
    // The inverse rotation turns the world velocity into the car's own axes, where z points
    // forward.
    return (transform().rotation().inverse() * rb->velocity()).z;
}

void CarController::fixedUpdate() {
    step(readWheels());
}

// Expects fresh wheel readings in axleInfos. The helpers called first run before speed is updated,
// so they see the value of the previous step.
void CarController::step(float forwardVelocity) {
    // 1-3: drivetrain and effects, inputs, driven axles.
    transmission.Main(*this);
    engine.Main(*this);
    sound.Main(*this);
    lights.Main(*this);
    smoke.Main(*this);
    inputs.Main(*this);
    motorAxleCount = countPoweredAxles();

    // 4-8: speed, available torque, steering, axle speeds.
    previousSpeed = speed;
    velocity = forwardVelocity;
    speed = std::fabs(velocity);
    direction = velocity < 0 ? -1 : 1;
    maxAvailableTorque = transmission.toWheelTorque * inputs.yAxis;
    if (transmission.gear == Transmission::kReverse)
        maxAvailableTorque = -maxAvailableTorque;
    const float steer = steeringAngle();
    // The arrays below have kMaxAxles places, so further axles are left out of the rest of the
    // step.
    const std::size_t axles = std::min(axleInfos.size(), kMaxAxles);
    for (std::size_t i = 0; i < axles; ++i) {
        AxleInfo& a = axleInfos[i];
        // Absolute values keep wheels turning in opposite directions from cancelling out: 100 and
        // -100 rpm average to 100.
        a.axleRpm = (std::fabs(a.leftWheel.rpm) + std::fabs(a.rightWheel.rpm)) * 0.5f;
    }

    // 9: torque distribution. A wheel in the air loses its share.
    if (awd) {
        std::array<bool, kMaxAxles> flags{};
        std::array<float, kMaxAxles> rpms{};
        for (std::size_t i = 0; i < axles; ++i) {
            flags[i] = axleInfos[i].motor;
            rpms[i] = axleInfos[i].axleRpm;
        }
        // The split happens twice: first among the driven axles, then between the two wheels of
        // each axle.
        const Torques t = TorqueSplit(std::span(flags.data(), axles), std::span(rpms.data(), axles),
                                      maxAvailableTorque);
        for (std::size_t i = 0; i < axles; ++i) {
            if (axleInfos[i].motor)
                axleInfos[i].torque = t[i];
        }
        debTorque = 0;
        static constexpr std::array<bool, 2> kBoth{true, true};
        for (std::size_t i = 0; i < axles; ++i) {
            AxleInfo& a = axleInfos[i];
            // The right wheel comes first, so w[0] below belongs to the right and w[1] to the
            // left.
            const std::array<float, 2> wheelRpms{a.rightWheel.rpm, a.leftWheel.rpm};
            const Torques w = TorqueSplit(kBoth, wheelRpms, a.torque);
            a.rightWheel.torque = a.rightWheel.grounded ? w[0] : 0.0f;
            a.leftWheel.torque = a.leftWheel.grounded ? w[1] : 0.0f;
            // Adds up the axle torque before the ground and slip cuts, so it can exceed what the
            // wheels receive.
            debTorque += a.torque;
        }
    } else if (motorAxleCount > 0) {
        // With no driven axle there is nothing to share out (and no count to divide by).
        const float share = maxAvailableTorque / static_cast<float>(motorAxleCount);
        for (std::size_t i = 0; i < axles; ++i) {
            AxleInfo& a = axleInfos[i];
            if (!a.motor)
                continue;
            // Without awd each driven axle gets the same share, halved between its wheels whatever
            // their rpm or ground contact.
            a.torque = share;
            a.leftWheel.torque = share * 0.5f;
            a.rightWheel.torque = share * 0.5f;
        }
    }

    // 10-11: slip cut-off.
    wheelSlip = false;
    for (std::size_t i = 0; i < axles; ++i) {
        AxleInfo& a = axleInfos[i];
        // The call also stores the wheel's slip flag, which the loop below gathers into wheelSlip,
        // so it must run for undriven wheels too.
        if (DetectWheelSlip(a.leftWheel, speed))
            a.leftWheel.torque = 0;
        if (DetectWheelSlip(a.rightWheel, speed))
            a.rightWheel.torque = 0;
    }
    for (std::size_t i = 0; i < axles; ++i)
        wheelSlip = wheelSlip || axleInfos[i].leftWheel.slip || axleInfos[i].rightWheel.slip;

    // 12-17: per axle, steering, motor torque, the opposite-direction brake, anti-lock.
    for (std::size_t i = 0; i < axles; ++i) {
        AxleInfo& a = axleInfos[i];
        ew::WheelCollider* left = a.leftWheel.collider.get();
        ew::WheelCollider* right = a.rightWheel.collider.get();
        if (a.steering) {
            if (left != nullptr)
                left->setSteerAngle(steer * a.steerCoeff);
            if (right != nullptr)
                right->setSteerAngle(steer * a.steerCoeff);
        }
        if (a.motor) {
            if (left != nullptr)
                left->setMotorTorque(a.leftWheel.torque);
            if (right != nullptr)
                right->setMotorTorque(a.rightWheel.torque);
        } else {
            // Clears what an axle may have kept from a time when it was driven, since the awd
            // split reads a.torque for undriven axles too.
            a.torque = 0;
            if (left != nullptr)
                left->setMotorTorque(0);
            if (right != nullptr)
                right->setMotorTorque(0);
        }
        // A pedal pressed against the motion brakes the car until it has slowed to 0.2. The flag
        // outlasts this step; the handlers here clear it on release.
        if (std::fabs(inputs.yAxis) > 0.2f && inputs.direction != static_cast<float>(direction) &&
            speed > 0.2f) {
            brake = true;
            brakeTorque = maxBrakeTorque;
        }
        if (!brake) {
            if (left != nullptr)
                left->setBrakeTorque(0);
            if (right != nullptr)
                right->setBrakeTorque(0);
            continue;
        }
        // With two axles the four wheels together receive the whole brakeTorque: 2000 gives 500
        // each.
        const float quarter = brakeTorque * 0.25f;
        // Anti-lock releases a wheel that turns too slowly for the car's speed. At 0.5 or below
        // the test is skipped, because a standing wheel would otherwise never be held.
        if (abs && speed > 0.5f) {
            a.leftWheel.brakeTorque = std::fabs(a.leftWheel.rpm) < 2 * speed ? 0.0f : quarter;
            a.rightWheel.brakeTorque = std::fabs(a.rightWheel.rpm) < 5 * speed ? 0.0f : quarter;
        } else {
            a.leftWheel.brakeTorque = quarter;
            a.rightWheel.brakeTorque = quarter;
        }
        if (left != nullptr)
            left->setBrakeTorque(a.leftWheel.brakeTorque);
        if (right != nullptr)
            right->setBrakeTorque(a.rightWheel.brakeTorque);
    }

    // 18: wheel visuals.
    for (std::size_t i = 0; i < axles; ++i) {
        for (WheelInfo* w : {&axleInfos[i].leftWheel, &axleInfos[i].rightWheel}) {
            const ew::WheelCollider* c = w->collider.get();
            ew::Object* v = w->visual.get();
            // The pose needs both the collider and the visible wheel, so a wheel lacking either is
            // left where it is.
            if (c == nullptr || v == nullptr)
                continue;
            ew::Vec3 p;
            ew::Quat q;
            c->worldPose(p, q);
            v->transform().setPosition(p);
            v->transform().setRotation(q);
        }
    }
}

}  // namespace game
