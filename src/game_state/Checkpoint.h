#pragma once
// Announces that something passed it. Nothing in the game listens yet.
#include <functional>

#include "platform/core/Component.h"

namespace game {

class Checkpoint : public ew::Component {
  public:
    std::function<void()> CheckpointActivated;

    void onTriggerEnter(ew::Collider& other) override;
};

}  // namespace game
