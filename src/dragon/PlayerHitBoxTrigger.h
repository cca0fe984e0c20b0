#pragma once
// A melee hit box: while an enemy stays inside the enabled trigger it takes Damage about every
// 0.2 s.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class PlayerHitBoxTrigger : public ew::Component {
  public:
    int Damage = 1;
    bool applyDamage = true;  // armed

    void start() override;
    void onEnable() override;
    void onTriggerStay(ew::Collider& other) override;
    void onTriggerExit(ew::Collider& other) override;

    ew::Routine ApplyDamageRoutine(ew::Ref<ew::Object> other);
};

}  // namespace game
