#pragma once
// A simulated (or kinematic) body. The colliders on its object and on the objects below it,
// down to the next RigidBody, are its parts and move with it. A contact names the body's
// object. Added while the game runs it takes part from the next physics step; removed (or its
// object deactivated) it leaves the world at once and its colliders go back to being static
// at the next step.
//
// Units: kg, m, s, rad. Velocities are world-space. Settings keep their values while the
// body is out of the world. A velocity, impulse or velocity change given while it is out is
// handed over when it joins (an arrow gets its impulse in the frame it is made); continuous
// forces given then are dropped. Otherwise a body joins at rest.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace ew {

class PhysicsWorld;
namespace detail {
struct BodyState;
struct WorldImpl;
}  // namespace detail

enum class ForceMode : std::uint8_t {
    Force,           // N, spread over the next physics step
    Impulse,         // N*s, changes the velocity at once by impulse / mass
    VelocityChange,  // m/s, at once, whatever the mass
    Acceleration,    // m/s^2 over the next physics step, whatever the mass
};

// Flags for RigidBody::setConstraints.
namespace freeze {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kPositionX = 1u << 1;
inline constexpr unsigned kPositionY = 1u << 2;
inline constexpr unsigned kPositionZ = 1u << 3;
inline constexpr unsigned kRotationX = 1u << 4;
inline constexpr unsigned kRotationY = 1u << 5;
inline constexpr unsigned kRotationZ = 1u << 6;
inline constexpr unsigned kPosition = kPositionX | kPositionY | kPositionZ;
inline constexpr unsigned kRotation = kRotationX | kRotationY | kRotationZ;
inline constexpr unsigned kAll = kPosition | kRotation;
}  // namespace freeze

class RigidBody final : public Component {
  public:
    RigidBody() = default;
    explicit RigidBody(float mass) { setMass(mass); }
    ~RigidBody() override;

    float mass() const { return mass_; }  // kg; values at or below 1e-6 are raised to it
    void setMass(float kg);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // Kinematic: moved only by code (transform or movePosition), pushes simulated bodies,
    // ignores forces. Switching it off hands the body to the simulation at once.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    // 1/s: each step scales the velocity by max(0, 1 - drag * step).
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    unsigned constraints() const { return constraints_; }  // freeze:: flags
    void setConstraints(unsigned freezeFlags);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // rad/s
    void setAngularVelocity(const Vec3& w);

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // Moves the body to the pose during the next step: a kinematic body sweeps there (and
    // pushes what is in the way), a simulated one is placed there. The transform follows
    // after the step.
    void movePosition(const Vec3& worldPosition);
    void moveRotation(const Quat& worldRotation);

    // A body at rest for a while sleeps until something touches it or code changes it.
    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    void leaveWorld();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    unsigned constraints_ = freeze::kNone;
    bool useGravity_ = true;
    bool kinematic_ = false;
    // Velocity given before the body joined the world; handed over when it joins.
    Vec3 pendingVelocity_{};
    Vec3 pendingAngularVelocity_{};
    PhysicsWorld* world_ = nullptr;
    detail::BodyState* state_ = nullptr;
};

}  // namespace ew
