/*
 * Builds scenery props under a parent object and checks what they cost, how large they are and
 * where they stand. The kProps table feeds two parameterized tests, one measuring each prop
 * against its limits and one comparing copies for shared meshes and materials. Plain tests then
 * cover variants that must differ, and the fence and water, which take a size instead of a
 * variant. Sharing is judged by pointer, so equal but separate meshes count as different.
 */
#include <functional>
#include <set>

#include "ModelFixture.h"
#include "scenes/models/PropModels.h"

namespace game::models::test {
namespace {

struct PropCase {
    const char* name;
    std::function<PropModel(ew::Object&, int variant)> build;
    // Limits are inclusive, and the heights are those of the world bounds, including any part sunk
    // below the origin.
    std::size_t maxTriangles;
    float minHeight, maxHeight;  // m
    bool castsShadow;
};

// The builders of House, Hut and Tower take no variant, so their lambdas drop it and each variant
// round checks the same model again.
const PropCase kProps[] = {
    {"Tree", [](ew::Object& o, int v) { return buildTree(o, v); }, 160, 2.6f, 4.2f, true},
    {"Pine", [](ew::Object& o, int v) { return buildPine(o, v); }, 70, 2.8f, 4.6f, true},
    {"Rock", [](ew::Object& o, int v) { return buildRock(o, v); }, 50, 0.4f, 1.3f, false},
    {"Bush", [](ew::Object& o, int v) { return buildBush(o, v); }, 120, 0.5f, 1.1f, false},
    {"House", [](ew::Object& o, int) { return buildHouse(o); }, 120, 3.2f, 4.2f, true},
    {"Hut", [](ew::Object& o, int) { return buildHut(o); }, 64, 2.4f, 3.4f, true},
    {"Tower", [](ew::Object& o, int) { return buildTower(o); }, 170, 6.5f, 8.0f, true},
};

// GoogleTest finds this by argument lookup and prints the name for a failed case, where it would
// otherwise dump the struct's bytes.
void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.name;
}

class PropModelCase : public ModelTest, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropModelCase, OneRendererStandingOnTheGroundWithinBudget) {
    for (int variant = 0; variant < kPropVariants; ++variant) {
        SCOPED_TRACE(variant);
        ew::Object& parent = make();
        // Away from the origin, so a prop that ignored its parent's position would fail the height
        // checks, which expect the ground at y = 2.
        parent.transform().setPosition({5, 2, 5});
        const PropModel p = GetParam().build(parent, variant);
        ASSERT_NE(p.root, nullptr);
        ASSERT_NE(p.renderer, nullptr);
        EXPECT_EQ(p.root->parent(), &parent);
        EXPECT_EQ(rendererCount(parent), 1u) << "one draw call";
        EXPECT_LE(triangleCount(parent), GetParam().maxTriangles);
        EXPECT_EQ(p.renderer->castShadows, GetParam().castsShadow);
        const ew::Bounds box = worldBounds(parent);
        // Together the two checks let the foot sink to 1.7 but rise no higher than 2.01.
        EXPECT_NEAR(box.min.y, 2, 0.3f) << "its foot at the origin";
        EXPECT_LE(box.min.y, 2.01f) << "no gap under it";
        EXPECT_GE(box.size().y, GetParam().minHeight);
        EXPECT_LE(box.size().y, GetParam().maxHeight);
    }
}

TEST_P(PropModelCase, CopiesShareOneMeshPerVariantAndOneMaterial) {
    std::set<const ew::Mesh*> meshes;
    std::set<const ew::Material*> materials;
    // Goes one past the valid range at both ends. With the two extra requests the set still may
    // not outgrow kPropVariants, so -1 and kPropVariants have to map onto existing meshes.
    for (int variant = -1; variant <= kPropVariants; ++variant) {
        const PropModel a = GetParam().build(make(), variant);
        const PropModel b = GetParam().build(make(), variant);
        EXPECT_EQ(a.renderer->mesh(), b.renderer->mesh());
        meshes.insert(a.renderer->mesh().get());
        materials.insert(a.renderer->sharedMaterial().get());
    }
    EXPECT_LE(meshes.size(), static_cast<std::size_t>(kPropVariants)) << "variants wrap";
    EXPECT_EQ(materials.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Props, PropModelCase, ::testing::ValuesIn(kProps),
                         [](const auto& info) { return std::string(info.param.name); });

class PropModelTest : public ModelTest {};

TEST_F(PropModelTest, VariantsOfNaturalPropsDiffer) {
    // Lists the builders that take a variant; the others have a single shape.
    for (auto build : {&buildTree, &buildPine, &buildRock, &buildBush}) {
        std::set<const ew::Mesh*> meshes;
        for (int v = 0; v < kPropVariants; ++v)
            meshes.insert(build(make(), v).renderer->mesh().get());
        EXPECT_EQ(meshes.size(), static_cast<std::size_t>(kPropVariants));
    }
}

TEST_F(PropModelTest, FenceRunsItsLengthInSharedSegments) {
    // The counts are half the length rounded up: 7 gives 3.5 and so 4, and 0.5 still gets 1.
    const struct {
        float length;
        std::size_t segments;
    } cases[] = {{4, 2}, {2, 1}, {0.5f, 1}, {7, 4}, {10, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ew::Object& parent = make();
        const PropModel f = buildFence(parent, c.length);
        EXPECT_EQ(rendererCount(parent), c.segments);
        const ew::Bounds box = worldBounds(parent);
        // The width must match the asked length although the segments share one mesh, so they have
        // to be fitted: 7 in four equal parts is 1.75 each. The tolerance leaves room for the
        // thickness of the posts.
        EXPECT_NEAR(box.max.x - box.min.x, c.length, 0.15f) << "post to post";
        EXPECT_NEAR(box.min.x, 0, 0.1f) << "starting at the origin";
        std::set<const ew::Mesh*> meshes;
        for (ew::MeshRenderer* r : renderersOf(parent))
            meshes.insert(r->mesh().get());
        EXPECT_EQ(meshes.size(), 1u);
        EXPECT_EQ(f.renderer->mesh().get(), *meshes.begin());
    }
}

TEST_F(PropModelTest, WaterIsASeeThroughSheetOfTheAskedSize) {
    ew::Object& parent = make();
    parent.transform().setPosition({0, -1.5f, 0});
    const PropModel w = buildWater(parent, {40, 25});
    const ew::Bounds box = worldBounds(parent);
    EXPECT_NEAR(box.size().x, 40, 1e-3f);
    EXPECT_NEAR(box.size().z, 25, 1e-3f);
    EXPECT_NEAR(box.max.y, -1.5f, 1e-4f) << "flat at the parent's height";
    EXPECT_EQ(w.renderer->sharedMaterial()->blend(), ew::BlendMode::Alpha);
    // Two triangles are a single rectangle, whatever the size.
    EXPECT_LE(triangleCount(parent), 2u);
    const PropModel sea = buildWater(make(), {800, 800});
    // The same mesh for 40 by 25 and 800 by 800 means that the size has to come from the
    // transform.
    EXPECT_EQ(sea.renderer->mesh(), w.renderer->mesh()) << "scaled, not rebuilt";
}

}  // namespace
}  // namespace game::models::test
