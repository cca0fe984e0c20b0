/*
 * Checks the dragon that buildDragon assembles: its hierarchy, proportions, folded pose, size
 * limits and sharing of meshes and materials. Each test builds into a new object and reaches the
 * parts through the returned DragonParts. No frame is stepped, so every pose measured here must
 * already be in place when the builder returns.
 */
#include <cmath>

#include "ModelFixture.h"
#include "scenes/models/DragonModel.h"
#include "scenes/models/ModelAnimator.h"

namespace game::models::test {
namespace {

using ew::Vec3;

class DragonModelTest : public ModelTest {};

TEST_F(DragonModelTest, BuildsEveryNamedPartInOneHierarchy) {
    ew::Object& prefab = make();
    const DragonParts d = buildDragon(prefab);

    ASSERT_NE(d.root, nullptr);
    EXPECT_EQ(d.root->parent(), &prefab);
    for (ew::Object* part : {d.body, d.neck, d.head, d.jaw, d.mouth, d.leftWing, d.rightWing,
                             d.leftWingTip, d.rightWingTip}) {
        // The assertion ends the test on a missing part, before the next line would dereference
        // it.
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->isChildOf(*d.root)) << part->name();
    }
    EXPECT_EQ(d.neck->parent(), d.body);
    EXPECT_EQ(d.head->parent(), d.neck);
    EXPECT_EQ(d.jaw->parent(), d.head) << "the jaw opens with the head";
    EXPECT_EQ(d.mouth->parent(), d.head) << "the fire point follows the head";
    EXPECT_EQ(d.leftWing->parent(), d.body);
    EXPECT_EQ(d.rightWing->parent(), d.body);
    EXPECT_EQ(d.leftWingTip->parent(), d.leftWing);
    EXPECT_EQ(d.rightWingTip->parent(), d.rightWing);
    EXPECT_EQ(d.tail[0]->parent(), d.body);
    // Because each segment hangs from the one before it, turning one carries the rest of the tail
    // along.
    EXPECT_EQ(d.tail[1]->parent(), d.tail[0]) << "the tail is a chain";
    EXPECT_EQ(d.tail[2]->parent(), d.tail[1]);
    for (ew::Object* leg : d.legs) {
        ASSERT_NE(leg, nullptr);
        EXPECT_EQ(leg->parent(), d.body);
    }
    EXPECT_EQ(d.mouth->getComponent<ew::MeshRenderer>(), nullptr) << "the fire point is empty";
    ASSERT_NE(d.animator, nullptr);
    EXPECT_EQ(&d.animator->object(), d.root);
    // The count is compared with a walk of the hierarchy, so a renderer that was built but left
    // out of the list makes the two differ.
    EXPECT_EQ(d.bodyRenderers.size(), renderersOf(*d.root).size()) << "the list holds them all";
    EXPECT_NE(d.body->getComponent<ew::MeshRenderer>(), nullptr);
}

TEST_F(DragonModelTest, MouthIsInFrontOfTheBodyAndFacesForward) {
    ew::Object& prefab = make();
    // The prefab stands away from the origin, so a part placed in world instead of local
    // coordinates would miss its mark, for example at x = 0 instead of 10.
    prefab.transform().setPosition({10, 20, 30});
    const DragonParts d = buildDragon(prefab);

    const Vec3 body = d.body->transform().position();
    const Vec3 head = d.head->transform().position();
    const Vec3 mouth = d.mouth->transform().position();
    EXPECT_GT(head.z, body.z + 0.4f);
    EXPECT_GT(mouth.z, head.z + 0.2f) << "at the snout's tip";
    EXPECT_GT(mouth.y, body.y) << "the neck holds the head up";
    EXPECT_NEAR(mouth.x, 10, 1e-4f) << "on the centre line";
    // The dot product of two unit vectors is the cosine of the angle between them; 0.95 allows a
    // tilt of about 18 degrees.
    EXPECT_GT(ew::dot(d.mouth->transform().forward(), Vec3::forward()), 0.95f);

    // Seen from above the head is ahead of the wings and the tail behind them.
    const Vec3 tailTip = d.tail[2]->transform().position();
    EXPECT_LT(tailTip.z, body.z - 0.8f);
}

TEST_F(DragonModelTest, WingspanScalesTheWholeModel) {
    // The default build supplies the base length for the proportion below, which holds only while
    // the default wingspan equals kBaseWingspan.
    const float baseMouthZ = buildDragon(make()).mouth->transform().position().z;
    for (float span : {1.5f, 1.8f, 2.0f}) {
        SCOPED_TRACE(span);
        const DragonParts d = buildDragon(make(), {.wingspan = span});
        // The distance is taken between the tip objects along x. At a span of 2.0 the tolerance of
        // three percent is 0.06.
        const float tips =
            d.rightWingTip->transform().position().x - d.leftWingTip->transform().position().x;
        // The gliding V lifts the tips a little, so the flat span is a hair short of the full.
        EXPECT_NEAR(tips, span, 0.03f * span);
        EXPECT_NEAR(d.mouth->transform().position().z,
                    baseMouthZ * span / DragonLook::kBaseWingspan, 1e-3f)
            << "the body grows with the wings";
    }
}

TEST_F(DragonModelTest, BuiltFoldedStandsOnItsFeetWithWingsAlongTheBack) {
    ew::Object& prefab = make();
    const DragonParts d = buildDragon(prefab, {.wingspan = 2.0f, .folded = true});

    // Read without stepping a frame: a dragon built folded must not start spread and then close
    // its wings.
    EXPECT_EQ(d.animator->foldAmount(), 1) << "no folding on screen";
    for (ew::Object* leg : d.legs) {
        // The lowest point of each leg must lie within 0.03 of the ground either way, so feet may
        // neither float nor sink.
        const ew::Bounds b = leg->getComponent<ew::MeshRenderer>()->worldBounds();
        EXPECT_NEAR(b.min.y, 0, 0.03f) << leg->name() << " touches the ground";
    }
    // Spread wings of span 2.0 would put the tips near 1 and -1, so staying inside 0.6 shows that
    // they really are drawn in.
    EXPECT_LT(d.rightWingTip->transform().position().x, 0.6f);
    EXPECT_GT(d.leftWingTip->transform().position().x, -0.6f);
    EXPECT_LT(d.rightWingTip->transform().position().z, d.body->transform().position().z)
        << "folded wings sweep back";
}

TEST_F(DragonModelTest, StaysWithinItsTriangleBudget) {
    ew::Object& prefab = make();
    buildDragon(prefab);
    EXPECT_LE(triangleCount(prefab), 1500u);
    // The lower bound catches a model that lost parts, which would pass the upper limits easily.
    EXPECT_GE(triangleCount(prefab), 400u) << "enough to read as a dragon";
    EXPECT_LE(rendererCount(prefab), 14u);
}

TEST_F(DragonModelTest, CopiesShareMeshesAndATintGetsItsOwnSharedMaterial) {
    ew::Object& a = make("a");
    ew::Object& b = make("b");
    ew::Object& c = make("c");
    // Taken before the first build, so that only copies made by these four dragons can change the
    // count.
    const std::size_t copiesBefore = ew::MeshRenderer::liveMaterialCopies();
    const DragonParts da = buildDragon(a);
    // A different wingspan must still use the same meshes, so size may not be baked into the
    // vertices.
    const DragonParts db = buildDragon(b, {.wingspan = 1.5f});
    const ew::Color gold{1, 0.85f, 0.4f, 1};
    const DragonParts dc = buildDragon(c, {.tint = gold});
    // The second gold dragon shows that a tinted material is shared by colour and not made once
    // per dragon.
    const DragonParts dd = buildDragon(make("d"), {.tint = gold});

    // Equal sizes are asserted first, because the loop uses one index for the lists of all these
    // dragons.
    ASSERT_EQ(da.bodyRenderers.size(), db.bodyRenderers.size());
    ASSERT_EQ(da.bodyRenderers.size(), dc.bodyRenderers.size());
    for (std::size_t i = 0; i < da.bodyRenderers.size(); ++i) {
        EXPECT_EQ(da.bodyRenderers[i]->mesh(), db.bodyRenderers[i]->mesh());
        EXPECT_EQ(da.bodyRenderers[i]->mesh(), dc.bodyRenderers[i]->mesh());
        EXPECT_EQ(da.bodyRenderers[i]->sharedMaterial(), db.bodyRenderers[i]->sharedMaterial());
        // If a tinted dragon used the plain material, its colour would show on every untinted
        // dragon too.
        EXPECT_NE(da.bodyRenderers[i]->sharedMaterial(), dc.bodyRenderers[i]->sharedMaterial());
        EXPECT_EQ(dc.bodyRenderers[i]->sharedMaterial(), dd.bodyRenderers[i]->sharedMaterial());
    }
    EXPECT_EQ(dc.bodyRenderers[0]->sharedMaterial()->color(), gold);
    EXPECT_EQ(ew::MeshRenderer::liveMaterialCopies(), copiesBefore) << "no per-copy materials";
}

}  // namespace
}  // namespace game::models::test
