#pragma once
// A ray-cast wheel of a vehicle. It belongs to the nearest active RigidBody above it (the car
// body) and acts on that body only; it is not a Collider and queries never hit it. The wheel's
// top of travel is its object's position plus center; the suspension hangs straight down the
// body's -Y by up to suspensionDistance, and the tyre touches the ground radius below that.
//
// Motor and brake torques, steering angle and tuning are read at every physics step; rpm,
// grounded state and the world pose are what the last step left.
#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace ew {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct WheelState;
struct WorldImpl;
}  // namespace detail

struct WheelSuspension {
    float spring = 35000.0f;  // N/m per wheel, 10000..100000
    float damper = 4500.0f;   // N*s/m per wheel, 1000..10000
};

struct WheelFriction {
    float grip = 1.5f;           // tyre friction coefficient, 0.5..3
    float rollInfluence = 0.1f;  // 0..1: how much side forces roll the body; low is steadier
};

class WheelCollider final : public Component {
  public:
    WheelCollider() = default;
    explicit WheelCollider(float radius, float suspensionDistance = 0.3f);
    ~WheelCollider() override;

    float radius() const { return radius_; }  // m
    void setRadius(float radius);
    float suspensionDistance() const { return suspensionDistance_; }  // m of travel
    void setSuspensionDistance(float metres);
    const Vec3& center() const { return center_; }  // in the object's local frame
    void setCenter(const Vec3& center);
    const WheelSuspension& suspension() const { return suspension_; }
    void setSuspension(const WheelSuspension& s);
    const WheelFriction& friction() const { return friction_; }
    void setFriction(const WheelFriction& f);

    // N*m; positive drives forward (+Z of the body).
    float motorTorque() const { return motorTorque_; }
    void setMotorTorque(float nm) { motorTorque_ = nm; }
    // N*m, at least 0; holds the wheel against rolling either way, as far as grip allows. A
    // wheel given both uses the motor only for the part above the brake torque.
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float nm) { brakeTorque_ = nm < 0 ? 0 : nm; }
    // Degrees about the body's up axis; positive turns toward the body's +X (right).
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float degrees) { steerAngle_ = degrees; }

    // Revolutions per minute, positive when rolling forward; a wheel in the air slowly spins
    // down.
    float rpm() const;
    bool isGrounded() const;
    // Centre of the wheel and its rotation (steering and spin included), in world space.
    void worldPose(Vec3& position, Quat& rotation) const;
    RigidBody* attachedRigidBody() const;

    // Sub-stepping of the wheel model below and above a speed (m/s). The model here is solved
    // once per physics step, which stays stable at the 0.02 s step, so the values are kept for
    // callers and tuning only and change nothing.
    void configureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                  int stepsAboveThreshold);
    float substepSpeedThreshold() const { return substepSpeedThreshold_; }
    int substepsBelowThreshold() const { return substepsBelow_; }
    int substepsAboveThreshold() const { return substepsAbove_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    void leaveWorld();
    void tuningChanged();

    float radius_ = 0.5f;
    float suspensionDistance_ = 0.3f;
    Vec3 center_{};
    WheelSuspension suspension_;
    WheelFriction friction_;
    float motorTorque_ = 0;
    float brakeTorque_ = 0;
    float steerAngle_ = 0;
    float substepSpeedThreshold_ = 5.0f;
    int substepsBelow_ = 1;
    int substepsAbove_ = 1;
    PhysicsWorld* world_ = nullptr;
    detail::WheelState* state_ = nullptr;
};

}  // namespace ew
