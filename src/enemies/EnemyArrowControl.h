#pragma once
// An arrow: flies at the dragon, sticks in the part it hits and deals its damage once; passes
// through enemies; is gone at once on touching anything else, and in any case after its
// lifetime.
#include "platform/core/Component.h"

namespace ew {
class ParticleSystem;
class RigidBody;
}  // namespace ew

namespace game {

class EnemyArrowControl : public ew::Component {
  public:
    static constexpr float kStickDelay = 0.02f;  // s from the hit to the arrow going passive

    int damage = 0;
    float destroyTime = 0;  // s of life from creation
    bool used = false;      // hit the dragon; later contacts are ignored

    void start() override;
    void onTriggerEnter(ew::Collider& other) override;
    void penetrateArrow();
    // Idempotent: a second call, or a contact after it, does nothing.
    void Dest();

    bool removed() const { return removed_; }

  private:
    ew::Ref<ew::RigidBody> rgb;
    ew::Ref<ew::ParticleSystem> trail_;
    bool removed_ = false;
};

}  // namespace game
