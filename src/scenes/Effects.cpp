/*
 * Sets up the game's particle effects in code, from two shared recipes: one for single bursts and
 * one for steady flames. Each prefab getter builds its prefab on the first call and hands out the
 * same one afterwards. Its fill function runs on the root of a copy, calls the burst recipe for
 * each layer and then overrides what differs; further layers sit on child objects. The two add
 * functions work on an object the caller already has and give it looping systems without a timer.
 */
#include "scenes/Effects.h"

#include "platform/core/Engine.h"
#include "platform/render/ParticleSystem.h"

namespace game::effects {

namespace {

using ew::Color;
using ew::ParticleSystem;

// Removes its object a set time after it was made.
class RemoveAfter : public ew::Component {
  public:
    explicit RemoveAfter(float seconds) : seconds_(seconds) {}
    // The delay is already set by the constructor, so the countdown can start as soon as the
    // component wakes.
    void awake() override { engine().destroy(object(), seconds_); }

  private:
    float seconds_;
};

// With no looping and an emission rate of 0, the particles all come from the one burst. The
// arguments are upper limits: speed 9 gives 3.6 to 9, and life 1.2 gives 0.72 to 1.2 s. The system
// is returned so that callers can adjust it.
ParticleSystem& burst(ew::Object& o, int count, float speed, float size, Color a, Color b,
                      float life) {
    auto& ps = o.addComponent<ParticleSystem>();
    ps.looping = false;
    ps.duration = 0.1f;
    ps.emissionRate = 0;
    ps.burstCount = count;
    ps.startSpeed = {speed * 0.4f, speed};
    ps.startSize = {size * 0.6f, size};
    ps.startColor = {a, b};
    ps.startLifetime = {life * 0.6f, life};
    ps.shape = ew::EmitterShape::Sphere;
    ps.shapeRadius = 0.3f;
    ps.endSizeScale = 2.0f;
    ps.drag = 2;
    ps.simulationSpace = ew::SimulationSpace::World;
    return ps;
}

// The life given here must outlast the longest particle life in fill, or the effect is cut off:
// the explosion allows 3 s for smoke that lasts up to 2.5 s. As fill is a plain function pointer,
// its lambda cannot capture anything.
ew::Prefab make(const char* name, float life, void (*fill)(ew::Object&)) {
    return {name, [life, fill](ew::Object& root) {
                fill(root);
                root.addComponent<RemoveAfter>(life);
            }};
}

}  // namespace

const ew::Prefab& explosion() {
    static const ew::Prefab p = make("Explosion", 3.0f, [](ew::Object& o) {
        burst(o, 60, 9, 2.2f, {1, 0.85f, 0.3f, 1}, {1, 0.35f, 0.05f, 1}, 1.2f);
        ew::Object& smoke = o.engine().createObject("Smoke", &o);
        auto& s =
            burst(smoke, 25, 3, 3.0f, {0.3f, 0.3f, 0.3f, 0.7f}, {0.15f, 0.15f, 0.15f, 0.6f}, 2.5f);
        // Added light can only brighten what is behind it, so dark smoke has to be blended over
        // the scene.
        s.blend = ew::BlendMode::Alpha;
        // An upward pull, so the smoke rises while drag slows its outward burst.
        s.gravity = {0, 1.5f, 0};
    });
    return p;
}

const ew::Prefab& fireballBurst() {
    static const ew::Prefab p = make("FireballBurst", 2.0f, [](ew::Object& o) {
        // Added light alone washes out on bright grass and snow: a deep red body and a ring of
        // soot under the glow make the burst read on every ground.
        burst(o, 22, 9, 2.0f, {0.85f, 0.42f, 0.08f, 1}, {0.6f, 0.1f, 0.0f, 1}, 0.8f);
        ew::Object& body = o.engine().createObject("Body", &o);
        burst(body, 36, 7, 2.0f, {0.95f, 0.36f, 0.04f, 0.95f}, {0.72f, 0.1f, 0.02f, 0.9f}, 0.7f)
            .blend = ew::BlendMode::Alpha;
        ew::Object& soot = o.engine().createObject("Soot", &o);
        auto& s = burst(soot, 20, 5, 2.6f, {0.22f, 0.09f, 0.04f, 0.8f}, {0.08f, 0.06f, 0.05f, 0.7f},
                        1.2f);
        s.blend = ew::BlendMode::Alpha;
        s.gravity = {0, 1.0f, 0};
    });
    return p;
}

const ew::Prefab& muzzleFlash() {
    static const ew::Prefab p = make("MuzzleFlash", 0.6f, [](ew::Object& o) {
        auto& ps = burst(o, 14, 6, 0.8f, {1, 0.95f, 0.6f, 1}, {1, 0.55f, 0.1f, 1}, 0.25f);
        // The cone replaces the recipe's sphere, and local space makes the particles move along
        // with the object, where the other bursts stay behind in the world.
        ps.shape = ew::EmitterShape::Cone;
        ps.coneAngle = 15;
        ps.simulationSpace = ew::SimulationSpace::Local;
    });
    return p;
}

const ew::Prefab& shellBlast() {
    static const ew::Prefab p = make("Blast", 2.0f, [](ew::Object& o) {
        burst(o, 40, 7, 1.6f, {1, 0.8f, 0.3f, 1}, {0.9f, 0.25f, 0.05f, 1}, 0.8f);
    });
    return p;
}

const ew::Prefab& gemPickup() {
    static const ew::Prefab p{
        "GemSparkle", [](ew::Object& o) {
            auto& ps = burst(o, 50, 5, 0.6f, {0.6f, 1, 1, 1}, {1, 1, 1, 1}, 1.5f);
            ps.gravity = {0, 2, 0};
        }};
    return p;
}

const ew::Prefab& smokePuff() {
    static const ew::Prefab p = make("Smoke", 3.0f, [](ew::Object& o) {
        auto& s =
            burst(o, 12, 1.5f, 2.0f, {0.5f, 0.5f, 0.5f, 0.6f}, {0.3f, 0.3f, 0.3f, 0.5f}, 2.5f);
        s.blend = ew::BlendMode::Alpha;
        s.gravity = {0, 1, 0};
    });
    return p;
}

const ew::Prefab& hitFlash() {
    static const ew::Prefab p = make("HitFlash", 0.6f, [](ew::Object& o) {
        // A white core that reads on dark stone and a warm dark rim that reads on snow.
        auto& core = burst(o, 10, 2, 1.3f, {1, 1, 0.92f, 1}, {1, 0.9f, 0.6f, 1}, 0.16f);
        // The core grows less than the recipe's doubling and is the shortest layer, at most 0.16 s
        // against 0.3 s for the sparks, which shrink as they fly.
        core.endSizeScale = 1.6f;
        ew::Object& sparks = o.engine().createObject("Sparks", &o);
        burst(sparks, 16, 9, 0.35f, {1, 0.85f, 0.4f, 1}, {1, 0.45f, 0.1f, 1}, 0.3f).endSizeScale =
            0.5f;
        ew::Object& rim = o.engine().createObject("Rim", &o);
        auto& r =
            burst(rim, 8, 3, 1.4f, {0.55f, 0.12f, 0.05f, 0.7f}, {0.3f, 0.05f, 0.02f, 0.6f}, 0.2f);
        r.blend = ew::BlendMode::Alpha;
    });
    return p;
}

namespace {

ParticleSystem& flameStream(ew::Object& object, float length) {
    auto& ps = object.addComponent<ParticleSystem>();
    ps.playOnAwake = true;
    ps.looping = true;
    ps.duration = 1;
    ps.emissionRate = 60;
    ps.maxParticles = 200;
    // Speed scales with length while lifetime does not, so reach follows length. For length 5 the
    // speeds are 8 to 11, and particles travel between 8 * 0.35 = 2.8 and 11 * 0.5 = 5.5.
    ps.startSpeed = {length * 1.6f, length * 2.2f};
    ps.startLifetime = {0.35f, 0.5f};
    ps.startSize = {0.5f, 0.9f};
    ps.endSizeScale = 3.5f;
    ps.startColor = {{1, 0.9f, 0.35f, 1}, {1, 0.35f, 0.05f, 1}};
    ps.shape = ew::EmitterShape::Cone;
    ps.coneAngle = 12;
    ps.shapeRadius = 0.15f;
    ps.simulationSpace = ew::SimulationSpace::World;
    return ps;
}

}  // namespace

void addFlame(ew::Object& object, float length) {
    flameStream(object, length);
    // A deep orange core drawn over the ground, not added to it: the stream keeps its colour
    // over lime grass and snow.
    ew::Object& core = object.engine().createObject("FlameCore", &object);
    // Starts from the same stream, so both layers keep the same reach and cone; only size, colour,
    // blending and particle limit differ. At 60 a second and 0.5 s of life about 30 are alive,
    // well under 120.
    auto& c = flameStream(core, length);
    c.emissionRate = 60;
    c.maxParticles = 120;
    c.startSize = {0.45f, 0.8f};
    c.endSizeScale = 3.0f;
    c.startColor = {{0.95f, 0.38f, 0.04f, 0.9f}, {0.72f, 0.1f, 0.02f, 0.8f}};
    c.blend = ew::BlendMode::Alpha;
}

void addWreckFire(ew::Object& object) {
    auto& ps = object.addComponent<ParticleSystem>();
    ps.playOnAwake = true;
    ps.looping = true;
    // At up to 1.2 s of life, this rate keeps no more than about 30 particles alive besides the
    // opening burst.
    ps.emissionRate = 25;
    ps.burstCount = 30;
    ps.startSpeed = {1, 4};
    ps.startLifetime = {0.6f, 1.2f};
    ps.startSize = {0.8f, 1.6f};
    ps.startColor = {{1, 0.8f, 0.3f, 1}, {1, 0.3f, 0.05f, 1}};
    ps.shape = ew::EmitterShape::Sphere;
    ps.shapeRadius = 1.0f;
    ps.gravity = {0, 3, 0};
    ps.simulationSpace = ew::SimulationSpace::World;
}

}  // namespace game::effects
