/*
 * Builds the dragon as a tree of jointed parts and hands the joints to its animator. Each mesh is
 * modelled around its own joint, so rotating a node bends the model there. The meshes are made on
 * first use and shared by later dragons, which differ in material tint, root scale and folding.
 * buildDragon works from parent to child, gathering the renderers in one list, and adds the
 * animator once all the joints exist. Sizes hold at the base wingspan, and a single scale on the
 * root adjusts them.
 */
#include "scenes/models/DragonModel.h"

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/models/ModelAnimator.h"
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

// Where the parts hang, in model space at the base wingspan.
constexpr Vec3 kBodyAt{0, 0.34f, 0};
constexpr Vec3 kNeckAt{0, 0.07f, 0.30f};  // on the body
constexpr Vec3 kHeadAt{0, 0.01f, 0.33f};  // on the neck
constexpr Vec3 kJawAt{0, -0.045f, 0};     // on the head
// Hung on the head rather than the jaw, so it stays put while the jaw moves.
constexpr Vec3 kMouthAt{0, -0.03f, 0.28f};
constexpr Vec3 kShoulder{0.12f, 0.10f, 0.10f};  // right wing, on the body
constexpr Vec3 kWingTip{0.78f, 0, -0.1f};       // on the right wing pivot
constexpr Vec3 kTailAt{0, 0, -0.34f};           // on the body
// Each length shapes a segment's mesh and also places the next joint, so the tail stays connected
// when a value changes here.
constexpr float kTailLength[3] = {0.26f, 0.24f, 0.22f};
constexpr float kTailRadius[3] = {0.1f, 0.07f, 0.045f};
constexpr Vec3 kFrontHip{0.11f, -0.06f, 0.20f};
constexpr Vec3 kHindHip{0.12f, -0.05f, -0.20f};

// Left and right legs share a mesh, while the wings are not symmetric in themselves and need one
// each.
struct DragonMeshes {
    MeshPtr body, neck, head, jaw, leftWing, rightWing, frontLeg, hindLeg;
    MeshPtr tail[3];
};

Mesh makeBody() {
    Mesh m;
    // Capsule along Z, a little wider than deep.
    m.append(Mesh::capsule(0.165f, 0.84f, 10, 6, pal::kDragonRed),
             trs({0, 0, -0.02f}, {90, 0, 0}, {1.12f, 1, 0.92f}));
    m.append(Mesh::sphere(0.19f, 10, 6, pal::kDragonRed), trs({0, 0.02f, 0.2f}));
    // A radius of 0.5 makes a sphere of size 1, so the scale is the full size: 0.28 wide, 0.23
    // high and 0.7 long. Its underside lies at -0.17, just below the capsule's -0.152, so the
    // belly colour shows underneath.
    m.append(Mesh::sphere(0.5f, 10, 5, pal::kDragonBelly),
             trs({0, -0.055f, 0.03f}, {}, {0.28f, 0.23f, 0.7f}));
    for (int i = 0; i < 5; ++i) {
        // Five spines from z 0.22 back to -0.26, each leaning towards the tail.
        const float z = 0.22f - 0.12f * static_cast<float>(i);
        const Vec3 base{0, 0.135f, z};
        kit::spike(m, base, base + Vec3{0, 0.09f, -0.05f}, 0.03f, pal::kDragonDarkRed);
    }
    return m;
}

Mesh makeNeck() {
    Mesh m;
    // The limb begins behind the joint, inside the body, so no gap opens when the neck bends.
    kit::limb(m, {0, 0, -0.05f}, {0, 0, 0.3f}, 0.08f, pal::kDragonRed, 8, 4);
    kit::limb(m, {0, -0.03f, -0.02f}, {0, -0.035f, 0.28f}, 0.062f, pal::kDragonBelly, 6, 2);
    for (float z : {0.04f, 0.17f}) {
        const Vec3 base{0, 0.065f, z};
        kit::spike(m, base, base + Vec3{0, 0.07f, -0.04f}, 0.025f, pal::kDragonDarkRed);
    }
    return m;
}

Mesh makeHead() {
    Mesh m;
    m.append(Mesh::sphere(0.5f, 8, 6, pal::kDragonRed),
             trs({0, 0.03f, 0}, {}, {0.19f, 0.15f, 0.22f}));
    // Upper jaw and snout, seen from the side.
    kit::profile(m,
                 {{-0.02f, 0.07f}, {0.2f, 0.04f}, {0.25f, 0.0f}, {0.24f, -0.03f}, {-0.02f, -0.04f}},
                 0.12f, pal::kDragonRed, {0, 0, 0.03f});
    for (float s : {-1.0f, 1.0f}) {
        m.append(Mesh::sphere(0.028f, 6, 3, pal::kDragonEye), trs({s * 0.075f, 0.065f, 0.06f}));
        // The roll changes sign with the side as well, otherwise the two brows would tilt the same
        // way instead of mirroring each other.
        kit::block(m, {s * 0.06f, 0.1f, 0.05f}, {0.05f, 0.02f, 0.07f}, pal::kDragonDarkRed,
                   {0, 0, -s * 20});
        kit::spike(m, {s * 0.06f, 0.1f, -0.05f}, {s * 0.12f, 0.21f, -0.25f}, 0.032f,
                   pal::kDragonHorn, 5);
        kit::spike(m, {s * 0.09f, 0.03f, -0.08f}, {s * 0.18f, 0.05f, -0.2f}, 0.02f,
                   pal::kDragonHorn, 4);
        kit::spike(m, {s * 0.04f, -0.035f, 0.2f}, {s * 0.04f, -0.075f, 0.2f}, 0.012f,
                   pal::kDragonHorn, 3);
    }
    return m;
}

Mesh makeJaw() {
    Mesh m;
    // The outline starts just behind the origin, which is the hinge, so a turn of the node swings
    // the front end open.
    kit::profile(m, {{-0.02f, 0.0f}, {0.22f, 0.005f}, {0.21f, -0.025f}, {0.0f, -0.05f}}, 0.1f,
                 pal::kDragonBelly);
    return m;
}

// The right wing in its pivot's space: bones along the leading edge, fingers fanning back
// from the wrist, and a scalloped membrane between them, drawn on both sides.
Mesh makeRightWing() {
    const Vec3 s{0, 0, 0}, e{0.26f, 0.04f, 0.12f}, w{0.48f, 0.05f, 0.06f};
    // The first finger ends at kWingTip, the same point that places the wing tip node, so the node
    // follows the drawn tip.
    const Vec3 f1 = kWingTip, f2{0.7f, 0, -0.4f}, f3{0.48f, 0, -0.56f}, b{0.02f, 0, -0.4f};
    // Points between neighbouring finger tips, and between the last tip and the rear root, pulled
    // inwards to scallop the trailing edge.
    const Vec3 m12{0.63f, 0.01f, -0.2f}, m23{0.54f, 0.01f, -0.42f}, m3b{0.24f, 0.01f, -0.42f};
    const Color inner = lerp(pal::kDragonWing, pal::kDragonRed, 0.45f);
    const Color outer = pal::kDragonWing;

    Mesh membrane;
    struct P {
        Vec3 p;
        Color c;
    };
    const P pts[] = {{s, inner},  {e, inner}, {w, inner},   {f1, outer},  {f2, outer},
                     {f3, outer}, {b, inner}, {m12, outer}, {m23, outer}, {m3b, outer}};
    // Indices refer to the order of pts: 3 to 5 are the finger tips, 7 to 9 the scallops.
    // Reordering one list without the other tears the membrane.
    const std::uint32_t tris[][3] = {{0, 1, 2}, {0, 2, 5}, {0, 5, 9}, {0, 9, 6},
                                     {2, 8, 5}, {2, 4, 8}, {2, 7, 4}, {2, 3, 7}};
    for (float side : {1.0f, -1.0f}) {
        // The first sheet starts at vertex 0, the second at 10, so each set of triangles uses its
        // own copies. The sheets need separate vertices because their normals point opposite ways;
        // they lie 0.008 apart.
        const auto base = static_cast<std::uint32_t>(membrane.positions.size());
        for (const P& p : pts)
            membrane.addVertex(p.p + Vec3{0, side * 0.004f, 0}, {0, side, 0}, {}, p.c);
        for (const auto& t : tris)
            membrane.addTriangle(base + t[0], base + t[1], base + t[2]);
    }
    membrane.recalculateBounds();

    Mesh m;
    m.append(membrane);
    kit::limb(m, s, e, 0.032f, pal::kDragonDarkRed);
    kit::limb(m, e, w, 0.026f, pal::kDragonDarkRed);
    for (const Vec3& tip : {f1, f2, f3})
        kit::spike(m, w, tip, 0.018f, pal::kDragonDarkRed);
    kit::spike(m, w, w + Vec3{0.02f, 0.05f, 0.06f}, 0.016f, pal::kDragonHorn, 3);
    return m;
}

// Reflects the finished wing across x, so changes of shape belong in makeRightWing alone.
Mesh mirrored(const Mesh& right) {
    Mesh m;
    m.append(right, ew::Mat4::scaling({-1, 1, 1}));
    return m;
}

Mesh makeTailSegment(int i) {
    Mesh m;
    const float len = kTailLength[i];
    const float r = kTailRadius[i];
    // Starts 0.02 ahead of the joint to overlap the part before it, and its axis stops half a
    // radius short of the next joint: at -0.21 for the first segment of 0.26.
    kit::limb(m, {0, 0, 0.02f}, {0, 0, -len + r * 0.5f}, r, pal::kDragonRed, 8, 2);
    const Vec3 base{0, r * 0.8f, -len * 0.45f};
    kit::spike(m, base, base + Vec3{0, 0.06f, -0.04f}, 0.022f, pal::kDragonDarkRed);
    // Only the last of the three segments carries the spade.
    if (i == 2) {
        const ew::Vec2 spade[] = {{0, 0.01f}, {0.08f, -0.06f}, {0, -0.18f}, {-0.08f, -0.06f}};
        // A quarter turn about X lays the outline flat, its y along Z: the point trails back.
        m.append(Mesh::prism(spade, 0.025f, pal::kDragonDarkRed), trs({0, 0, -len}, {90, 0, 0}));
    }
    return m;
}

// The hip is the origin and hipHeight its distance to the ground, so the sole lands at exactly
// -hipHeight. The sign of kneeZ bends the knee forwards or backwards.
Mesh makeLeg(float hipHeight, float thighRadius, float kneeZ) {
    Mesh m;
    const float h = hipHeight;
    const Vec3 knee{0, -0.13f, kneeZ};
    const Vec3 ankle{0, -h + 0.035f, 0};
    kit::limb(m, {0, 0, 0}, knee, thighRadius, pal::kDragonRed);
    kit::limb(m, knee, ankle, 0.036f, pal::kDragonDarkRed);
    kit::block(m, {0, -h + 0.02f, 0.035f}, {0.08f, 0.04f, 0.12f}, pal::kDragonDarkRed);
    for (float s : {-1.0f, 1.0f}) {
        kit::spike(m, {s * 0.025f, -h + 0.015f, 0.09f}, {s * 0.027f, -h + 0.004f, 0.14f}, 0.012f,
                   pal::kDragonClaw, 3);
    }
    return m;
}

const DragonMeshes& meshes() {
    static const DragonMeshes cache = [] {
        DragonMeshes d;
        d.body = ew::share(makeBody());
        d.neck = ew::share(makeNeck());
        d.head = ew::share(makeHead());
        d.jaw = ew::share(makeJaw());
        // Built once and used for both wings, so they match exactly.
        const Mesh right = makeRightWing();
        d.leftWing = ew::share(mirrored(right));
        d.rightWing = ew::share(right);
        for (int i = 0; i < 3; ++i)
            d.tail[i] = ew::share(makeTailSegment(i));
        // Body height plus hip offset gives 0.28 for the front legs and 0.29 for the hind ones,
        // which puts all four soles at y 0 of the model.
        d.frontLeg = ew::share(makeLeg(kBodyAt.y + kFrontHip.y, 0.05f, 0.03f));
        d.hindLeg = ew::share(makeLeg(kBodyAt.y + kHindHip.y, 0.065f, -0.04f));
        return d;
    }();
    return cache;
}

}  // namespace

DragonParts buildDragon(ew::Object& parent, const DragonLook& look) {
    const DragonMeshes& mesh = meshes();
    const ew::MaterialPtr& mat = dragonMaterial(look.tint);
    // The pointers collected here don't own anything; they refer to objects in the tree under
    // parent and are valid only as long as those live.
    DragonParts d;
    auto& list = d.bodyRenderers;

    ew::Object& root = kit::node(parent, "DragonModel");
    // The clamp keeps the scale above zero: a wingspan of 0 is built as 0.1.
    const float wingspan = ew::mathf::clamp(look.wingspan, 0.1f, 100.0f);
    root.transform().setLocalScale(Vec3::one() * (wingspan / DragonLook::kBaseWingspan));
    d.root = &root;

    ew::MeshRenderer& body = kit::part(root, "Body", kBodyAt, mesh.body, mat, list);
    body.castShadows = true;
    d.body = &body.object();

    // The head inherits the neck's pitch, so -38 and then 44 leave it only 6 degrees from level.
    d.neck = &kit::part(*d.body, "Neck", kNeckAt, mesh.neck, mat, list, {-38, 0, 0}).object();
    d.head = &kit::part(*d.neck, "Head", kHeadAt, mesh.head, mat, list, {44, 0, 0}).object();
    d.jaw = &kit::part(*d.head, "Jaw", kJawAt, mesh.jaw, mat, list).object();
    d.mouth = &kit::node(*d.head, "Mouth", kMouthAt);

    ew::MeshRenderer& left = kit::part(
        *d.body, "LeftWing", {-kShoulder.x, kShoulder.y, kShoulder.z}, mesh.leftWing, mat, list);
    ew::MeshRenderer& right = kit::part(*d.body, "RightWing", kShoulder, mesh.rightWing, mat, list);
    left.castShadows = right.castShadows = true;
    d.leftWing = &left.object();
    d.rightWing = &right.object();
    // The offsets are given for the right side, so the left one negates x, as with the shoulder
    // above.
    d.leftWingTip = &kit::node(*d.leftWing, "WingTip", {-kWingTip.x, kWingTip.y, kWingTip.z});
    d.rightWingTip = &kit::node(*d.rightWing, "WingTip", kWingTip);

    // Each segment becomes the parent of the next, so a bend near the body carries the rest along.
    // The second hangs at -0.26 on the first, the third at -0.24 on the second.
    ew::Object* at = d.body;
    Vec3 joint = kTailAt;
    for (int i = 0; i < 3; ++i) {
        d.tail[static_cast<std::size_t>(i)] =
            &kit::part(*at, "Tail" + std::to_string(i), joint, mesh.tail[i], mat, list).object();
        at = d.tail[static_cast<std::size_t>(i)];
        joint = {0, 0, -kTailLength[i]};
    }

    const char* legNames[4] = {"FrontLeftLeg", "FrontRightLeg", "HindLeftLeg", "HindRightLeg"};
    for (int i = 0; i < 4; ++i) {
        // The index encodes the leg: the first two are front, and even ones are left. Index 2 is
        // therefore hind left, matching legNames.
        const bool front = i < 2;
        const float side = (i % 2 == 0) ? -1.0f : 1.0f;
        const Vec3 hip = front ? kFrontHip : kHindHip;
        d.legs[static_cast<std::size_t>(i)] =
            &kit::part(*d.body, legNames[i], {side * hip.x, hip.y, hip.z},
                       front ? mesh.frontLeg : mesh.hindLeg, mat, list)
                 .object();
    }

    ModelAnimator& anim = root.addComponent<ModelAnimator>();
    // The sign tells the mirrored wings apart, matching the side of x each one is on.
    anim.addWing(*d.rightWing, 1);
    anim.addWing(*d.leftWing, -1);
    anim.addNeck(*d.neck);
    anim.addJaw(*d.jaw);
    for (int i = 0; i < 3; ++i)
        anim.addTail(*d.tail[static_cast<std::size_t>(i)], i);
    // Diagonal pairs step together.
    const float phase[4] = {0, ew::mathf::kPi, ew::mathf::kPi, 0};
    for (int i = 0; i < 4; ++i)
        anim.addLeg(*d.legs[static_cast<std::size_t>(i)], phase[i]);
    anim.setFolded(look.folded);
    anim.settle();
    d.animator = &anim;
    return d;
}

}  // namespace game::models
