/*
 * Runs one set of death and hit-flash tests over four enemy kinds that burst into loose parts. The
 * Death traits hold what differs between the kinds, and BlowApartTest builds the enemy, sends it
 * damage messages and checks which material its two renderers show. A separate test destroys fifty
 * walls and follows the global count of material copies back to its starting value.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/BuildingShootingScript.h"
#include "enemies/EnemyWallScript.h"
#include "enemies/MechanicalAIShooting.h"
#include "enemies/RampCartEnemyScript.h"

namespace game {
namespace {

// How each enemy's blow-apart death differs.
template <class T>
struct Death;
// The primary template has no body, so a kind added to the type list without its own
// specialization does not compile as soon as a test reads its traits.
template <>
struct Death<BuildingShootingScript> {
    static constexpr bool colliderOff = true, coin = true;
    static constexpr float push = 2;  // blowSpeed
};
template <>
struct Death<MechanicalAIShooting> {
    static constexpr bool colliderOff = true, coin = true;
    static constexpr float push = 1;
};
// The wall is the exception: it keeps its collider, so it goes on blocking while it dissolves, and
// it drops no coin.
template <>
struct Death<EnemyWallScript> {
    static constexpr bool colliderOff = false, coin = false;
    static constexpr float push = 10;
};
template <>
struct Death<RampCartEnemyScript> {
    static constexpr bool colliderOff = true, coin = true;
    static constexpr float push = 2;  // blowSpeed
};

template <class T>
class BlowApartTest : public test::EnemyTest {
  protected:
    // The step must come before the materials are read, because the enemy swaps in its own copies
    // at start and own() compares against those.
    T& make() {
        T& e = this->template makeBlowApart<T>(p);
        this->t.step(1, 0.01f);  // start
        bodyOwn = p.body->sharedMaterial();
        armOwn = p.arm->sharedMaterial();
        return e;
    }
    bool flat() const {
        return p.body->sharedMaterial() == p.flat && p.arm->sharedMaterial() == p.flat;
    }
    // This compares identity, not looks: a fresh copy with equal values would fail.
    bool own() const {
        return p.body->sharedMaterial() == bodyOwn && p.arm->sharedMaterial() == armOwn;
    }
    void hit(int damage) { ew::sendMessage(*p.root, msg::TakeDamage{damage}); }

    test::EnemyParts p;
    ew::MaterialPtr bodyOwn, armOwn;
};

using Kinds = ::testing::Types<BuildingShootingScript, MechanicalAIShooting, EnemyWallScript,
                               RampCartEnemyScript>;
TYPED_TEST_SUITE(BlowApartTest, Kinds);

TYPED_TEST(BlowApartTest, StartTakesTheOwnMaterialsAndHidesTheExplosion) {
    TypeParam& e = this->make();
    EXPECT_FALSE(this->p.explosion->activeSelf());
    EXPECT_EQ(e.meshes.size(), 2u);
    EXPECT_TRUE(this->p.body->hasOwnMaterial());
    EXPECT_TRUE(this->p.arm->hasOwnMaterial());
}

// The hits fall at 0, 0.05 and 0.09 s. The second and third arrive while the flat material is
// showing, so the enemy must not take that for its own, and the flash ends 0.1 s after the third.
TYPED_TEST(BlowApartTest, HitFlashEndsPointOneSecondsAfterTheLatestHit) {
    this->make();
    this->hit(1);
    EXPECT_TRUE(this->flat());
    this->t.step(5, 0.01f);
    this->hit(1);
    this->t.step(4, 0.01f);
    this->hit(1);  // 0.09 s after the first
    this->t.step(6, 0.01f);
    EXPECT_TRUE(this->flat()) << "0.15 s after the first hit, 0.06 s after the latest";
    this->t.step(5, 0.01f);
    EXPECT_TRUE(this->own()) << "the very own copies come back";
}

TYPED_TEST(BlowApartTest, SingleHitFlashesForPointOneSeconds) {
    this->make();
    this->hit(5);
    this->t.step(9, 0.01f);
    EXPECT_TRUE(this->flat());
    this->t.step(2, 0.01f);
    EXPECT_TRUE(this->own());
    EXPECT_EQ(this->p.stats->CurrentHealth, 45);
}

// The damage equals the full health of 50, so reaching exactly 0 already kills.
TYPED_TEST(BlowApartTest, KillingHitBlowsItApartAndDissolvesIt) {
    using D = Death<TypeParam>;
    this->make();
    this->hit(50);
    EXPECT_TRUE(this->flat()) << "the killing hit flashes too";
    EXPECT_TRUE(this->p.explosion->activeSelf());
    EXPECT_EQ(this->p.coin->activeSelf(), D::coin);
    EXPECT_EQ(this->p.collider->enabled(), !D::colliderOff);
    for (ew::Object* part : this->p.loose) {
        EXPECT_FALSE(part->template getComponent<ew::RigidBody>()->isKinematic());
    }
    this->t.step(1, 0.02f);  // one physics step takes the push
    for (ew::Object* part : this->p.loose) {
        const ew::Vec3 v = part->template getComponent<ew::RigidBody>()->velocity();
        // The push acts as a force for one 0.02 s step on a 1 kg part, so a wall's 10 gives 0.2
        // m/s. An impulse would give 10 m/s.
        EXPECT_NEAR(v.z, D::push * 0.02f, 1e-3f);
        EXPECT_LT(v.y, 0) << "the parts mostly fall";
    }
    this->t.step(1, 0.02f);
    const float vz = this->p.loose[0]->template getComponent<ew::RigidBody>()->velocity().z;
    EXPECT_NEAR(vz, D::push * 0.02f, 1e-3f) << "pushed once";

    // The checks fall about 2.84, 3.14, 8.14 and 10.14 s after the hit: before the 3 s wait ends,
    // just after it, late in the dissolve and past its end.
    this->t.runSeconds(2.8, 0.02f);
    EXPECT_EQ(this->p.body->sharedMaterial()->shader(), ew::ShaderKind::Lit);
    this->t.runSeconds(0.3, 0.02f);
    EXPECT_EQ(this->p.body->sharedMaterial()->shader(), ew::ShaderKind::Dissolve);
    EXPECT_EQ(this->p.collider->enabled(), !D::colliderOff) << "a wall blocks until it is off";
    this->t.runSeconds(5.0, 0.02f);
    EXPECT_TRUE(this->p.root->activeSelf()) << "dissolving";
    this->t.runSeconds(2.0, 0.02f);
    EXPECT_FALSE(this->p.root->activeSelf());
}

TYPED_TEST(BlowApartTest, DeadEnemyIgnoresFurtherHits) {
    this->make();
    this->hit(50);
    // 0.12 s lets the killing hit's own flash run out, so a new flash would be visible.
    this->t.step(12, 0.01f);
    ASSERT_TRUE(this->own());
    this->hit(5);
    EXPECT_TRUE(this->own()) << "a dead enemy's stats send nothing";
}

using MaterialCopies = test::EnemyTest;

// The counter is shared by the whole program, so the numbers are relative to its value before the
// walls exist.
TEST_F(MaterialCopies, FiftyDestroyedWallsGiveBackEveryMaterialCopy) {
    const std::size_t before = ew::MeshRenderer::liveMaterialCopies();
    std::vector<test::EnemyParts> walls(50);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        makeBlowApart<EnemyWallScript>(walls[i], {static_cast<float>(i) * 20, 0, 0});
    }
    t.step(1, 0.02f);
    EXPECT_EQ(ew::MeshRenderer::liveMaterialCopies(), before + 100) << "two own copies each";
    for (auto& w : walls)
        ew::sendMessage(*w.root, msg::TakeDamage{50});
    t.runSeconds(3.2, 0.02f);
    // Dissolving: one dissolve copy per part, made once, however many steps run.
    const std::size_t dissolving = ew::MeshRenderer::liveMaterialCopies();
    // The 100 own copies live on beside the 100 dissolve copies, one of each for the body and arm
    // of 50 walls.
    EXPECT_EQ(dissolving, before + 200);
    t.runSeconds(2.0, 0.02f);
    EXPECT_EQ(ew::MeshRenderer::liveMaterialCopies(), dissolving);
    t.runSeconds(5.0, 0.02f);
    for (auto& w : walls) {
        EXPECT_FALSE(w.root->activeSelf());
        // Switching a wall off is not enough to end the test: the count is compared only after the
        // walls are destroyed and one more step has run.
        t->destroy(*w.root);
    }
    t.step();
    EXPECT_EQ(ew::MeshRenderer::liveMaterialCopies(), before);
}

}  // namespace
}  // namespace game
