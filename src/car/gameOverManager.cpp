/*
 * Looks up GamePlay once at start and calls its GameOver for each new collision with an object
 * tagged as a crate.
 */
#include "car/gameOverManager.h"

#include "car/GamePlay.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace game {

void gameOverManager::start() {
    gamePlay_ = Component::engine().findFirst<GamePlay>();
}

void gameOverManager::onCollisionEnter(const ew::Collision& collision) {
    // The struck collider's own object supplies the tag; collision.other serves only when there is
    // no collider.
    const ew::Object* hit =
        collision.otherCollider != nullptr ? &collision.otherCollider->object() : collision.other;
    if (hit == nullptr || !hit->compareTag("crate"))
        return;
    if (GamePlay* g = gamePlay_.get())
        g->GameOver();
}

}  // namespace game
