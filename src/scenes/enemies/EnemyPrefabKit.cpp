/*
 * Supplies the pieces the enemy builders put together: stats, dissolve, loose parts, explosion and
 * coin children, and prefabs for the shots. The enemy object must already stand in its place,
 * because the explosion is instantiated from its current position. The explosion and the coin are
 * made ahead of time and left inactive, so they exist before the enemy dies. The two materials are
 * built once and shared, so changing one of them at run time changes it for each enemy holding it.
 */
#include "scenes/enemies/EnemyPrefabKit.h"

#include <cmath>

#include "combat/EnemyStats.h"
#include "enemies/AmmoTriggerScript.h"
#include "enemies/DissolveOnDeath.h"
#include "enemies/EnemyArrowControl.h"
#include "game_state/CoinScript.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/Effects.h"
#include "scenes/models/EnemyModels.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Quat;
using ew::Vec3;

Object& child(Object& parent, const char* name, Vec3 localPosition) {
    // The object is created already parented, so the position set next is read in the parent's
    // space.
    Object& o = parent.engine().createObject(name, &parent);
    o.transform().setLocalPosition(localPosition);
    return o;
}

std::shared_ptr<ew::Material> flatMaterial() {
    // The static is filled on the first call and later calls return the same pointer.
    static const auto m = [] {
        auto mat =
            std::make_shared<ew::Material>(ew::ShaderKind::Unlit, ew::Color{1, 0.95f, 0.9f, 1});
        mat->name = "HitFlash";
        return mat;
    }();
    return m;
}

std::shared_ptr<ew::Material> dissolveMaterial() {
    static const auto m = [] {
        auto mat = std::make_shared<ew::Material>(ew::ShaderKind::Dissolve, ew::Color::white());
        mat->name = "Dissolve";
        mat->setMainTexture(ew::textures::kNoise);
        mat->setFloat(ew::props::kSliceAmount, 0);
        mat->setColor(ew::props::kEdgeColor, ew::Color{1, 0.45f, 0.05f, 1});
        mat->setFloat(ew::props::kEdgeWidth, 0.08f);
        return mat;
    }();
    return m;
}

void addEnemyStats(Object& o, const EnemyPlacement& placement) {
    auto& stats = o.addComponent<EnemyStats>();
    stats.character = Character::Enemy;
    // Current and maximum health start equal, so the enemy begins at full health.
    stats.CurrentHealth = placement.health;
    stats.MaxHealth = placement.health;
    stats.DefencePoints = 2;
    stats.Attack_Damage = 5;
    // The rank number becomes the enum value directly, so reordering EnemyType would change what
    // existing placements mean.
    stats.enemyType = static_cast<EnemyType>(placement.rank);
    stats.XP_RewardForPlayer = placement.xp;
}

// The level file may tune the dissolve within the editor's ranges; a value outside them is
// refused with the entry named.
DissolveOnDeath& addDissolve(Object& o, const Settings& s) {
    auto& dod = o.addComponent<DissolveOnDeath>();
    dod.disolveMaterial = dissolveMaterial();
    // The component's own default is the fallback, so a placement without the key leaves the value
    // as it was.
    dod.DesolveTime = s.num("DesolveTime", dod.DesolveTime, DissolveOnDeath::kDesolveTimeMin,
                            DissolveOnDeath::kDesolveTimeMax);
    dod.SmoothingFactor = s.num("SmoothingFactor", dod.SmoothingFactor,
                                DissolveOnDeath::kSmoothingMin, DissolveOnDeath::kSmoothingMax);
    return dod;
}

std::vector<ew::Ref<Object>> looseParts(const std::vector<Object*>& parts) {
    std::vector<ew::Ref<Object>> out;
    for (Object* p : parts) {
        auto* r = p->getComponent<ew::MeshRenderer>();
        // A part without a mesh has no bounds to measure and gets a half-metre cube.
        Vec3 size{0.5f, 0.5f, 0.5f};
        if (r != nullptr && r->mesh()) {
            const auto& b = r->mesh()->bounds();
            // Each side is at least 0.1, so a plate of 2 by 0.02 by 1 gets a box of 2 by 0.1 by 1
            // rather than a paper-thin one.
            size = {std::fmax(0.1f, b.max.x - b.min.x), std::fmax(0.1f, b.max.y - b.min.y),
                    std::fmax(0.1f, b.max.z - b.min.z)};
        }
        // Tagged like their enemy, so its own shots and the arrows fly through them.
        p->setTag("Enemy");
        // A kinematic body ignores gravity and forces, so the parts hold their place in the model
        // until something releases them.
        auto& body = p->addComponent<ew::RigidBody>();
        body.setKinematic(true);
        body.setMass(20);
        // The box is centred on the mesh's bounds, not its origin: a mesh reaching from y 0 to 2
        // gets its centre at y 1.
        p->addComponent<ew::BoxCollider>(
            size, r != nullptr && r->mesh()
                      ? (r->mesh()->bounds().min + r->mesh()->bounds().max) * 0.5f
                      : Vec3{});
        out.emplace_back(p);
    }
    return out;
}

Object& explosionChild(Object& o, float lift) {
    // The lift is added in world axes, so the explosion sits straight above the foot even when the
    // enemy is tilted.
    Object& fx = o.engine().instantiate(effects::explosion(),
                                        o.transform().position() + Vec3{0, lift, 0}, Quat{}, &o);
    // The copy removes itself; the enemy's own explosion stays until the enemy goes.
    fx.setName("ExplosionParticles");
    effects::addWreckFire(fx);
    fx.setActive(false);
    return fx;
}

// A coin of the flight reaches up to the dragon passing overhead; one on the ground waits to be
// walked over.
float coinReach(const EnemyPlacement& placement) {
    return placement.part == LevelPart::Flight ? 22.0f : 2.5f;
}

// A coin object comes back even when none is wanted, because the result is a reference.
// setUpBlowApart then clears the enemy's link to it, and the renamed object stays behind as an
// inactive child.
Object& coinChild(Object& o, bool wanted, float lift, float reach) {
    Object& coin = child(o, "Coin", {0, lift, 0});
    coin.setLayer(ew::layers::kIgnoreRaycast);
    models::buildCoin(coin);
    auto& col = coin.addComponent<ew::SphereCollider>(reach);
    col.setTrigger(true);
    coin.addComponent<CoinScript>();
    coin.setActive(false);
    if (!wanted)
        coin.setName("NoCoin");
    return coin;
}

ew::Prefab arrowPrefab(int damage) {
    // The damage is captured by value because the builder runs after this function has returned.
    return {"Arrow", [damage](Object& root) {
                root.setLayer(ew::layers::kIgnoreRaycast);
                models::buildArrow(root);
                auto& body = root.addComponent<ew::RigidBody>();
                body.setMass(0.5f);         // the archer's impulse of 25 sends it at 50 m/s
                body.setUseGravity(false);  // arrows fly straight at the dragon above
                auto& col = root.addComponent<ew::CapsuleCollider>(0.12f, 1.0f,
                                                                   ew::CapsuleCollider::Axis::Z);
                col.setTrigger(true);
                auto& trail = root.addComponent<ew::ParticleSystem>();
                trail.emissionRate = 30;
                trail.startSpeed = 0;
                trail.startLifetime = 0.3f;
                trail.startSize = 0.25f;
                trail.startColor = ew::ColorRange{ew::Color{0.9f, 0.9f, 0.8f, 0.6f}};
                // World space leaves each particle where it was emitted. With a start speed of 0,
                // local space would carry them along with the arrow and no streak would form.
                trail.simulationSpace = ew::SimulationSpace::World;
                trail.blend = ew::BlendMode::Alpha;
                auto& arrow = root.addComponent<EnemyArrowControl>();
                arrow.damage = damage;
                arrow.destroyTime = 4;
            }};
}

// With gravity the shell flies in an arc, without it straight. Both values are baked into the
// returned prefab, so each gun can hold shells of its own kind.
ew::Prefab shellPrefab(int damage, bool gravity) {
    return {"Shell", [damage, gravity](Object& root) {
                root.setLayer(ew::layers::kIgnoreRaycast);
                models::buildShell(root);
                auto& body = root.addComponent<ew::RigidBody>();
                body.setMass(2);
                body.setUseGravity(gravity);
                auto& col = root.addComponent<ew::SphereCollider>(0.35f);
                col.setTrigger(true);
                auto& ammo = root.addComponent<AmmoTriggerScript>();
                ammo.damage = damage;
                ammo.Explosion = effects::shellBlast();
            }};
}

}  // namespace game::enemy_prefabs
