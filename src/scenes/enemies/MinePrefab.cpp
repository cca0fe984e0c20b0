/*
 * Turns an object into a mine: model, trigger sphere, inactive blast and a script holding delay,
 * damage and blast. Placement and target go unused, and no stats are added.
 */
#include "scenes/enemies/EnemyPrefabKit.h"

#include "enemies/MinesTriggerScript.h"
#include "platform/core/Engine.h"
#include "platform/physics/SphereCollider.h"
#include "scenes/Effects.h"
#include "scenes/models/EnemyModels.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Quat;
using ew::Vec3;

void buildMine(Object& o, const EnemyPlacement&, const Settings& s, Object&) {
    o.setLayer(ew::layers::kIgnoreRaycast);
    models::buildMine(o);
    // With the default radius of 2.5 the sphere reaches from 2 below the origin to 3 above it.
    auto& col =
        o.addComponent<ew::SphereCollider>(s.num("radius", 2.5f, 0.5f, 20), Vec3{0, 0.5f, 0});
    col.setTrigger(true);
    Object& blast =
        o.engine().instantiate(effects::shellBlast(), o.transform().position(), Quat{}, &o);
    blast.setName("BlastParticles");
    blast.setActive(false);
    auto& mine = o.addComponent<MinesTriggerScript>();
    mine.timeToBlast = s.num("timeToBlast", 1, 0, 30);
    mine.damage = s.whole("damage", 10, 0, 1000);
    mine.BlastParticles = blast;
}

}  // namespace game::enemy_prefabs
