/*
 * The per-frame update drains at the normal rate by itself, so a call to maxConsume or
 * normalConsume comes on top of it.
 */
#include "car/fuelController.h"

#include "car/GUIController.h"
#include "platform/core/Engine.h"

namespace game {

void fuelController::start() {
    cont = Component::engine().findFirst<GUIController>();
}

void fuelController::drain(float rate) {
    ew::ui::Image* gauge = fuelImage.get();
    if (gauge == nullptr)
        return;
    // Scaled by frame time: the normal rate takes 0.00018 in a 0.02 s frame.
    gauge->setFillAmount(gauge->fillAmount() - time().deltaTime() * rate);
    if (gauge->fillAmount() == 0) {
        if (GUIController* g = cont.get())
            g->levelReset();
    }
}

void fuelController::update() {
    drain(kNormalRate);
}

void fuelController::maxConsume() {
    drain(kMaxRate);
}

void fuelController::normalConsume() {
    drain(kNormalRate);
}

}  // namespace game
