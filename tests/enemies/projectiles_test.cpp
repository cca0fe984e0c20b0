/*
 * Puts arrows, mines and ammo shells in contact with a dragon and checks damage, sticking,
 * explosions and removal. Apart from three tests that let physics find the overlaps, a contact is
 * made by calling the script's trigger callback with a collider from toucher. Damage shows at
 * once, but a destroyed object goes only when the frame ends, so tests step the engine before
 * asking whether it is still there. The dragon starts at 100 health: 85 means one arrow hit of 15,
 * and 90 means one mine or shell hit of the default 10.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/AmmoTriggerScript.h"
#include "enemies/EnemyArrowControl.h"
#include "enemies/MinesTriggerScript.h"
#include "platform/render/ParticleSystem.h"

namespace game {
namespace {

using ew::Vec3;

class ProjectileTest : public test::EnemyTest {
  protected:
    // A collider to touch: the dragon's (tagged "Player"), an enemy's or the ground's.
    ew::SphereCollider& toucher(const std::string& tag, ew::Object* on = nullptr) {
        // Given an object, the collider is added to it and its tag and place stay as they are, so
        // repeated calls with the dragon give one character several colliders.
        ew::Object& o = on != nullptr ? *on : t.make(tag + "Thing");
        if (on == nullptr) {
            o.setTag(tag);
            o.transform().setPosition({50, 0, 50});  // out of the way of real contacts
        }
        return o.addComponent<ew::SphereCollider>(0.5f);
    }
};

// ---- arrows ----

class ArrowTest : public ProjectileTest {
  protected:
    // The arrow starts far from the dragon, so the only contacts are those a test makes itself.
    // Damage and lifetime are set inside the build block, before the first step runs the script.
    void SetUp() override {
        dragon = &makeDragon({50, 0, 50});
        t->beginBuild();
        arrow = &t.make("Arrow");
        arrow->transform().setPosition({0, 5, 0});
        addBody(*arrow);
        trail = &arrow->addComponent<ew::ParticleSystem>();
        control = &arrow->addComponent<EnemyArrowControl>();
        control->damage = 15;
        control->destroyTime = 4;
        t->endBuild();
        t.step();
    }
    ew::Object* dragon = nullptr;
    // May be destroyed during a test. A test that expects removal holds an ew::Ref and asks that
    // instead of this pointer.
    ew::Object* arrow = nullptr;
    ew::ParticleSystem* trail = nullptr;
    EnemyArrowControl* control = nullptr;
};

struct ArrowCase {
    const char* tag;
    int damageTaken;
    bool removed;
    // Compared only while the arrow still exists; for a removed arrow it stays false and is not
    // looked at.
    bool stuck;
};

class ArrowContact : public ArrowTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowContact, ReactsByTheOtherSidesTag) {
    const ArrowCase& c = GetParam();
    // The Player case must use the dragon from SetUp, because its health is what the test reads; a
    // fresh object with that tag would leave it at 100.
    ew::SphereCollider& other =
        std::string(c.tag) == "Player" ? toucher("Player", dragon) : toucher(c.tag);
    ew::Ref<ew::Object> ref(arrow);
    control->onTriggerEnter(other);
    // Removal takes effect at the end of the frame, so without this step a removed arrow would
    // still count as present.
    t.step();
    EXPECT_EQ(100 - health(*dragon), c.damageTaken);
    EXPECT_EQ(!ref, c.removed);
    // A removed arrow has no parent to read, so the pointer is used only while the reference
    // holds.
    if (ref) {
        EXPECT_EQ(arrow->parent() == dragon, c.stuck);
    }
}

// The dragon is the only one hurt and the only one the arrow sticks to. An enemy lets it fly on,
// and the other tags remove it.
INSTANTIATE_TEST_SUITE_P(Tags, ArrowContact,
                         ::testing::Values(ArrowCase{"Player", 15, false, true},
                                           ArrowCase{"Enemy", 0, false, false},
                                           ArrowCase{"Untagged", 0, true, false},
                                           ArrowCase{"Ground", 0, true, false}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(ArrowTest, TwoDragonCollidersInOneFlightDamageOnceAndItSticks) {
    ew::SphereCollider& body = toucher("Player", dragon);
    ew::SphereCollider& wing = toucher("Player", dragon);
    // Both contacts come before any step, as when one flight meets two colliders of the same
    // dragon. The first sets used, and the second must then change nothing: 100 - 15 = 85, not 70.
    control->onTriggerEnter(body);
    control->onTriggerEnter(wing);
    EXPECT_EQ(health(*dragon), 85);
    EXPECT_TRUE(control->used);
    EXPECT_EQ(arrow->parent(), dragon);
    EXPECT_FALSE(trail->isEmitting());
    t.runSeconds(0.1);
    EXPECT_EQ(arrow->getComponent<ew::RigidBody>(), nullptr) << "stuck: no body after 0.02 s";
    // Stuck, it rides along with the dragon and ignores what it touches.
    const Vec3 offset = arrow->transform().position() - dragon->transform().position();
    // Moving the dragon by 10 on x must carry the arrow by the same 10, which holds only if it is
    // a child that no body moves on its own.
    dragon->transform().setPosition({60, 0, 50});
    EXPECT_NEAR(
        ew::distance(arrow->transform().position() - dragon->transform().position(), offset), 0,
        1e-4f);
    // The ground would remove an arrow in flight, so surviving the next step shows that sticking
    // ends its reaction to contacts.
    control->onTriggerEnter(toucher("Ground"));
    control->onTriggerEnter(body);
    t.step();
    EXPECT_TRUE(arrow->alive());
    EXPECT_EQ(health(*dragon), 85);
}

TEST_F(ArrowTest, LifetimeEndsAStuckArrowToo) {
    control->onTriggerEnter(toucher("Player", dragon));
    ew::Ref<ew::Object> ref(arrow);
    t.runSeconds(3.8);
    EXPECT_TRUE(ref);
    t.runSeconds(0.3);
    EXPECT_FALSE(ref);
}

TEST_F(ArrowTest, RemovalIsIdempotentAndARemovedArrowDealsNoDamage) {
    ew::Ref<ew::Object> ref(arrow);
    control->onTriggerEnter(toucher("Ground"));  // destroyed at the end of this frame
    // The arrow still exists here because its removal waits for the end of the frame, so the
    // script itself has to refuse this second contact.
    control->onTriggerEnter(toucher("Player", dragon));
    control->Dest();
    t.step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(health(*dragon), 100);
    t.runSeconds(5);  // the lifetime call of a removed arrow does nothing
}

// At 20 m/s the arrow meets the nearer sphere after about 0.25 s: its surface is at z = 6 - 0.3 -
// 0.6 = 5.1, less the arrow's radius of 0.1. The other sphere follows at z = 5.3, almost at once,
// yet only one hit of 20 may count.
TEST_F(ProjectileTest, ShotArrowHitsTheDragonInFlightOnceThroughPhysics) {
    ew::Object& d = makeDragon({0, 0, 6});
    d.addComponent<ew::SphereCollider>(0.6f);
    d.addComponent<ew::SphereCollider>(0.6f).setCenter({0, 0, -0.3f});
    t->beginBuild();
    ew::Object& a = t.make("Arrow");
    a.addComponent<ew::RigidBody>().setUseGravity(false);
    a.addComponent<ew::SphereCollider>(0.1f).setTrigger(true);
    auto& arrowControl = a.addComponent<EnemyArrowControl>();
    arrowControl.damage = 20;
    arrowControl.destroyTime = 10;
    t->endBuild();
    a.getComponent<ew::RigidBody>()->setVelocity({0, 0, 20});
    t.runSeconds(1);
    EXPECT_EQ(health(d), 80);
    EXPECT_EQ(a.parent(), &d);
    EXPECT_EQ(a.getComponent<ew::RigidBody>(), nullptr);
}

// ---- mines ----

class MineTest : public ProjectileTest {
  protected:
    // The mine gets no collider although the dragon stands on it, so physics reports nothing and
    // enter and run supply the callbacks. The blast object starts inactive; finding it active
    // later is how the tests know that the mine went off.
    void SetUp() override {
        dragon = &makeDragon({0, 0, 0});
        t->beginBuild();
        mineObject = &t.make("Mine");
        blast = &t.make("Blast", mineObject);
        blast->setActive(false);
        mine = &mineObject->addComponent<MinesTriggerScript>();
        mine->BlastParticles = blast;
        t->endBuild();
        dragonCollider = &toucher("Player", dragon);
        t.step();
    }
    // The dragon inside the zone from now on: entry now, stay every physics step.
    void enter() {
        inside = true;
        mine->onTriggerEnter(*dragonCollider);
    }
    // Sends no exit callback. The stay calls just cease, and that is all the mine gets to know of
    // the dragon's leaving.
    void leave() { inside = false; }
    // Stands in for the physics loop: after each 0.02 s step the mine gets one stay call while the
    // dragon is inside. A mine that has switched itself off gets none, as an inactive object would
    // get no contacts.
    void run(double seconds) {
        const double end = t->time().gameTime + seconds - 1e-9;
        while (t->time().gameTime < end) {
            t.step(1, 0.02f);
            if (inside && mineObject->activeInHierarchy())
                mine->onTriggerStay(*dragonCollider);
        }
    }

    ew::Object* dragon = nullptr;
    ew::Object* mineObject = nullptr;
    ew::Object* blast = nullptr;
    MinesTriggerScript* mine = nullptr;
    ew::SphereCollider* dragonCollider = nullptr;
    bool inside = false;
};

// Entry starts a fuse of 1 s. At 0.98 s nothing has happened, by 1.04 s the blast is on and has
// taken its 10, and by 1.16 s the mine is off.
TEST_F(MineTest, DragonThatStaysTakesTheBlastOnceAndTheMineGoes) {
    enter();
    run(0.98);
    EXPECT_FALSE(blast->activeSelf());
    EXPECT_EQ(health(*dragon), 100);
    run(0.06);
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_EQ(health(*dragon), 90);
    EXPECT_TRUE(mineObject->activeSelf());
    run(0.12);
    EXPECT_FALSE(mineObject->activeSelf()) << "off 0.1 s after the damage";
    EXPECT_EQ(health(*dragon), 90);
}

TEST_F(MineTest, DragonThatLeftBeforeTheBlastIsSpared) {
    enter();
    run(0.5);
    leave();
    run(0.6);
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_EQ(health(*dragon), 100);
    run(1.85);
    EXPECT_TRUE(mineObject->activeSelf());
    run(0.2);
    EXPECT_FALSE(mineObject->activeSelf()) << "off 2 s after a blast that hit nothing";
    EXPECT_EQ(health(*dragon), 100);
}

TEST_F(MineTest, DragonReturningWhileTheBlastIsLiveTakesTheDamage) {
    enter();
    run(0.3);
    leave();
    run(1.2);  // blasted at 1 s with nobody inside
    ASSERT_TRUE(blast->activeSelf());
    // Re-entry at 1.5 s falls between the blast and the mine's end at 3 s. The next stay call does
    // the damage, and the mine then goes 0.1 s later instead of waiting for the 3 s.
    enter();
    run(0.04);
    EXPECT_EQ(health(*dragon), 90);
    run(0.2);
    EXPECT_FALSE(mineObject->activeSelf());
}

TEST_F(MineTest, DamagesAtMostOnceEvenWhenASecondBlastComesBeforeItGoes) {
    mine->timeToBlast = 0.02f;  // shorter than the 0.1 s before a mine that hit goes
    enter();
    run(0.06);
    // These two checks secure the set-up: the mine must have hit and still be active, or the
    // second entry below would prove nothing.
    ASSERT_EQ(health(*dragon), 90);
    ASSERT_TRUE(mineObject->activeSelf());
    mine->onTriggerEnter(*dragonCollider);  // a new entry: one more blast 0.02 s later
    run(0.04);
    EXPECT_EQ(health(*dragon), 90);
    EXPECT_TRUE(mine->spent());
    run(0.1);
    EXPECT_FALSE(mineObject->activeSelf());
}

TEST_F(MineTest, OnlyThePlayerSetsItOff) {
    ew::SphereCollider& enemy = toucher("Enemy");
    ew::SphereCollider& shell = toucher("Untagged");
    mine->onTriggerEnter(enemy);
    mine->onTriggerEnter(shell);
    // Runs past the 1 s fuse, so a fuse started by either contact would show.
    run(1.5);
    EXPECT_FALSE(blast->activeSelf());
    EXPECT_TRUE(mineObject->activeSelf());
}

// The limit of one hit belongs to the mine, not to the collider, so a stay call from another
// collider of the dragon adds nothing.
TEST_F(MineTest, TwoDragonCollidersInTheZoneTakeOneHit) {
    ew::SphereCollider& second = toucher("Player", dragon);
    enter();
    run(1.05);  // the blast step: the first collider's stay takes the damage
    mine->onTriggerStay(second);
    EXPECT_EQ(health(*dragon), 90);
}

// The spheres overlap from the start, with centres 0.5 apart and radii of 1 and 0.5, so the dragon
// only has to stay. Fuse and switch-off take about 1.1 s of the 1.2 s. BlastParticles is left
// unset, and the mine must work without it.
TEST_F(ProjectileTest, MineThroughPhysicsBlastsOnADragonThatStayed) {
    ew::Object& d = makeDragon({0, 0, 0});
    d.addComponent<ew::RigidBody>().setKinematic(true);
    d.addComponent<ew::SphereCollider>(0.5f);
    t->beginBuild();
    ew::Object& m = t.make("Mine");
    m.transform().setPosition({0, 0, 0.5f});
    m.addComponent<ew::SphereCollider>(1.0f).setTrigger(true);
    m.addComponent<MinesTriggerScript>();
    t->endBuild();
    t.runSeconds(1.2, 0.02f);
    EXPECT_EQ(health(d), 90);
    EXPECT_FALSE(m.activeSelf());
}

// ---- ammo shells ----

class AmmoTest : public ProjectileTest {
  protected:
    // The explosion prefab records its copies in explosions. The shell stands away from the origin
    // so that an explosion left at a default position would fail the position check.
    void SetUp() override {
        dragon = &makeDragon({50, 0, 50});
        t->beginBuild();
        shell = &t.make("Shell");
        shell->transform().setPosition({1, 2, 3});
        addBody(*shell);
        ammo = &shell->addComponent<AmmoTriggerScript>();
        ammo->Explosion = recordingPrefab("Explosion", explosions);
        t->endBuild();
        t.step();
        // Tests ask this reference whether the shell still exists, since the plain pointer can't
        // tell.
        ref = shell;
    }
    ew::Object* dragon = nullptr;
    ew::Object* shell = nullptr;
    AmmoTriggerScript* ammo = nullptr;
    test::Spawned explosions;
    ew::Ref<ew::Object> ref;
};

TEST_F(AmmoTest, HitOnTheDragonDamagesLeavesOneExplosionAndIsRemoved) {
    ammo->onTriggerEnter(toucher("Player", dragon));
    t.step();
    EXPECT_EQ(health(*dragon), 90);
    ASSERT_EQ(explosions.count(), 1);
    // The explosion must outlive the shell, which the same step removes.
    EXPECT_EQ(explosions.last()->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_FALSE(ref);
}

TEST_F(AmmoTest, TwoDragonCollidersInOneStepDamageOnceWithOneExplosion) {
    ew::SphereCollider& body = toucher("Player", dragon);
    ew::SphereCollider& tail = toucher("Player", dragon);
    // Both calls come before the shell is removed, so it has to remember the first hit itself;
    // otherwise health would be 80 with two explosions.
    ammo->onTriggerEnter(body);
    ammo->onTriggerEnter(tail);
    t.step();
    EXPECT_EQ(health(*dragon), 90);
    EXPECT_EQ(explosions.count(), 1);
    EXPECT_FALSE(ref);
}

TEST_F(AmmoTest, GroundRemovesItWithoutEffectAndAnEnemyLetsItThrough) {
    ammo->onTriggerEnter(toucher("Enemy"));
    t.step();
    EXPECT_TRUE(ref);
    ammo->onTriggerEnter(toucher("Untagged"));
    // The first contact that ends the shell decides. The dragon comes too late here, although the
    // shell still exists until the step ends.
    ammo->onTriggerEnter(toucher("Player", dragon));  // same step, after the ground
    t.step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(explosions.count(), 0);
    EXPECT_EQ(health(*dragon), 100);
}

// The lifetime is 3 s, checked on both sides at about 2.9 s and 3.1 s. Running out of time leaves
// no explosion.
TEST_F(AmmoTest, ShellThatHitsNothingIsGoneAfterThreeSeconds) {
    t.runSeconds(2.9);
    EXPECT_TRUE(ref);
    t.runSeconds(0.2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(explosions.count(), 0);
}

// The shell reaches the first sphere at z = 4 - 0.7 - 0.2 = 3.1 and the second, 0.2 to the side,
// at about 3.12. At 15 m/s these contacts lie less than 0.002 s apart, so they practically
// coincide.
TEST_F(ProjectileTest, ShellThroughPhysicsTouchingTwoDragonCollidersExplodesOnce) {
    ew::Object& d = makeDragon({0, 0, 4});
    d.addComponent<ew::SphereCollider>(0.7f);
    d.addComponent<ew::SphereCollider>(0.7f).setCenter({0.2f, 0, 0});
    test::Spawned booms;
    t->beginBuild();
    ew::Object& s = t.make("Shell");
    s.addComponent<ew::RigidBody>().setUseGravity(false);
    s.addComponent<ew::SphereCollider>(0.2f).setTrigger(true);
    s.addComponent<AmmoTriggerScript>().Explosion = recordingPrefab("Boom", booms);
    t->endBuild();
    s.getComponent<ew::RigidBody>()->setVelocity({0, 0, 15});
    ew::Ref<ew::Object> shellRef(&s);
    t.runSeconds(1, 0.02f);
    EXPECT_EQ(health(d), 90);
    EXPECT_EQ(booms.count(), 1);
    EXPECT_FALSE(shellRef);
}

}  // namespace
}  // namespace game
