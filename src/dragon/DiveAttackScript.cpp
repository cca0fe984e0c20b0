#include "dragon/DiveAttackScript.h"
#include "platform/core/Time.h"

#include <string>
#include "platform/core/Time.h"

#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/services/Log.h"

namespace game {

namespace {
constexpr float kDiveSpeed = 10.0f;  // units per second down
constexpr float kClimbSpeed = 5.0f;  // units per second up
constexpr double kStrikeSeconds = 2.0;
}  // namespace

void DiveAttackScript::start() {
    if (!Anim)
        Anim = object().getComponent<ew::Animator>();
}

void DiveAttackScript::DiveAttack() {
    // Armed mid-dive, the next report would take the lowered height as the one to climb back
    // to, and the dragon would cruise lower for good.
    if (cruising())
        canDiveAttack = true;
}

void DiveAttackScript::onTriggerStay(ew::Collider& other) {
    if (!canDiveAttack)
        return;
    ew::Object& target = other.object();
    ew::Log::debug("tag: " + target.tag() + "  name: " + target.name());
    const float current = transform().position().y;
    if (target.compareTag("Enemy")) {
        ew::Log::debug("in can dive Enemy");
        // An enemy's first child marks the height to strike at; one without a mark gets the
        // depth of any other target, so the arming is never left for a later contact.
        const ew::Object* mark = target.childOrNull(0);
        height = mark != nullptr ? mark->transform().position().y : current - defaultAttackHeight;
    } else {
        height = current - defaultAttackHeight;
    }
    previousHeight = current;
    startDive = true;
    if (Anim)
        Anim->setTrigger("flyDive");
    canDiveAttack = false;
}

void DiveAttackScript::update() {
    const float dt = time().deltaTime();
    if (startDive) {
        ew::Vec3 p = transform().position();
        p.y = ew::mathf::moveTowards(p.y, height, dt * kDiveSpeed);
        transform().setPosition(p);
        if (p.y <= height) {
            if (Anim)
                Anim->setTrigger("flyAttack");
            if (HitBox)
                HitBox->setEnabled(true);
            striking_ = true;
            startRoutine(Delay());
            startDive = false;
        }
    }
    if (flyUp) {
        if (HitBox)
            HitBox->setEnabled(false);
        ew::Vec3 p = transform().position();
        p.y = ew::mathf::moveTowards(p.y, previousHeight, dt * kClimbSpeed);
        if (p.y >= previousHeight) {
            p.y = previousHeight;
            flyUp = false;
        }
        transform().setPosition(p);
    }
}

void DiveAttackScript::onDisable() {
    // Deactivation ends Delay(); climb back once active again instead of staying down for good.
    if (striking_) {
        striking_ = false;
        flyUp = true;
    }
}

ew::Routine DiveAttackScript::Delay() {
    co_await ew::waitGameSeconds(kStrikeSeconds);
    striking_ = false;
    flyUp = true;
}

}  // namespace game
