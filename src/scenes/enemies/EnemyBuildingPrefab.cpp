#include "scenes/enemies/EnemyPrefabKit.h"

#include "enemies/EnemyBuildingsScript.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "scenes/models/EnemyModels.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Vec3;

void buildEnemyBuilding(Object& o, const EnemyPlacement& placement, const Settings& s,
                        Object& target) {
    o.setTag("Enemy");
    models::EnemyBuildingParts m = models::buildEnemyBuilding(o);
    auto& body = o.addComponent<ew::RigidBody>();
    body.setKinematic(true);
    body.setMass(500);
    auto& col = o.addComponent<ew::BoxCollider>(Vec3{4, m.height, 4}, Vec3{0, m.height * 0.5f, 0});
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
}

}  // namespace game::enemy_prefabs
