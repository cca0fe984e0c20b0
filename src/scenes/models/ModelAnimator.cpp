/*
 * Poses a model's parts in code. Each part is registered once as a channel that remembers its rest
 * pose; every update then eases shared weights (flap, fold, walk, aim, mouth), advances shared
 * phases and poses each channel from them. Sharing the phases keeps wings, neck, tail and legs in
 * step with each other. Inputs come from setters or from a followed Animator, which overrides the
 * setters for the parameters it has.
 */
#include "scenes/models/ModelAnimator.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"

namespace game::models {

namespace {

constexpr float kTwoPi = 2.0f * ew::mathf::kPi;
constexpr int kAlertId = ew::hashName("Alert");
constexpr int kLocomotionId = ew::hashName("locomotion");

// Folded wings swing back along the flank, tips raised, spans drawn in.
constexpr float kFoldSweep = 70;    // degrees back
constexpr float kFoldRaise = 42;    // degrees up
constexpr float kFoldSpan = 0.62f;  // share of the span left
constexpr float kDihedral = 6;      // degrees: a gliding wing's slight V
constexpr float kBowLowered = 72;   // degrees the bow arm hangs below aiming
constexpr float kJawOpen = 32;      // degrees

// Only the upper end is wrapped: 370 with period 360 gives 10, but -10 comes back unchanged.
// Callers that can step backwards add a period first.
float wrap(float phase, float period) {
    return phase >= period ? std::fmod(phase, period) : phase;
}

float approach(float current, float target, float step) {
    return ew::mathf::moveTowards(current, target, step);
}

}  // namespace

// The pose at this moment becomes the rest pose that motions are applied to, so place the part
// before registering it.
ModelAnimator::Channel& ModelAnimator::add(Motion motion, ew::Object& target) {
    Channel& c = channels_.emplace_back();
    c.motion = motion;
    c.target = &target;
    c.basePosition = target.transform().localPosition();
    c.baseRotation = target.transform().localRotation();
    c.baseScale = target.transform().localScale();
    return c;
}

void ModelAnimator::addWing(ew::Object& pivot, float side) {
    add(Motion::Wing, pivot).a = side < 0 ? -1.0f : 1.0f;
    hasWings_ = true;
}

// The index becomes a delay in the sway, so segments must be numbered from the hips outwards for
// the wave to run to the tip.
void ModelAnimator::addTail(ew::Object& segment, int indexFromRoot) {
    add(Motion::Tail, segment).a = static_cast<float>(indexFromRoot);
}

void ModelAnimator::addLeg(ew::Object& hip, float phase) {
    add(Motion::Leg, hip).a = phase;
}

void ModelAnimator::addNeck(ew::Object& neck) {
    add(Motion::Neck, neck);
}

void ModelAnimator::addJaw(ew::Object& jaw) {
    add(Motion::Jaw, jaw);
}

void ModelAnimator::addBowArm(ew::Object& arm) {
    add(Motion::BowArm, arm);
}

void ModelAnimator::addSpin(ew::Object& part, float rateScale) {
    add(Motion::Spin, part).a = rateScale;
}

void ModelAnimator::addBob(ew::Object& part) {
    add(Motion::Bob, part);
}

void ModelAnimator::addPulse(ew::Object& part, float amount, float rate) {
    Channel& c = add(Motion::Pulse, part);
    c.a = amount;
    c.b = rate;
}

void ModelAnimator::addBlink(ew::MeshRenderer& light, ew::MaterialPtr on, ew::MaterialPtr off) {
    Channel& c = add(Motion::Blink, light.object());
    c.renderer = &light;
    c.on = std::move(on);
    c.off = std::move(off);
    light.setSharedMaterial(c.off);
    hasBlinks_ = true;
}

// The floor on the radius keeps the division in the wheel's roll finite.
void ModelAnimator::addWheel(ew::Object& wheel, float radius) {
    add(Motion::Wheel, wheel).a = radius > 0.01f ? radius : 0.01f;
    hasWheels_ = true;
}

void ModelAnimator::addGunFollow(ew::Object& gun, ew::Object& muzzle) {
    add(Motion::GunFollow, gun).aux = &muzzle;
}

// Parameters are looked up once here, not per frame. A missing one leaves the matching setter in
// charge; null stops following but keeps the last aiming and walking values.
void ModelAnimator::follow(const ew::Animator* animator) {
    followed_ = animator;
    followAlert_ = animator != nullptr && animator->hasParameter(kAlertId);
    followLocomotion_ = animator != nullptr && animator->hasParameter(kLocomotionId);
}

void ModelAnimator::start() {
    lastPosition_ = transform().position();
    // The controller may have been bound after follow() was called.
    if (const ew::Animator* a = followed_.get())
        follow(a);
}

// Jumps the weights to their targets instead of easing, then poses with a zero step so no phase
// moves. Resetting the last position keeps a preceding move from rolling the wheels.
void ModelAnimator::settle() {
    flap_ = flapping_ ? 1.0f : 0.0f;
    fold_ = folded_ ? 1.0f : 0.0f;
    walk_ = walkSpeed_ > 0.05f ? 1.0f : 0.0f;
    aim_ = aiming_ ? 1.0f : 0.0f;
    mouth_ = mouthTarget_;
    lastPosition_ = transform().position();
    advance(0);
}

void ModelAnimator::update() {
    advance(time().deltaTime());
}

void ModelAnimator::advance(float dt) {
    if (const ew::Animator* a = followed_.get()) {
        if (followAlert_)
            aiming_ = a->getBool(kAlertId);
        if (followLocomotion_)
            setWalking(a->getFloat(kLocomotionId) * walkSpeedAtFullStick);
    }

    // Linear easing: at a blendRate of 4, a 0.05 s frame moves a weight by 0.2, so a full change
    // takes five frames. The mouth moves twice as fast.
    const float blend = blendRate * dt;
    flap_ = approach(flap_, flapping_ ? 1.0f : 0.0f, blend);
    fold_ = approach(fold_, folded_ ? 1.0f : 0.0f, blend);
    walk_ = approach(walk_, walkSpeed_ > 0.05f ? 1.0f : 0.0f, blend);
    aim_ = approach(aim_, aiming_ ? 1.0f : 0.0f, blend);
    mouth_ = approach(mouth_, mouthTarget_, 2 * blend);

    // The phase is accumulated rather than computed from the clock, so a changing beat rate never
    // makes the wings jump.
    const float rate = ew::mathf::lerp(glideBeatRate, flapBeatRate, flap_);
    beatPhase_ = wrap(beatPhase_ + dt * kTwoPi * rate, kTwoPi);
    if (hasWings_)
        wingAngle_ = wingAngle();

    // Standing still adds nothing to the step cycle: the scale is only read for a step.
    const bool stepping = walkSpeed_ != 0 || !(strideLength > 0);
    const float scale = stepping || hasWheels_ ? transform().lossyScale().x : 1.0f;
    if (stepping) {
        // A stride grows with the model: strideLength 2 at scale 0.5 covers 1 m, so walking at 3
        // m/s runs three step cycles a second.
        const float stride = strideLength * (scale > 0.01f ? scale : 0.01f);
        stepPhase_ = wrap(stepPhase_ + dt * kTwoPi * walkSpeed_ / stride, kTwoPi);
    }
    // The hourly wrap keeps float precision. The tail's 0.45 Hz sway makes 1620 whole cycles in
    // that time, so its clock term passes the wrap smoothly.
    clock_ = wrap(clock_ + dt, 3600.0f);
    if (hasBlinks_)
        lit_ = blinkLit();

    // Only travel along the heading counts; reversing is negative. Dividing by scale matches the
    // wheel radius in model units: 1 m at scale 2 is 0.5, which turns a 0.25 wheel by 2 radians.
    float forwardMoved = 0;
    if (hasWheels_) {
        const ew::Vec3 p = transform().position();
        forwardMoved = ew::dot(p - lastPosition_, transform().forward());
        lastPosition_ = p;
        if (scale > 0.01f)
            forwardMoved /= scale;
    }

    for (Channel& c : channels_)
        apply(c, dt, forwardMoved);
}

// An amplitude of 40 beats between -34 and 46 degrees, because the dihedral shifts the middle.
// Folding fades the whole angle to 0.
float ModelAnimator::wingAngle() const {
    const float amplitude = ew::mathf::lerp(glideAmplitude, flapAmplitude, flap_);
    return (amplitude * std::sin(beatPhase_) + kDihedral) * (1 - fold_);
}

// Lit at the start of each period: rate 2 and fraction 0.2 give 0.1 s of light every 0.5 s. A rate
// of 0 or less stays dark.
bool ModelAnimator::blinkLit() const {
    const float blinkPeriod = blinkRate > 0 ? 1 / blinkRate : 1;
    return blinkRate > 0 && std::fmod(clock_, blinkPeriod) < blinkOnFraction * blinkPeriod;
}

// Most motions multiply onto the rest rotation, so nothing drifts over time; GunFollow instead
// builds on the gun's current rotation.
void ModelAnimator::apply(Channel& c, float dt, float forwardMoved) {
    ew::Object* target = c.target.get();
    if (target == nullptr)
        return;
    ew::Transform& t = target->transform();
    const ew::Vec3 up = ew::Vec3::up();
    const ew::Vec3 right = ew::Vec3::right();
    switch (c.motion) {
        // The side's sign mirrors both turns. The roll applies before the sweep, so a folded wing
        // first raises its tip 42 degrees, then swings back 70.
        case Motion::Wing: {
            const float s = c.a;
            const ew::Quat roll =
                ew::Quat::angleAxis(s * (wingAngle_ + kFoldRaise * fold_), ew::Vec3::forward());
            const ew::Quat sweep = ew::Quat::angleAxis(s * kFoldSweep * fold_, up);
            t.setLocalRotation(sweep * roll * c.baseRotation);
            ew::Vec3 sc = c.baseScale;
            sc.x *= ew::mathf::lerp(1.0f, kFoldSpan, fold_);
            t.setLocalScale(sc);
            break;
        }
        case Motion::Tail: {
            // Each segment trails the one before by 0.9 radians.
            const float lag = c.a * 0.9f;
            const float swayPhase = clock_ * kTwoPi * 0.45f + stepPhase_ * walk_;
            const float yaw = std::sin(swayPhase - lag) * ew::mathf::lerp(7.0f, 13.0f, walk_);
            const float pitch = std::sin(beatPhase_ - 1.2f - lag) * 5 * (1 - fold_);
            t.setLocalRotation(ew::Quat::angleAxis(yaw, up) * ew::Quat::angleAxis(pitch, right) *
                               c.baseRotation);
            break;
        }
        case Motion::Leg: {
            // In flight the legs are tucked; folding the wings lets them down to the rest pose.
            const float tuck = legTuck * (1 - fold_);
            const float swing = legSwing * walk_ * std::sin(stepPhase_ + c.a);
            t.setLocalRotation(ew::Quat::angleAxis(tuck + swing, right) * c.baseRotation);
            break;
        }
        case Motion::Neck: {
            const float pitch = -std::sin(beatPhase_ - 0.6f) * 4 * (1 - fold_);
            t.setLocalRotation(ew::Quat::angleAxis(pitch, right) * c.baseRotation);
            break;
        }
        case Motion::Jaw:
            t.setLocalRotation(ew::Quat::angleAxis(mouth_ * kJawOpen, right) * c.baseRotation);
            break;
        case Motion::BowArm:
            t.setLocalRotation(ew::Quat::angleAxis(kBowLowered * (1 - aim_), right) *
                               c.baseRotation);
            break;
        case Motion::Spin: {
            // The added turn keeps backward spins in range: 5 - 10 + 360 gives 355.
            c.angle = wrap(c.angle + dt * spinSpeed * c.a + 360.0f, 360.0f);
            t.setLocalRotation(ew::Quat::angleAxis(c.angle, up) * c.baseRotation);
            break;
        }
        case Motion::Bob:
            t.setLocalPosition(c.basePosition +
                               up * (bobHeight * std::sin(clock_ * kTwoPi * bobRate)));
            break;
        case Motion::Pulse: {
            c.angle = wrap(c.angle + dt * kTwoPi * c.b, kTwoPi);
            t.setLocalScale(c.baseScale * (1 + c.a * std::sin(c.angle)));
            break;
        }
        case Motion::Blink: {
            // For this motion the angle stores the last lit state, so the material is swapped only
            // on a change.
            const bool wasLit = c.angle > 0.5f;
            ew::MeshRenderer* r = c.renderer.get();
            if (r != nullptr && wasLit != lit_) {
                r->setSharedMaterial(lit_ ? c.on : c.off);
                c.angle = lit_ ? 1.0f : 0.0f;
            }
            break;
        }
        case Motion::Wheel: {
            // Parts left standing still are not touched: once loose, physics owns them.
            if (std::fabs(forwardMoved) < 1e-6f)
                break;
            c.angle = wrap(c.angle + forwardMoved / c.a * ew::mathf::kRad2Deg + 360.0f, 360.0f);
            t.setLocalRotation(ew::Quat::angleAxis(c.angle, right) * c.baseRotation);
            break;
        }
        // The muzzle's local rotation is the aim still to be made up. The gun takes a share and
        // the muzzle gives back the same, so the shooting direction holds when the muzzle sits
        // directly under the gun: of 40 degrees at k 0.25, the gun turns 10 and the muzzle keeps
        // 30.
        case Motion::GunFollow: {
            ew::Object* muzzle = c.aux.get();
            if (muzzle == nullptr)
                break;
            const ew::Quat aim = muzzle->transform().localRotation();
            if (ew::angle(ew::Quat{}, aim) < 0.05f)
                break;
            // Clamped so that a long frame completes the turn without overshooting.
            const float k = ew::mathf::clamp01(gunTurnRate * dt);
            const ew::Quat step = ew::slerp(ew::Quat{}, aim, k);
            t.setLocalRotation((t.localRotation() * step).normalized());
            muzzle->transform().setLocalRotation((step.inverse() * aim).normalized());
            break;
        }
    }
}

}  // namespace game::models
