#pragma once
// A coin left by a dead enemy: it stays where the enemy was, flies to the dragon that touches
// it, counts once, and is gone 5 seconds after it appeared either way.
#include "platform/core/Component.h"

namespace game {

class CoinScript : public ew::Component {
  public:
    static constexpr float kLifeSeconds = 5;
    static constexpr float kSpeed = 50;  // units per second toward the dragon
    static constexpr float kPickupDistance = 2;

    ew::Ref<ew::Object> Target;
    bool startMoving = false;

    void onEnable() override;
    void onTriggerEnter(ew::Collider& other) override;
    void update() override;

  private:
    void pickUp();
};

}  // namespace game
