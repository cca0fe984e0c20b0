#pragma once
// What the builders of the enemy kinds share (scenes/enemies/*Prefab.cpp): the placement's
// settings, the stats every enemy carries, loose parts that blow apart, the coin and
// explosion children, and the shots.
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "scenes/DataReader.h"
#include "scenes/LevelData.h"

namespace ew {
class Material;
}

namespace game {

class DissolveOnDeath;

namespace enemy_prefabs {

// The kind's own entries of a placement ("settings"), checked against its keys on load.
struct Settings {
    DataReader r;
    explicit Settings(const EnemyPlacement& placement)
        : r(placement.settings, placement.file, placement.where + ".settings") {}
    float num(const char* key, float fallback, float lo, float hi) const {
        return r.number(key, fallback, lo, hi);
    }
    int whole(const char* key, int fallback, int lo, int hi) const {
        return r.integer(key, fallback, lo, hi);
    }
    bool flag(const char* key, bool fallback) const { return r.boolean(key, fallback); }
};

ew::Object& child(ew::Object& parent, const char* name, ew::Vec3 localPosition = {});
std::shared_ptr<ew::Material> flatMaterial();
std::shared_ptr<ew::Material> dissolveMaterial();
void addEnemyStats(ew::Object& o, const EnemyPlacement& placement);
DissolveOnDeath& addDissolve(ew::Object& o, const Settings& s);
std::vector<ew::Ref<ew::Object>> looseParts(const std::vector<ew::Object*>& parts);
ew::Object& explosionChild(ew::Object& o, float lift);
float coinReach(const EnemyPlacement& placement);
ew::Object& coinChild(ew::Object& o, bool wanted, float lift, float reach);
ew::Prefab arrowPrefab(int damage);
ew::Prefab shellPrefab(int damage, bool gravity);

// The gun of the kinds that shoot shells (the shooting building, the mechanical shooter, the
// enemy building): what it aims at, its range, delay and shell speed, the shells' damage (an arc
// under gravity or straight) and where they leave.
template <class Gun>
void setUpGun(Gun& gun, const Settings& s, ew::Object& target, bool arc, ew::Object* muzzle) {
    gun.target = target;
    gun.shootingRange = s.num("shootingRange", 10, 0, 200);
    gun.shootingDelay = s.num("shootingDelay", 2, 0.1f, 60);
    gun.arrowSpeed = s.num("arrowSpeed", 2, 0, 200);
    gun.ArrowPrefab = shellPrefab(s.whole("damage", 8, 0, 1000), arc);
    gun.ShootingPoint = muzzle;
}

// The death of a kind that blows apart and reveals its coin: the loose parts, the explosion
// (`lift` m above the foot), the hit flash's material and the coin, when the placement has one.
template <class Enemy>
void setUpBlowApart(Enemy& e, ew::Object& o, const EnemyPlacement& placement,
                    const std::vector<ew::Object*>& parts, float lift) {
    e.ObjectsToBlow = looseParts(parts);
    e.ExplosionParticles = explosionChild(o, lift);
    e.FlatMaterial = flatMaterial();
    e.Coin = coinChild(o, placement.coin, 1.5f, coinReach(placement));
    if (!placement.coin)
        e.Coin.reset();
}

// The builders, one file each, listed with their names and keys in scenes/EnemyKinds.cpp.
// A builder gets the enemy's object (placed, named after its kind), its placement and
// settings, and the dragon of its part to aim at.
using EnemyBuild = void(ew::Object& o, const EnemyPlacement& placement, const Settings& s,
                        ew::Object& target);
EnemyBuild buildArcher, buildShootingBuilding, buildMechanicalShooter, buildEnemyBuilding,
    buildWall, buildRampCart, buildMine;

}  // namespace enemy_prefabs
}  // namespace game
