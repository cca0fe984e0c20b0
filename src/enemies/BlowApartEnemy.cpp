/*
 * Gives destructible enemies their hit flash and the separate steps of their death. Start stores
 * the active renderers and their materials in two parallel lists; a hit puts the flat material on
 * the stored renderers, and a timed routine puts the own materials back by index. The derived
 * class calls the death steps in its own order, and a step does nothing when the object or
 * component it needs is absent.
 */
#include "enemies/BlowApartEnemy.h"

#include "enemies/DissolveOnDeath.h"
#include "game_state/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void BlowApartEnemy::start() {
    DOD = object().getComponent<DissolveOnDeath>();
    if (ExplosionParticles)
        ExplosionParticles->setActive(false);
    std::vector<ew::MeshRenderer*> found;
    object().getComponentsInChildren<ew::MeshRenderer>(found, false);
    meshes.clear();
    originalMat.clear();
    for (ew::MeshRenderer* r : found) {
        if (!r->isActiveAndEnabled())
            continue;
        // Both lists grow together, so an index means the same renderer in each. A renderer
        // skipped above is in neither list and does not flash.
        meshes.emplace_back(r);
        originalMat.push_back(r->materialPtr());
    }
}

void BlowApartEnemy::onReceiveDamage(int /*currentHealth*/) {
    // Without a flat material the look stays unchanged, yet the timer and flashing() still run.
    if (FlatMaterial) {
        for (const ew::Ref<ew::MeshRenderer>& r : meshes) {
            if (r)
                r->setSharedMaterial(FlatMaterial);
        }
    }
    // One timer: a hit during a flash moves its end to 0.1 s after this hit.
    stopRoutine(flash_);
    flashing_ = true;
    flash_ = startRoutine(BringBackMaterial(kFlashSeconds));
}

ew::Routine BlowApartEnemy::BringBackMaterial(float time) {
    co_await ew::waitGameSeconds(time);
    for (std::size_t i = 0; i < meshes.size() && i < originalMat.size(); ++i) {
        // An empty renderer reference is passed over without shifting the pairing of the others.
        if (meshes[i])
            meshes[i]->adoptMaterial(originalMat[i]);
    }
    flashing_ = false;
}

void BlowApartEnemy::switchOffFirstCollider() {
    if (auto* c = object().getComponent<ew::Collider>())
        c->setEnabled(false);
}

void BlowApartEnemy::showExplosion() {
    reveal(ExplosionParticles);
}

void BlowApartEnemy::reveal(const ew::Ref<ew::Object>& object) {
    if (object)
        object->setActive(true);
}

void BlowApartEnemy::pushLooseParts(float force) {
    for (const ew::Ref<ew::Object>& part : ObjectsToBlow) {
        if (!part)
            continue;
        auto* body = part->getComponent<ew::RigidBody>();
        if (body == nullptr)
            continue;
        // Forces do not move a kinematic body, so it has to be released before the push.
        body->setKinematic(false);
        body->addForce(ew::Vec3::forward() * force, ew::ForceMode::Force);
    }
}

void BlowApartEnemy::startDissolve() {
    if (DOD)
        DOD->DisolveOnDeath();
}

void BlowApartEnemy::playOnMisc(DeathSound sound) {
    SoundManager* sm = SoundManager::instance();
    if (sm == nullptr)
        return;
    SoundManager::PlayOnce(sm->Misc, sound == DeathSound::BuildingDestruction
                                         ? sm->BuildingDestruction
                                         : sm->RampDestroy);
}

}  // namespace game
