#include "scenes/SceneComponents.h"

#include <cmath>

#include "combat/PlayerStats.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragonController.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Graphic.h"
#include "scenes/LevelScene.h"
#include "scenes/Terrain.h"

namespace game {

void DiveSensorGate::update() {
    ew::Collider* c = sensor.get();
    const DiveAttackScript* d = dive.get();
    if (c == nullptr || d == nullptr)
        return;
    if (c->enabled() != d->canDiveAttack)
        c->setEnabled(d->canDiveAttack);
}

void GroundFollower::start() {
    static std::vector<Terrain> terrains;
    const auto& levels = levelCatalog();
    if (terrains.size() != levels.size()) {
        terrains.clear();
        for (const auto& l : levels)
            terrains.emplace_back(l.terrain);
    }
    const int i = GameConstants::levelIndex;
    terrain_ = i >= 0 && i < static_cast<int>(terrains.size())
                   ? &terrains[static_cast<std::size_t>(i)]
                   : nullptr;
}

void GroundFollower::lateUpdate() {
    if (terrain_ == nullptr)
        return;
    const DragonController* c = controller.get();
    if (c != nullptr && c->restrictY)
        return;
    const LevelManager* lm = LevelManager::instance();
    if (lm != nullptr && lm->flyUp)
        return;
    ew::Vec3 p = transform().position();
    p.y = terrain_->heightAt(p.x, p.z) + lift;
    transform().setPosition(p);
}

void ReviveOfferGate::onEnable() {
    ew::Object* b = button.get();
    if (b == nullptr)
        return;
    const LevelManager* lm = LevelManager::instance();
    const PlayerStats* stats = lm != nullptr ? lm->currentPartStats() : nullptr;
    b->setActive(stats != nullptr && stats->CurrentHealth <= 0);
}

void SpriteCaption::lateUpdate() {
    ew::Object* i = image.get();
    ew::Object* l = label.get();
    if (i == nullptr || l == nullptr)
        return;
    auto* picture = i->getComponent<ew::ui::Image>();
    auto* text = l->getComponent<ew::ui::Text>();
    if (picture == nullptr || text == nullptr || picture->sprite == shown_)
        return;
    shown_ = picture->sprite;
    for (const Entry& e : captions) {
        if (shown_ == e.sprite)
            text->text = e.caption;
    }
}

void BackKeyPause::start() {
    input_ = ew::InputSystem::of(engine());
}

void BackKeyPause::update() {
    if (input_ == nullptr || !input_->backPressed())
        return;
    ++presses;
    GameHandler* handler = GameHandler::instance();
    if (handler == nullptr || handler->outcomePendingOrShown())
        return;
    ew::Object* pause = handler->PausePanel.get();
    if (pause != nullptr && pause->activeSelf()) {
        handler->onPauseResume();
    } else {
        handler->onPause();
    }
}

}  // namespace game
