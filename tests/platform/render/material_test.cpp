/*
 * Exercises materials in two layers: a Material alone as a store of typed properties, then the way
 * mesh renderers share, copy and adopt materials. The plain tests build Material values directly.
 * The fixture tests create renderers in an engine, change them, and run frames with step() where
 * an effect such as destruction or hollowing needs one. Two things checked here are process-wide,
 * the number of live material copies and the list of active renderers, so those tests compare
 * against a count taken before their own objects exist. The last tests cover meshes built on
 * demand, their release after upload, and world bounds.
 */
#include "platform/render/Material.h"
#include "RenderFixture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"

namespace ew::test {
namespace {

TEST(MaterialProperties, NamesResolveToStableIds) {
    const struct {
        const char* name;
        PropertyId id;
    } builtins[] = {{"_Color", props::kColor},
                    {"_MainTex", props::kMainTex},
                    {"_RimColor", props::kRimColor},
                    {"_RimPower", props::kRimPower},
                    {"_SliceAmount", props::kSliceAmount},
                    {"_EdgeColor", props::kEdgeColor},
                    {"_EdgeWidth", props::kEdgeWidth},
                    {"_EmissionColor", props::kEmissionColor}};
    for (const auto& b : builtins) {
        EXPECT_EQ(Material::propertyId(b.name), b.id) << b.name;
        EXPECT_EQ(Material::propertyName(b.id), b.name);
    }
    // A name that is not built in gets its id on first lookup. Ids start at kBuiltinCount, so such
    // a name can never share an id with a built-in property.
    const PropertyId own = Material::propertyId("_Glow");
    EXPECT_GE(own, props::kBuiltinCount);
    EXPECT_EQ(Material::propertyId("_Glow"), own);
    EXPECT_NE(Material::propertyId("_glow"), own) << "names are case-sensitive";
    // An id that belongs to no name gives an empty string instead of failing.
    EXPECT_EQ(Material::propertyName(-1), "");
}

TEST(MaterialProperties, ReadsGiveTheValueSetOrANeutralDefault) {
    Material m(ShaderKind::Dissolve, Color::red());
    EXPECT_EQ(m.shader(), ShaderKind::Dissolve);
    EXPECT_EQ(m.color(), Color::red()) << "the constructor sets _Color";
    // Nothing but _Color is set yet, so these reads show the fallbacks: clear, 0, white texture,
    // scale 1 and offset 0. The float read also accepts the caller's own fallback, here 2.
    EXPECT_EQ(m.getColor("_RimColor"), Color::clear());
    EXPECT_EQ(m.getFloat("_SliceAmount"), 0.0f);
    EXPECT_EQ(m.getFloat(props::kRimPower, 2.0f), 2.0f);
    EXPECT_EQ(m.mainTexture(), textures::kWhite);
    EXPECT_EQ(m.getTextureScale(props::kMainTex), (Vec2{1, 1}));
    EXPECT_EQ(m.mainTextureOffset(), Vec2{});

    m.setColor("_RimColor", Color{0.9f, 0.9f, 0.9f, 1});
    m.setFloat("_SliceAmount", 0.42f);
    m.setTexture("_MainTex", textures::kNoise);
    m.setTextureOffset("_MainTex", {0.25f, 0.5f});
    m.setTextureScale(props::kMainTex, {4, 2});
    EXPECT_EQ(m.getColor(props::kRimColor), (Color{0.9f, 0.9f, 0.9f, 1}));
    EXPECT_EQ(m.getFloat(props::kSliceAmount), 0.42f);
    // The caller's fallback of 7 loses as soon as a value is stored.
    EXPECT_EQ(m.getFloat(props::kSliceAmount, 7.0f), 0.42f);
    EXPECT_EQ(m.mainTexture(), textures::kNoise);
    EXPECT_EQ(m.getTextureOffset("_MainTex"), (Vec2{0.25f, 0.5f}));
    EXPECT_EQ(m.getTextureScale(props::kMainTex), (Vec2{4, 2}));
    EXPECT_EQ(m.getTexture(props::kMainTex), textures::kNoise) << "offset keeps the texture";

    // The count is taken after every property above exists, so overwriting 0.42 with 0.5 has to
    // leave it unchanged.
    const std::size_t count = m.propertyCount();
    m.setFloat("_SliceAmount", 0.5f);
    EXPECT_EQ(m.propertyCount(), count) << "setting again reuses the slot";
}

TEST(MaterialProperties, ANameReusedWithAnotherTypeTakesTheNewType) {
    Material m;
    // A name holds one value of one type at a time. Each set below replaces the type before it,
    // and reading with a former type gives that type's default rather than reinterpreted data.
    m.setFloat("_Mixed", 3);
    m.setColor("_Mixed", Color::blue());
    EXPECT_EQ(m.getColor("_Mixed"), Color::blue());
    EXPECT_EQ(m.getFloat("_Mixed"), 0.0f);
    // Setting only an offset is enough to turn the property into a texture. No texture was named,
    // so reading it gives white.
    m.setTextureOffset("_Mixed", {1, 1});
    EXPECT_EQ(m.getColor("_Mixed"), Color::clear());
    EXPECT_EQ(m.getTexture(Material::propertyId("_Mixed")), textures::kWhite);
}

TEST(MaterialProperties, CopiesAreIndependent) {
    Material a(ShaderKind::Lit, Color::green());
    a.setFloat("_SliceAmount", 0.1f);
    Material b = a;
    // One value came from the constructor and the other from a setter; changing both in the copy
    // must leave both originals as they were.
    b.setColor(Color::blue());
    b.setFloat("_SliceAmount", 0.9f);
    EXPECT_EQ(a.color(), Color::green());
    EXPECT_EQ(a.getFloat("_SliceAmount"), 0.1f);
}

// Adds a shared lit material and a count of material copies made since the fixture was built.
class MeshRendererTest : public RenderTest {
  protected:
    // Each renderer gets a mesh of its own, while the material is the very one passed in. Null is
    // accepted and leaves the renderer without a material.
    MeshRenderer& makeRenderer(MaterialPtr material) {
        Object& o = make("part");
        return o.addComponent<MeshRenderer>(share(Mesh::box()), std::move(material));
    }
    MaterialPtr shared = makeMaterial(ShaderKind::Lit, Color::white());
    // Taken while the fixture is built, before the test body makes any renderer. Copies alive from
    // elsewhere are thereby left out, provided they stay alive: the difference is unsigned and
    // would wrap if they went during the test.
    const std::size_t copiesAtStart = MeshRenderer::liveMaterialCopies();
    std::size_t copies() const { return MeshRenderer::liveMaterialCopies() - copiesAtStart; }
};

TEST_F(MeshRendererTest, MaterialCopiesOnceAndLeavesTheSharedOneAlone) {
    MeshRenderer& a = makeRenderer(shared);
    MeshRenderer& b = makeRenderer(shared);
    EXPECT_FALSE(a.hasOwnMaterial());
    EXPECT_EQ(a.sharedMaterial(), shared);

    // The first call makes the copy and puts it in place of the shared material, so from here
    // sharedMaterial() returns the copy too.
    Material& own = a.material();
    EXPECT_NE(&own, shared.get());
    EXPECT_EQ(&a.material(), &own) << "later calls return the same copy";
    EXPECT_EQ(copies(), 1u);
    EXPECT_TRUE(a.hasOwnMaterial());
    EXPECT_EQ(a.sharedMaterial().get(), &own) << "the renderer now draws its copy";

    own.setColor("_RimColor", Color::white());
    EXPECT_EQ(shared->getColor("_RimColor"), Color::clear());
    EXPECT_EQ(b.sharedMaterial(), shared) << "other renderers keep the shared material";

    shared->setColor(Color::red());
    EXPECT_EQ(own.color(), Color::white()) << "the copy does not follow the shared material";
    EXPECT_EQ(b.sharedMaterial()->color(), Color::red());
}

TEST_F(MeshRendererTest, CopiesGoWithTheirRenderersUnlessHeldElsewhere) {
    MeshRenderer& a = makeRenderer(shared);
    MeshRenderer& b = makeRenderer(shared);
    // The result is dropped, so only the renderer owns this copy. The copy of b gets a second
    // owner in kept.
    a.material();
    MaterialPtr kept = b.materialPtr();
    EXPECT_EQ(copies(), 2u);
    // The copies are counted only after step(), which completes the destruction. From then on a
    // and b refer to renderers that are gone, and only kept and shared may be used.
    engine.destroy(a.object());
    engine.destroy(b.object());
    step();
    EXPECT_EQ(copies(), 1u) << "the copy someone holds stays";
    EXPECT_EQ(kept.use_count(), 1);
    kept.reset();
    EXPECT_EQ(copies(), 0u);
    // The one remaining owner is the fixture's own member.
    EXPECT_EQ(shared.use_count(), 1) << "the renderers let go of the shared material too";
}

TEST_F(MeshRendererTest, PuttingMaterialsOnARenderer) {
    MeshRenderer& r = makeRenderer(shared);
    // One row of a sequence run on a single renderer. Each row starts from the state the previous
    // one left, so the rows can't be reordered. The copies field counts live copies wherever they
    // are held, not just the renderer's.
    struct Step {
        const char* what;
        std::function<void(MeshRenderer&)> act;
        bool owns;
        std::size_t copies;
    };
    const MaterialPtr flat = makeMaterial(ShaderKind::Unlit, Color::white());
    // Holds the first copy through the whole table, which is why the count stays at 1 when the
    // renderer switches to the flat material. The flat copy then makes 2, and putting the taken
    // one back frees it, giving 1 again.
    MaterialPtr taken;
    const Step steps[] = {
        {"own copy", [](MeshRenderer& m) { m.material(); }, true, 1},
        {"take it", [&](MeshRenderer& m) { taken = m.materialPtr(); }, true, 1},
        {"shared flat material", [&](MeshRenderer& m) { m.setSharedMaterial(flat); }, false, 1},
        {"own copy of the flat one", [](MeshRenderer& m) { m.material(); }, true, 2},
        {"put the taken copy back", [&](MeshRenderer& m) { m.adoptMaterial(taken); }, true, 1},
        {"material() keeps the adopted one", [](MeshRenderer& m) { m.material(); }, true, 1},
        {"a fresh copy of flat", [&](MeshRenderer& m) { m.setMaterial(*flat); }, true, 2},
        {"back to shared", [&](MeshRenderer& m) { m.setSharedMaterial(shared); }, false, 1},
    };
    for (const Step& s : steps) {
        s.act(r);
        EXPECT_EQ(r.hasOwnMaterial(), s.owns) << s.what;
        EXPECT_EQ(copies(), s.copies) << s.what;
    }
    EXPECT_EQ(r.sharedMaterial(), shared);
    r.adoptMaterial(taken);
    EXPECT_EQ(r.sharedMaterial(), taken) << "adopting does not copy";
    // The renderer is now the last owner of the adopted copy, so taking its material away must
    // bring the count to 0.
    taken.reset();
    r.setSharedMaterial(nullptr);
    EXPECT_EQ(copies(), 0u);
}

TEST_F(MeshRendererTest, SetMaterialCopiesItsSource) {
    MeshRenderer& r = makeRenderer(shared);
    Material dissolve(ShaderKind::Dissolve);
    dissolve.setMainTexture(textures::kChecker);
    r.setMaterial(dissolve);
    r.material().setFloat("_SliceAmount", 0.3f);
    EXPECT_EQ(dissolve.getFloat("_SliceAmount"), 0.0f);
    EXPECT_EQ(r.sharedMaterial()->mainTexture(), textures::kChecker);
    // The source is the copy about to be replaced, so its values must be read before it is let go.
    // The 0.3 shows they were, and a count of 1 shows the old copy was freed.
    r.setMaterial(r.material());  // its own copy as the source
    EXPECT_EQ(r.material().getFloat("_SliceAmount"), 0.3f);
    EXPECT_EQ(copies(), 1u);
}

TEST_F(MeshRendererTest, MaterialWithoutAnyGivesADefaultLitCopy) {
    MeshRenderer& r = makeRenderer(nullptr);
    EXPECT_EQ(r.sharedMaterial(), nullptr);
    EXPECT_EQ(r.material().shader(), ShaderKind::Lit);
    EXPECT_EQ(r.material().color(), Color::white());
    EXPECT_EQ(copies(), 1u);
}

TEST_F(MeshRendererTest, ABuiltMeshIsMadeOnceWhenFirstAskedFor) {
    MeshRenderer& r = makeRenderer(shared);
    int builds = 0;
    const MeshPtr made = share(Mesh::box());
    // This only stores the function. It runs inside the first mesh() call, so the counter is still
    // 0 just below.
    r.setMeshBuilder([&] {
        ++builds;
        EXPECT_EQ(r.mesh(), nullptr);  // asked again from inside: empty, no second build
        return made;
    });
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(r.mesh(), made);
    EXPECT_EQ(r.mesh(), made);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(r.worldBounds().isEmpty());

    // A mesh set before the first ask wins, and the builder never runs.
    MeshRenderer& other = makeRenderer(shared);
    // Both builders raise the same counter, so it must stay at the 1 left by the first renderer.
    other.setMeshBuilder([&] {
        ++builds;
        return made;
    });
    const MeshPtr set = share(Mesh::box());
    other.setMesh(set);
    EXPECT_EQ(other.mesh(), set);
    EXPECT_EQ(builds, 1);
}

// What a renderer does on upload: its buffers go in the mesh's slot.
void holdBuffers(const Mesh& m, std::uint64_t renderer) {
    // Any non-null handle will do in place of real buffers, since the tests only compare it.
    m.gpu.handle = std::make_shared<int>(0);
    m.gpu.owner = renderer;
    // Stamped with the mesh's current version, so the slot describes the arrays as they are now.
    m.gpu.version = m.version();
}

TEST_F(MeshRendererTest, ABuiltMeshIsHollowedAFrameAfterARendererHoldsItsBuffers) {
    MeshRenderer& r = makeRenderer(shared);
    int builds = 0;
    r.setMeshBuilder([&] {
        ++builds;
        return share(Mesh::box());
    });
    // Held to the end of the test, so the hollow mesh can be compared with the full one after the
    // renderer has dropped it.
    const MeshPtr whole = r.mesh();
    const std::size_t vertices = whole->vertexCount(), triangles = whole->triangleCount();
    step();
    EXPECT_EQ(r.mesh(), whole) << "not drawn yet: whole";
    holdBuffers(*whole, 7);
    EXPECT_EQ(r.mesh(), whole) << "the frame that uploads may still point at the arrays";
    step();
    const MeshPtr hollow = r.mesh();
    ASSERT_NE(hollow, whole);
    EXPECT_TRUE(hollow->hollow());
    // Only the arrays go. Counts, bounds, version and buffer slot carry over, because drawing from
    // the uploaded buffers still needs them.
    EXPECT_TRUE(hollow->positions.empty() && hollow->indices.empty());
    EXPECT_EQ(hollow->vertexCount(), vertices);
    EXPECT_EQ(hollow->triangleCount(), triangles);
    EXPECT_FALSE(hollow->empty()) << "still drawn";
    EXPECT_EQ(hollow->version(), whole->version());
    EXPECT_EQ(hollow->bounds().min, whole->bounds().min);
    EXPECT_EQ(hollow->gpu.handle, whole->gpu.handle) << "the renderer keeps its buffers";
    EXPECT_EQ(hollow->gpu.owner, 7u);

    // Another renderer could not upload it: made again, and whole from then on.
    hollow->gpu.wanted = true;
    // The hollow mesh has no arrays left to upload, so mesh() runs the builder a second time.
    const MeshPtr again = r.mesh();
    EXPECT_FALSE(again->hollow());
    EXPECT_EQ(again->vertexCount(), vertices);
    EXPECT_EQ(builds, 2);
    // The same upload followed by frames hollowed the first mesh. The rebuilt one must stay whole,
    // or two renderers could make it be rebuilt again and again.
    holdBuffers(*again, 8);
    step(2);
    EXPECT_EQ(r.mesh(), again);
}

// With no builder there would be no way to get the arrays back, so the upload and frames that
// hollow a built mesh must change nothing here.
TEST_F(MeshRendererTest, AMeshSetByHandIsNeverHollowed) {
    MeshRenderer& r = makeRenderer(shared);
    const MeshPtr set = share(Mesh::box());
    r.setMesh(set);
    holdBuffers(*set, 7);
    step(3);
    EXPECT_EQ(r.mesh(), set);
    EXPECT_FALSE(r.mesh()->hollow());
}

TEST_F(MeshRendererTest, TheActiveListFollowsActivation) {
    auto& list = RenderRegistry::renderers();
    // The list is shared by the whole process, so sizes are checked relative to this.
    const std::size_t base = list.size();
    MeshRenderer& a = makeRenderer(shared);
    MeshRenderer& b = makeRenderer(shared);
    auto listed = [&](const MeshRenderer& r) {
        return std::find(list.items().begin(), list.items().end(), &r) != list.items().end();
    };
    // Rows are cumulative: each act changes what the rows before it left, and the flags give the
    // state after it.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool aListed, bListed;
    };
    const Step steps[] = {
        {"both made", [] {}, true, true},
        {"a disabled", [&] { a.setEnabled(false); }, false, true},
        {"b's object off", [&] { b.object().setActive(false); }, false, false},
        {"a enabled", [&] { a.setEnabled(true); }, true, false},
        {"b's object on", [&] { b.object().setActive(true); }, true, true},
        {"a destroyed",
         [&] {
             engine.destroy(a.object());
             step();
         },
         false, true},
    };
    for (const Step& s : steps) {
        s.act();
        // After the last row a is destroyed and must not be used. Its absence is therefore checked
        // only through the list size.
        if (s.aListed) {
            EXPECT_TRUE(listed(a)) << s.what;
        }
        EXPECT_EQ(listed(b), s.bListed) << s.what;
        EXPECT_EQ(list.size(), base + (s.aListed ? 1 : 0) + (s.bListed ? 1 : 0)) << s.what;
    }
}

TEST_F(MeshRendererTest, WorldBoundsFollowTheTransform) {
    MeshRenderer& r = makeRenderer(shared);
    EXPECT_TRUE(near(r.worldBounds().center(), {0, 0, 0}));
    r.transform().setPosition({4, 0, 0});
    r.transform().setLocalScale({2, 2, 2});
    // The box is 1 unit wide, so at scale 2 it reaches 1 unit each way from its centre: 4 - 1 = 3
    // and 4 + 1 = 5 along x.
    EXPECT_TRUE(near(r.worldBounds().min, {3, -1, -1}));
    EXPECT_TRUE(near(r.worldBounds().max, {5, 1, 1}));
    r.setMesh(nullptr);
    EXPECT_TRUE(r.worldBounds().isEmpty());
}

}  // namespace
}  // namespace ew::test
