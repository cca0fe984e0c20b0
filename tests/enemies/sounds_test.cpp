/*
 * Checks which clips sound on which source when enemies fire and die. Each test builds an enemy,
 * steps the engine so that it can act, then compares the names sounding on Misc or CannonSource
 * with an exact list, so an extra or repeated sound fails as surely as a missing one. Deaths come
 * from a damage message sent after the step. One typed test covers four kinds, with the expected
 * sounds looked up per type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "EnemyFixture.h"
#include "enemies/ArcherEnemyController.h"
#include "enemies/BuildingShootingScript.h"
#include "enemies/EnemyBuildingsScript.h"
#include "enemies/EnemyWallScript.h"
#include "enemies/MechanicalAIShooting.h"
#include "enemies/RampCartEnemyScript.h"

namespace game {
namespace {

using Names = std::vector<std::string>;

class EnemySounds : public test::EnemyTest {
  protected:
    void SetUp() override { sm = &makeSounds(); }
    void kill(ew::Object& enemy) { ew::sendMessage(enemy, msg::TakeDamage{1000}); }
    SoundManager* sm = nullptr;
    test::EnemyParts parts;
    test::Spawned shots;
};

TEST_F(EnemySounds, ArcherDeathPlaysItsSoundOnceOnMisc) {
    t->beginBuild();
    ew::Object& a = t.make("Archer");
    a.addComponent<EnemyStats>().CurrentHealth = 10;
    a.addComponent<ArcherEnemyController>();
    t->endBuild();
    t.step();
    kill(a);
    // The second hit reaches an archer whose 10 health the first 1000 already used up; a repeated
    // death sound would make the list two names long.
    kill(a);
    EXPECT_EQ(sounding(sm->Misc), Names{"EnemyDeathSound"});
}

// Death sound on Misc and shot sound on CannonSource, by kind.
template <class T>
struct Expected;
// The primary template has no body, so a kind added to Kinds without its own specialisation fails
// to compile.
template <>
struct Expected<BuildingShootingScript> {
    static constexpr const char* death = "BuildingDestruction";
    static constexpr bool shotSound = true;
};
template <>
struct Expected<MechanicalAIShooting> {
    static constexpr const char* death = "RampDestroy";
    static constexpr bool shotSound = true;
};
template <>
struct Expected<EnemyWallScript> {
    static constexpr const char* death = "BuildingDestruction";
    static constexpr bool shotSound = false;
};
template <>
struct Expected<RampCartEnemyScript> {
    static constexpr const char* death = "RampDestroy";
    static constexpr bool shotSound = false;
};

template <class T>
class BlowApartSounds : public EnemySounds {};
using Kinds = ::testing::Types<BuildingShootingScript, MechanicalAIShooting, EnemyWallScript,
                               RampCartEnemyScript>;
TYPED_TEST_SUITE(BlowApartSounds, Kinds);

TYPED_TEST(BlowApartSounds, ShotAndDeathSoundsOnTheirSources) {
    ew::Object& dragon = this->makeDragon({0, 0, 4});
    TypeParam& e = this->template makeBlowApart<TypeParam>(this->parts);
    // Members are probed at compile time because the kinds differ: with ArrowPrefab a kind gets a
    // target and a shell to fire, with only a target just that, and with neither it stays as
    // built.
    if constexpr (requires { e.ArrowPrefab; }) {
        e.target = &dragon;
        if constexpr (requires { e.isFixed; })
            e.isFixed = true;
        e.ArrowPrefab = this->recordingPrefab("Shell", this->shots);
    } else if constexpr (requires { e.target; }) {
        e.target = &dragon;
    }
    this->t.step(1);
    const Names cannon = Expected<TypeParam>::shotSound ? Names{"cannonShooting"} : Names{};
    EXPECT_EQ(this->sounding(this->sm->CannonSource), cannon);
    EXPECT_EQ(this->sounding(this->sm->Misc), Names{});
    this->kill(*this->parts.root);
    EXPECT_EQ(this->sounding(this->sm->Misc), Names{Expected<TypeParam>::death});
}

TEST_F(EnemySounds, EnemyBuildingShootsSilently) {
    ew::Object& dragon = makeDragon({0, 0, 4});
    t->beginBuild();
    ew::Object& o = t.make("EnemyBuilding");
    auto& e = o.addComponent<EnemyBuildingsScript>();
    e.target = &dragon;
    e.ShootingPoint = &t.make("Muzzle", &o);
    e.ArrowPrefab = recordingPrefab("Shell", shots);
    t->endBuild();
    t.step(1);
    // The count shows that the building did fire, so the empty lists below mean silence and not
    // inaction.
    EXPECT_EQ(shots.count(), 1);
    EXPECT_EQ(sounding(sm->CannonSource), Names{});
    EXPECT_EQ(sounding(sm->Misc), Names{});
}

}  // namespace
}  // namespace game
