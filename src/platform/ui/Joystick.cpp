/*
 * Turns one finger's position into a stick value, a knob position and two input axes. A press
 * stores the finger's id, follow recomputes everything from the latest position, and release
 * undoes it; events from other fingers are ignored by comparing ids.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/Object.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UIRect.h"

namespace ew::ui {

void Joystick::awake() {
    findKnob();
    input_ = InputSystem::of(engine());
}

void Joystick::start() {
    // A builder may add the knob after the stick.
    if (knob.get() == nullptr)
        findKnob();
}

void Joystick::findKnob() {
    if (knob.get() == nullptr) {
        if (Object* k = object().findChild("Knob"))
            knob = Ref<UIRect>(k->getComponent<UIRect>());
    }
    // The rest position must be read before the knob is first moved, as follow and release both
    // place the knob relative to it.
    if (const UIRect* k = knob.get())
        knobRest_ = k->anchoredPosition;
}

InputSystem* Joystick::input() {
    if (input_ == nullptr)
        input_ = InputSystem::of(engine());
    return input_;
}

void Joystick::onPointerDown(PointerEventData& data) {
    if (held())
        return;  // a second finger on a held stick changes nothing
    pointerId_ = data.pointerId;
    follow(data.position);
}

void Joystick::onPointerMove(PointerEventData& data) {
    if (data.pointerId == pointerId_)
        follow(data.position);
}

void Joystick::onPointerUp(PointerEventData& data) {
    if (data.pointerId == pointerId_)
        release();
}

void Joystick::follow(Vec2 screenPx) {
    const Layout l = layoutOf(object());
    const Vec2 centre = l.screenRect().center();
    // Scales the radius to screen px. With radius 100 and scale 2, reach is 200: a finger 100 px
    // above the centre gives 0.5 up, and one 300 px to the right gives 1.5, cut to 1.
    const float reach = radius * l.toScreen.scale.x;
    Vec2 v = reach > 0 ? (screenPx - centre) / reach : Vec2{};
    v.y = -v.y;  // screen y grows downward, the stick's up is positive
    if (v.lengthSquared() > 1)
        v = v.normalized();
    // The value is not rescaled outside the dead zone: at 0.2 it steps from 0 straight to 0.2.
    if (v.length() < deadZone)
        v = {};
    value_ = v;
    if (UIRect* k = knob.get())
        k->anchoredPosition = knobRest_ + Vec2{v.x, -v.y} * radius;
    if (InputSystem* in = input()) {
        in->setAxisSource(Axis::Horizontal, v.x);
        in->setAxisSource(Axis::Vertical, v.y);
    }
}

void Joystick::release() {
    // Disabling a stick nobody holds must not clear the axis sources.
    if (!held())
        return;
    pointerId_ = -1;
    value_ = {};
    if (UIRect* k = knob.get())
        k->anchoredPosition = knobRest_;
    if (InputSystem* in = input()) {
        in->clearAxisSource(Axis::Horizontal);
        in->clearAxisSource(Axis::Vertical);
    }
}

}  // namespace ew::ui
