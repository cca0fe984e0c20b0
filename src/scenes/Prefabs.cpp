#include "scenes/Prefabs.h"

#include <cmath>

#include "combat/EnemyStats.h"
#include "combat/PlayerStats.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonController.h"
#include "dragon/DragonFireScript.h"
#include "dragon/EventSystemManager.h"
#include "dragon/PlayerHitBoxTrigger.h"
#include "dragon/TapToShootScript.h"
#include "dragon/TopDownController.h"
#include "enemies/AmmoTriggerScript.h"
#include "enemies/ArcherEnemyController.h"
#include "enemies/BuildingShootingScript.h"
#include "enemies/DissolveOnDeath.h"
#include "enemies/EnemyArrowControl.h"
#include "enemies/EnemyBuildingsScript.h"
#include "enemies/EnemyWallScript.h"
#include "enemies/MechanicalAIShooting.h"
#include "enemies/MinesTriggerScript.h"
#include "enemies/RampCartEnemyScript.h"
#include "enemies/RampHitTrigger.h"
#include "game_state/CoinScript.h"
#include "game_state/GameConstants.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/motion/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/ControlsLook.h"
#include "scenes/DiveSwoop.h"
#include "scenes/DragonAnimations.h"
#include "scenes/Effects.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneComponents.h"
#include "scenes/models/DragonModel.h"
#include "scenes/models/EnemyModels.h"
#include "scenes/models/ModelAnimator.h"

namespace game {

namespace {

using ew::Object;
using ew::Quat;
using ew::Vec3;

Object& child(Object& parent, const char* name, Vec3 localPosition = {}) {
    Object& o = parent.engine().createObject(name, &parent);
    o.transform().setLocalPosition(localPosition);
    return o;
}

ew::BoxCollider& hitBox(Object& parent, const char* name, Vec3 at, Vec3 size, int damage) {
    Object& o = child(parent, name, at);
    auto& box = o.addComponent<ew::BoxCollider>(size);
    box.setTrigger(true);
    box.setEnabled(false);
    o.addComponent<PlayerHitBoxTrigger>().Damage = damage;
    return box;
}

void makeKinematicBody(Object& o) {
    auto& body = o.addComponent<ew::RigidBody>();
    body.setKinematic(true);
    body.setUseGravity(false);
}

// Base stats of the dragon before level scaling: 100 health grows to 150 at level 1 and 350
// at level 5.
void addDragonStats(Object& o) {
    auto& stats = o.addComponent<PlayerStats>();
    stats.character = Character::Player;
    stats.CurrentHealth = 100;
    stats.MaxHealth = 100;
    stats.DefencePoints = 5;
    stats.Attack_Damage = 5;
}

const ew::Prefab& fireballPrefab() {
    static const ew::Prefab p{"Fireball", [](Object& root) {
                                  root.setLayer(ew::layers::kIgnoreRaycast);
                                  models::buildFireball(root);
                                  root.addComponent<ew::SphereCollider>(0.8f);
                                  auto& body = root.addComponent<ew::RigidBody>();
                                  body.setUseGravity(false);
                                  body.setMass(0.5f);
                                  // It flies as its script moves it: a graze of the dragon's
                                  // own body at the mouth must neither spin nor push it, yet it
                                  // stays simulated, so that it meets the ground and the enemies.
                                  body.setConstraints(ew::freeze::kRotation);
                                  body.setDrag(1.0f / ew::Time::kFixedDeltaTime);
                                  auto& fire = root.addComponent<DragonFireScript>();
                                  fire.ExplosionParticles = effects::fireballBurst();
                                  // Per frame: slow enough that a burst never skips the ground
                                  // between two physics steps.
                                  fire.speed = 0.6f;
                                  fire.Damage = 10;
                                  fire.Range = 5;
                              }};
    return p;
}

std::shared_ptr<ew::Material> flatMaterial() {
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

}  // namespace

// ---- dragons ----

Object& buildTopDownDragon(Object& parent, const LevelHud& hud) {
    ew::Engine& e = parent.engine();
    Object& d = child(parent, "TDDragon");
    d.setTag("Player");
    d.setLayer(ew::layers::kIgnoreRaycast);  // the aiming rays pass the dragon itself
    addDragonStats(d);
    auto& anim = d.addComponent<ew::Animator>(topDownDragonAnimations());
    auto& follower = d.addComponent<ew::PathFollower>();
    follower.turnSpeed = 90;
    const auto& levels = levelCatalog();
    const int li = GameConstants::levelIndex;
    if (li >= 0 && li < static_cast<int>(levels.size())) {
        follower.speed = levels[static_cast<std::size_t>(li)].flightSpeed;
    }
    makeKinematicBody(d);
    // The body a shot must hit: as wide as the wings, so aimed shots can find a flying dragon.
    d.addComponent<ew::CapsuleCollider>(1.8f, 5.0f, ew::CapsuleCollider::Axis::Z);
    d.addComponent<TopDownController>().Anim = anim;

    // The dive moves this child's height; the path follower keeps the parent on the path.
    Object& rig = child(d, "DiveRig");
    rig.setLayer(ew::layers::kIgnoreRaycast);
    // The drawn dragon on a pivot of its own, so the dive can pitch it into a swoop.
    Object& body = child(rig, "Body");
    body.setLayer(ew::layers::kIgnoreRaycast);
    models::DragonParts model = models::buildDragon(body);
    rig.addComponent<DiveSwoop>().body = body;
    if (model.animator != nullptr)
        model.animator->setFlapping(true);
    // The sensor looks down and ahead: the path carries the dragon on while it drops, so an
    // enemy found some 10 to 15 m ahead is right below when the strike begins.
    auto& sensor = rig.addComponent<ew::BoxCollider>(Vec3{8, 15, 14}, Vec3{0, -8.5f, 11});
    sensor.setTrigger(true);
    auto& dive = rig.addComponent<DiveAttackScript>();
    dive.Anim = anim;
    // Long enough that the strike stays on an enemy it passes over for about a second.
    dive.HitBox = hitBox(rig, "DiveHitBox", {0, -1, 1.5f}, {5, 3.5f, 8}, 12);
    auto& gate = rig.addComponent<DiveSensorGate>();
    gate.dive = dive;
    gate.sensor = sensor;

    Object* mouth = model.mouth != nullptr ? model.mouth : &child(rig, "Mouth", {0, 0.5f, 1.6f});
    Object& shootingPoint = child(*mouth, "ShootingPoint");
    Object& charge = child(shootingPoint, "BigFireBall", {0, 0, 0.4f});
    models::buildFireball(charge, false);
    charge.transform().setLocalScale({0.5f, 0.5f, 0.5f});
    charge.setActive(false);

    // The breath: a flame with a hit box along the shooting point's forward axis.
    Object& flame = child(shootingPoint, "DragonFire");
    flame.setLayer(ew::layers::kIgnoreRaycast);
    effects::addFlame(flame, 9);
    auto& flameBox = flame.addComponent<ew::BoxCollider>(Vec3{2.5f, 2.5f, 18}, Vec3{0, 0, 9});
    flameBox.setTrigger(true);
    flame.addComponent<PlayerHitBoxTrigger>().Damage = 4;
    flame.setActive(false);

    auto* relay = hud.groundArea ? hud.groundArea->getComponent<EventSystemManager>() : nullptr;
    if (relay == nullptr && hud.groundArea)
        relay = &hud.groundArea->addComponent<EventSystemManager>();

    auto& tap = d.addComponent<TapToShootScript>();
    tap.ESM = relay;
    tap.ShootingPoint = shootingPoint;
    tap.FireBall = fireballPrefab();
    tap.BigFireBall = charge;

    auto& breath = d.addComponent<DragToBreatheFireScript>();
    breath.FireButton = hud.fireButton;
    breath.OriginalFire = sprites::kFireOff;
    breath.PressedFire = sprites::kFireOn;
    breath.ESM = relay;
    breath.ShootingPoint = shootingPoint;
    breath.DragonFire = flame;
    breath.FireMeter = hud.fireMeter;
    auto& look = d.addComponent<FireButtonLook>();
    look.breath = breath;
    look.icon = hud.fireButton;
    look.backing = hud.fireBacking;
    look.label = hud.fireLabel;

    ew::Ref<DragToBreatheFireScript> breathRef(breath);
    if (ew::ui::Image* fire = hud.fireButton.get()) {
        if (auto* b = fire->object().getComponent<ew::ui::Button>()) {
            b->onClick.addListener([breathRef] {
                if (breathRef)
                    breathRef->ToggleFireButton();
            });
        }
    }
    ew::Ref<DiveAttackScript> diveRef(dive);
    if (ew::ui::Button* b = hud.diveButton.get()) {
        b->onClick.addListener([diveRef] {
            if (diveRef)
                diveRef->DiveAttack();
        });
    }
    (void)e;
    return d;
}

Object& buildGroundDragon(Object& parent, const LevelHud& hud) {
    Object& d = child(parent, "TPSDragon");
    d.setTag("Player");
    d.setLayer(ew::layers::kIgnoreRaycast);
    addDragonStats(d);
    auto& anim = d.addComponent<ew::Animator>(groundDragonAnimations());
    anim.applyRootMotion = true;
    makeKinematicBody(d);
    // Down to the ground: enemies aim at the dragon's feet, and a shot that reaches them hits.
    d.addComponent<ew::CapsuleCollider>(1.0f, 3.6f, ew::CapsuleCollider::Axis::Z,
                                        Vec3{0, 0.95f, 0});

    Object& modelRoot = child(d, "Model");
    models::DragonLook look;
    look.folded = true;
    look.wingspan = 3.0f;
    models::DragonParts model = models::buildDragon(modelRoot, look);
    if (model.animator != nullptr)
        model.animator->follow(&anim);

    auto& controller = d.addComponent<DragonController>();
    controller.Anim = anim;
    // Tall enough to reach an enemy a little up or down a slope: the dragon stays upright.
    controller.HitColliders.BiteHitbox =
        hitBox(d, "BiteHitbox", {0, 1.4f, 2.6f}, {2.6f, 3.6f, 2.6f}, 6);
    controller.HitColliders.TailHitBox = hitBox(d, "TailHitBox", {0, 1.0f, -2.6f}, {4.5f, 3, 3}, 5);
    controller.HitColliders.fireBreathTrigger =
        hitBox(d, "FireBreathTrigger", {0, 1.6f, 6}, {3.4f, 5, 9}, 4);
    Object* mouth = model.mouth != nullptr ? model.mouth : &child(d, "Mouth", {0, 1.5f, 2});
    Object& flame = child(*mouth, "FireBreath");
    effects::addFlame(flame, 5);
    flame.setActive(false);
    controller.FireBreatheParticles = flame;

    auto& follow = d.addComponent<GroundFollower>();
    follow.controller = controller;

    ew::Ref<DragonController> c(controller);
    auto bind = [&c](const ew::Ref<ew::ui::Button>& button, void (DragonController::*op)()) {
        if (ew::ui::Button* b = button.get()) {
            b->onClick.addListener([c, op] {
                if (DragonController* dc = c.get())
                    (dc->*op)();
            });
        }
    };
    bind(hud.biteButton, &DragonController::Bite);
    bind(hud.tailButton, &DragonController::TailWhip);
    bind(hud.breathButton, &DragonController::fireBreath);
    return d;
}

// ---- enemies ----

namespace {

struct Settings {
    DataReader r;
    Settings(const EnemyPlacement& placement)
        : r(placement.settings, placement.file, placement.where + ".settings") {}
    float num(const char* key, float fallback, float lo, float hi) const {
        return r.number(key, fallback, lo, hi);
    }
    int whole(const char* key, int fallback, int lo, int hi) const {
        return r.integer(key, fallback, lo, hi);
    }
    bool flag(const char* key, bool fallback) const { return r.boolean(key, fallback); }
};

void addEnemyStats(Object& o, const EnemyPlacement& placement) {
    auto& stats = o.addComponent<EnemyStats>();
    stats.character = Character::Enemy;
    stats.CurrentHealth = placement.health;
    stats.MaxHealth = placement.health;
    stats.DefencePoints = 2;
    stats.Attack_Damage = 5;
    stats.enemyType = static_cast<EnemyType>(placement.rank);
    stats.XP_RewardForPlayer = placement.xp;
}

// The level file may tune the dissolve within the editor's ranges; a value outside them is
// refused with the entry named.
DissolveOnDeath& addDissolve(Object& o, const Settings& s) {
    auto& dod = o.addComponent<DissolveOnDeath>();
    dod.disolveMaterial = dissolveMaterial();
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
        Vec3 size{0.5f, 0.5f, 0.5f};
        if (r != nullptr && r->mesh()) {
            const auto& b = r->mesh()->bounds();
            size = {std::fmax(0.1f, b.max.x - b.min.x), std::fmax(0.1f, b.max.y - b.min.y),
                    std::fmax(0.1f, b.max.z - b.min.z)};
        }
        // Tagged like their enemy, so its own shots and the arrows fly through them.
        p->setTag("Enemy");
        auto& body = p->addComponent<ew::RigidBody>();
        body.setKinematic(true);
        body.setMass(20);
        p->addComponent<ew::BoxCollider>(
            size, r != nullptr && r->mesh()
                      ? (r->mesh()->bounds().min + r->mesh()->bounds().max) * 0.5f
                      : Vec3{});
        out.emplace_back(p);
    }
    return out;
}

Object& explosionChild(Object& o, float lift) {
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
                trail.simulationSpace = ew::SimulationSpace::World;
                trail.blend = ew::BlendMode::Alpha;
                auto& arrow = root.addComponent<EnemyArrowControl>();
                arrow.damage = damage;
                arrow.destroyTime = 4;
            }};
}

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

void placeOnTerrain(Object& o, const EnemyPlacement& placement, const Terrain& terrain) {
    Vec3 p = placement.position;
    if (std::isnan(p.y))
        p.y = terrain.heightAt(p.x, p.z);
    o.transform().setPosition(p);
    o.transform().setRotation(Quat::euler(0, placement.yaw, 0));
}

}  // namespace

Object& spawnEnemy(Object& levelRoot, const EnemyPlacement& placement, const Terrain& terrain,
                   Object& target) {
    ew::Engine& e = levelRoot.engine();
    const Settings s(placement);
    Object& o = e.createObject(enemyKindName(placement.kind), &levelRoot);
    placeOnTerrain(o, placement, terrain);

    switch (placement.kind) {
        case EnemyKind::Archer: {
            s.r.onlyKeys({"alertRange", "dangerZone", "firstShootTime", "ShootInterval", "damage",
                          "detect", "DesolveTime", "SmoothingFactor"});
            o.setTag("Enemy");
            models::ArcherParts m = models::buildArcher(o);
            o.addComponent<ew::BoxCollider>(Vec3{1.0f, m.height, 1.0f},
                                            Vec3{0, m.height * 0.5f, 0});
            addEnemyStats(o, placement);
            addDissolve(o, s);
            auto controller = std::make_shared<ew::AnimatorController>("Archer");
            controller->addBool("Alert");
            controller->addTrigger("Shoot");
            controller->addBool("Died");
            auto& idle = controller->addState("Idle");
            auto& aim = controller->addState("Aim");
            auto& died = controller->addState("Died", 1.0f, false);
            controller->addTransition(idle, aim).when(ew::Condition::isTrue("Alert"));
            controller->addTransition(aim, idle).when(ew::Condition::isFalse("Alert"));
            controller->addAnyStateTransition(died).when(ew::Condition::isTrue("Died"));
            auto& anim = o.addComponent<ew::Animator>(controller);
            if (m.animator != nullptr)
                m.animator->follow(&anim);
            auto& archer = o.addComponent<ArcherEnemyController>();
            archer.target = target;
            archer.detect = s.flag("detect", true);
            archer.alertRange = s.num("alertRange", 0, 0, 200);
            archer.dangerZone = s.num("dangerZone", 0, 0, 200);
            archer.firstShootTime = s.num("firstShootTime", 1, 0, 30);
            archer.ShootInterval = s.num("ShootInterval", 3, 0.1f, 60);
            archer.animator = anim;
            archer.arrows = arrowPrefab(s.whole("damage", 5, 0, 1000));
            archer.ejectionPoint = m.ejectionPoint;
            break;
        }
        case EnemyKind::ShootingBuilding: {
            s.r.onlyKeys({"shootingRange", "shootingDelay", "arrowSpeed", "damage", "blowSpeed",
                          "DesolveTime", "SmoothingFactor"});
            o.setTag("Enemy");
            models::ShootingBuildingParts m = models::buildShootingBuilding(o);
            o.addComponent<ew::BoxCollider>(Vec3{3, m.height, 3}, Vec3{0, m.height * 0.5f, 0});
            addEnemyStats(o, placement);
            addDissolve(o, s);
            auto& b = o.addComponent<BuildingShootingScript>();
            b.target = target;
            b.ObjectsToBlow = looseParts(m.looseParts);
            b.blowSpeed = s.num("blowSpeed", 2, 0, 1000);
            b.shootingRange = s.num("shootingRange", 10, 0, 200);
            b.shootingDelay = s.num("shootingDelay", 2, 0.1f, 60);
            b.arrowSpeed = s.num("arrowSpeed", 2, 0, 200);
            b.ArrowPrefab = shellPrefab(s.whole("damage", 8, 0, 1000), false);
            b.ShootingPoint = m.muzzle;
            b.MuzzleFlash = effects::muzzleFlash();
            b.ExplosionParticles = explosionChild(o, m.height * 0.5f);
            b.FlatMaterial = flatMaterial();
            b.Coin = coinChild(o, placement.coin, 1.5f, coinReach(placement));
            if (!placement.coin)
                b.Coin.reset();
            break;
        }
        case EnemyKind::MechanicalShooter: {
            s.r.onlyKeys({"shootingRange", "shootingDelay", "arrowSpeed", "damage",
                          "StopingDistance", "TranslationSpeed", "isFixed", "DesolveTime",
                          "SmoothingFactor"});
            o.setTag("Enemy");
            models::MechanicalShooterParts m = models::buildMechanicalShooter(o);
            o.addComponent<ew::BoxCollider>(Vec3{2.2f, m.height, 3}, Vec3{0, m.height * 0.5f, 0});
            addEnemyStats(o, placement);
            addDissolve(o, s);
            auto& ms = o.addComponent<MechanicalAIShooting>();
            ms.target = target;
            ms.ObjectsToBlow = looseParts(m.looseParts);
            ms.shootingRange = s.num("shootingRange", 10, 0, 200);
            ms.shootingDelay = s.num("shootingDelay", 2, 0.1f, 60);
            ms.arrowSpeed = s.num("arrowSpeed", 2, 0, 200);
            // Its shot leaves 20 degrees above the line to the dragon: an arc under gravity.
            ms.ArrowPrefab = shellPrefab(s.whole("damage", 8, 0, 1000), true);
            ms.ShootingPoint = m.muzzle;
            ms.StopingDistance = s.num("StopingDistance", 5, 0, 200);
            ms.TranslationSpeed = s.num("TranslationSpeed", 2, 0, 50);
            ms.isFixed = s.flag("isFixed", placement.part == LevelPart::Flight);
            ms.ExplosionParticles = explosionChild(o, 1);
            ms.FlatMaterial = flatMaterial();
            ms.Coin = coinChild(o, placement.coin, 1.5f, coinReach(placement));
            if (!placement.coin)
                ms.Coin.reset();
            break;
        }
        case EnemyKind::EnemyBuilding: {
            s.r.onlyKeys({"shootingRange", "shootingDelay", "arrowSpeed", "damage"});
            o.setTag("Enemy");
            models::EnemyBuildingParts m = models::buildEnemyBuilding(o);
            auto& body = o.addComponent<ew::RigidBody>();
            body.setKinematic(true);
            body.setMass(500);
            auto& col =
                o.addComponent<ew::BoxCollider>(Vec3{4, m.height, 4}, Vec3{0, m.height * 0.5f, 0});
            addEnemyStats(o, placement);
            auto& eb = o.addComponent<EnemyBuildingsScript>();
            eb.rb = body;
            eb.col = col;
            eb.target = target;
            eb.shootingRange = s.num("shootingRange", 10, 0, 200);
            eb.shootingDelay = s.num("shootingDelay", 2, 0.1f, 60);
            eb.arrowSpeed = s.num("arrowSpeed", 2, 0, 200);
            eb.ArrowPrefab = shellPrefab(s.whole("damage", 8, 0, 1000), true);
            eb.ShootingPoint = m.shootingPoint;
            break;
        }
        case EnemyKind::Wall: {
            s.r.onlyKeys({"columns", "rows", "DesolveTime", "SmoothingFactor"});
            o.setTag("Enemy");
            const int cols = s.whole("columns", 6, 1, 20);
            const int rows = s.whole("rows", 3, 1, 8);
            models::WallParts m = models::buildWall(o, cols, rows);
            o.addComponent<ew::BoxCollider>(Vec3{static_cast<float>(cols), m.height, 1.0f},
                                            Vec3{0, m.height * 0.5f, 0});
            addEnemyStats(o, placement);
            addDissolve(o, s);
            auto& w = o.addComponent<EnemyWallScript>();
            w.ObjectsToBlow = looseParts(m.looseParts);
            w.ExplosionParticles = explosionChild(o, m.height * 0.5f);
            w.FlatMaterial = flatMaterial();
            break;
        }
        case EnemyKind::RampCart: {
            s.r.onlyKeys({"Damage", "speed", "Range", "StopDistance", "blowSpeed", "DesolveTime",
                          "SmoothingFactor"});
            o.setTag("Enemy");
            models::RampCartParts m = models::buildRampCart(o);
            o.addComponent<ew::BoxCollider>(Vec3{2, m.height, 3}, Vec3{0, m.height * 0.5f, 0});
            addEnemyStats(o, placement);
            addDissolve(o, s);
            Object& trig = child(o, "HitTrigger", {0, 0.8f, 1.8f});
            auto& box = trig.addComponent<ew::BoxCollider>(Vec3{2.2f, 1.6f, 1.2f});
            box.setTrigger(true);
            trig.addComponent<RampHitTrigger>();
            auto& cart = o.addComponent<RampCartEnemyScript>();
            cart.target = target;
            cart.Damage = s.whole("Damage", 10, 0, 1000);
            cart.speed = s.num("speed", 5, 0, 50);
            cart.Range = s.num("Range", 10, 0, 200);
            cart.StopDistance = s.num("StopDistance", 2, 0, 50);
            cart.blowSpeed = s.num("blowSpeed", 2, 0, 1000);
            cart.ObjectsToBlow = looseParts(m.looseParts);
            cart.ExplosionParticles = explosionChild(o, 1);
            cart.FlatMaterial = flatMaterial();
            cart.Coin = coinChild(o, placement.coin, 1.5f, coinReach(placement));
            if (!placement.coin)
                cart.Coin.reset();
            break;
        }
        case EnemyKind::Mine: {
            s.r.onlyKeys({"timeToBlast", "damage", "radius"});
            o.setLayer(ew::layers::kIgnoreRaycast);
            models::buildMine(o);
            auto& col = o.addComponent<ew::SphereCollider>(s.num("radius", 2.5f, 0.5f, 20),
                                                           Vec3{0, 0.5f, 0});
            col.setTrigger(true);
            Object& blast =
                e.instantiate(effects::shellBlast(), o.transform().position(), Quat{}, &o);
            blast.setName("BlastParticles");
            blast.setActive(false);
            auto& mine = o.addComponent<MinesTriggerScript>();
            mine.timeToBlast = s.num("timeToBlast", 1, 0, 30);
            mine.damage = s.whole("damage", 10, 0, 1000);
            mine.BlastParticles = blast;
            break;
        }
    }
    return o;
}

}  // namespace game
