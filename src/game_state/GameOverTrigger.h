#pragma once
// A zone of the ground part that ends the level as failed. In the top-down part it does nothing.
#include "platform/core/Component.h"

namespace game {

class GameOverTrigger : public ew::Component {
  public:
    void onTriggerEnter(ew::Collider& other) override;
};

}  // namespace game
