/*
 * Checks that a living player touched the gem, then raises LevelComplete, shows the pick-up effect
 * and switches the gem off.
 */
#include "game_state/PickGemScript.h"

#include "game_state/GameConstants.h"
#include "game_state/PlayerHealth.h"
#include "platform/physics/Collider.h"
#include "platform/services/Log.h"

namespace game {

void PickGemScript::onTriggerEnter(ew::Collider& other) {
    ew::Object& entering = other.object();
    if (!entering.compareTag("Player"))
        return;
    // A dead dragon sliding onto the gem does not complete the level.
    const PlayerHealth* health = entering.getComponentInParent<PlayerHealth>();
    // Without a PlayerHealth to ask, the dragon counts as alive and the gem is taken.
    if (health != nullptr && health->health() <= 0)
        return;
    ew::Log::info("in trigger");
    GameConstants::LevelComplete = true;
    if (ew::Object* particle = pickParticle.get())
        particle->setActive(true);
    object().setActive(false);
}

}  // namespace game
