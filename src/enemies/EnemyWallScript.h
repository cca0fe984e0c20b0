#pragma once
// A breakable wall: flashes when hit; at death it blows apart and dissolves, keeping its
// collider (it blocks until the dissolve switches it off) and revealing no coin.
#include "enemies/BlowApartEnemy.h"

namespace game {

class EnemyWallScript : public BlowApartEnemy {
  public:
    static constexpr float kDeathPush = 10;

    // Reaction: ObjectsToBlow, ExplosionParticles, FlatMaterial, meshes (BlowApartEnemy)

    void OnDeath() override;
};

}  // namespace game
