/*
 * Builds the level's props from simple shapes and hangs them under a parent object. The makers
 * assemble each mesh in metres with its foot near y = 0, and a cache runs them all on the first
 * prop of any kind. The builders take a mesh from that cache and attach it with a shared material,
 * so props of one kind and variant use the same mesh and an edit to it would show in all of them.
 * placeProp sits on top: it poses an object and picks the builder by name.
 */
#include "scenes/models/PropModels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/models/ModelKit.h"
#include "scenes/models/Palette.h"

namespace game::models {

namespace {

using ew::Color;
using ew::Mesh;
using ew::MeshPtr;
using ew::Vec3;
using kit::trs;
namespace pal = palette;

constexpr float kFenceSegment = 2.0f;  // m between posts

// The % operator keeps the sign of v, so a negative remainder is lifted back into range: 4 gives
// 1, and -1 gives -1 + 3 = 2. The mesh makers and the cache index arrays with the result.
int wrapVariant(int v) {
    const int r = v % kPropVariants;
    return r < 0 ? r + kPropVariants : r;
}

// Repeatable noise in -1..1 from a position, so seam vertices that coincide move together.
float jitter(Vec3 p, std::uint32_t seed) {
    // Rounds to thousandths before hashing, so tiny float differences usually vanish. Going
    // through int first gives negative coordinates a defined wrap to unsigned.
    auto q = [](float v) {
        return static_cast<std::uint32_t>(static_cast<int>(std::lround(v * 1000.0f)));
    };
    std::uint32_t h = seed * 0x9E3779B9u;
    for (std::uint32_t v : {q(p.x), q(p.y), q(p.z)}) {
        h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
    }
    // Only the low 16 bits count: 0 gives -1, and 65535 gives 65535 / 32767.5 - 1 = 1.
    return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}

// A low ball pushed in and out at its vertices, drawn faceted.
Mesh lumpy(float radius, int segments, int rings, Color color, std::uint32_t seed, float amount) {
    Mesh m = Mesh::sphere(radius, segments, rings, color);
    for (Vec3& p : m.positions) {
        // Scales from the centre, so amount is a fraction of the radius: 0.12 keeps a vertex
        // between 0.88 and 1.12 of its distance. Vertices at one position get one factor, so the
        // skin does not split at the seam.
        const float k = 1 + amount * jitter(p, seed);
        p = p * k;
    }
    m.markChanged();
    return m.flatShaded();
}

// v must already be wrapped to 0..2, since it picks a row of the blob table. The trunk grows with
// it, 1.3, 1.55 and 1.8 m, to follow the main ball of the crown at 2.3, 2.6 and 2.8 m.
Mesh makeTree(int v) {
    Mesh m;
    const float trunk = 1.3f + 0.25f * static_cast<float>(v);
    m.append(Mesh::cylinder(0.16f, trunk, 6, pal::kBark), trs({0, trunk * 0.5f, 0}));
    struct Blob {
        Vec3 at;
        float r;
        Color c;
    };
    const Blob blobs[kPropVariants][3] = {
        {{{0, 2.3f, 0}, 1.0f, pal::kLeaf},
         {{0.55f, 1.95f, 0.3f}, 0.7f, pal::kLeafLight},
         {{-0.5f, 2.05f, -0.3f}, 0.72f, pal::kLeafDark}},
        {{{0, 2.6f, 0}, 0.9f, pal::kLeafLight},
         {{0, 1.95f, 0.45f}, 0.75f, pal::kLeaf},
         {{-0.35f, 2.0f, -0.4f}, 0.7f, pal::kLeaf}},
        {{{0.15f, 2.8f, 0}, 1.1f, pal::kLeafDark},
         {{-0.6f, 2.3f, 0.2f}, 0.7f, pal::kLeaf},
         {{0.55f, 2.25f, -0.35f}, 0.65f, pal::kLeafLight}},
    };
    std::uint32_t seed = 11u + static_cast<std::uint32_t>(v) * 7u;
    for (const Blob& b : blobs[v])
        m.append(lumpy(b.r, 7, 4, b.c, seed++, 0.12f), trs(b.at));
    return m;
}

Mesh makePine(int v) {
    Mesh m;
    // Scales only the cones; the trunk stays 1 m high. The lowest cone starts at (1.35 - 0.75) *
    // s, at most 0.69 m, so the trunk always ends inside it.
    const float s = 0.85f + 0.15f * static_cast<float>(v);
    m.append(Mesh::cylinder(0.13f, 1.0f, 5, pal::kBark), trs({0, 0.5f, 0}));
    const float radius[3] = {1.1f, 0.85f, 0.6f};
    const float height[3] = {1.5f, 1.3f, 1.1f};
    const float y[3] = {1.35f, 2.1f, 2.85f};
    for (int i = 0; i < 3; ++i) {
        const Color c = lerp(pal::kPine, pal::kLeafDark, 0.25f * static_cast<float>(i));
        m.append(Mesh::cone(radius[i], height[i], 7, c),
                 trs({0, y[i] * s, 0}, {0, 25.0f * static_cast<float>(i), 0}, {s, s, s}));
    }
    return m;
}

Mesh makeRock(int v) {
    const float sx[kPropVariants] = {1.0f, 1.3f, 0.8f};
    const float sy[kPropVariants] = {0.7f, 0.55f, 0.9f};
    Mesh m;
    // The centre sits at 0.8 of the half height, which sinks the underside into the ground. For v
    // = 0 the half height is 0.55 * 0.7 = 0.385 m and the centre 0.308 m, before the dents.
    m.append(lumpy(0.55f, 7, 4, lerp(pal::kRock, pal::kRockDark, 0.3f * static_cast<float>(v)),
                   101u + static_cast<std::uint32_t>(v), 0.22f),
             trs({0, 0.8f * 0.55f * sy[v], 0}, {0, 30.0f * static_cast<float>(v), 0},
                 {sx[v], sy[v], 1.0f}));
    return m;
}

Mesh makeBush(int v) {
    Mesh m;
    const float dx = 0.1f * static_cast<float>(v);
    m.append(lumpy(0.55f, 6, 4, pal::kLeaf, 201u + static_cast<std::uint32_t>(v), 0.15f),
             trs({0, 0.4f, 0}, {}, {1, 0.8f, 1}));
    m.append(lumpy(0.42f, 6, 4, pal::kLeafDark, 211u + static_cast<std::uint32_t>(v), 0.15f),
             trs({0.45f + dx, 0.3f, 0.15f}, {}, {1, 0.8f, 1}));
    m.append(lumpy(0.38f, 6, 4, pal::kLeafLight, 221u + static_cast<std::uint32_t>(v), 0.15f),
             trs({-0.4f, 0.28f, -0.2f + dx}, {}, {1, 0.8f, 1}));
    return m;
}

Mesh makeHouse() {
    Mesh m;
    kit::block(m, {0, 1.1f, 0}, {3.0f, 2.2f, 2.4f}, pal::kPlaster);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            // The posts stand 0.04 m proud of the walls (1.47 + 0.07 against 1.5), so their faces
            // do not coincide with the plaster and flicker.
            kit::block(m, {sx * 1.47f, 1.1f, sz * 1.17f}, {0.14f, 2.2f, 0.14f}, pal::kWoodDark);
        }
        kit::block(m, {sx * 0.85f, 1.35f, 1.21f}, {0.45f, 0.5f, 0.04f}, pal::kWindow);
    }
    kit::block(m, {0, 0.6f, 1.21f}, {0.6f, 1.2f, 0.05f}, pal::kWood);
    // The roof: a gable running along X, overhanging the walls.
    const ew::Vec2 gable[] = {{-1.55f, 0}, {1.55f, 0}, {0, 1.3f}};
    // The quarter turn brings the ridge onto X. The 3.4 m length passes the 3 m walls by 0.2 m at
    // each end, and the half width of 1.55 m passes their 1.2 m by 0.35 m.
    m.append(Mesh::prism(gable, 3.4f, pal::kRoofRed), trs({0, 2.2f, 0}, {0, 90, 0}));
    kit::block(m, {0.8f, 3.1f, -0.4f}, {0.35f, 0.9f, 0.35f}, pal::kStoneDark);
    return m;
}

Mesh makeHut() {
    Mesh m;
    m.append(Mesh::cylinder(1.2f, 1.5f, 8, pal::kWood), trs({0, 0.75f, 0}));
    m.append(Mesh::cone(1.55f, 1.4f, 8, pal::kThatch), trs({0, 2.2f, 0}));
    kit::block(m, {0, 0.55f, 1.17f}, {0.55f, 1.1f, 0.1f}, pal::kWoodDark);
    return m;
}

Mesh makeTower() {
    Mesh m;
    // Parts are placed by their centres so that the stack closes: base up to 0.6 m, shaft 0.6 to
    // 5.2, ledge 5.15 to 5.45, roof 5.45 to 7.45.
    m.append(Mesh::cylinder(1.05f, 0.6f, 8, pal::kStoneDark), trs({0, 0.3f, 0}));
    m.append(Mesh::cylinder(0.95f, 4.6f, 8, pal::kStone), trs({0, 2.9f, 0}));
    m.append(Mesh::cylinder(1.15f, 0.3f, 8, pal::kStoneLight), trs({0, 5.3f, 0}));
    m.append(Mesh::cone(1.35f, 2.0f, 8, pal::kRoofSlate), trs({0, 6.45f, 0}));
    for (int i = 0; i < 3; ++i) {
        const float a = 120.0f * static_cast<float>(i);
        const float r = a * 0.0174533f;
        kit::block(m, {std::sin(r) * 0.93f, 3.8f, std::cos(r) * 0.93f}, {0.2f, 0.55f, 0.12f},
                   pal::kWindow, {0, a, 0});
    }
    kit::block(m, {0, 0.7f, 0.96f}, {0.6f, 1.2f, 0.12f}, pal::kWoodDark);
    return m;
}

Mesh makeFenceSegment() {
    Mesh m;
    kit::block(m, {0, 0.5f, 0}, {0.12f, 1.0f, 0.12f}, pal::kWoodDark);
    for (float y : {0.4f, 0.8f})
        kit::block(m, {kFenceSegment * 0.5f, y, 0}, {kFenceSegment, 0.1f, 0.05f}, pal::kWood);
    // A post at both ends closes a single segment; in a longer run two posts coincide at each
    // joint.
    kit::block(m, {kFenceSegment, 0.5f, 0}, {0.12f, 1.0f, 0.12f}, pal::kWoodDark);
    return m;
}

struct PropMeshes {
    MeshPtr tree[kPropVariants], pine[kPropVariants], rock[kPropVariants], bush[kPropVariants];
    MeshPtr house, hut, tower, fence, water;
};

// The function-local static is built once, even when threads race for the first call, and that
// call pays for the meshes of all kinds.
const PropMeshes& meshes() {
    static const PropMeshes cache = [] {
        PropMeshes p;
        for (int v = 0; v < kPropVariants; ++v) {
            p.tree[v] = ew::share(makeTree(v));
            p.pine[v] = ew::share(makePine(v));
            p.rock[v] = ew::share(makeRock(v));
            p.bush[v] = ew::share(makeBush(v));
        }
        p.house = ew::share(makeHouse());
        p.hut = ew::share(makeHut());
        p.tower = ew::share(makeTower());
        p.fence = ew::share(makeFenceSegment());
        // A unit sheet, so buildWater can use the wanted size directly as its scale.
        p.water = ew::share(Mesh::plane({1, 1}, 1, 1, pal::kWater));
        return p;
    }();
    return cache;
}

PropModel prop(ew::Object& parent, const MeshPtr& mesh, bool shadow,
               Surface surface = Surface::Props) {
    std::vector<ew::MeshRenderer*> list;
    ew::MeshRenderer& r = kit::part(parent, "Prop", {}, mesh, sharedMaterial(surface), list);
    r.castShadows = shadow;
    return {&r.object(), &r};
}

}  // namespace

PropModel buildTree(ew::Object& parent, int variant) {
    return prop(parent, meshes().tree[wrapVariant(variant)], true);
}

PropModel buildPine(ew::Object& parent, int variant) {
    return prop(parent, meshes().pine[wrapVariant(variant)], true);
}

PropModel buildRock(ew::Object& parent, int variant) {
    return prop(parent, meshes().rock[wrapVariant(variant)], false);
}

PropModel buildBush(ew::Object& parent, int variant) {
    return prop(parent, meshes().bush[wrapVariant(variant)], false);
}

PropModel buildHouse(ew::Object& parent) {
    return prop(parent, meshes().house, true);
}

PropModel buildHut(ew::Object& parent) {
    return prop(parent, meshes().hut, true);
}

PropModel buildTower(ew::Object& parent) {
    return prop(parent, meshes().tower, true);
}

// Takes the nearest whole number of segments, at least one, and stretches the run to fit: 5 m
// gives 3 segments (2.5 rounds up) scaled by 5 / 6. A zero or negative length gives one segment
// squeezed to 0.1 m.
PropModel buildFence(ew::Object& parent, float length) {
    const int n = std::max(1, static_cast<int>(std::lround(length / kFenceSegment)));
    const float stretch = std::max(length, 0.1f) / (kFenceSegment * static_cast<float>(n));
    ew::Object& root = kit::node(parent, "Prop");
    root.transform().setLocalScale({stretch, 1, 1});
    std::vector<ew::MeshRenderer*> list;
    for (int i = 0; i < n; ++i) {
        kit::part(root, "Segment" + std::to_string(i),
                  {kFenceSegment * static_cast<float>(i), 0, 0}, meshes().fence,
                  sharedMaterial(Surface::Props), list);
    }
    // Only the first segment's renderer is handed back; the others are reached through root.
    return {&root, list.front()};
}

PropModel buildWater(ew::Object& parent, ew::Vec2 size) {
    PropModel p = prop(parent, meshes().water, false, Surface::Water);
    p.root->transform().setLocalScale({size.x, 1, size.y});
    return p;
}

// The pose goes on an outer object and the builder adds its child below, so a fence's own stretch
// does not overwrite scale. Kinds match exactly, case included. A fence gets its default 4 m,
// which is two unstretched segments.
ew::Object& placeProp(ew::Object& parent, const std::string& kind, ew::Vec3 position, float yawDeg,
                      float scale, int variant) {
    ew::Object& o = parent.engine().createObject(kind, &parent);
    o.transform().setPosition(position);
    o.transform().setRotation(ew::Quat::euler(0, yawDeg, 0));
    o.transform().setLocalScale({scale, scale, scale});
    if (kind == "tree")
        buildTree(o, variant);
    else if (kind == "pine")
        buildPine(o, variant);
    else if (kind == "rock")
        buildRock(o, variant);
    else if (kind == "bush")
        buildBush(o, variant);
    else if (kind == "house")
        buildHouse(o);
    else if (kind == "hut")
        buildHut(o);
    else if (kind == "tower")
        buildTower(o);
    else if (kind == "fence")
        buildFence(o);
    return o;
}

}  // namespace game::models
