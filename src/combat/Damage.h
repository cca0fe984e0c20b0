#pragma once
// Hook for the archer's shooting animation; it only notes that it was called.
#include "platform/core/Component.h"

namespace game {

class ArcherEnemyController;

class Damage : public ew::Component {
  public:
    ew::Ref<ArcherEnemyController> A_Controller;
    float DamageAmount = 0;

    void ApplyDamage();
};

}  // namespace game
