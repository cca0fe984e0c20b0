#pragma once
// A fixed building with a gun: shoots straight at the dragon within range, once per cooldown,
// with a muzzle flash and a cannon sound. It keeps shooting while the result screen is shown.
// Flashes when hit and blows apart at death, revealing its coin.
#include "enemies/BlowApartEnemy.h"
#include "enemies/EnemyTargeting.h"
#include "platform/core/Prefab.h"

namespace game {

class BuildingShootingScript : public BlowApartEnemy {
  public:
    ew::Ref<ew::Object> target;  // the dragon; PlayerStats on it or on a parent
    float distanceFromTarget = 10;
    float blowSpeed = 2;
    // Shooting
    float shootingRange = 10;  // m
    float shootingDelay = 2;   // s
    float arrowSpeed = 2;      // m/s
    ew::Prefab ArrowPrefab;    // with a rigid body
    ew::Ref<ew::Object> ShootingPoint;
    ew::Prefab MuzzleFlash;
    // Reaction: ObjectsToBlow, ExplosionParticles, FlatMaterial, meshes (BlowApartEnemy)
    ew::Ref<ew::Object> Coin;

    void update() override;
    ew::Routine ShootingDelay();
    void OnDeath() override;

    bool dead() const { return isDead; }
    bool ready() const { return canShoot; }

  private:
    bool isDead = false;
    bool canShoot = true;
    TargetStats targetStats_{TargetStats::Search::OwnObjectOrParents};
};

}  // namespace game
