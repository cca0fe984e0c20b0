#include "game_state/PickGemScript.h"

#include "combat/PlayerStats.h"
#include "game_state/GameConstants.h"
#include "platform/physics/Collider.h"
#include "platform/services/Log.h"

namespace game {

void PickGemScript::onTriggerEnter(ew::Collider& other) {
    ew::Object& entering = other.object();
    if (!entering.compareTag("Player"))
        return;
    // A dead dragon sliding onto the gem does not complete the level.
    const PlayerStats* stats = entering.getComponentInParent<PlayerStats>();
    if (stats != nullptr && stats->CurrentHealth <= 0)
        return;
    ew::Log::info("in trigger");
    GameConstants::LevelComplete = true;
    if (ew::Object* particle = pickParticle.get())
        particle->setActive(true);
    object().setActive(false);
}

}  // namespace game
