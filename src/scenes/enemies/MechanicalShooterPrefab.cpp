/*
 * Assembles the mechanical shooter from its model, collider, stats and dissolve, then adds the AI
 * script. That component has to exist before the gun and the blow-apart setup, since both fill in
 * its fields.
 */
#include "scenes/enemies/EnemyPrefabKit.h"

#include "enemies/MechanicalAIShooting.h"
#include "platform/physics/BoxCollider.h"
#include "scenes/models/EnemyModels.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Vec3;

void buildMechanicalShooter(Object& o, const EnemyPlacement& placement, const Settings& s,
                            Object& target) {
    o.setTag("Enemy");
    models::MechanicalShooterParts m = models::buildMechanicalShooter(o);
    o.addComponent<ew::BoxCollider>(Vec3{2.2f, m.height, 3}, Vec3{0, m.height * 0.5f, 0});
    addEnemyStats(o, placement);
    addDissolve(o, s);
    auto& ms = o.addComponent<MechanicalAIShooting>();
    // Its shot leaves 20 degrees above the line to the dragon: an arc under gravity.
    setUpGun(ms, s, target, true, m.muzzle);
    ms.StopingDistance = s.num("StopingDistance", 5, 0, 200);
    ms.TranslationSpeed = s.num("TranslationSpeed", 2, 0, 50);
    // Without an isFixed entry the level part decides: true in the flight part, false elsewhere.
    ms.isFixed = s.flag("isFixed", placement.part == LevelPart::Flight);
    setUpBlowApart(ms, o, placement, m.looseParts, 1);
}

}  // namespace game::enemy_prefabs
