#include "scenes/enemies/EnemyPrefabKit.h"

#include "enemies/BuildingShootingScript.h"
#include "platform/physics/BoxCollider.h"
#include "scenes/Effects.h"
#include "scenes/models/EnemyModels.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Vec3;

void buildShootingBuilding(Object& o, const EnemyPlacement& placement, const Settings& s,
                           Object& target) {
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
}

}  // namespace game::enemy_prefabs
