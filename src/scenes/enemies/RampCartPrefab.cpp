/*
 * Assembles the ram cart enemy on an object that is already placed: the model comes first because
 * the body box needs its height and the death needs its loose parts.
 */
#include "scenes/enemies/EnemyPrefabKit.h"

#include "enemies/RampCartEnemyScript.h"
#include "enemies/RampHitTrigger.h"
#include "platform/physics/BoxCollider.h"
#include "scenes/models/EnemyModels.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Vec3;

void buildRampCart(Object& o, const EnemyPlacement& placement, const Settings& s, Object& target) {
    o.setTag("Enemy");
    models::RampCartParts m = models::buildRampCart(o);
    // Centred at half its height, so the box stands on the object's origin plane.
    o.addComponent<ew::BoxCollider>(Vec3{2, m.height, 3}, Vec3{0, m.height * 0.5f, 0});
    addEnemyStats(o, placement);
    addDissolve(o, s);
    // Spans z 1.2 to 2.4 while the body box ends at 1.5, so the trigger reaches 0.9 m ahead.
    Object& trig = child(o, "HitTrigger", {0, 0.8f, 1.8f});
    auto& box = trig.addComponent<ew::BoxCollider>(Vec3{2.2f, 1.6f, 1.2f});
    box.setTrigger(true);
    box.setHearsBodiesOnly(true);  // it waits for the dragon, not the ground it drives on
    trig.addComponent<RampHitTrigger>();
    auto& cart = o.addComponent<RampCartEnemyScript>();
    cart.target = target;
    cart.Damage = s.whole("Damage", 10, 0, 1000);
    cart.speed = s.num("speed", 5, 0, 50);
    cart.Range = s.num("Range", 10, 0, 200);
    cart.StopDistance = s.num("StopDistance", 2, 0, 50);
    cart.blowSpeed = s.num("blowSpeed", 2, 0, 1000);
    setUpBlowApart(cart, o, placement, m.looseParts, 1);
}

}  // namespace game::enemy_prefabs
