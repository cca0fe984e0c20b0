/*
 * Keeps level objects in step with the game state, either by polling each frame or when a screen
 * is enabled. References are filled in from outside, and a missing one makes the component skip
 * the work that needs it. The ground correction runs in lateUpdate, so it adjusts the position
 * that the frame's updates have left. Pausing goes through the GameHandler, which is asked first
 * whether an outcome is pending or shown.
 */
#include "scenes/SceneComponents.h"

#include <cmath>

#include "combat/EnemyStats.h"
#include "combat/PlayerStats.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragonController.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Graphic.h"
#include "scenes/LeaveConfirmation.h"
#include "scenes/LevelScene.h"
#include "scenes/ReviveOffer.h"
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
    const auto& levels = levelCatalog();
    const int i = GameConstants::levelIndex;
    // An index outside the catalog leaves terrain_ empty; lateUpdate then keeps the height it
    // finds.
    if (i >= 0 && i < static_cast<int>(levels.size())) {
        terrain_.emplace(levels[static_cast<std::size_t>(i)].terrain);
    }
    physics_ = ew::PhysicsWorld::of(engine());
    hits_.reserve(16);
}

bool GroundFollower::blocked(const ew::Vec3& feet) {
    if (physics_ == nullptr)
        return false;
    // With the default sizes the sphere's centre is 1.2 m above the feet and its radius 1.1 m, so
    // it starts 0.1 m up and passes over very low things.
    physics_->overlapSphere(feet + ew::Vec3{0, bodyHeight, 0}, bodyRadius,
                            ew::layers::kDefaultRaycastMask, hits_);
    for (const ew::Collider* c : hits_) {
        // The ground itself can reach into the sphere on a slope and must not count as a wall.
        if (c == nullptr || c->shape() == ew::Collider::Shape::HeightField)
            continue;
        // The dragon's own colliders lie within the sphere and would otherwise block each step.
        if (c->object().isChildOf(object()))
            continue;
        // Falling wreckage and the remains of a dead enemy no longer bar the way.
        const ew::RigidBody* body = c->attachedRigidBody();
        if (body != nullptr && !body->isKinematic())
            continue;
        const EnemyStats* stats = c->object().getComponentInParent<EnemyStats>();
        if (stats != nullptr && stats->CurrentHealth <= 0)
            continue;
        return true;
    }
    return false;
}

void GroundFollower::lateUpdate() {
    const LevelManager* lm = LevelManager::instance();
    if (lm != nullptr && lm->flyUp)
        return;
    ew::Vec3 p = transform().position();
    // Walls and enemies are solid to the walk: step back to the last free place.
    if (hasLastFree_ && blocked(p) && !blocked(lastFree_)) {
        p.x = lastFree_.x;
        p.z = lastFree_.z;
    }
    const DragonController* c = controller.get();
    const bool pinned = c != nullptr && c->restrictY;  // the tail whip holds the height
    // Uses the x and z after the step back, so the height belongs to the place where the dragon
    // ends up.
    if (terrain_ && !pinned)
        p.y = terrain_->heightAt(p.x, p.z) + lift;
    transform().setPosition(p);
    lastFree_ = p;
    hasLastFree_ = true;
}

void ReviveOfferGate::onEnable() {
    ew::Object* b = button.get();
    if (b == nullptr)
        return;
    b->setActive(ReviveOffer::DragonLost());
}

// Also when its screen appears, so the first frame shown already reads right.
void SpriteCaption::onEnable() {
    lateUpdate();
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
    // Remembered even when no entry matches: the old text and tint then stay, and the list is not
    // searched again until the sprite changes.
    shown_ = picture->sprite;
    for (const Entry& e : captions) {
        if (shown_ == e.sprite) {
            text->text = e.caption;
            picture->color = e.tint;
        }
    }
}

void BackKeyPause::start() {
    input_ = ew::InputSystem::of(engine());
}

void BackKeyPause::onAppBackground() {
    ++backgrounds;
    GameHandler* handler = GameHandler::instance();
    if (handler == nullptr || handler->outcomePendingOrShown())
        return;
    // A pause menu that is already up is left alone, so leaving the window twice pauses once.
    ew::Object* pause = handler->PausePanel.get();
    if (pause == nullptr || !pause->activeSelf())
        handler->onPause();
}

void BackKeyPause::update() {
    if (input_ == nullptr || !input_->backPressed())
        return;
    ++presses;
    if (LeaveConfirmation* question = leave.get(); question != nullptr && question->isOpen()) {
        question->No();
        // One press does one thing: without this return, closing the question would also toggle
        // the pause menu.
        return;
    }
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
