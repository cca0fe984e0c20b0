#pragma once
// An enemy cart: within range it turns toward the dragon and drives at it, holding a short
// distance away; its hit trigger (RampHitTrigger) damages the dragon on contact. Stops while the
// result screen is shown or the dragon has no health. Flashes when hit, blows apart at death.
#include "enemies/BlowApartEnemy.h"
#include "enemies/EnemyTargeting.h"

namespace game {

class RampCartEnemyScript : public BlowApartEnemy {
  public:
    ew::Ref<ew::Object> target;  // the dragon; PlayerStats on this very object
    int Damage = 10;             // per contact of the hit trigger
    float speed = 5;             // m/s
    float Range = 10;            // m; the cart acts at this distance or closer
    float StopDistance = 2;      // m
    // Reaction: ObjectsToBlow, ExplosionParticles, FlatMaterial, meshes (BlowApartEnemy)
    float blowSpeed = 2;
    ew::Ref<ew::Object> Coin;

    void update() override;
    void OnDeath() override;

    bool dead() const { return isDead; }

  private:
    bool isDead = false;
    TargetStats targetStats_{TargetStats::Search::OwnObject};
};

}  // namespace game
