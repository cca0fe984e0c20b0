#pragma once
// The enemies, their projectiles and the pickups, built from primitives.
//
// Model space: +Z forward (where guns point and carts drive), +Y up, the ground at y = 0.
// Each builder adds children under the given parent and leaves the parent itself alone (its
// tag, colliders and components are the prefab's).
//
// Dive mark: every enemy builder creates "DiveMark" (an empty object at the model's top)
// before anything else, so on a parent that has no children yet it is the first child, which
// is where a dive looks for the height to strike at.
//
// Loose parts are separate children of "Model", none below another, each with its own mesh
// around its own origin: ready for the prefab to give each a rigid body (kinematic until the
// death) and a box collider of its mesh bounds (centre and size). Meshes and materials are made
// once per kind and shared by all copies.
#include <array>
#include <vector>

#include "platform/core/Object.h"

namespace ew {
class MeshRenderer;
class ParticleSystem;
}  // namespace ew

namespace game::models {

class ModelAnimator;

struct EnemyModel {
    ew::Object* diveMark = nullptr;
    ew::Object* root = nullptr;  // "Model": every drawn part is below it; carries the animator
    ModelAnimator* animator = nullptr;
    std::vector<ew::MeshRenderer*> renderers;
    float height = 0;  // m, the model's top above its origin
};

// A hooded archer with a longbow. The bow arm swings from hanging (lowered) to pointing
// forward (raised); ModelAnimator::setAiming, or follow() of the archer's "Alert".
struct ArcherParts : EnemyModel {
    ew::Object* bowArm = nullptr;         // pivots at the shoulder
    ew::Object* ejectionPoint = nullptr;  // in front of the bow, on the bow arm
};
ArcherParts buildArcher(ew::Object& parent);

// A round stone tower with a cannon on top. The gun swings toward where the muzzle was last
// pointed (the muzzle is the shooting point the game turns at each shot).
struct ShootingBuildingParts : EnemyModel {
    ew::Object* gun = nullptr;
    ew::Object* muzzle = nullptr;
    std::vector<ew::Object*> looseParts;  // base, three drums, top, four merlons, the gun
};
ShootingBuildingParts buildShootingBuilding(ew::Object& parent);

// An iron cannon wagon on four wheels; the wheels roll as it drives, the cannon tilts to aim.
struct MechanicalShooterParts : EnemyModel {
    ew::Object* gun = nullptr;
    ew::Object* muzzle = nullptr;
    std::array<ew::Object*, 4> wheels{};
    std::vector<ew::Object*> looseParts;  // chassis, wheels, gun
};
MechanicalShooterParts buildMechanicalShooter(ew::Object& parent);

// A small stone fort with a red-roofed turret and a cannon. It falls as one body, so it has
// no loose parts.
struct EnemyBuildingParts : EnemyModel {
    ew::Object* turret = nullptr;
    ew::Object* gun = nullptr;
    ew::Object* shootingPoint = nullptr;  // at the cannon's mouth, on the gun
};
EnemyBuildingParts buildEnemyBuilding(ew::Object& parent);

// A dry-stone wall of staggered blocks, every block a loose part; columns of 1 m along X and
// rows of 0.6 m, centred on the origin in X.
struct WallParts : EnemyModel {
    std::vector<ew::Object*> looseParts;
};
WallParts buildWall(ew::Object& parent, int columns = 4, int rows = 3);

// A wooden cart behind a spiked shield with an iron-headed ram pointing forward.
struct RampCartParts : EnemyModel {
    ew::Object* ram = nullptr;
    ew::Object* ramHead = nullptr;  // empty, at the ram's tip
    std::array<ew::Object*, 4> wheels{};
    std::vector<ew::Object*> looseParts;  // bed with shield, ram, wheels
};
RampCartParts buildRampCart(ew::Object& parent);

// A spiked round mine with a blinking red light on top (the light swaps between two shared
// materials). Not a dive target, so it has no dive mark.
struct MineParts {
    ew::Object* root = nullptr;
    ew::Object* light = nullptr;
    ModelAnimator* animator = nullptr;
    std::vector<ew::MeshRenderer*> renderers;
};
MineParts buildMine(ew::Object& parent);

// Projectiles and pickups: centred on the parent, flying or facing along +Z.
struct ProjectileParts {
    ew::Object* root = nullptr;
    ModelAnimator* animator = nullptr;    // null where nothing moves
    ew::ParticleSystem* trail = nullptr;  // null unless asked for
    std::vector<ew::MeshRenderer*> renderers;
};
ProjectileParts buildArrow(ew::Object& parent);
ProjectileParts buildShell(ew::Object& parent);
// A glowing ball of fire with flames streaming back; trail adds a world-space ember trail.
ProjectileParts buildFireball(ew::Object& parent, bool trail = true);

struct PickupParts {
    ew::Object* root = nullptr;
    ew::Object* spinner = nullptr;  // spins and bobs; the drawn part
    ModelAnimator* animator = nullptr;
    ew::ParticleSystem* sparkle = nullptr;  // the gem's glints; null on coins
    std::vector<ew::MeshRenderer*> renderers;
};
// A gold coin standing on its edge, spinning.
PickupParts buildCoin(ew::Object& parent);
// The level's goal: a big faceted cyan gem that spins, bobs and glints.
PickupParts buildGem(ew::Object& parent);

}  // namespace game::models
