/*
 * Turns a held, dragged finger into a flame that a meter limits. Each frame update reads the flags
 * and drag record of the EventSystemManager, casts a ray from the camera through the finger and
 * hands the hit point to breatheAt, which aims, burns fill and shuts the breath off when the meter
 * runs dry. canRaycast marks an aimed breath and holds back the refill; canShoot is false during
 * the cool-down, which stopFireBreath ends. endBreath is the shared way out for release,
 * switch-off and an empty meter.
 */
#include "dragon/DragToBreatheFireScript.h"

#include "dragon/EventSystemManager.h"
#include "dragon/TutorialLink.h"
#include "game_state/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/math/Color.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/services/Log.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {
constexpr float kAimDepth = 10.0f;   // units in front of the camera
constexpr float kEmptyFill = 0.01f;  // what the meter shows while blocked
constexpr double kTutorialDelay = 4.0;
}  // namespace

void DragToBreatheFireScript::start() {
    cam = ew::Camera::main();
    canShoot = true;
    physics_ = ew::PhysicsWorld::of(engine());
    sound_ = SoundManager::instance();
    tutorial_ = TutorialLink::instance();
}

void DragToBreatheFireScript::ToggleFireButton() {
    breathFireEnabled = !breathFireEnabled;
    if (FireButton)
        FireButton->sprite = breathFireEnabled ? PressedFire : OriginalFire;
    // Switched off mid-breath, the per-frame steps no longer run to put the flame out.
    if (!breathFireEnabled)
        endBreath();
    // Tutorial2 is set only when a tutorial took the step, so a press without one leaves it open.
    if (TutorialLink* tutorial = activeTutorial(tutorial_); tutorial != nullptr && !Tutorial2) {
        tutorial->NextTask();
        Tutorial2 = true;
    }
}

void DragToBreatheFireScript::stopSound() {
    SoundManager* sound = sound_.get();
    if (sound != nullptr && sound->FireBreathSource)
        sound->FireBreathSource->stop();
}

// Runs every frame in which no finger is held, so each step here must bear being repeated.
void DragToBreatheFireScript::endBreath() {
    canRaycast = false;
    if (DragonFire)
        DragonFire->setActive(false);
    stopSound();
}

void DragToBreatheFireScript::update() {
    const float dt = time().deltaTime();
    ew::ui::Image* meter = FireMeter.get();

    if (breathFireEnabled && canShoot) {
        EventSystemManager* esm = ESM.get();
        const bool held = esm != nullptr && esm->isPointerDown && !esm->isPointerUp;
        if (!held) {
            endBreath();
        } else if (esm->dragEventData != nullptr && cam) {
            // Only the direction from the camera to this point matters; the ray below runs on to
            // the first hit.
            RaycastPos = cam->screenToWorldPoint(esm->dragEventData->position, kAimDepth);
            ew::Log::debug("in check");
            canRaycast = true;
        }

        if (canRaycast && cam && physics_ != nullptr) {
            const ew::Vec3 origin = cam->transform().position();
            const ew::Vec3 toTarget = RaycastPos - origin;
            ew::RaycastHit hit;
            // Over the sky the breath keeps its state and the meter stands still.
            if (toTarget.lengthSquared() > 0 &&
                physics_->raycast(ew::Ray{origin, toTarget.normalized()}, hit,
                                  ew::PhysicsWorld::kInfinity, ew::layers::kDefaultRaycastMask,
                                  false, &object())) {
                breatheAt(hit.point, dt);
            }
        }
    }

    // Tested after the breath step, so the frame that empties the meter already refills it: 0.01
    // plus 1.0 * 0.02 s gives 0.03.
    if (meter != nullptr && meter->fillAmount() < 1.0f && !canRaycast) {
        meter->setFillAmount(meter->fillAmount() + refillAmount * dt);
    }
}

void DragToBreatheFireScript::breatheAt(const ew::Vec3& point, float dt) {
    if (ShootingPoint)
        ShootingPoint->transform().lookAt(point, ew::Vec3::up());
    if (DragonFire)
        DragonFire->setActive(true);
    ew::ui::Image* meter = FireMeter.get();
    if (meter != nullptr)
        meter->setFillAmount(meter->fillAmount() - emptyAmount * dt);
    SoundManager* sound = sound_.get();
    // breatheAt runs on every frame that hits something, so play is called only when the source is
    // quiet.
    if (sound != nullptr && sound->FireBreathSource && !sound->FireBreathSource->isPlaying()) {
        sound->FireBreathSource->play();
    }
    if (activeTutorial(tutorial_) != nullptr && !Tutorial1) {
        startRoutine(NextTaskEnable());
        Tutorial1 = true;
    }
    // Without canShoot going false, a finger still held would set canRaycast again on the next
    // frame.
    if (meter != nullptr && meter->fillAmount() <= 0.0f) {
        canShoot = false;
        startRoutine(stopFireBreath());
        meter->setFillAmount(kEmptyFill);
        meter->color = ew::Color::red();
        endBreath();
    }
}

// Waits for time, not for fill: at the default rates the meter is full after about 1 s, while the
// block lasts 2 s.
ew::Routine DragToBreatheFireScript::stopFireBreath() {
    co_await ew::waitGameSeconds(coolDownTime);
    canShoot = true;
    if (FireMeter)
        FireMeter->color = ew::Color::green();
}

ew::Routine DragToBreatheFireScript::NextTaskEnable() {
    co_await ew::waitGameSeconds(kTutorialDelay);
    if (TutorialLink* tutorial = activeTutorial(tutorial_))
        tutorial->NextTask();
}

}  // namespace game
