/*
 * Builds a wall of configurable columns and rows that can blow apart but has no gun.
 */
#include "scenes/enemies/EnemyPrefabKit.h"

#include "enemies/EnemyWallScript.h"
#include "platform/physics/BoxCollider.h"
#include "scenes/models/EnemyModels.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Vec3;

void buildWall(Object& o, const EnemyPlacement& placement, const Settings& s, Object&) {
    o.setTag("Enemy");
    const int cols = s.whole("columns", 6, 1, 20);
    const int rows = s.whole("rows", 3, 1, 8);
    models::WallParts m = models::buildWall(o, cols, rows);
    // The box is one unit wide per column, so the default 6 columns give a width of 6.
    o.addComponent<ew::BoxCollider>(Vec3{static_cast<float>(cols), m.height, 1.0f},
                                    Vec3{0, m.height * 0.5f, 0});
    addEnemyStats(o, placement);
    addDissolve(o, s);
    auto& w = o.addComponent<EnemyWallScript>();
    // Set field by field because setUpBlowApart would also create a coin child.
    w.ObjectsToBlow = looseParts(m.looseParts);
    w.ExplosionParticles = explosionChild(o, m.height * 0.5f);
    w.FlatMaterial = flatMaterial();
}

}  // namespace game::enemy_prefabs
