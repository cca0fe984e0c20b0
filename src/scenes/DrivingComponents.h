#pragma once
// Small behaviours of the driving scenes' interface; they hold no game rules.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace ew {
class InputSystem;
namespace ui {
class CanvasGroup;
}
}  // namespace ew

namespace game {

class CarController;
class DummyInput;
class GamePlay;

// A control held down by a finger: a pedal or a steering button.
class HoldButton : public ew::Component,
                   public ew::ui::PointerDownHandler,
                   public ew::ui::PointerUpHandler {
  public:
    std::function<void()> onDown, onUp;
    bool held() const { return held_; }

    void onPointerDown(ew::ui::PointerEventData& data) override;
    void onPointerUp(ew::ui::PointerEventData& data) override;
    void onDisable() override;

  private:
    bool held_ = false;
};

// Arrows or WASD drive through the same relays as the touch controls; space brakes, R resets
// the car, H switches the drive mode.
class DrivingKeys : public ew::Component {
  public:
    ew::Ref<GamePlay> gamePlay;
    ew::Ref<DummyInput> dummy;

    void start() override;
    void update() override;

  private:
    ew::InputSystem* input_ = nullptr;
    int throttle_ = 0;  // -1, 0 or 1 as last relayed
    int steer_ = 0;
};

// Fades a canvas group in over `seconds` of game time whenever its object is switched on.
class FadeIn : public ew::Component {
  public:
    ew::Ref<ew::ui::CanvasGroup> group;
    float seconds = 1;

    void onEnable() override;
    void update() override;

  private:
    float t_ = 0;
};

}  // namespace game
