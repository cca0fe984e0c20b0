#pragma once
// The fireball: flies straight, bursts on the first thing that is not the dragon and damages
// every enemy in a sphere sweep from the contact point.
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"

namespace game {

class DragonFireScript : public ew::Component {
  public:
    ew::Prefab ExplosionParticles;
    float speed = 10.0f;  // units per frame along its own forward axis
    int Damage = 10;
    float Range = 5.0f;  // radius of the blast sweep
    bool spent = false;  // burst already; later contacts do nothing

    void awake() override;
    void update() override;
    void onCollisionEnter(const ew::Collision& collision) override;
};

}  // namespace game
