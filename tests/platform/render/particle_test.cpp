/*
 * Steps an engine through game time and checks when particle effects play, what they emit and how
 * their particles move. Play state advances with the engine's steps alone, while particles appear
 * only when something simulates or emits. Tests that need particles over time therefore add the
 * driver system before stepping, and others call emit or simulate directly. Expected times follow
 * from duration, lifetime and a fixed step of 0.05 seconds.
 */
#include <cmath>

#include "RenderFixture.h"
#include "platform/render/ParticleSystem.h"

namespace ew::test {
namespace {

// What a renderer does for particles: simulate every active effect after the late updates.
struct ParticleDriver : EngineSystem {
    void lateFrame(Engine& e) override { ParticleSystem::simulateAll(e, e.time().frameDeltaTime); }
};

class ParticleTest : public RenderTest {
  protected:
    // Adds the component and sets its timing between beginBuild and endBuild, so the values are in
    // place when the build ends. With the default settings the effect is already playing on
    // return. Fields that a test changes afterwards must be set before the step or emit that is to
    // use them.
    ParticleSystem& effect(bool looping, float duration, float lifetime) {
        Object& o = make("effect");
        engine.beginBuild();
        auto& ps = o.addComponent<ParticleSystem>();
        ps.looping = looping;
        ps.duration = duration;
        ps.startLifetime = lifetime;
        engine.endBuild();
        return ps;
    }
    static constexpr float kDt = 0.05f;
    // Rounds to the nearest whole number of steps. Truncating could lose one when a float division
    // such as 0.45 / 0.05 lands just below 9.
    void run(float seconds) { step(static_cast<int>(std::lround(seconds / kDt)), kDt); }
};

TEST_F(ParticleTest, PlayStateFollowsGameTimeWithoutARenderer) {
    // Emission lasts 1 second and a particle 0.5, so the effect counts as playing until 1.5. The
    // runs stop at 0.5, 1.1 and 1.55 seconds to look at each phase.
    ParticleSystem& ps = effect(false, 1.0f, 0.5f);
    EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
    EXPECT_TRUE(ps.isEmitting());
    run(0.5f);
    EXPECT_NEAR(ps.playbackTime(), 0.5f, 1e-4f);
    run(0.6f);
    EXPECT_FALSE(ps.isEmitting()) << "the one cycle is over";
    EXPECT_TRUE(ps.isPlaying()) << "its last particles may still live";
    run(0.45f);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.particles().empty()) << "headless, no particle is ever made";
}

TEST_F(ParticleTest, LoopingCyclesUntilStopped) {
    ParticleSystem& ps = effect(true, 1.0f, 2.0f);
    const int first = ps.cycle();
    run(3.5f);
    EXPECT_TRUE(ps.isPlaying());
    // 3.5 seconds of a 1 second cycle is three wraps and half a cycle. The count is taken relative
    // to the first value, so the test does not depend on where numbering starts.
    EXPECT_EQ(ps.cycle(), first + 3);
    EXPECT_NEAR(ps.playbackTime(), 0.5f, 1e-3f);
    // Stopping ends emission at once, but the effect keeps playing for one more lifetime of 2
    // seconds: still on after 1.9, off after 2.1.
    ps.stop();
    EXPECT_FALSE(ps.isEmitting());
    run(1.9f);
    EXPECT_TRUE(ps.isPlaying());
    run(0.2f);
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_EQ(ps.playbackTime(), 0.0f);
}

TEST_F(ParticleTest, PausedGameFreezesTheEffect) {
    ParticleSystem& ps = effect(false, 1.0f, 0.1f);
    // With time scaled to zero, 100 steps add nothing, so the playback time is compared exactly.
    // Unfrozen, this effect would have ended after 1.1 seconds.
    engine.setTimeScale(0);
    run(5);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_EQ(ps.playbackTime(), 0.0f);
}

TEST_F(ParticleTest, SwitchingTheObjectPlaysAndStops) {
    struct Case {
        bool playOnAwake;
        bool playingAfterSwitchOn;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        Object& o = make("effect");
        // Switched off before the component is added, so the build itself cannot start the effect.
        o.setActive(false);
        engine.beginBuild();
        auto& ps = o.addComponent<ParticleSystem>();
        ps.playOnAwake = c.playOnAwake;
        engine.endBuild();
        EXPECT_FALSE(ps.isPlaying()) << "an inactive effect does not play";
        o.setActive(true);
        EXPECT_EQ(ps.isPlaying(), c.playingAfterSwitchOn);
        // Started by hand so that both rows are playing when the object is switched off. No step
        // follows, so the stop may not wait for a lifetime to run out.
        ps.play();
        o.setActive(false);
        EXPECT_FALSE(ps.isPlaying()) << "switched off, the effect stops at once";
    }
}

TEST_F(ParticleTest, RendererSideEmitsBurstsAndRate) {
    engine.addSystem<ParticleDriver>();
    ParticleSystem& ps = effect(true, 10.0f, 5.0f);
    ps.emissionRate = 20;
    ps.burstCount = 7;
    run(kDt);
    // One step of 0.05 seconds at 20 per second emits one particle on top of the burst of 7.
    EXPECT_EQ(ps.particles().size(), 7u + 1u) << "the burst, then a twentieth of a second";
    run(1.0f - kDt);
    // Lifetime is 5 seconds, so nothing has died yet. The slack of one covers rounding in the
    // accumulated emission time.
    EXPECT_NEAR(static_cast<double>(ps.particles().size()), 7 + 20, 1.0);
    ps.maxParticles = 30;
    // Without the cap there would be 7 + 60 = 67 particles after 3 seconds, none of them old
    // enough to die.
    run(2.0f);
    EXPECT_EQ(ps.particles().size(), 30u) << "capped";
}

TEST_F(ParticleTest, ParticlesAgeAndDie) {
    engine.addSystem<ParticleDriver>();
    ParticleSystem& ps = effect(false, 0.1f, 0.5f);
    ps.emissionRate = 0;
    ps.burstCount = 5;
    run(kDt);
    ASSERT_EQ(ps.particles().size(), 5u);
    for (const Particle& p : ps.particles())
        EXPECT_EQ(p.age, 0.0f) << "born at the step's end";
    run(kDt);
    for (const Particle& p : ps.particles())
        EXPECT_NEAR(p.age, kDt, 1e-5f);
    // The burst was born at 0.05 seconds, so at 0.55 it reaches its lifetime of 0.5 and is gone.
    // The play state runs to duration plus lifetime, 0.6, and ends only with the next run.
    run(0.45f);
    EXPECT_TRUE(ps.particles().empty());
    EXPECT_TRUE(ps.isPlaying()) << "the play state counts the longest lifetime from the end";
    run(0.1f);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    auto burst = [&](std::uint32_t seed) {
        ParticleSystem& ps = effect(false, 1.0f, 1.0f);
        ps.seed = seed;
        ps.shape = EmitterShape::Sphere;
        ps.startSpeed = {1, 3};
        // The effect was already playing when the seed was set, so it is started again before
        // emitting.
        ps.play();
        ps.emit(10);
        std::vector<Vec3> out;
        for (const Particle& p : ps.particles())
            out.push_back(p.velocity);
        return out;
    };
    const auto a = burst(42), b = burst(42), c = burst(43);
    ASSERT_EQ(a.size(), 10u);
    // Compared exactly: equal seeds must repeat the same velocities to the last bit, even in
    // separate effects.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, ShapesPlaceAndAimParticles) {
    struct Case {
        const char* name;
        EmitterShape shape;
        float radius;
        float coneAngle;
    };
    const Case cases[] = {
        {"point", EmitterShape::Point, 2, 0},
        {"sphere", EmitterShape::Sphere, 2, 0},
        {"cone", EmitterShape::Cone, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& ps = effect(false, 1, 1);
        ps.shape = c.shape;
        ps.shapeRadius = c.radius;
        ps.coneAngle = c.coneAngle;
        ps.startSpeed = 1;
        // Positions and directions are random, so many particles are checked against the limits of
        // the shape rather than against fixed values.
        ps.emit(200);
        for (const Particle& p : ps.particles()) {
            EXPECT_NEAR(p.velocity.length(), 1, 1e-4f);
            switch (c.shape) {
                case EmitterShape::Point:
                    // A point ignores the radius of 2 given in its row and aims straight along +Z.
                    EXPECT_EQ(p.position, Vec3{});
                    EXPECT_TRUE(near(p.velocity, {0, 0, 1}));
                    break;
                case EmitterShape::Sphere:
                    EXPECT_LE(p.position.length(), c.radius + 1e-4f);
                    // A position and velocity with a non-negative dot product point to the same
                    // side of the centre. The small slack allows for rounding.
                    EXPECT_GE(dot(p.position, p.velocity), -1e-5f) << "outward";
                    break;
                case EmitterShape::Cone:
                    // A cone emits from a flat disc at z = 0, with directions at most coneAngle
                    // away from +Z.
                    EXPECT_NEAR(p.position.z, 0, 1e-6f);
                    EXPECT_LE(p.position.xy().length(), c.radius + 1e-4f);
                    EXPECT_LE(angle(p.velocity, {0, 0, 1}), c.coneAngle + 1e-2f);
                    break;
            }
        }
    }
}

TEST_F(ParticleTest, SimulationSpaceDecidesWhetherParticlesFollowTheEmitter) {
    engine.addSystem<ParticleDriver>();
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        ParticleSystem& ps = effect(false, 1, 10);
        ps.simulationSpace = space;
        ps.shape = EmitterShape::Point;
        ps.startSpeed = 0;
        ps.emissionRate = 0;
        ps.transform().setPosition({5, 0, 0});
        // Born while the emitter is at x = 5, which then moves back to the origin. With no speed
        // or emission, a position that differs between the two spaces can come only from that
        // move.
        ps.emit(1);
        ps.transform().setPosition({0, 0, 0});
        run(kDt);
        const Vec3 p = ps.particles().at(0).position;
        if (space == SimulationSpace::Local) {
            EXPECT_TRUE(near(p, {0, 0, 0})) << "local particles sit at the emitter";
        } else {
            EXPECT_TRUE(near(p, {5, 0, 0})) << "world particles stay where they were born";
        }
    }
}

TEST_F(ParticleTest, GravityPullsDownInTheWorldWhateverTheEmittersTurn) {
    ParticleSystem& ps = effect(false, 1, 10);
    ps.simulationSpace = SimulationSpace::Local;
    ps.shape = EmitterShape::Point;
    ps.startSpeed = 0;
    ps.emissionRate = 0;
    ps.gravity = {0, -10, 0};
    ps.transform().setEulerAngles({0, 0, 90});  // the emitter lies on its side
    ps.emit(1);
    ps.simulate(0.5f);
    // A local particle stores its velocity in the emitter's turned axes, so it is rotated back
    // before comparing. Half a second at 10 units per second squared gives 5 downwards.
    const Vec3 worldVelocity = ps.transform().transformDirection(ps.particles().at(0).velocity);
    EXPECT_TRUE(near(worldVelocity, {0, -5, 0}, 1e-3f));

    ps.drag = 1;  // halves the speed over half a second, roughly
    ps.simulate(0.5f);
    // Without drag the second half second would bring the speed to 10; the limit is 7.5.
    EXPECT_LT(ps.particles().at(0).velocity.length(), 10.0f * 0.75f);
}

}  // namespace
}  // namespace ew::test
