/*
 * Tests the builders of enemies, mines, pickups and projectiles at two levels. Promises shared by
 * the enemies run as parameterized tests over the kEnemies table, where each row supplies a
 * builder and its limits. Behaviour particular to one model has its own test, which steps the
 * engine so that the model's animator can move parts and then compares them with their earlier
 * state.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "ModelFixture.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/models/EnemyModels.h"
#include "scenes/models/ModelAnimator.h"

namespace game::models::test {
namespace {

using ew::Vec3;

// What every enemy builder promises, whatever its own extra parts.
struct Built {
    // Only the part common to all enemies is kept from a builder's result, which lets one test
    // body handle every kind.
    EnemyModel model;
    // Pieces that can break away by themselves; empty for a model that has none.
    std::vector<ew::Object*> loose;
};

struct EnemyCase {
    // Also becomes the test's name in gtest, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<Built(ew::Object&)> build;
    std::size_t maxTriangles;
    std::size_t maxRenderers;
    // An exact count, unlike the two upper limits above it.
    std::size_t looseParts;
};

// Fits any builder result that has a looseParts list. The archer and the enemy building are
// wrapped by hand in the table with an empty list instead.
template <class Parts>
Built withLoose(const Parts& p) {
    return {p, p.looseParts};
}

// Triangle budgets per model; the renderer's cost follows triangles, so these are the figures
// to keep an eye on. Renderers are draw calls per copy.
const EnemyCase kEnemies[] = {
    {"Archer",
     [](ew::Object& o) {
         return Built{buildArcher(o), {}};
     },
     350, 2, 0},
    {"ShootingBuilding", [](ew::Object& o) { return withLoose(buildShootingBuilding(o)); }, 500, 10,
     10},
    {"MechanicalShooter", [](ew::Object& o) { return withLoose(buildMechanicalShooter(o)); }, 500,
     6, 6},
    {"EnemyBuilding",
     [](ew::Object& o) {
         return Built{buildEnemyBuilding(o), {}};
     },
     320, 3, 0},
    {"Wall", [](ew::Object& o) { return withLoose(buildWall(o)); }, 160, 13, 13},
    {"RampCart", [](ew::Object& o) { return withLoose(buildRampCart(o)); }, 500, 6, 6},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of EnemyCase.
// Without it, failure messages would show the struct as raw bytes.
void PrintTo(const EnemyCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the engine fixture with the table row, so each TEST_P below runs once per enemy and reads
// its limits through GetParam().
class EnemyModelCase : public ModelTest, public ::testing::WithParamInterface<EnemyCase> {};

TEST_P(EnemyModelCase, DiveMarkIsTheFirstChildAtTheModelsTop) {
    ew::Object& prefab = make();
    // With the ground at height 7 and the model off to the side, a mark placed in world
    // coordinates would be found out.
    prefab.transform().setPosition({3, 7, -2});
    const Built b = GetParam().build(prefab);

    ASSERT_NE(b.model.diveMark, nullptr);
    ASSERT_GE(prefab.childCount(), 2u);
    // The index is part of the promise: whatever else a builder adds to the prefab must come after
    // the mark.
    EXPECT_EQ(&prefab.child(0), b.model.diveMark);
    EXPECT_EQ(b.model.diveMark->name(), "DiveMark");
    EXPECT_EQ(b.model.diveMark->componentCount(), 0u) << "an empty marker";
    const float markY = b.model.diveMark->transform().position().y;
    EXPECT_NEAR(markY, 7 + b.model.height, 1e-4f);
    const ew::Bounds box = worldBounds(prefab);
    // The model's top may lie at most 0.05 above the mark and 0.7 below it. For a mark at height 9
    // that means between 8.3 and 9.05.
    EXPECT_LE(box.max.y, markY + 0.05f) << "the dragon strikes from above the model";
    EXPECT_GE(box.max.y, markY - 0.7f) << "not far above it either";
    EXPECT_NEAR(box.min.y, 7, 0.05f) << "standing on the ground";
}

TEST_P(EnemyModelCase, StaysWithinItsBudget) {
    ew::Object& prefab = make();
    const Built b = GetParam().build(prefab);
    EXPECT_LE(triangleCount(prefab), GetParam().maxTriangles);
    EXPECT_LE(rendererCount(prefab), GetParam().maxRenderers) << "draw calls per copy";
    EXPECT_EQ(b.model.renderers.size(), rendererCount(prefab)) << "the list holds them all";
}

TEST_P(EnemyModelCase, CopiesShareMeshesAndMaterials) {
    const std::size_t copiesBefore = ew::MeshRenderer::liveMaterialCopies();
    const Built a = GetParam().build(make("a"));
    const Built b = GetParam().build(make("b"));
    ASSERT_EQ(a.model.renderers.size(), b.model.renderers.size());
    // Collects the distinct materials of the first copy; the comparison in the loop ties the
    // second copy to the same ones. A single entry at the end means that all pieces share one
    // material.
    std::set<const ew::Material*> materials;
    for (std::size_t i = 0; i < a.model.renderers.size(); ++i) {
        EXPECT_EQ(a.model.renderers[i]->mesh(), b.model.renderers[i]->mesh());
        EXPECT_EQ(a.model.renderers[i]->sharedMaterial(), b.model.renderers[i]->sharedMaterial());
        EXPECT_FALSE(a.model.renderers[i]->hasOwnMaterial());
        materials.insert(a.model.renderers[i]->sharedMaterial().get());
    }
    EXPECT_EQ(materials.size(), 1u) << "one material per kind, colours in the vertices";
    EXPECT_EQ(ew::MeshRenderer::liveMaterialCopies(), copiesBefore);
}

TEST_P(EnemyModelCase, LoosePartsAreSeparateDrawnPiecesAroundTheirOrigins) {
    const Built b = GetParam().build(make());
    ASSERT_EQ(b.loose.size(), GetParam().looseParts);
    std::set<ew::Object*> distinct(b.loose.begin(), b.loose.end());
    // A set drops repeats, so equal sizes mean that no piece is listed twice.
    EXPECT_EQ(distinct.size(), b.loose.size());
    for (ew::Object* part : b.loose) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->isChildOf(*b.model.root));
        auto* r = part->getComponent<ew::MeshRenderer>();
        ASSERT_NE(r, nullptr) << part->name() << " is drawn by itself";
        // A rigid body on the part turns about its origin: it must lie inside the piece.
        const ew::Bounds local = r->mesh()->bounds();
        // These bounds are in the mesh's own space, where the part's origin is the zero point.
        EXPECT_TRUE(local.contains({0, 0, 0})) << part->name();
        // The two loops meet each pair both ways round, so testing for a child in one direction
        // covers nesting in either.
        for (ew::Object* other : b.loose) {
            EXPECT_FALSE(other != part && part->isChildOf(*other))
                << part->name() << " would fly off with " << other->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Enemies, EnemyModelCase, ::testing::ValuesIn(kEnemies),
                         [](const auto& info) { return std::string(info.param.name); });

class EnemyModelTest : public ModelTest {};

TEST_F(EnemyModelTest, ArcherRaisesTheBowToShootForward) {
    ew::Object& prefab = make();
    const ArcherParts a = buildArcher(prefab);
    ASSERT_NE(a.bowArm, nullptr);
    ASSERT_NE(a.ejectionPoint, nullptr);
    EXPECT_TRUE(a.ejectionPoint->isChildOf(*a.bowArm));
    // Read before any frame has run, so the builder itself must leave the arm in its lowered pose.
    const Vec3 lowered = a.ejectionPoint->transform().position();

    a.animator->setAiming(true);
    // Sixty frames are one second, which must be enough for the arm to finish its swing in either
    // direction.
    step(60);
    const Vec3 raised = a.ejectionPoint->transform().position();
    const Vec3 shoulder = a.bowArm->transform().position();
    // The arrow leaves from the end of the arm, so equal heights of that point and the shoulder
    // mean a level arm.
    EXPECT_NEAR(raised.y, shoulder.y, 0.05f) << "the arm points level";
    EXPECT_GT(raised.z, shoulder.z + 0.5f) << "in front of the archer";
    EXPECT_LT(lowered.y, raised.y - 0.4f) << "lowered, the bow hangs";

    a.animator->setAiming(false);
    step(60);
    EXPECT_TRUE(ew::test::near(a.ejectionPoint->transform().position(), lowered, 1e-3f));
}

TEST_F(EnemyModelTest, GunsCarryTheirMuzzleAtTheBarrelsEnd) {
    // Brings three different result types into one shape; the fort calls its muzzle shootingPoint.
    struct Gun {
        const char* name;
        ew::Object* gun;
        ew::Object* muzzle;
        float height;
    };
    const ShootingBuildingParts tower = buildShootingBuilding(make());
    const MechanicalShooterParts wagon = buildMechanicalShooter(make());
    const EnemyBuildingParts fort = buildEnemyBuilding(make());
    for (const Gun& g : {Gun{"tower", tower.gun, tower.muzzle, tower.height},
                         Gun{"wagon", wagon.gun, wagon.muzzle, wagon.height},
                         Gun{"fort", fort.gun, fort.shootingPoint, fort.height}}) {
        SCOPED_TRACE(g.name);
        ASSERT_NE(g.gun, nullptr);
        ASSERT_NE(g.muzzle, nullptr);
        EXPECT_EQ(g.muzzle->parent(), g.gun);
        EXPECT_EQ(g.muzzle->getComponent<ew::MeshRenderer>(), nullptr);
        // The box covers the gun's own renderer only. As the gun faces +Z, its largest z is the
        // barrel's end, and the muzzle must lie between 0.01 behind and 0.2 in front of that.
        const ew::Bounds barrel = g.gun->getComponent<ew::MeshRenderer>()->worldBounds();
        const Vec3 m = g.muzzle->transform().position();
        EXPECT_GE(m.z, barrel.max.z - 0.01f) << "just past the barrel";
        EXPECT_LT(m.z, barrel.max.z + 0.2f);
        EXPECT_GT(m.y, g.height * 0.5f) << "up where it can see the dragon";
        // A cosine of 0.99 leaves about 8 degrees of error.
        EXPECT_GT(ew::dot(g.muzzle->transform().forward(), Vec3::forward()), 0.99f);
    }
}

TEST_F(EnemyModelTest, GunSwingsToWhereTheMuzzleWasAimedWithoutTurningTheMuzzle) {
    ew::Object& prefab = make();
    const ShootingBuildingParts tower = buildShootingBuilding(prefab);
    step();
    // The target is to the side and above, with nothing forward, so it lies at a right angle to
    // the muzzle's starting direction. A barrel that stayed still would fall far short of the 0.98
    // asked for below.
    const Vec3 target = tower.muzzle->transform().position() + Vec3{10, 4, 0};
    tower.muzzle->transform().lookAt(target);  // what the shot does
    // The muzzle is a child of the gun, so a turning gun would normally carry it along. Its world
    // rotation is stored here to prove that the animator makes up for that turn.
    const ew::Quat aimed = tower.muzzle->transform().rotation();

    step(60);
    EXPECT_TRUE(ew::test::sameRotation(tower.muzzle->transform().rotation(), aimed, 1e-3f))
        << "the shot's aim is left as the game set it";
    const Vec3 barrel = tower.gun->transform().forward();
    const Vec3 wanted = (target - tower.gun->transform().position()).normalized();
    // Allows about 11 degrees, since the aim was taken from the muzzle while this direction starts
    // at the gun's pivot. Once the gun has reached the aimed rotation, the muzzle needs none of
    // its own, which is why its local rotation must be back at identity.
    EXPECT_GT(ew::dot(barrel, wanted), 0.98f) << "the barrel now points at the target";
    EXPECT_TRUE(
        ew::test::sameRotation(tower.muzzle->transform().localRotation(), ew::Quat{}, 1e-2f));
}

TEST_F(EnemyModelTest, WheelsRollWithTheDistanceDrivenAndRestWhenStill) {
    ew::Object& prefab = make();
    const MechanicalShooterParts wagon = buildMechanicalShooter(prefab);
    // The cart is never moved; it shows that one vehicle's driving does not turn another's wheels.
    const RampCartParts cart = buildRampCart(make());
    step();
    const ew::Quat rest = wagon.wheels[0]->transform().localRotation();
    step(10);
    // Exact equality is intended: ten idle frames may not add even a small drift.
    EXPECT_EQ(wagon.wheels[0]->transform().localRotation(), rest) << "standing still";

    // A quarter turn of a 0.32 m wheel is 0.5 m of road.
    const float quarter = 0.25f * 2 * ew::mathf::kPi * 0.32f;
    // The distance is split over ten frames, so the roll has to add up from frame to frame: about
    // 0.05 m and 9 degrees each time.
    for (int i = 0; i < 10; ++i) {
        prefab.transform().translate({0, 0, quarter / 10});
        step();
    }
    for (ew::Object* w : wagon.wheels) {
        // Multiplying by the inverse of the rest rotation leaves only the turn made since then,
        // which is split into angle and axis. The axis may come out with either sign, hence the
        // absolute value.
        float deg = 0;
        Vec3 axis;
        (w->transform().localRotation() * rest.inverse()).toAngleAxis(deg, axis);
        EXPECT_NEAR(deg, 90, 0.5f) << w->name();
        EXPECT_NEAR(std::fabs(axis.x), 1, 1e-3f) << "about the axle";
    }
    // The rest rotation was read from the wagon, so this also relies on both vehicles' wheels
    // starting in the same rotation.
    EXPECT_EQ(cart.wheels[0]->transform().localRotation(), rest) << "the other cart stood still";
}

TEST_F(EnemyModelTest, WallIsLaidInStaggeredCoursesOfSeparateBlocks) {
    const struct {
        // Every second course has one block more than the columns, to stagger the joints: 4
        // columns by 3 rows is 4 + 5 + 4 = 13. A single column gets no extra block, so 1 by 2 is
        // 2, and zero sizes count as one, so 0 by 0 is 1.
        int columns, rows;
        std::size_t blocks;
    } cases[] = {{4, 3, 13}, {1, 2, 2}, {3, 1, 3}, {6, 4, 6 + 7 + 6 + 7}, {0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows);
        ew::Object& prefab = make();
        const WallParts w = buildWall(prefab, c.columns, c.rows);
        EXPECT_EQ(w.looseParts.size(), c.blocks);
        const ew::Bounds box = worldBounds(prefab);
        // A column is 1 wide and a row 0.6 high, with the same minimum of one as above: 4 by 3
        // measures 4 by 1.8.
        const float columns = static_cast<float>(std::max(c.columns, 1));
        EXPECT_NEAR(box.size().x, columns, 0.05f);
        EXPECT_NEAR(box.center().x, 0, 1e-3f) << "centred";
        EXPECT_NEAR(box.size().y, 0.6f * static_cast<float>(std::max(c.rows, 1)), 0.05f);
        // No two blocks overlap: each is shot off by physics on its own.
        for (std::size_t i = 0; i < w.renderers.size(); ++i) {
            for (std::size_t j = i + 1; j < w.renderers.size(); ++j) {
                const ew::Bounds a = w.renderers[i]->worldBounds();
                const ew::Bounds b = w.renderers[j]->worldBounds();
                // Two boxes are apart if they are separated along x or along y. The small margin
                // lets blocks that merely touch pass despite rounding.
                const bool apart = a.max.x <= b.min.x + 1e-4f || b.max.x <= a.min.x + 1e-4f ||
                                   a.max.y <= b.min.y + 1e-4f || b.max.y <= a.min.y + 1e-4f;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
    }
}

TEST_F(EnemyModelTest, MineLightBlinksBetweenItsTwoSharedMaterials) {
    const MineParts a = buildMine(make("a"));
    const MineParts b = buildMine(make("b"));
    ASSERT_NE(a.light, nullptr);
    auto* light = a.light->getComponent<ew::MeshRenderer>();
    // Taken before the first frame, so the light must start dark; any other material later counts
    // as lit.
    const ew::MaterialPtr off = light->sharedMaterial();
    std::vector<bool> seenA, seenB;
    // Counts switches in either direction. At 1.4 blinks per second, 3 s hold 4.2 blinks and so
    // about 8 switches, which the limits of 7 and 9 enclose.
    int changes = 0;
    bool last = false;
    for (int i = 0; i < 180; ++i) {
        step();
        const bool lit = light->sharedMaterial() != off;
        changes += lit != last ? 1 : 0;
        last = lit;
        seenA.push_back(lit);
        seenB.push_back(b.light->getComponent<ew::MeshRenderer>()->sharedMaterial() != off);
        EXPECT_EQ(lit, a.animator->blinkLit());
    }
    // 1.4 blinks per second for 3 s: on and off four times each.
    EXPECT_GE(changes, 7);
    EXPECT_LE(changes, 9);
    // Both mines were stepped together, so equal sequences rule out a random phase for each mine.
    EXPECT_EQ(seenA, seenB) << "the same time gives the same blink";
    // Blinking must swap between shared materials; changing a colour on the renderer's own copy
    // would cost a material per mine.
    EXPECT_FALSE(light->hasOwnMaterial());
    EXPECT_EQ(a.animator->channelCount(), 1u);
    EXPECT_LE(triangleCount(*a.root), 240u);
}

TEST_F(EnemyModelTest, PickupsSpinAndBobAboutTheirRoot) {
    for (bool gem : {false, true}) {
        SCOPED_TRACE(gem ? "gem" : "coin");
        ew::Object& prefab = make();
        const PickupParts p = gem ? buildGem(prefab) : buildCoin(prefab);
        ASSERT_NE(p.spinner, nullptr);
        ASSERT_NE(p.animator, nullptr);
        // Only the gem has a sparkle, and the coin must leave that pointer null.
        EXPECT_EQ(p.sparkle != nullptr, gem);
        // Both start beyond any height that can occur, so the first frame sets them.
        float lowest = 1e9f, highest = -1e9f;
        const ew::Quat start = p.spinner->transform().rotation();
        float turned = 0;
        for (int i = 0; i < 120; ++i) {
            step();
            const float y = p.spinner->transform().position().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            // The angle between two rotations never exceeds 180 degrees and falls back to zero
            // after a full turn. Keeping the largest value avoids depending on where the spin
            // happens to be in the last frame.
            turned = std::max(turned, ew::angle(start, p.spinner->transform().rotation()));
        }
        // The prefab stays at height 0, so the midpoint checked below is zero only if the 120
        // frames include both the top and the bottom of the bob.
        EXPECT_GT(highest - lowest, 0.15f);
        EXPECT_LT(highest - lowest, 0.3f);
        EXPECT_NEAR(0.5f * (highest + lowest), 0, 0.03f) << "around the root";
        EXPECT_GT(turned, 90) << "spinning";
        EXPECT_LE(triangleCount(prefab), gem ? 40u : 120u);
    }
}

TEST_F(EnemyModelTest, ProjectilesPointAlongPlusZAndStaySmall) {
    const struct {
        const char* name;
        // The table holds lambdas rather than function names because buildFireball can take a
        // second argument, which is left out here.
        std::function<ProjectileParts(ew::Object&)> build;
        std::size_t maxTriangles;
        float minLength, maxLength;  // along Z
    } cases[] = {
        {"arrow", [](ew::Object& o) { return buildArrow(o); }, 50, 0.7f, 1.0f},
        {"shell", [](ew::Object& o) { return buildShell(o); }, 80, 0.3f, 0.5f},
        {"fireball", [](ew::Object& o) { return buildFireball(o); }, 240, 0.6f, 1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ew::Object& prefab = make();
        const ProjectileParts p = c.build(prefab);
        // Without a renderer the box would be a default one and the measurements below would mean
        // nothing.
        ASSERT_FALSE(p.renderers.empty());
        const ew::Bounds box = worldBounds(prefab);
        EXPECT_LE(triangleCount(prefab), c.maxTriangles);
        EXPECT_GE(box.size().z, c.minLength);
        EXPECT_LE(box.size().z, c.maxLength);
        // Equality is allowed, so a round body passes; one lying across its flight does not.
        EXPECT_GE(box.size().z, box.size().x) << "longest along the flight";
        EXPECT_TRUE(box.contains({0, 0, 0})) << "centred on the projectile";
    }
}

TEST_F(EnemyModelTest, FireballGlowsAndTrailsEmbersOnlyWhenAsked) {
    const ProjectileParts lit = buildFireball(make());
    // Passing false leaves out the trail, and its pointer is then null, so users of the result
    // must check it.
    const ProjectileParts bare = buildFireball(make(), false);
    ASSERT_NE(lit.trail, nullptr);
    // Particles in world space keep their place once emitted; in local space they would be dragged
    // along with the fireball.
    EXPECT_EQ(lit.trail->simulationSpace, ew::SimulationSpace::World) << "embers stay behind";
    EXPECT_EQ(bare.trail, nullptr);
    bool seeThrough = false;
    for (ew::MeshRenderer* r : lit.renderers) {
        EXPECT_NE(r->sharedMaterial()->shader(), ew::ShaderKind::Lit) << "glows in the dark";
        // One blended renderer is enough, because the core may be opaque, while the shader check
        // above applies to each renderer.
        seeThrough = seeThrough || r->sharedMaterial()->blend() != ew::BlendMode::Opaque;
    }
    EXPECT_TRUE(seeThrough) << "a soft shell of flame round the core";
}

}  // namespace
}  // namespace game::models::test
