#pragma once
// Registers itself as the driving scene's interface controller when it is created.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class UIGameController : public ew::Component {
  public:
    static inline ew::Ref<UIGameController> runtime;

    void awake() override { runtime = this; }
};

}  // namespace game
