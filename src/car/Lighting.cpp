/*
 * Derives the lamps from the current gear and brake flag alone, so both must be settled for the
 * step before this runs.
 */
#include "car/Lighting.h"

#include "car/CarController.h"

namespace game {

void Lighting::Main(CarController& c) {
    const int gear = c.transmission.gear;
    ew::Object* rl = rearLeft.get();
    ew::Object* rr = rearRight.get();
    // Lamps switch in pairs: if one is missing, its partner is left as it is.
    if (rl != nullptr && rr != nullptr) {
        const bool on = gear <= Transmission::kReverse || c.brake;
        rl->setActive(on);
        rr->setActive(on);
    }
    ew::Object* vl = reverseLeft.get();
    ew::Object* vr = reverseRight.get();
    if (vl != nullptr && vr != nullptr) {
        const bool on = gear == Transmission::kReverse;
        vl->setActive(on);
        vr->setActive(on);
    }
}

}  // namespace game
