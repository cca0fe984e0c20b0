/*
 * Emits, ages and moves particles on the CPU. The work is split: update() advances the emission
 * clock and decides when playing ends, while simulate() moves the particles and spawns new ones.
 * They communicate through playing_, emitting_ and cycle_; a change of cycle_ is what makes
 * simulate() fire the burst. Particles keep ageing after playing has ended, but disabling the
 * component drops them at once.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/RenderRegistry.h"

namespace ew {

ParticleSystem::~ParticleSystem() {
    RenderRegistry::particleSystems().remove(slot_,
                                             [](ParticleSystem& p) -> int& { return p.slot_; });
}

void ParticleSystem::onEnable() {
    RenderRegistry::particleSystems().add(this, slot_);
    if (playOnAwake)
        play();
}

void ParticleSystem::onDisable() {
    RenderRegistry::particleSystems().remove(slot_,
                                             [](ParticleSystem& p) -> int& { return p.slot_; });
    emitting_ = false;
    playing_ = false;
    clear();
}

void ParticleSystem::play() {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    lingering_ = 0;
    emitCarry_ = 0;
    ++cycle_;
    // Zero is a fixed point of xorshift and would yield zeros forever, so seed 0 becomes 1.
    // Restarting from the seed repeats the same random sequence on each play().
    rng_ = seed != 0 ? seed : 1;
}

void ParticleSystem::stop() {
    // Without this check a repeated stop() would restart the linger time and delay the end of
    // playing.
    if (!emitting_)
        return;
    emitting_ = false;
    lingering_ = 0;
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::update() {
    if (!playing_)
        return;
    const float dt = time().deltaTime();
    if (emitting_) {
        cycleTime_ += dt;
        // The floor keeps the loop below finite when duration is zero or negative.
        const float d = std::max(duration, 1e-3f);
        while (cycleTime_ >= d) {
            if (!looping) {
                emitting_ = false;
                // Time past the end already counts as lingering: duration 1 reached at 1.2 starts
                // it at 0.2.
                lingering_ = cycleTime_ - d;
                cycleTime_ = d;
                break;
            }
            cycleTime_ -= d;
            ++cycle_;
        }
    } else {
        lingering_ += dt;
    }
    // Waits for the longest possible lifetime, whichever way round the range was given.
    if (!emitting_ && lingering_ >= std::max(startLifetime.min, startLifetime.max)) {
        playing_ = false;
    }
}

float ParticleSystem::random01() {
    // xorshift32: tiny, fast and the same on every machine.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::spawnOne() {
    Vec3 pos;
    Vec3 dir{0, 0, 1};
    switch (shape) {
        case EmitterShape::Point:
            break;
        case EmitterShape::Sphere: {
            // Uniform direction, radius by cube root for a uniform ball.
            const float z = random01() * 2.0f - 1.0f;
            const float a = random01() * 2.0f * mathf::kPi;
            const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {s * std::cos(a), s * std::sin(a), z};
            // A draw of 0.125 gives half the radius, matching the eighth of the volume inside it.
            pos = dir * (shapeRadius * std::cbrt(random01()));
            break;
        }
        case EmitterShape::Cone: {
            const float f = std::sqrt(random01());  // uniform over the disc
            const float a = random01() * 2.0f * mathf::kPi;
            pos = {f * shapeRadius * std::cos(a), f * shapeRadius * std::sin(a), 0};
            // Tilt grows with distance from the axis: with coneAngle 30, f 0.5 leans 15 degrees
            // and the rim the full 30.
            const float tilt = coneAngle * mathf::kDeg2Rad * f;
            dir = {std::sin(tilt) * std::cos(a), std::sin(tilt) * std::sin(a), std::cos(tilt)};
            break;
        }
    }
    Particle p;
    p.lifetime = std::max(range(startLifetime), 1e-3f);
    const float speed = range(startSpeed);
    p.size = range(startSize);
    p.color = lerp(startColor.min, startColor.max, random01());
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform().transformPoint(pos);
        // Only the rotation is applied, so the object's scale doesn't change the speed.
        p.velocity = transform().rotation() * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::emit(int count) {
    if (particles_.capacity() < static_cast<std::size_t>(std::max(maxParticles, 0))) {
        particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
    }
    // Whatever exceeds maxParticles is dropped, not queued for later.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        spawnOne();
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0)
        dt = 0;
    // Age and move the living first, so newborns start at their birth point.
    Vec3 g = gravity;
    if (simulationSpace == SimulationSpace::Local && g != Vec3{}) {
        // Gravity is given in world space, so local particles need it turned into their own axes.
        g = transform().inverseTransformDirection(g);
    }
    // Drag 2 over 0.1 s keeps 0.8 of the velocity; the floor stops a long step from reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so that one is processed next;
            // particle order isn't preserved.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_)
        return;
    if (burstCycle_ != cycle_) {
        burstCycle_ = cycle_;
        emit(burstCount);
    }
    if (emitting_ && emissionRate > 0) {
        // The fraction carries over: rate 10 at 0.25 s gives 2.5, so 2 spawn now and 3 on the next
        // step.
        emitCarry_ += emissionRate * dt;
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        emit(n);
    }
}

void ParticleSystem::simulateAll(const Engine& engine, float dt) {
    for (ParticleSystem* ps : RenderRegistry::particleSystems().items()) {
        if (&ps->engine() == &engine)
            ps->simulate(dt);
    }
}

}  // namespace ew
