/*
 * Finds the fuel controller once at start, then sorts each trigger contact by tag. Refuelling
 * reaches the gauge through that controller; a missing controller, gauge or stone leaves the
 * contact without effect.
 */
#include "car/fuelincrease.h"

#include "car/fuelController.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace game {

void fuelincrease::start() {
    cont = Component::engine().findFirst<fuelController>();
}

void fuelincrease::onTriggerEnter(ew::Collider& other) {
    if (other.object().compareTag("fuelIncrease")) {
        if (fuelController* c = cont.get()) {
            if (ew::ui::Image* gauge = c->fuelImage.get())
                gauge->setFillAmount(100);
        }
    } else if (other.object().compareTag("stones")) {
        if (ew::Object* s = stone.get())
            s->setActive(false);
    }
}

}  // namespace game
