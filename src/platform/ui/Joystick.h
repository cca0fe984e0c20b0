#pragma once
// The on-screen stick. A press on the stick's element takes it; while that finger stays down the
// knob follows it, at most `radius` from the centre, and the stick's value feeds the input
// system's axes "Horizontal" and "Vertical" (right and up positive, the value inside the unit
// circle). Releasing the finger, or disabling the stick, recentres the knob and hands the axes
// back to the keyboard. The stick follows every move of its finger, below the drag threshold too.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"
#include "platform/ui/PointerEvents.h"

namespace ew {
class InputSystem;
}

namespace ew::ui {

class UIRect;

class Joystick : public Component,
                 public PointerDownHandler,
                 public PointerMoveHandler,
                 public PointerUpHandler {
  public:
    float radius = 100;  // reference px from the centre to full deflection
    float deadZone = 0;  // 0..1 of the radius within which the value is zero
    Ref<UIRect> knob;    // child "Knob" unless set; its anchoredPosition then is its rest

    Vec2 value() const { return value_; }
    bool held() const { return pointerId_ >= 0; }
    int pointerId() const { return pointerId_; }

    void awake() override;
    void start() override;
    void onDisable() override { release(); }
    void onPointerDown(PointerEventData& data) override;
    void onPointerMove(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;

  private:
    void findKnob();
    void follow(Vec2 screenPx);
    void release();
    InputSystem* input();

    InputSystem* input_ = nullptr;
    Vec2 value_;
    Vec2 knobRest_;
    int pointerId_ = -1;
};

}  // namespace ew::ui
