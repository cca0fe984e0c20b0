#pragma once
// A structure that turns toward the dragon about the vertical and lobs a shot 20 degrees above
// it within range. It minds neither the dragon's health nor the result screen. At death it falls
// under physics and is switched off 2 seconds later.
#include "combat/CombatMessages.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"

namespace ew {
class Collider;
class RigidBody;
}  // namespace ew

namespace game {

class EnemyBuildingsScript : public ew::Component, public ew::Receives<msg::OnDeath> {
  public:
    static constexpr float kAimTilt = 20;  // degrees above the line to the dragon
    static constexpr float kFallSeconds = 2;

    ew::Ref<ew::RigidBody> rb;  // kinematic while standing; own one when not set
    ew::Ref<ew::Collider> col;  // own first one when not set
    ew::Ref<ew::Object> target;
    float distanceFromTarget = 10;
    // Shooting
    float shootingRange = 10;           // m
    float shootingDelay = 2;            // s
    float arrowSpeed = 2;               // m/s
    ew::Prefab ArrowPrefab;             // with a rigid body and its own hit logic
    ew::Ref<ew::Object> ShootingPoint;  // muzzle and reference point for turning
    // Movement: "Applicable only if isFixed is false"; the building never reads them.
    float StopingDistance = 5;
    float TranslationSpeed = 2;
    bool isFixed = false;

    void start() override;
    void update() override;
    ew::Routine ShootingDelay();
    void OnDeath();
    ew::Routine deactivate();

    void receive(const msg::OnDeath&) override { OnDeath(); }

    bool dead() const { return isDead; }
    bool ready() const { return canShoot; }

  private:
    bool isDead = false;
    bool canShoot = true;
};

}  // namespace game
