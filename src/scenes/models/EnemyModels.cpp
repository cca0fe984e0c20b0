/*
 * Builds the enemies, the wall, the mine, the projectiles and the pickups from simple primitives.
 * A build function takes its meshes from a set that is made on first use and then shared, hangs
 * named objects under a new "Model" node, and returns raw pointers to the parts the game needs.
 * Enemies and the wall go through begin, which also sets a dive mark and a height; the mine,
 * projectiles and pickups create only the root. Where something moves, a ModelAnimator on the root
 * is told which parts to drive, so those parts must exist first. Forward is +Z throughout.
 */
#include "scenes/models/EnemyModels.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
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

// The mark first, then the model root, so the mark is the parent's first child.
template <class Parts>
ew::Object& begin(ew::Object& parent, Parts& parts, float height) {
    // Parts must have diveMark, height and root. The mark is a sibling of the root, not its child,
    // so moving or scaling the root leaves the mark where it is.
    parts.diveMark = &kit::node(parent, "DiveMark", {0, height, 0});
    parts.height = height;
    parts.root = &kit::node(parent, "Model");
    return *parts.root;
}

// ---------------------------------------------------------------- archer

constexpr Vec3 kBowShoulder{-0.27f, 1.36f, 0};
// 0.08 beyond the grip at z = 0.56, so the point lies just in front of the bow. Move the two
// together.
constexpr Vec3 kEjection{0, 0, 0.64f};  // on the bow arm
// The hat's tip is at 1.74 + 0.12 = 1.86, which leaves 0.14 of air under the dive mark.
constexpr float kArcherHeight = 2.0f;

struct ArcherMeshes {
    MeshPtr body, bowArm;
};

// Modelled with the feet on y = 0: a leg is 0.82 tall and centred at 0.41. The bow arm is missing
// here because it is a separate mesh that can turn.
Mesh makeArcherBody() {
    Mesh m;
    for (float s : {-1.0f, 1.0f})
        kit::block(m, {s * 0.1f, 0.41f, 0.01f}, {0.16f, 0.82f, 0.2f}, pal::kLeatherDark);
    // Flattened to 0.72 along Z, which makes the round cylinder a torso that is wider than it is
    // deep.
    m.append(Mesh::cylinder(0.22f, 0.78f, 7, pal::kEnemyAccent),
             trs({0, 1.05f, 0}, {}, {1, 1, 0.72f}));
    kit::block(m, {0, 0.9f, 0}, {0.46f, 0.08f, 0.34f}, pal::kLeather);
    m.append(Mesh::sphere(0.13f, 7, 4, pal::kSkin), trs({0, 1.58f, 0}));
    // Slightly larger than the head and set 0.035 back, so the hood covers the skull and leaves
    // the face showing at the front.
    m.append(Mesh::sphere(0.145f, 7, 3, pal::kEnemyAccentDark), trs({0, 1.62f, -0.035f}));
    m.append(Mesh::cone(0.155f, 0.24f, 8, pal::kEnemyAccentDark), trs({0, 1.74f, -0.04f}));
    // The drawing arm hangs at the right side; the quiver rides on the back.
    kit::limb(m, {0.27f, 1.36f, 0}, {0.31f, 0.98f, 0.06f}, 0.058f, pal::kEnemyAccent);
    kit::block(m, {0.31f, 0.9f, 0.07f}, {0.09f, 0.1f, 0.09f}, pal::kSkin);
    kit::rod(m, {0.1f, 0.95f, -0.2f}, {0.2f, 1.5f, -0.22f}, 0.075f, pal::kLeather, 5);
    kit::block(m, {0.21f, 1.55f, -0.22f}, {0.1f, 0.08f, 0.1f}, pal::kFeather);
    return m;
}

// Raised pose: the arm points along +Z from the shoulder, the bow stands upright at the hand.
Mesh makeBowArm() {
    // The origin is the shoulder, so turning the object swings the whole arm with its bow.
    // Shifting these coordinates would move the pivot.
    Mesh m;
    kit::limb(m, {0, 0, 0}, {0, 0, 0.44f}, 0.055f, pal::kEnemyAccent);
    kit::block(m, {0, 0, 0.5f}, {0.09f, 0.1f, 0.1f}, pal::kSkin);
    const Vec3 grip{0, 0, 0.56f};
    // Each half of the bow is two straight rods that meet at mid. The tips end at z = 0.45, behind
    // the grip, which gives the bow its curve.
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 mid{0, s * 0.26f, 0.54f};
        const Vec3 tip{0, s * 0.48f, 0.45f};
        kit::rod(m, grip, mid, 0.024f, pal::kWood, 3);
        kit::rod(m, mid, tip, 0.02f, pal::kWood, 3);
    }
    kit::block(m, grip, {0.05f, 0.12f, 0.05f}, pal::kLeatherDark);
    // The bowstring: 0.96 long to reach both tips at y = -0.48 and 0.48, and at their z of 0.45.
    // Change it along with tip.
    kit::block(m, {0, 0, 0.45f}, {0.012f, 0.96f, 0.012f}, pal::kFeather);
    return m;
}

const ArcherMeshes& archerMeshes() {
    // A local static is built once, on the first call, and lives until the program ends. All
    // archers share these meshes, so changing one at run time would change them all.
    static const ArcherMeshes m{ew::share(makeArcherBody()), ew::share(makeBowArm())};
    return m;
}

// ---------------------------------------------------------------- shooting building

constexpr float kDrumY[3] = {2.0f, 3.2f, 4.4f};
// The pieces are centred on their own middles and stack without gaps: the base fills 0 to 1.4, the
// drums 1.4 to 2.6, 2.6 to 3.8 and 3.8 to 5.0, the top 5.0 to 5.3. Changing one height means
// moving everything above it.
constexpr float kTopY = 5.15f;
// Half of the merlon's 0.5 height above the top's upper face: 5.3 + 0.25.
constexpr float kMerlonY = 5.55f;
// The gun's mount reaches 0.32 below its origin, so at 5.62 it stands exactly on the roof at 5.3.
constexpr Vec3 kTowerGunAt{0, 5.62f, 0};
// Just clears the banner pole, whose upper end is at 5.15 + 1.2 = 6.35.
constexpr float kTowerHeight = 6.4f;

struct TowerMeshes {
    MeshPtr base, drum, drumLight, top, merlon, gun;
};

Mesh makeTowerBase() {
    Mesh m;
    // Centred on the origin and 1.4 tall, so it runs from -0.7 to 0.7 and has to be placed at y =
    // 0.7 to stand on the ground. The door's coordinates below are relative to that middle, hence
    // the negative y.
    m.append(Mesh::cylinder(1.3f, 1.4f, 8, pal::kStoneDark));
    kit::block(m, {0, -0.15f, 1.2f}, {0.62f, 1.05f, 0.25f}, pal::kWoodDark);
    kit::block(m, {0, 0.42f, 1.22f}, {0.74f, 0.12f, 0.25f}, pal::kStoneLight);
    return m;
}

Mesh makeDrum(Color stone) {
    Mesh m;
    m.append(Mesh::cylinder(1.1f, 1.2f, 8, stone));
    // One window on +Z and one on -Z only. Turning a whole drum is therefore what makes its
    // windows face another way.
    kit::block(m, {0, 0.1f, 1.04f}, {0.14f, 0.45f, 0.14f}, pal::kWindow);
    kit::block(m, {0, 0.1f, -1.04f}, {0.14f, 0.45f, 0.14f}, pal::kWindow);
    return m;
}

Mesh makeTowerTop() {
    Mesh m;
    m.append(Mesh::cylinder(1.35f, 0.3f, 8, pal::kStoneDark));
    kit::rod(m, {0.85f, 0.15f, -0.85f}, {0.85f, 1.2f, -0.85f}, 0.04f, pal::kWoodDark, 4);
    // The banner hangs from the pole's top, in the enemies' blue.
    kit::block(m, {0.85f, 0.95f, -0.55f}, {0.03f, 0.4f, 0.6f}, pal::kEnemyAccent);
    return m;
}

Mesh makeMerlon() {
    Mesh m;
    kit::block(m, {0, 0, 0}, {0.62f, 0.5f, 0.32f}, pal::kStoneLight);
    return m;
}

Mesh makeTowerGun() {
    Mesh m;
    m.append(Mesh::sphere(0.3f, 8, 5, pal::kIron));
    // The barrel starts at the ball's centre, which is also the pivot, so it stays joined to the
    // ball however the gun is turned.
    kit::rod(m, {0, 0.04f, 0}, {0, 0.04f, 1.05f}, 0.12f, pal::kIron, 8);
    kit::rod(m, {0, 0.04f, 0.95f}, {0, 0.04f, 1.12f}, 0.16f, pal::kBrass, 8);
    kit::block(m, {0, -0.26f, 0}, {0.5f, 0.12f, 0.5f}, pal::kWoodDark);
    return m;
}

const TowerMeshes& towerMeshes() {
    static const TowerMeshes m{ew::share(makeTowerBase()),
                               ew::share(makeDrum(pal::kStone)),
                               ew::share(makeDrum(pal::kStoneLight)),
                               ew::share(makeTowerTop()),
                               ew::share(makeMerlon()),
                               ew::share(makeTowerGun())};
    return m;
}

// ---------------------------------------------------------------- mechanical shooter

constexpr Vec3 kWagonGunAt{0, 1.16f, 0.15f};
// Used for the wheel mesh, for the height of the axles and for the animator, so that size, ground
// contact and roll agree.
constexpr float kWagonWheelRadius = 0.32f;
constexpr float kWagonHeight = 1.7f;

struct WagonMeshes {
    MeshPtr chassis, wheel, gun;
};

Mesh makeWagonChassis() {
    Mesh m;
    kit::block(m, {0, 0, 0}, {1.0f, 0.36f, 1.5f}, pal::kIron);
    kit::block(m, {0, 0.1f, 0.8f}, {0.92f, 0.34f, 0.1f}, pal::kSteel, {-35, 0, 0});
    kit::block(m, {0, 0.36f, -0.12f}, {0.82f, 0.4f, 0.86f}, pal::kSteel);
    for (float s : {-1.0f, 1.0f}) {
        kit::block(m, {s * 0.42f, 0.36f, -0.12f}, {0.02f, 0.26f, 0.5f}, pal::kEnemyAccent);
    }
    // The chassis is placed at y = 0.55, so -0.23 puts the axles at 0.32, the wheel radius. Their
    // z of 0.5 and -0.5 must match the wheel positions in buildMechanicalShooter.
    for (float z : {-0.5f, 0.5f})
        kit::rod(m, {-0.62f, -0.23f, z}, {0.62f, -0.23f, z}, 0.05f, pal::kIron, 4);
    kit::rod(m, {0, 0.5f, -0.45f}, {0, 1.0f, -0.5f}, 0.07f, pal::kIron, 5);
    kit::rod(m, {0, 0.96f, -0.5f}, {0, 1.06f, -0.5f}, 0.1f, pal::kBrass, 5);
    return m;
}

Mesh makeWagonWheel() {
    Mesh m;
    // A cylinder stands along Y; the 90 degree turn about Z lays it along X, the axle's direction.
    // The mesh is centred on the origin so that it rolls in place.
    m.append(Mesh::cylinder(kWagonWheelRadius, 0.14f, 8, pal::kWoodDark), trs({}, {0, 0, 90}));
    m.append(Mesh::cylinder(0.09f, 0.18f, 5, pal::kBrass), trs({}, {0, 0, 90}));
    kit::block(m, {0, 0, 0}, {0.16f, 0.5f, 0.06f}, pal::kIron);  // a spoke shows the roll
    return m;
}

Mesh makeWagonGun() {
    Mesh m;
    m.append(Mesh::sphere(0.17f, 6, 4, pal::kSteel));
    kit::rod(m, {0, 0, -0.1f}, {0, 0, 0.92f}, 0.1f, pal::kIron, 7);
    kit::rod(m, {0, 0, 0.84f}, {0, 0, 0.98f}, 0.13f, pal::kBrass, 7);
    kit::block(m, {0, -0.14f, 0}, {0.3f, 0.12f, 0.34f}, pal::kIron);
    return m;
}

const WagonMeshes& wagonMeshes() {
    static const WagonMeshes m{ew::share(makeWagonChassis()), ew::share(makeWagonWheel()),
                               ew::share(makeWagonGun())};
    return m;
}

// ---------------------------------------------------------------- enemy building

constexpr Vec3 kTurretAt{0, 2.2f, 0};
// Relative to the turret, so in the model the gun sits at y = 2.2 + 0.55 = 2.75, and it goes round
// with the turret.
constexpr Vec3 kFortGunAt{0, 0.55f, 0.55f};  // on the turret
constexpr float kFortHeight = 4.0f;

struct FortMeshes {
    MeshPtr keep, turret, gun;
};

Mesh makeKeep() {
    Mesh m;
    kit::block(m, {0, 0.15f, 0}, {2.8f, 0.3f, 2.8f}, pal::kStoneDark);
    kit::block(m, {0, 1.1f, 0}, {2.6f, 2.2f, 2.6f}, pal::kStone);
    // Centred at z = 1.31, just outside the wall's face at 1.3, with part of its depth inside the
    // wall. A panel lying flush with the face would flicker against it.
    kit::block(m, {0, 0.62f, 1.31f}, {0.7f, 1.1f, 0.06f}, pal::kWoodDark);
    kit::block(m, {0, 1.62f, 1.32f}, {0.55f, 0.55f, 0.04f}, pal::kEnemyAccent);
    for (float s : {-1.0f, 1.0f}) {
        kit::block(m, {s * 0.8f, 1.5f, 1.31f}, {0.3f, 0.42f, 0.06f}, pal::kWindow);
        kit::block(m, {s * 1.31f, 1.5f, 0}, {0.06f, 0.42f, 0.3f}, pal::kWindow);
    }
    // Merlons round the roof: the corners and the middle of each side.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 45.0f * ew::mathf::kDeg2Rad;
        const float c = std::cos(a), s = std::sin(a);
        // Pushes a point on the circle out to a square of half-width 1.1. At 0 degrees k is 1.1
        // and the merlon lands on (1.1, 0); at 45 degrees k is about 1.556 and it lands on (1.1,
        // 1.1). The larger of the two values is at least 0.7, so the division cannot be by zero.
        const float k = 1.1f / std::fmax(std::fabs(c), std::fabs(s));
        kit::block(m, {c * k, 2.4f, s * k}, {0.42f, 0.4f, 0.42f}, pal::kStoneLight);
    }
    return m;
}

Mesh makeTurret() {
    Mesh m;
    // Centred at about half its height, so the turret's origin is at its foot, where it meets the
    // keep's roof at y = 2.2.
    m.append(Mesh::cylinder(0.65f, 0.95f, 8, pal::kStoneLight), trs({0, 0.47f, 0}));
    m.append(Mesh::cone(0.85f, 0.8f, 8, pal::kRoofRed), trs({0, 1.35f, 0}));
    return m;
}

Mesh makeFortGun() {
    Mesh m;
    kit::rod(m, {0, 0, -0.1f}, {0, 0, 0.75f}, 0.1f, pal::kIron, 8);
    kit::rod(m, {0, 0, 0.68f}, {0, 0, 0.82f}, 0.13f, pal::kBrass, 8);
    return m;
}

const FortMeshes& fortMeshes() {
    static const FortMeshes m{ew::share(makeKeep()), ew::share(makeTurret()),
                              ew::share(makeFortGun())};
    return m;
}

// ---------------------------------------------------------------- wall

constexpr float kCourse = 0.6f;  // m per row of blocks
constexpr float kJoint = 0.03f;  // m of gap between blocks

struct WallMeshes {
    // Three shades of full block to vary the pattern, and one half block for the ends of the
    // offset rows.
    MeshPtr full[3], half;
};

Mesh makeBlock(float width, Color c) {
    Mesh m;
    kit::block(m, {0, 0, 0}, {width - kJoint, kCourse - kJoint, 0.62f}, c);
    return m;
}

const WallMeshes& wallMeshes() {
    static const WallMeshes m{
        {ew::share(makeBlock(1, pal::kStone)), ew::share(makeBlock(1, pal::kStoneLight)),
         ew::share(makeBlock(1, lerp(pal::kStone, pal::kStoneDark, 0.5f)))},
        ew::share(makeBlock(0.5f, pal::kStone))};
    return m;
}

// ---------------------------------------------------------------- ramp cart

constexpr Vec3 kRamAt{0, 0.98f, 0.1f};
// Shared by the spike's point and the RamHead node, so the node stays on the visible tip when the
// ram is resized.
constexpr Vec3 kRamTip{0, 0, 1.6f};  // on the ram
constexpr float kCartWheelRadius = 0.34f;
constexpr float kCartHeight = 1.55f;

struct CartMeshes {
    MeshPtr bed, ram, wheel;
};

Mesh makeCartBed() {
    Mesh m;
    kit::block(m, {0, 0, 0}, {1.1f, 0.2f, 1.9f}, pal::kWood);
    for (float s : {-1.0f, 1.0f}) {
        kit::block(m, {s * 0.55f, 0.22f, 0}, {0.08f, 0.3f, 1.9f}, pal::kWoodDark);
        // Two posts beside the ram. With the bed at 0.55 they rise to y = 1.1, past the ram's axis
        // at 0.98, and at x = 0.3 they leave room for its radius of 0.13.
        kit::rod(m, {s * 0.3f, 0.1f, 0.1f}, {s * 0.3f, 0.55f, 0.1f}, 0.05f, pal::kWoodDark, 4);
    }
    // The shield leans back over the ram; spikes stick out of it.
    kit::block(m, {0, 0.55f, 0.75f}, {1.2f, 0.9f, 0.09f}, pal::kWoodDark, {-22, 0, 0});
    kit::block(m, {0, 0.75f, 0.68f}, {1.22f, 0.1f, 0.11f}, pal::kIron, {-22, 0, 0});
    kit::block(m, {0, 0.55f, 0.81f}, {0.4f, 0.3f, 0.02f}, pal::kEnemyAccent, {-22, 0, 0});
    for (float x : {-0.4f, 0.4f}) {
        kit::spike(m, {x, 0.35f, 0.85f}, {x, 0.4f, 1.15f}, 0.05f, pal::kSteel);
        kit::spike(m, {x, 0.8f, 0.65f}, {x, 0.9f, 0.95f}, 0.05f, pal::kSteel);
    }
    return m;
}

Mesh makeRam() {
    Mesh m;
    kit::rod(m, {0, 0, -0.95f}, {0, 0, 1.25f}, 0.13f, pal::kBark, 7);
    // Starts at 1.2, a little inside the log's end at 1.25, so no gap shows between wood and iron.
    kit::spike(m, {0, 0, 1.2f}, kRamTip, 0.2f, pal::kIron, 7);
    for (float z : {-0.6f, 0.35f})
        kit::rod(m, {0, 0, z}, {0, 0, z + 0.1f}, 0.145f, pal::kIron, 7);
    return m;
}

Mesh makeCartWheel() {
    Mesh m;
    m.append(Mesh::cylinder(kCartWheelRadius, 0.12f, 8, pal::kWoodDark), trs({}, {0, 0, 90}));
    m.append(Mesh::cylinder(0.08f, 0.16f, 5, pal::kIron), trs({}, {0, 0, 90}));
    // A bar across the round wheel, without which its turning would be hard to see.
    kit::block(m, {0, 0, 0}, {0.14f, 0.56f, 0.06f}, pal::kWood);
    return m;
}

const CartMeshes& cartMeshes() {
    static const CartMeshes m{ew::share(makeCartBed()), ew::share(makeRam()),
                              ew::share(makeCartWheel())};
    return m;
}

// ---------------------------------------------------------------- mine

constexpr Vec3 kMineLightAt{0, 0.33f, 0};

struct MineMeshes {
    MeshPtr body, light;
};

Mesh makeMineBody() {
    Mesh m;
    // Squashed to 0.62 of its height, the sphere reaches about 0.21 up and down from y = 0.1, so
    // its lowest part lies below y = 0 and the mine looks half buried.
    m.append(Mesh::sphere(0.34f, 10, 5, pal::kMineBody), trs({0, 0.1f, 0}, {}, {1, 0.62f, 1}));
    m.append(Mesh::cylinder(0.35f, 0.06f, 10, pal::kBrass), trs({0, 0.11f, 0}));
    m.append(Mesh::cylinder(0.09f, 0.08f, 8, pal::kIron), trs({0, 0.28f, 0}));
    // Six spikes, 60 degrees apart. They start at radius 0.28, inside the body's 0.34, so their
    // bases are hidden, and end at 0.44 while rising by 0.04.
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 60.0f * ew::mathf::kDeg2Rad;
        const Vec3 dir{std::cos(a), 0, std::sin(a)};
        kit::spike(m, dir * 0.28f + Vec3{0, 0.16f, 0}, dir * 0.44f + Vec3{0, 0.2f, 0}, 0.035f,
                   pal::kSteel);
    }
    return m;
}

const MineMeshes& mineMeshes() {
    static const MineMeshes m{ew::share(makeMineBody()),
                              ew::share(Mesh::sphere(0.075f, 6, 4, Color::white()))};
    return m;
}

// ---------------------------------------------------------------- projectiles

struct ProjectileMeshes {
    MeshPtr arrow, shell, fireCore, fireGlow;
};

Mesh makeArrow() {
    Mesh m;
    // The arrow points along +Z with its origin near the middle of the shaft. The steel head
    // starts at 0.34, inside the shaft's end, to hide the joint.
    kit::rod(m, {0, 0, -0.38f}, {0, 0, 0.36f}, 0.016f, pal::kWood, 4);
    kit::spike(m, {0, 0, 0.34f}, {0, 0, 0.47f}, 0.04f, pal::kSteel, 4);
    kit::block(m, {0, 0, -0.31f}, {0.11f, 0.006f, 0.15f}, pal::kFeather);
    kit::block(m, {0, 0, -0.31f}, {0.006f, 0.11f, 0.15f}, pal::kEnemyAccent);
    return m;
}

Mesh makeShell() {
    Mesh m;
    m.append(Mesh::sphere(0.16f, 8, 5, pal::kIron));
    kit::rod(m, {0, 0, -0.14f}, {0, 0, -0.22f}, 0.035f, pal::kBrass, 4);
    return m;
}

Mesh makeFireGlow() {
    Mesh m;
    const Color glow = pal::kFire.withAlpha(0.45f);
    const Color outer = pal::kFireOuter.withAlpha(0.7f);
    m.append(Mesh::sphere(0.32f, 10, 6, glow));
    // The flames trail towards -Z, so the fireball must fly with +Z forward for them to stream
    // behind it.
    kit::spike(m, {0, 0, -0.15f}, {0, 0, -0.7f}, 0.22f, outer, 6);
    for (float s : {-1.0f, 1.0f}) {
        kit::spike(m, {s * 0.1f, 0.06f, -0.1f}, {s * 0.22f, 0.1f, -0.5f}, 0.12f, outer, 5);
    }
    return m;
}

const ProjectileMeshes& projectileMeshes() {
    static const ProjectileMeshes m{ew::share(makeArrow()), ew::share(makeShell()),
                                    ew::share(Mesh::sphere(0.23f, 10, 6, pal::kFireCore)),
                                    ew::share(makeFireGlow())};
    return m;
}

// ---------------------------------------------------------------- pickups

struct PickupMeshes {
    MeshPtr coin, gem;
};

Mesh makeCoin() {
    Mesh m;
    // A disc facing +Z, with a raised darker face.
    m.append(Mesh::cylinder(0.3f, 0.06f, 14, pal::kGold), trs({}, {90, 0, 0}));
    // Smaller in radius but 0.075 thick against 0.06, so it stands out by 0.0075 on both sides and
    // one mesh serves front and back.
    m.append(Mesh::cylinder(0.19f, 0.075f, 14, pal::kGoldDark), trs({}, {90, 0, 0}));
    return m;
}

Mesh makeGem() {
    Mesh m;
    // Turned upside down and centred at -0.28, this cone runs from its point at -0.56 to its rim
    // at 0. The crown above starts at 0 with the same radius and 8 sides, so the two halves meet.
    m.append(Mesh::cone(0.36f, 0.56f, 8, pal::kGem), trs({0, -0.28f, 0}, {180, 0, 0}));
    m.append(Mesh::cone(0.36f, 0.26f, 8, lerp(pal::kGem, Color::white(), 0.35f)),
             trs({0, 0.13f, 0}));
    // Flat shading gives each facet its own normal; smooth normals would round off the cut edges.
    return m.flatShaded();
}

const PickupMeshes& pickupMeshes() {
    static const PickupMeshes m{ew::share(makeCoin()), ew::share(makeGem())};
    return m;
}

void fireTrail(ew::ParticleSystem& p) {
    p.looping = true;
    p.duration = 1;
    p.emissionRate = 40;
    // Enough for the rate: 40 per second living at most 0.45 s is about 18 at once, so the cap
    // does not thin the trail. Raise it if rate or lifetime grows much.
    p.maxParticles = 40;
    p.startLifetime = {0.25f, 0.45f};
    p.startSpeed = {0.2f, 0.6f};
    p.startSize = {0.25f, 0.4f};
    p.startColor = {pal::kFire, pal::kFireCore};
    p.endSizeScale = 0.2f;
    p.shape = ew::EmitterShape::Sphere;
    p.shapeRadius = 0.18f;
    // Particles stay where they were emitted while the fireball moves on, which is what draws the
    // trail. In local space they would travel along with it as a cloud.
    p.simulationSpace = ew::SimulationSpace::World;
}

void gemSparkle(ew::ParticleSystem& p) {
    p.looping = true;
    p.duration = 2;
    p.emissionRate = 6;
    p.maxParticles = 16;
    p.startLifetime = {0.5f, 0.9f};
    p.startSpeed = {0.2f, 0.5f};
    p.startSize = {0.12f, 0.22f};
    p.startColor = {Color::white(), pal::kGem};
    p.endSizeScale = 0.1f;
    p.shape = ew::EmitterShape::Sphere;
    p.shapeRadius = 0.45f;
}

}  // namespace

ArcherParts buildArcher(ew::Object& parent) {
    const ArcherMeshes& mesh = archerMeshes();
    const ew::MaterialPtr& mat = sharedMaterial(Surface::Archer);
    ArcherParts p;
    ew::Object& root = begin(parent, p, kArcherHeight);
    kit::part(root, "Body", {}, mesh.body, mat, p.renderers).castShadows = true;
    // Placed at the shoulder, the pivot of the arm mesh. The ejection point below is a child of
    // the arm, so it follows the aim.
    p.bowArm = &kit::part(root, "BowArm", kBowShoulder, mesh.bowArm, mat, p.renderers).object();
    p.ejectionPoint = &kit::node(*p.bowArm, "EjectionPoint", kEjection);
    p.animator = &root.addComponent<ModelAnimator>();
    p.animator->addBowArm(*p.bowArm);
    // Comes after addBowArm, so the arm is already registered when the animator settles.
    p.animator->settle();
    return p;
}

ShootingBuildingParts buildShootingBuilding(ew::Object& parent) {
    const TowerMeshes& mesh = towerMeshes();
    const ew::MaterialPtr& mat = sharedMaterial(Surface::Tower);
    ShootingBuildingParts p;
    ew::Object& root = begin(parent, p, kTowerHeight);
    // Adds a part under the root and also lists it in looseParts, in the order of the calls: base,
    // drums, top, merlons, gun. It captures locals by reference, so it must not outlive this
    // function.
    auto loose = [&](const char* name, Vec3 at, const MeshPtr& m, Vec3 euler = {}) {
        ew::MeshRenderer& r = kit::part(root, name, at, m, mat, p.renderers, euler);
        p.looseParts.push_back(&r.object());
        return &r;
    };
    loose("Base", {0, 0.7f, 0}, mesh.base)->castShadows = true;
    for (int i = 0; i < 3; ++i) {
        // The drums are turned by 0, 45 and 90 degrees. An octagon looks the same after 45, so the
        // walls still line up and only the windows change direction. The middle drum takes the
        // lighter stone.
        loose(("Drum" + std::to_string(i)).c_str(), {0, kDrumY[i], 0},
              i == 1 ? mesh.drumLight : mesh.drum, {0, 45.0f * static_cast<float>(i), 0});
    }
    loose("Top", {0, kTopY, 0}, mesh.top);
    for (int i = 0; i < 4; ++i) {
        // The merlons stand at 45, 135, 225 and 315 degrees, which leaves the four main directions
        // open, among them +Z, where the gun points at rest.
        const float deg = 45.0f + 90.0f * static_cast<float>(i);
        const float a = deg * ew::mathf::kDeg2Rad;
        // Sine goes to x and cosine to z because the angle is measured from +Z, like a turn about
        // Y. The same deg then makes each merlon face outwards.
        loose(("Merlon" + std::to_string(i)).c_str(),
              {std::sin(a) * 1.12f, kMerlonY, std::cos(a) * 1.12f}, mesh.merlon, {0, deg, 0});
    }
    p.gun = &loose("Gun", kTowerGunAt, mesh.gun)->object();
    // 0.06 past the brass ring's end at 1.12 and on the barrel's axis at y = 0.04, so shots appear
    // outside the mesh.
    p.muzzle = &kit::node(*p.gun, "Muzzle", {0, 0.04f, 1.18f});
    p.animator = &root.addComponent<ModelAnimator>();
    p.animator->addGunFollow(*p.gun, *p.muzzle);
    return p;
}

MechanicalShooterParts buildMechanicalShooter(ew::Object& parent) {
    const WagonMeshes& mesh = wagonMeshes();
    const ew::MaterialPtr& mat = sharedMaterial(Surface::Machine);
    MechanicalShooterParts p;
    ew::Object& root = begin(parent, p, kWagonHeight);
    ew::MeshRenderer& chassis =
        kit::part(root, "Chassis", {0, 0.55f, 0}, mesh.chassis, mat, p.renderers);
    chassis.castShadows = true;
    p.looseParts.push_back(&chassis.object());
    // Created before the loop, which registers the wheels with it one by one.
    p.animator = &root.addComponent<ModelAnimator>();
    for (int i = 0; i < 4; ++i) {
        // The order is front left, front right, hind left, hind right: an even i is on the left
        // (-X), and the first two are at the front. The y equals the radius, so the wheels touch
        // the ground.
        const Vec3 at{i % 2 == 0 ? -0.66f : 0.66f, kWagonWheelRadius, i < 2 ? 0.5f : -0.5f};
        ew::Object& w =
            kit::part(root, "Wheel" + std::to_string(i), at, mesh.wheel, mat, p.renderers).object();
        p.wheels[static_cast<std::size_t>(i)] = &w;
        p.looseParts.push_back(&w);
        p.animator->addWheel(w, kWagonWheelRadius);
    }
    p.gun = &kit::part(root, "Gun", kWagonGunAt, mesh.gun, mat, p.renderers).object();
    p.looseParts.push_back(p.gun);
    p.muzzle = &kit::node(*p.gun, "Muzzle", {0, 0, 1.02f});
    p.animator->addGunFollow(*p.gun, *p.muzzle);
    return p;
}

EnemyBuildingParts buildEnemyBuilding(ew::Object& parent) {
    const FortMeshes& mesh = fortMeshes();
    const ew::MaterialPtr& mat = sharedMaterial(Surface::Fort);
    EnemyBuildingParts p;
    ew::Object& root = begin(parent, p, kFortHeight);
    kit::part(root, "Keep", {}, mesh.keep, mat, p.renderers).castShadows = true;
    p.turret = &kit::part(root, "Turret", kTurretAt, mesh.turret, mat, p.renderers).object();
    // A child of the turret, not of the root, so turning the turret carries the gun and its
    // shooting point along.
    p.gun = &kit::part(*p.turret, "Gun", kFortGunAt, mesh.gun, mat, p.renderers).object();
    p.shootingPoint = &kit::node(*p.gun, "ShootingPoint", {0, 0, 0.86f});
    p.animator = &root.addComponent<ModelAnimator>();
    p.animator->addGunFollow(*p.gun, *p.shootingPoint);
    return p;
}

WallParts buildWall(ew::Object& parent, int columns, int rows) {
    // Zero or negative sizes become 1, so there is at least one block and the wall's height is
    // never zero.
    columns = columns < 1 ? 1 : columns;
    rows = rows < 1 ? 1 : rows;
    const WallMeshes& mesh = wallMeshes();
    const ew::MaterialPtr& mat = sharedMaterial(Surface::Wall);
    WallParts p;
    ew::Object& root = begin(parent, p, static_cast<float>(rows) * kCourse + 0.1f);
    // The wall is centred on x = 0: with 3 columns it runs from -1.5 to 1.5.
    const float left = -0.5f * static_cast<float>(columns);
    // Counts across all rows, so block names are unique and follow the order of looseParts, from
    // the bottom row up.
    int n = 0;
    auto add = [&](float x, float y, const MeshPtr& m) {
        ew::MeshRenderer& r =
            kit::part(root, "Block" + std::to_string(n++), {x, y, 0}, m, mat, p.renderers);
        r.castShadows = true;
        p.looseParts.push_back(&r.object());
    };
    for (int row = 0; row < rows; ++row) {
        const float y = kCourse * (static_cast<float>(row) + 0.5f);
        // With 3 columns an even row has full blocks at -1, 0 and 1. An odd row has halves at
        // -1.25 and 1.25 and full blocks at -0.5 and 0.5, so joints do not line up. A single
        // column always uses full blocks, since an offset row would be just two halves.
        if (row % 2 == 0 || columns == 1) {
            for (int c = 0; c < columns; ++c)
                add(left + 0.5f + static_cast<float>(c), y, mesh.full[(c + row) % 3]);
        } else {
            // Odd courses are offset by half a block, with half blocks at the ends.
            add(left + 0.25f, y, mesh.half);
            // One block fewer than in an even row. The extra 1 gives a block another shade than
            // the two it rests on: in row 1 the first takes index 2 and lies over 0 and 1.
            for (int c = 0; c + 1 < columns; ++c)
                add(left + 1.0f + static_cast<float>(c), y, mesh.full[(c + row + 1) % 3]);
            add(-left - 0.25f, y, mesh.half);
        }
    }
    return p;
}

RampCartParts buildRampCart(ew::Object& parent) {
    const CartMeshes& mesh = cartMeshes();
    const ew::MaterialPtr& mat = sharedMaterial(Surface::Cart);
    RampCartParts p;
    ew::Object& root = begin(parent, p, kCartHeight);
    ew::MeshRenderer& bed = kit::part(root, "Bed", {0, 0.55f, 0}, mesh.bed, mat, p.renderers);
    bed.castShadows = true;
    p.looseParts.push_back(&bed.object());
    p.ram = &kit::part(root, "Ram", kRamAt, mesh.ram, mat, p.renderers).object();
    p.looseParts.push_back(p.ram);
    // A child of the ram, so it stays at the tip when the ram moves.
    p.ramHead = &kit::node(*p.ram, "RamHead", kRamTip);
    p.animator = &root.addComponent<ModelAnimator>();
    for (int i = 0; i < 4; ++i) {
        // Same wheel order as on the mechanical shooter. At x = 0.66 the 0.12 thick wheel begins
        // at 0.6, just outside the side boards, which end at 0.59.
        const Vec3 at{i % 2 == 0 ? -0.66f : 0.66f, kCartWheelRadius, i < 2 ? 0.6f : -0.6f};
        ew::Object& w =
            kit::part(root, "Wheel" + std::to_string(i), at, mesh.wheel, mat, p.renderers).object();
        p.wheels[static_cast<std::size_t>(i)] = &w;
        p.looseParts.push_back(&w);
        p.animator->addWheel(w, kCartWheelRadius);
    }
    return p;
}

MineParts buildMine(ew::Object& parent) {
    const MineMeshes& mesh = mineMeshes();
    MineParts p;
    p.root = &kit::node(parent, "Model");
    kit::part(*p.root, "Body", {}, mesh.body, sharedMaterial(Surface::Mine), p.renderers);
    ew::MeshRenderer& light = kit::part(*p.root, "Light", kMineLightAt, mesh.light,
                                        sharedMaterial(Surface::MineLightOff), p.renderers);
    p.light = &light.object();
    p.animator = &p.root->addComponent<ModelAnimator>();
    // The light starts with the "off" material and the animator gets both, so blinking swaps
    // shared materials and does not edit one that other mines use too.
    p.animator->addBlink(light, sharedMaterial(Surface::MineLightOn),
                         sharedMaterial(Surface::MineLightOff));
    return p;
}

ProjectileParts buildArrow(ew::Object& parent) {
    ProjectileParts p;
    p.root = &kit::node(parent, "Model");
    kit::draw(*p.root, projectileMeshes().arrow, sharedMaterial(Surface::Arrow), p.renderers);
    return p;
}

ProjectileParts buildShell(ew::Object& parent) {
    ProjectileParts p;
    p.root = &kit::node(parent, "Model");
    kit::draw(*p.root, projectileMeshes().shell, sharedMaterial(Surface::Shell), p.renderers);
    return p;
}

ProjectileParts buildFireball(ew::Object& parent, bool trail) {
    const ProjectileMeshes& mesh = projectileMeshes();
    ProjectileParts p;
    p.root = &kit::node(parent, "Model");
    // Core and glow are separate parts because they use different materials, and because only the
    // glow is to pulse.
    kit::part(*p.root, "Core", {}, mesh.fireCore, sharedMaterial(Surface::FireballCore),
              p.renderers);
    ew::Object& glow = kit::part(*p.root, "Glow", {}, mesh.fireGlow,
                                 sharedMaterial(Surface::FireballGlow), p.renderers)
                           .object();
    p.animator = &p.root->addComponent<ModelAnimator>();
    p.animator->addPulse(glow, 0.12f, 5);
    if (trail) {
        // Hung on the root, not on the glow, so the pulse does not reach the emitter. Without a
        // trail p.trail is not assigned here, so callers should check it before use.
        p.trail = &kit::node(*p.root, "Trail").addComponent<ew::ParticleSystem>();
        fireTrail(*p.trail);
    }
    return p;
}

PickupParts buildCoin(ew::Object& parent) {
    PickupParts p;
    p.root = &kit::node(parent, "Model");
    // Spin and bob act on this child, which leaves the root's own transform free for whoever
    // places the coin.
    p.spinner = &kit::part(*p.root, "Spinner", {}, pickupMeshes().coin,
                           sharedMaterial(Surface::Coin), p.renderers)
                     .object();
    p.animator = &p.root->addComponent<ModelAnimator>();
    p.animator->addSpin(*p.spinner, 1.5f);
    p.animator->addBob(*p.spinner);
    return p;
}

PickupParts buildGem(ew::Object& parent) {
    PickupParts p;
    p.root = &kit::node(parent, "Model");
    ew::MeshRenderer& r = kit::part(*p.root, "Spinner", {}, pickupMeshes().gem,
                                    sharedMaterial(Surface::Gem), p.renderers);
    r.castShadows = true;
    p.spinner = &r.object();
    p.animator = &p.root->addComponent<ModelAnimator>();
    p.animator->addSpin(*p.spinner, 0.5f);
    p.animator->addBob(*p.spinner);
    // On the root beside the spinner, so the sparkles neither turn nor bob with the gem.
    p.sparkle = &kit::node(*p.root, "Sparkle").addComponent<ew::ParticleSystem>();
    gemSparkle(*p.sparkle);
    return p;
}

}  // namespace game::models
