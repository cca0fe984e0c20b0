#pragma once
// A fan turning about its own x axis, every physics step.
#include "platform/core/Component.h"

namespace game {

class RotateSideFan : public ew::Component {
  public:
    float rotatator = 100;  // degrees per second

    void fixedUpdate() override;
};

}  // namespace game
