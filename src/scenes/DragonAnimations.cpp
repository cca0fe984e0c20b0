/*
 * Builds the two dragon state machines, one for flight and one for the ground, as shared read-only
 * controllers. Game code drives them through named parameters: triggers start an action from the
 * resting state, and exit times bring the dragon back to it. Death can be entered from any state
 * and has no way out. The parameter and state names are plain strings, so a rename here must be
 * matched wherever they are set.
 */
#include "scenes/DragonAnimations.h"

#include "dragon/DragonAttackBehavior.h"

namespace game {

namespace {
using ew::Condition;
}

std::shared_ptr<const ew::AnimatorController> topDownDragonAnimations() {
    // Built on the first call and then shared by all callers; the initialisation of a function's
    // static is thread-safe. The const pointer keeps users from changing a machine that others
    // share.
    static const auto controller = [] {
        auto c = std::make_shared<ew::AnimatorController>("TopDownDragon");
        for (const char* t : {"React", "deathTrigger", "flyBreatheFire", "flyDive", "flyAttack"}) {
            c->addTrigger(t);
        }
        c->addInt("reactionID");
        c->addInt("death");
        auto& fly = c->addState("Fly", 1.0f, true);
        auto& breathe = c->addState("BreatheFire", 0.5f, false);
        auto& dive = c->addState("Dive", 0.6f, true);
        auto& strike = c->addState("DiveAttack", 0.8f, false);
        auto& react = c->addState("React", 0.4f, false);
        auto& death = c->addState("Death", 1.5f, false);
        c->setDefaultState(fly);
        c->addAnyStateTransition(death).when(Condition::trigger("deathTrigger"));
        c->addTransition(fly, breathe).when(Condition::trigger("flyBreatheFire"));
        c->addTransition(breathe, fly).withExitTime(1.0f);
        // The dive is in two steps. Dive loops until "flyAttack" arrives, so its length is set by
        // the game and not by the clip; DiveAttack then plays once and returns to Fly.
        c->addTransition(fly, dive).when(Condition::trigger("flyDive"));
        c->addTransition(dive, strike).when(Condition::trigger("flyAttack"));
        c->addTransition(strike, fly).withExitTime(1.0f);
        // Reactions start from Fly only, so a hit cannot cut short a breath or a dive.
        c->addTransition(fly, react).when(Condition::trigger("React"));
        c->addTransition(react, fly).withExitTime(1.0f);
        return c;
    }();
    return controller;
}

std::shared_ptr<const ew::AnimatorController> groundDragonAnimations() {
    static const auto controller = [] {
        auto c = std::make_shared<ew::AnimatorController>("GroundDragon");
        c->addFloat("locomotion");
        c->addFloat("sideway");
        c->addTrigger("Attack");
        c->addInt("AttackID");
        c->addTrigger("React");
        c->addInt("reactionID");
        c->addInt("death");
        c->addTrigger("deathTrigger");
        c->addBool("leave");
        // The walk carries the dragon: forward and backward with "locomotion".
        auto& walk = c->addState("Locomotion", 1.0f, true)
                         .withBlend("sideway", "locomotion",
                                    {{{0, -1}, {0, 0, -kGroundWalkSpeed * 0.5f}},
                                     {{0, 0}, {0, 0, 0}},
                                     {{0, 1}, {0, 0, kGroundWalkSpeed}}});
        auto& bite = c->addState("Bite", 0.7f, false);
        bite.addBehaviour<DragonAttackBehavior>();
        auto& breath = c->addState("FireBreath", 1.6f, false);
        breath.addBehaviour<DragonAttackBehavior>();
        auto& tail = c->addState("TailWhip", 0.9f, false);
        tail.addBehaviour<DragonAttackBehavior>();
        auto& react = c->addState("React", 0.4f, false);
        auto& death = c->addState("Death", 1.5f, false);
        auto& flyAway = c->addState("FlyAway", 1.0f, true);
        c->setDefaultState(walk);
        c->addAnyStateTransition(death).when(Condition::trigger("deathTrigger"));
        // A bool, unlike the triggers, stays set until it is changed, so the request to leave is
        // not used up by a transition.
        c->addAnyStateTransition(flyAway).when(Condition::isTrue("leave"));
        // The order gives the meaning of "AttackID": 1 is Bite, 2 is FireBreath, 3 is TailWhip.
        // Reordering the array changes which attack an id starts.
        const ew::AnimatorState* attacks[] = {&bite, &breath, &tail};
        for (int id = 1; id <= 3; ++id) {
            // Both conditions are needed: the trigger says when to attack, the id says which
            // attack. Attacks start from the walk only, so one cannot break into another.
            c->addTransition(walk, *attacks[id - 1])
                .when(Condition::trigger("Attack"))
                .when(Condition::equals("AttackID", id));
            c->addTransition(*attacks[id - 1], walk).withExitTime(1.0f);
        }
        c->addTransition(walk, react).when(Condition::trigger("React"));
        c->addTransition(react, walk).withExitTime(1.0f);
        return c;
    }();
    return controller;
}

}  // namespace game
