#pragma once
// The goal gem: a living dragon that touches it completes the level, once.
#include "platform/core/Component.h"

namespace game {

class PickGemScript : public ew::Component {
  public:
    ew::Ref<ew::Object> pickParticle;

    void onTriggerEnter(ew::Collider& other) override;
};

}  // namespace game
