/*
 * Assembles the shooting building, then arms its script with a gun whose shells ignore gravity and
 * fly straight, plus a muzzle flash.
 */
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
    b.blowSpeed = s.num("blowSpeed", 2, 0, 1000);
    setUpGun(b, s, target, false, m.muzzle);
    b.MuzzleFlash = effects::muzzleFlash();
    // Half the model's height places the explosion at the middle of the building instead of near
    // its foot.
    setUpBlowApart(b, o, placement, m.looseParts, m.height * 0.5f);
}

}  // namespace game::enemy_prefabs
