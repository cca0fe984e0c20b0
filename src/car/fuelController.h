#pragma once
// Drains the fuel gauge a little every frame and restarts the level when it runs dry. Fuel is
// the gauge's fill amount, 0 empty to 1 full.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace game {

class GUIController;

class fuelController : public ew::Component {
  public:
    static constexpr float kNormalRate = 0.009f;  // per second: about 111 s from full
    static constexpr float kMaxRate = 0.15f;

    ew::Ref<ew::ui::Image> fuelImage;
    ew::Ref<GUIController> cont;  // found at start

    void maxConsume();
    void normalConsume();

    void start() override;
    void update() override;

  private:
    void drain(float rate);
};

}  // namespace game
