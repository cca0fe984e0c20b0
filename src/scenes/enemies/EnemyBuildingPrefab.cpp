/*
 * Assembles the enemy building: a tagged model with a kinematic body, a box collider and stats,
 * then a script that is handed both and given an arcing gun.
 */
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
    // Raising the centre by half the height puts the box's bottom at the origin: a height of 6
    // spans 0 to 6.
    auto& col = o.addComponent<ew::BoxCollider>(Vec3{4, m.height, 4}, Vec3{0, m.height * 0.5f, 0});
    addEnemyStats(o, placement);
    auto& eb = o.addComponent<EnemyBuildingsScript>();
    eb.rb = body;
    eb.col = col;
    setUpGun(eb, s, target, true, m.shootingPoint);
}

}  // namespace game::enemy_prefabs
