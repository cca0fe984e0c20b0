#include "game_state/CoinScript.h"

#include <algorithm>

#include "game_state/LevelManager.h"
#include "game_state/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace game {

void CoinScript::onEnable() {
    // Stay in the world where the enemy was, and go after a while whether collected or not.
    object().setParent(nullptr, true);
    engine().destroy(object(), kLifeSeconds);
}

void CoinScript::onTriggerEnter(ew::Collider& other) {
    if (!other.object().compareTag("Player"))
        return;
    Target = &other.object();
    startMoving = true;
}

void CoinScript::update() {
    if (!startMoving)
        return;
    ew::Object* target = Target.get();
    if (target == nullptr)
        return;
    ew::Transform& self = transform();
    const ew::Vec3 goal = target->transform().position();
    self.lookAt(goal);
    // Never past the dragon: a long frame must not carry the coin through the pickup radius.
    const float remaining = ew::distance(self.position(), goal);
    self.translate(ew::Vec3::forward() * std::min(kSpeed * time().deltaTime(), remaining));
    if (ew::distance(self.position(), goal) < kPickupDistance)
        pickUp();
}

void CoinScript::pickUp() {
    startMoving = false;
    object().setActive(false);
    if (SoundManager* sounds = SoundManager::instance()) {
        SoundManager::PlayOnce(sounds->Misc, sounds->CoinSound);
    }
    if (LevelManager* level = LevelManager::instance()) {
        level->CurrentCoinsCollected += 1;
        level->UpdateCoins();
    }
}

}  // namespace game
