#pragma once
// A mine: the dragon stepping in sets it off; after the delay it blasts, and a dragon inside the
// zone at or after the blast takes the damage, at most once. The mine then switches itself off.
#include "platform/core/Component.h"

namespace game {

class MinesTriggerScript : public ew::Component {
  public:
    static constexpr float kOffAfterBlast = 2;      // s, when it dealt no damage
    static constexpr float kOffAfterDamage = 0.1f;  // s

    float timeToBlast = 1;               // s from the dragon's entry to the blast
    ew::Ref<ew::Object> BlastParticles;  // inactive until the blast
    int damage = 10;

    void onTriggerEnter(ew::Collider& other) override;
    void onTriggerStay(ew::Collider& other) override;
    ew::Routine BlastMine();
    ew::Routine Deactivate(float time);

    bool applyDamage() const { return ApplyDamage; }
    bool spent() const { return spent_; }

  private:
    bool ApplyDamage = false;
    bool spent_ = false;  // dealt its damage; a later blast stays harmless
};

}  // namespace game
