#pragma once
// A machine with a gun: turns toward the dragon every frame, drives up to it unless fixed, and
// lobs a shot 20 degrees above it once it stands within range. Stops everything while the result
// screen is shown. Flashes when hit and blows apart at death, revealing its coin.
#include "enemies/BlowApartEnemy.h"
#include "enemies/EnemyTargeting.h"
#include "platform/core/Prefab.h"

namespace game {

class MechanicalAIShooting : public BlowApartEnemy {
  public:
    static constexpr float kAimTilt = 20;  // degrees above the line to the dragon
    static constexpr float kDeathPush = 1;

    ew::Ref<ew::Object> target;  // the dragon; PlayerStats on this very object
    float distanceFromTarget = 10;
    // Shooting (ObjectsToBlow is BlowApartEnemy's)
    float shootingRange = 10;  // m
    float shootingDelay = 2;   // s
    float arrowSpeed = 2;      // m/s
    ew::Prefab ArrowPrefab;    // with a rigid body
    ew::Ref<ew::Object> ShootingPoint;
    // Movement: "Applicable only if isFixed is false"
    float StopingDistance = 5;   // m
    float TranslationSpeed = 2;  // m/s
    bool isFixed = false;
    // Reaction: ExplosionParticles, FlatMaterial, meshes (BlowApartEnemy)
    ew::Ref<ew::Object> Coin;

    void update() override;
    ew::Routine ShootingDelay();
    void OnDeath() override;

    bool dead() const { return isDead; }
    bool moving() const { return isMoving; }
    bool ready() const { return canShoot; }

  private:
    bool isDead = false;
    bool isMoving = false;
    bool canShoot = true;
    TargetStats targetStats_{TargetStats::Search::OwnObject};
};

}  // namespace game
