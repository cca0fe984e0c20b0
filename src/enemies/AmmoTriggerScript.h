#pragma once
// A shell: lives at most 3 seconds; on the dragon it deals its damage, leaves one explosion and
// is removed; passes through enemies; is removed without effect on touching anything else.
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"

namespace game {

class AmmoTriggerScript : public ew::Component {
  public:
    static constexpr float kLifeSeconds = 3;

    ew::Prefab Explosion;  // copied where the shell hits the dragon; removes itself
    int damage = 10;

    void start() override;
    void onTriggerEnter(ew::Collider& other) override;

    bool spent() const { return spent_; }

  private:
    bool spent_ = false;  // checked first, so two contacts in one step act once
};

}  // namespace game
