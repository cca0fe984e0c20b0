#pragma once
// Shows the dive as a swoop: the dragon's body pitches nose-down while its rig drops and
// nose-up while it climbs back, from the rig's own vertical speed. Only the drawn body turns;
// the rig, its sensor and its hit box stay level.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class DiveSwoop : public ew::Component {
  public:
    ew::Ref<ew::Object> body;
    float degreesPerMetrePerSecond = 3.2f;
    float maxDown = 35;  // degrees
    float maxUp = 20;    // degrees
    float response = 8;  // 1/s

    void lateUpdate() override;

  private:
    float lastY_ = 0;
    bool hasLast_ = false;
    float pitch_ = 0;
};

}  // namespace game
