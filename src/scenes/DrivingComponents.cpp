/*
 * Turns touches, keys and time into calls and values for the driving interface. Held buttons and
 * keys are reduced to changes: callers hear about a press or a release, not about every frame a
 * control stays down. The keyboard part remembers what it last relayed and compares it with the
 * keys now held. The fade restarts whenever its object is enabled.
 */
#include "scenes/DrivingComponents.h"

#include <algorithm>

#include "car/CarController.h"
#include "car/DummyInput.h"
#include "car/GamePlay.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

void HoldButton::onPointerDown(ew::ui::PointerEventData&) {
    held_ = true;
    if (onDown)
        onDown();
}

void HoldButton::onPointerUp(ew::ui::PointerEventData&) {
    // A release counts only after a press that is still held, so one that arrives after onDisable
    // has cleared the flag does not call onUp.
    if (!held_)
        return;
    held_ = false;
    if (onUp)
        onUp();
}

void HoldButton::onDisable() {
    held_ = false;
}

void DrivingKeys::start() {
    input_ = ew::InputSystem::of(Component::engine());
}

void DrivingKeys::update() {
    GamePlay* g = gamePlay.get();
    if (input_ == nullptr || g == nullptr)
        return;
    using ew::Key;
    const ew::InputSystem& in = *input_;
    const bool up = in.getKey(Key::Up) || in.getKey(Key::W);
    const bool down = in.getKey(Key::Down) || in.getKey(Key::S);
    const bool left = in.getKey(Key::Left) || in.getKey(Key::A);
    const bool right = in.getKey(Key::Right) || in.getKey(Key::D);
    // Opposite keys cancel out: up and down together give 0, the same as neither.
    const int throttle = up == down ? 0 : (up ? 1 : -1);
    // Relayed only on a change. Going straight from forward to reverse sends ReverseDown with no
    // ForwardUp before it; an up call is sent only on the return to 0.
    if (throttle != throttle_) {
        if (throttle == 1)
            g->ForwardDown();
        else if (throttle == -1)
            g->ReverseDown();
        else if (throttle_ == 1)
            g->ForwardUp();
        else
            g->ReverseUp();
        throttle_ = throttle;
    }
    const int steer = left == right ? 0 : (left ? -1 : 1);
    if (steer != steer_) {
        if (steer == -1)
            g->SteerLeftDown();
        else if (steer == 1)
            g->SteerRightDown();
        else if (steer_ == -1)
            g->SteerLeftUp();
        else
            g->SteerRightUp();
        steer_ = steer;
    }
    if (DummyInput* d = dummy.get()) {
        if (in.getKeyDown(Key::Space))
            d->brake();
        if (in.getKeyUp(Key::Space))
            d->releasebrake();
    }
    if (in.getKeyDown(Key::H))
        g->HighSpeed();
    if (in.getKeyDown(Key::R)) {
        if (CarController* c = g->Controller.get())
            c->ResetVehicle();
    }
}

void FadeIn::onEnable() {
    t_ = 0;
    if (ew::ui::CanvasGroup* g = group.get())
        g->alpha = 0;
}

void FadeIn::update() {
    ew::ui::CanvasGroup* g = group.get();
    if (g == nullptr || t_ >= seconds)
        return;
    t_ += time().deltaTime();
    // The last step usually overshoots the duration; the clamp ends the fade at exactly 1.
    g->alpha = std::clamp(t_ / seconds, 0.0f, 1.0f);
}

}  // namespace game
