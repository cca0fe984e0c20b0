/*
 * Passes the player's first contact on to the GamePlay found at start.
 */
#include "car/LevelCheckpoint.h"

#include "car/GamePlay.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace game {

void LevelCheckpoint::start() {
    gamePlay_ = Component::engine().findFirst<GamePlay>();
}

void LevelCheckpoint::onTriggerEnter(ew::Collider& other) {
    if (reached_ || !other.object().compareTag("Player"))
        return;
    // Set before the call, so a further collider of the car cannot raise the saved count again.
    reached_ = true;
    if (GamePlay* g = gamePlay_.get())
        g->LevelComplete();
}

}  // namespace game
