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
#include "scenes/EnemyKinds.h"
#include "scenes/LevelScene.h"
#include "scenes/MeleeFeedback.h"
#include "scenes/SceneComponents.h"
#include "scenes/enemies/EnemyPrefabKit.h"
#include "scenes/models/DragonModel.h"
#include "scenes/models/EnemyModels.h"
#include "scenes/models/ModelAnimator.h"

namespace game {

namespace {

using enemy_prefabs::child;
using ew::Object;
using ew::Quat;
using ew::Vec3;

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
    // What the bite and the tail whip do, seen: a swing, and on the enemy hit a flash, a
    // knock and the damage. The bite snaps across the front, the tail sweeps round the back.
    DamageNumbers& numbers = buildDamageNumbers(d.engine());
    addMeleeFeedback(d, *controller.HitColliders.BiteHitbox, &numbers, 2.8f, 1.5f, 55, -55);
    addMeleeFeedback(d, *controller.HitColliders.TailHitBox, &numbers, 3.0f, 0.8f, 100, 260);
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
    const EnemyKindInfo& kind = enemyKindInfo(placement.kind);
    const enemy_prefabs::Settings s(placement);
    s.r.onlyKeys(kind.settings);
    Object& o = e.createObject(kind.name, &levelRoot);
    placeOnTerrain(o, placement, terrain);

    kind.build(o, placement, s, target);
    return o;
}

}  // namespace game
