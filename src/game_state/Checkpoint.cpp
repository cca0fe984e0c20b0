/*
 * Logs each trigger entry, whatever the collider, and calls CheckpointActivated if set.
 */
#include "game_state/Checkpoint.h"

#include "platform/services/Log.h"

namespace game {

void Checkpoint::onTriggerEnter(ew::Collider& /*other*/) {
    ew::Log::info("Activate");
    if (CheckpointActivated)
        CheckpointActivated();
}

}  // namespace game
