#include "dragon/TapToShootScript.h"

#include <algorithm>

#include "dragon/DragonFireScript.h"
#include "dragon/EventSystemManager.h"
#include "dragon/TutorialLink.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace game {

namespace {
constexpr float kAimDepth = 10.0f;   // units in front of the camera
constexpr float kGrowthRate = 0.1f;  // share of its size the charge display grows per second
constexpr float kChargeRate = 0.2f;  // damage multiplier gained per second of holding
constexpr float kChargedScale = 1.0f;
constexpr float kRestScale = 0.5f;
// The multiplier of a full charge: the display takes ln(1 / 0.5) / kGrowthRate seconds from rest
// to full. A display that starts smaller (at 0 it never grows) charges no further than this.
constexpr float kLn2 = 0.6931472f;
constexpr float kFullCharge = 1.0f + kChargeRate * kLn2 / kGrowthRate;
}  // namespace

void TapToShootScript::start() {
    cam = ew::Camera::main();
    Anim = object().getComponent<ew::Animator>();
    canShoot = true;
    physics_ = ew::PhysicsWorld::of(engine());
    tutorial_ = TutorialLink::instance();
}

void TapToShootScript::update() {
    // The relay's flags stay set meanwhile: a tap released now fires when the cool-down ends.
    if (!canShoot)
        return;

    if (EventSystemManager* esm = ESM.get()) {
        ew::Object* big = BigFireBall.get();
        if (big != nullptr && esm->isPointerDown && !esm->isPointerUp) {
            big->setActive(true);
            ew::Transform& t = big->transform();
            const ew::Vec3 scale = t.localScale();
            if (scale.x <= kChargedScale) {
                const float dt = time().deltaTime();
                t.setLocalScale(scale + scale * (dt * kGrowthRate));
                damageMultiplier = std::min(damageMultiplier + dt * kChargeRate, kFullCharge);
            }
        }
        if (esm->isPointerUp) {
            const bool wasDrag = esm->isDragged;
            if (!wasDrag && cam && esm->eventdata != nullptr) {
                RaycastPos = cam->screenToWorldPoint(esm->eventdata->position, kAimDepth);
                if (Anim)
                    Anim->setTrigger("flyBreatheFire");
                canRaycast = true;
            }
            esm->isDragged = false;
            esm->isPointerUp = false;
            esm->isPointerDown = false;
        }
    }

    if (!canRaycast || !cam || physics_ == nullptr)
        return;
    // Cast again every frame from where the camera now is until something is hit.
    const ew::Vec3 origin = cam->transform().position();
    const ew::Vec3 toTarget = RaycastPos - origin;
    if (toTarget.lengthSquared() <= 0)
        return;
    ew::RaycastHit hit;
    // The ray passes the dragon's own colliders and every trigger: it aims at what lies below.
    if (!physics_->raycast(ew::Ray{origin, toTarget.normalized()}, hit, ew::PhysicsWorld::kInfinity,
                           ew::layers::kDefaultRaycastMask, false, &object())) {
        return;
    }
    shootAt(hit.point);
}

void TapToShootScript::shootAt(const ew::Vec3& hitPoint) {
    if (ew::Object* point = ShootingPoint.get(); point != nullptr && FireBall) {
        point->transform().lookAt(hitPoint, ew::Vec3::up());
        ew::Object& ball = engine().instantiate(FireBall, point->transform().position(),
                                                point->transform().rotation());
        if (auto* fire = ball.getComponent<DragonFireScript>()) {
            fire->Damage = static_cast<int>(damageMultiplier * static_cast<float>(fire->Damage));
        }
    }
    if (ew::Object* big = BigFireBall.get()) {
        big->transform().setLocalScale(ew::Vec3{kRestScale, kRestScale, kRestScale});
        big->setActive(false);
    }
    damageMultiplier = 1.0f;
    canRaycast = false;
    canShoot = false;
    startRoutine(EnableShooting());

    TutorialLink* tutorial = activeTutorial(tutorial_);
    if (tutorial != nullptr && !Tutorial1) {
        tutorial->taskIndex() += 1;
        tutorial->switchTasks();
        Tutorial1 = true;
    }
}

ew::Routine TapToShootScript::EnableShooting() {
    co_await ew::waitGameSeconds(coolDownTime);
    canShoot = true;
}

}  // namespace game
