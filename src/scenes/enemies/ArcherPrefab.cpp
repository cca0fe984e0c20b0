/*
 * Equips an object as an archer: model, collider, stats, dissolve effect, animation states and the
 * controller that shoots. The model comes first, because the collider uses its height and the
 * controller its ejection point. The controller gets the Animator made here, and the model's own
 * animator follows that same one.
 */
#include "scenes/enemies/EnemyPrefabKit.h"

#include "enemies/ArcherEnemyController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/BoxCollider.h"
#include "scenes/models/EnemyModels.h"
#include "scenes/models/ModelAnimator.h"

namespace game::enemy_prefabs {

using ew::Object;
using ew::Vec3;

void buildArcher(Object& o, const EnemyPlacement& placement, const Settings& s, Object& target) {
    o.setTag("Enemy");
    models::ArcherParts m = models::buildArcher(o);
    // Centred at half the height so the box stands on the object's origin: a model 2 high is
    // covered from 0 to 2.
    o.addComponent<ew::BoxCollider>(Vec3{1.0f, m.height, 1.0f}, Vec3{0, m.height * 0.5f, 0});
    addEnemyStats(o, placement);
    addDissolve(o, s);
    auto controller = std::make_shared<ew::AnimatorController>("Archer");
    controller->addBool("Alert");
    controller->addTrigger("Shoot");
    controller->addBool("Died");
    auto& idle = controller->addState("Idle");
    auto& aim = controller->addState("Aim");
    auto& died = controller->addState("Died", 1.0f, false);
    controller->addTransition(idle, aim).when(ew::Condition::isTrue("Alert"));
    controller->addTransition(aim, idle).when(ew::Condition::isFalse("Alert"));
    // Death can interrupt both idling and aiming, and no transition leads out of it.
    controller->addAnyStateTransition(died).when(ew::Condition::isTrue("Died"));
    auto& anim = o.addComponent<ew::Animator>(controller);
    if (m.animator != nullptr)
        m.animator->follow(&anim);
    auto& archer = o.addComponent<ArcherEnemyController>();
    archer.target = target;
    archer.detect = s.flag("detect", true);
    archer.alertRange = s.num("alertRange", 0, 0, 200);
    archer.dangerZone = s.num("dangerZone", 0, 0, 200);
    archer.firstShootTime = s.num("firstShootTime", 1, 0, 30);
    // The lower bound of 0.1 keeps the interval above zero whatever the settings say.
    archer.ShootInterval = s.num("ShootInterval", 3, 0.1f, 60);
    archer.animator = anim;
    // The damage is passed to the arrow prefab, not to the controller.
    archer.arrows = arrowPrefab(s.whole("damage", 5, 0, 1000));
    archer.ejectionPoint = m.ejectionPoint;
}

}  // namespace game::enemy_prefabs
