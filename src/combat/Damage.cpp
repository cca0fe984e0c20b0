/*
 * Logs a debug line if A_Controller is set; no health changes.
 */
#include "combat/Damage.h"

#include "platform/services/Log.h"

namespace game {

void Damage::ApplyDamage() {
    if (A_Controller)
        ew::Log::debug("Damage Called");
}

}  // namespace game
