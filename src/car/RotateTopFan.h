#pragma once
// A fan turning about its own y axis, every frame.
#include "platform/core/Component.h"

namespace game {

class RotateTopFan : public ew::Component {
  public:
    float rotatator = 100;  // degrees per second

    void update() override;
};

}  // namespace game
