#pragma once
// A bare health holder beside an outline; enemy health proper is EnemyStats'.
#include "platform/core/Component.h"

namespace game {

class OutlineOnHit;

class EnemyHealthScript : public ew::Component {
  public:
    int currentHealth = 100;
    int maxHealth = 100;  // hidden in the editor; copied from currentHealth at start

    void start() override;

    OutlineOnHit* outline() const { return outline_.get(); }

  private:
    ew::Ref<OutlineOnHit> outline_;
};

}  // namespace game
