#pragma once
// A particle effect: fire breath, explosions, muzzle flashes, trails, sparkles.
//
// Two halves. The play state (play, stop, isPlaying, the cycle clock) advances in update()
// from game time alone, so game logic reads the same with or without a renderer: after the
// emission ends the effect still counts as playing for the longest particle lifetime.
// The particles themselves are simulated by simulate(), which a renderer system calls every
// frame; headless, no particle is ever made and the effect costs a few additions per frame.
//
// Switching the object on plays the effect when playOnAwake is set; switching it off stops it
// and clears its particles.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace ew {

struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}  // NOLINT: a constant is a range
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ColorRange {
    Color min = Color::white(), max = Color::white();
    constexpr ColorRange() = default;
    constexpr ColorRange(Color c) : min(c), max(c) {}  // NOLINT: a constant is a range
    constexpr ColorRange(Color lo, Color hi) : min(lo), max(hi) {}
};

enum class EmitterShape : std::uint8_t {
    Point,   // from the object's origin along +Z
    Sphere,  // from inside a ball, outward
    Cone,    // from a disc facing +Z, spreading by coneAngle towards its rim
};

enum class SimulationSpace : std::uint8_t {
    Local,  // particles move with the object (a muzzle flash on a turning gun)
    World,  // particles stay where they were born (a trail, smoke)
};

struct Particle {
    Vec3 position;  // in the simulation space
    Vec3 velocity;  // units per second, same space
    Color color;
    float size = 1;  // start size, world units across
    float age = 0;   // seconds
    float lifetime = 1;
};

class ParticleSystem : public Component {
  public:
    ~ParticleSystem() override;

    // ---- emission ----
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;       // s, one cycle of emission
    float emissionRate = 10;  // particles per second while emitting, 0..
    int burstCount = 0;       // particles at the start of each cycle, 0..
    int maxParticles = 500;   // alive at once

    // ---- each particle at birth ----
    FloatRange startLifetime{5};  // s
    FloatRange startSpeed{5};     // units per second
    FloatRange startSize{1};      // world units across
    ColorRange startColor;

    // ---- over a particle's life ----
    float endSizeScale = 1;  // size at death as a factor of the start size
    float endAlpha = 0;      // alpha at death as a factor of the start alpha (0 fades out)
    Vec3 gravity{};          // world units per second squared, in world space
    float drag = 0;          // per second, 0..

    // ---- shape ----
    EmitterShape shape = EmitterShape::Cone;
    float shapeRadius = 0.5f;  // units: the ball's radius or the cone's base disc
    float coneAngle = 25;      // degrees from the cone's axis at its rim
    SimulationSpace simulationSpace = SimulationSpace::Local;

    // ---- look ----
    BlendMode blend = BlendMode::Additive;  // Additive for fire and sparks, Alpha for smoke
    TextureId texture = textures::kSoftDot;

    std::uint32_t seed = 1;  // every play() starts the same random sequence

    void play();  // restarts the cycle; live particles stay
    void stop();  // ends the emission; live particles run out
    void clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    float playbackTime() const { return cycleTime_; }  // s into the current cycle
    int cycle() const { return cycle_; }

    // Renderer side.
    void emit(int count);
    void simulate(float dt);
    const std::vector<Particle>& particles() const { return particles_; }
    // Simulates every active effect of the engine (what a renderer system calls per frame).
    static void simulateAll(const Engine& engine, float dt);

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    float random01();
    float range(FloatRange r) { return r.min + (r.max - r.min) * random01(); }
    void spawnOne();

    std::vector<Particle> particles_;
    std::uint32_t rng_ = 1;
    float cycleTime_ = 0;
    float lingering_ = 0;  // s since the emission ended
    float emitCarry_ = 0;  // fraction of a particle owed to the next step
    int cycle_ = 0;
    int burstCycle_ = 0;  // the cycle whose burst was made
    bool playing_ = false;
    bool emitting_ = false;
    int slot_ = -1;
};

}  // namespace ew
