/*
 * Reacts to the "Player" tag only; the pickup disappears even when no gauge is set.
 */
#include "car/PetrolRefill.h"

#include "platform/physics/Collider.h"

namespace game {

void PetrolRefill::onTriggerEnter(ew::Collider& other) {
    if (!other.object().compareTag("Player"))
        return;
    if (ew::ui::Image* gauge = Fuel.get())
        gauge->setFillAmount(1);
    object().setActive(false);
}

}  // namespace game
