/*
 * Tests when an animator leaves one state for another and what it tells the behaviours on the way.
 * Each fixture builds a small controller whose transitions carry conditions, an exit time or a
 * fade; the tests then set parameters, step frames and compare the current state and the journal
 * of enter and exit calls. Triggers link many of the cases: they stay set over any number of
 * frames until a transition uses them. Frame counts are chosen so that state times land exactly on
 * exit times, and the order of journal entries is part of what is checked.
 */
#include <cctype>
#include <functional>

#include "AnimFixture.h"

namespace ew::test {
namespace {

// ---- each condition kind ----

struct ConditionCase {
    const char* name;
    Condition condition;
    std::function<void(Animator&)> set;  // runs before the frame
    bool fires;
};

class ConditionKinds : public AnimTest, public ::testing::WithParamInterface<ConditionCase> {};

// All the parameters are declared for every case, so a case differs only in its condition and in
// what it sets.
TEST_P(ConditionKinds, DecideWhetherTheTransitionFires) {
    const ConditionCase& c = GetParam();
    auto ctl = std::make_shared<AnimatorController>("kinds");
    ctl->addTrigger("Go");
    ctl->addInt("id");
    ctl->addFloat("speed");
    ctl->addBool("flag");
    AnimatorState& a = ctl->addState("A");
    AnimatorState& b = ctl->addState("B");
    ctl->addTransition(a, b).when(c.condition);

    Animator& anim = animator(ctl);
    c.set(anim);
    // A single frame is enough: the first tick enters the default state A and can already take a
    // transition out of it.
    step();
    EXPECT_EQ(current(anim), c.fires ? "B" : "A");
}

// Two cases would pass by accident if they were only compared by value. "speed" is 0 by default
// and still does not satisfy equals(0), because that mode does not test floats; and isFalse on an
// undeclared name does not hold, although reading such a bool gives false. An integer does work
// with a fractional threshold: 2 is greater than 1.5.
INSTANTIATE_TEST_SUITE_P(
    Anim, ConditionKinds,
    ::testing::Values(
        ConditionCase{"trigger set", Condition::trigger("Go"),
                      [](Animator& a) { a.setTrigger("Go"); }, true},
        ConditionCase{"trigger not set", Condition::trigger("Go"), [](Animator&) {}, false},
        ConditionCase{"trigger set then reset", Condition::trigger("Go"),
                      [](Animator& a) {
                          a.setTrigger("Go");
                          a.resetTrigger("Go");
                      },
                      false},
        ConditionCase{"int equals, equal", Condition::equals("id", 2),
                      [](Animator& a) { a.setInteger("id", 2); }, true},
        ConditionCase{"int equals, other", Condition::equals("id", 2),
                      [](Animator& a) { a.setInteger("id", 3); }, false},
        ConditionCase{"int not equals, equal", Condition::notEquals("id", 2),
                      [](Animator& a) { a.setInteger("id", 2); }, false},
        ConditionCase{"int not equals, other", Condition::notEquals("id", 2),
                      [](Animator& a) { a.setInteger("id", -1); }, true},
        ConditionCase{"float greater, above", Condition::greater("speed", 0.5f),
                      [](Animator& a) { a.setFloat("speed", 0.51f); }, true},
        ConditionCase{"float greater is strict", Condition::greater("speed", 0.5f),
                      [](Animator& a) { a.setFloat("speed", 0.5f); }, false},
        ConditionCase{"float less, below", Condition::less("speed", -0.1f),
                      [](Animator& a) { a.setFloat("speed", -0.2f); }, true},
        ConditionCase{"float less is strict", Condition::less("speed", -0.1f),
                      [](Animator& a) { a.setFloat("speed", -0.1f); }, false},
        ConditionCase{"int compared with a threshold", Condition::greater("id", 1.5f),
                      [](Animator& a) { a.setInteger("id", 2); }, true},
        ConditionCase{"bool true, set", Condition::isTrue("flag"),
                      [](Animator& a) { a.setBool("flag", true); }, true},
        ConditionCase{"bool true, unset", Condition::isTrue("flag"), [](Animator&) {}, false},
        ConditionCase{"bool false holds at its default", Condition::isFalse("flag"),
                      [](Animator&) {}, true},
        ConditionCase{"bool false, set", Condition::isFalse("flag"),
                      [](Animator& a) { a.setBool("flag", true); }, false},
        ConditionCase{"unknown parameter never holds", Condition::isFalse("nothing"),
                      [](Animator&) {}, false},
        ConditionCase{"a kind the mode cannot test never holds", Condition::equals("speed", 0),
                      [](Animator&) {}, false},
        ConditionCase{"by id", Condition::equals("id", 7),
                      [](Animator& a) { a.setInteger(Animator::parameterId("id"), 7); }, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// ---- the ground dragon's attack choice: a trigger and an integer together ----

class AttackChoice : public AnimTest {
  protected:
    AttackChoice() {
        ctl->addTrigger("Attack");
        ctl->addInt("AttackID");
        // This reference is used again after more states are added, so addState must not move the
        // states that the controller already holds.
        AnimatorState& walk = ctl->addState("Walk");
        const char* names[] = {"Bite", "FireBreath", "TailWhip"};
        for (int id = 1; id <= 3; ++id) {
            // The ids start at 1, so the default AttackID of 0 matches no attack. Each attack
            // lasts 0.5 s, which is four frames, and does not loop.
            AnimatorState& s = ctl->addState(names[id - 1], 0.5f, false);
            s.addBehaviour<Recorder>(&journal);
            // Both conditions must hold in the same tick. All three transitions wait for the same
            // trigger, and the integer decides which of them may take it.
            ctl->addTransition(walk, s)
                .when(Condition::trigger("Attack"))
                .when(Condition::equals("AttackID", id));
            ctl->addTransition(s, walk).withExitTime(1.0f);
        }
    }
    std::shared_ptr<AnimatorController> ctl = std::make_shared<AnimatorController>("dragon");
};

TEST_F(AttackChoice, IntegerPicksTheAttackState) {
    Animator& anim = animator(ctl);
    const struct {
        int id;
        const char* state;
    } cases[] = {{1, "Bite"}, {2, "FireBreath"}, {3, "TailWhip"}};
    for (const auto& c : cases) {
        // Setting the trigger before the integer does no harm, because conditions are looked at
        // only when the animator ticks.
        anim.setTrigger("Attack");
        anim.setInteger("AttackID", c.id);
        step();
        EXPECT_EQ(current(anim), c.state) << "AttackID " << c.id;
        // The frame that switches adds no time to the new state, so it takes four more frames to
        // reach the exit time.
        step(4);  // 0.5 s: the attack ends by its exit time
        EXPECT_EQ(current(anim), "Walk") << "AttackID " << c.id;
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"enter Bite", "exit Bite", "enter FireBreath",
                                        "exit FireBreath", "enter TailWhip", "exit TailWhip"}));
}

TEST_F(AttackChoice, TriggerIsConsumedByTheTransitionItFires) {
    Animator& anim = animator(ctl);
    anim.setTrigger("Attack");
    anim.setInteger("AttackID", 1);
    step();
    EXPECT_EQ(current(anim), "Bite");
    EXPECT_FALSE(anim.getBool("Attack"));
    step(4);
    // The first four frames bring it back to Walk and AttackID is still 1, so a trigger left over
    // would start a second bite in these.
    step(4);
    EXPECT_EQ(current(anim), "Walk") << "a consumed trigger starts no second attack";
}

TEST_F(AttackChoice, UnconsumedTriggerStaysSetUntilATransitionUsesIt) {
    Animator& anim = animator(ctl);
    anim.setTrigger("Attack");  // no attack has id 0
    // Ten frames with the trigger set and no matching id show that a failed test of the conditions
    // does not use it up.
    step(10);
    EXPECT_EQ(current(anim), "Walk");
    EXPECT_TRUE(anim.getBool("Attack"));
    anim.setInteger("AttackID", 3);
    step();
    EXPECT_EQ(current(anim), "TailWhip");
    EXPECT_FALSE(anim.getBool("Attack"));
}

TEST_F(AttackChoice, TriggerSetDuringAnAttackFiresAfterIt) {
    Animator& anim = animator(ctl);
    anim.setTrigger("Attack");
    anim.setInteger("AttackID", 1);
    step();
    anim.setTrigger("Attack");  // the attack state has no transition that takes it
    anim.setInteger("AttackID", 2);
    // These frames end the attack. The return to Walk takes up the tick, so the waiting trigger is
    // looked at in the next one.
    step(4);
    EXPECT_EQ(current(anim), "Walk");
    step();
    EXPECT_EQ(current(anim), "FireBreath");
}

// ---- any-state transitions ----

class AnyState : public AnimTest {
  protected:
    AnyState() {
        ctl->addTrigger("deathTrigger");
        ctl->addTrigger("Attack");
        // The controller owns the states. These pointers are kept while more states are added and
        // are valid as long as the controller lives.
        walk = &ctl->addState("Walk");
        bite = &ctl->addState("Bite", 1.0f, false);
        death = &ctl->addState("Death", 2.0f, false);
        death->addBehaviour<Recorder>(&journal);
        ctl->addTransition(*walk, *bite).when(Condition::trigger("Attack"));
        ctl->addTransition(*walk, *death).when(Condition::trigger("Attack"));  // loses to any
        ctl->addAnyStateTransition(*death).when(Condition::trigger("deathTrigger"));
    }
    std::shared_ptr<AnimatorController> ctl = std::make_shared<AnimatorController>("dragon");
    AnimatorState* walk = nullptr;
    AnimatorState* bite = nullptr;
    AnimatorState* death = nullptr;
};

TEST_F(AnyState, ReachesTheTargetFromEveryState) {
    // A fresh animator is made for each round, since Death has no transition that leads out of it.
    for (const char* from : {"Walk", "Bite"}) {
        Animator& anim = animator(ctl);
        step();
        // play() puts the animator into the state directly, so the test does not depend on how
        // that state is normally reached.
        anim.play(from);
        step();
        anim.setTrigger("deathTrigger");
        step();
        EXPECT_EQ(current(anim), "Death") << "from " << from;
    }
}

TEST_F(AnyState, TakesPriorityOverTheStatesOwnTransitions) {
    Animator& anim = animator(ctl);
    anim.setTrigger("Attack");
    anim.setTrigger("deathTrigger");
    step();
    EXPECT_EQ(current(anim), "Death");
    // Walk also has its own way to Death through "Attack", so the state alone does not tell which
    // transition ran. The unused trigger does: only the any-state transition leaves it set.
    EXPECT_TRUE(anim.getBool("Attack")) << "the trigger of the transition not taken stays set";
}

TEST_F(AnimTest, AnyStateReentersItsOwnTargetOnlyWhenAllowed) {
    for (bool allow : {false, true}) {
        std::vector<std::string> log;
        auto ctl = std::make_shared<AnimatorController>("dragon");
        ctl->addTrigger("deathTrigger");
        ctl->addState("Walk");
        AnimatorState& death = ctl->addState("Death", 2.0f, false);
        death.addBehaviour<Recorder>(&log);
        ctl->addAnyStateTransition(death).when(Condition::trigger("deathTrigger")).allowSelf(allow);

        Animator& anim = animator(ctl);
        anim.setTrigger("deathTrigger");
        step();
        // Death is now the current state, so this asks the transition to lead from Death to
        // itself.
        anim.setTrigger("deathTrigger");
        step(3);
        if (allow) {
            // Re-entry is a full change of state: the running instance is told to exit before it
            // is entered again, and the trigger is used up.
            EXPECT_EQ(log, (std::vector<std::string>{"enter Death", "exit Death", "enter Death"}));
            EXPECT_FALSE(anim.getBool("deathTrigger"));
        } else {
            EXPECT_EQ(log, std::vector<std::string>{"enter Death"});
            EXPECT_TRUE(anim.getBool("deathTrigger")) << "nothing consumed it";
        }
    }
}

// ---- exit time ----

struct ExitTimeCase {
    const char* name;
    bool loop;
    float exitTime;
    int conditionFrame;  // frame (1-based) before which the condition is set; 0: no condition
    int switchFrame;     // first frame after which the state is B
};

// The state lasts 1 s, so an exit time of 0.5 is reached after frame 4 and one of 1.5 after frame
// 12.
class ExitTimes : public AnimTest, public ::testing::WithParamInterface<ExitTimeCase> {};

TEST_P(ExitTimes, HoldTheTransitionUntilReached) {
    const ExitTimeCase& c = GetParam();
    auto ctl = std::make_shared<AnimatorController>("exit");
    ctl->addBool("go");
    AnimatorState& a = ctl->addState("A", 1.0f, c.loop);  // 8 frames per loop
    AnimatorState& b = ctl->addState("B");
    AnimatorTransition& t = ctl->addTransition(a, b).withExitTime(c.exitTime);
    // Without a condition the exit time alone fires the transition; with one, both have to be met.
    if (c.conditionFrame > 0)
        t.when(Condition::isTrue("go"));

    Animator& anim = animator(ctl);
    // Forty frames are five passes of the state, well past the latest expected switch at frame 12
    // or 15, so a transition that never fires ends in a failure and not in an endless loop.
    for (int frame = 1; frame <= 40; ++frame) {
        if (frame == c.conditionFrame)
            anim.setBool("go", true);
        step();
        if (current(anim) == "B") {
            EXPECT_EQ(frame, c.switchFrame);
            return;
        }
    }
    ADD_FAILURE() << "never switched; expected after frame " << c.switchFrame;
}

// An exit time below 1 comes round in every pass of a looping state. With 0.25 and the condition
// set before frame 9, the time is 1.125 after that frame, short of 1.25, so the switch waits for
// frame 10. Set before frame 15, the time is 1.875 and the mark of that pass is already behind, so
// it fires at once. An exit time above 1 counts whole passes instead.
INSTANTIATE_TEST_SUITE_P(
    Anim, ExitTimes,
    ::testing::Values(ExitTimeCase{"end of a one-shot state", false, 1.0f, 0, 8},
                      ExitTimeCase{"halfway", false, 0.5f, 0, 4},
                      ExitTimeCase{"condition before the exit time waits", false, 0.5f, 1, 4},
                      ExitTimeCase{"condition after the exit time fires at once", false, 0.5f, 6,
                                   6},
                      ExitTimeCase{"beyond one loop", true, 1.5f, 0, 12},
                      ExitTimeCase{"looping, at the end of the loop", true, 1.0f, 0, 8},
                      ExitTimeCase{"looping, condition early in a loop waits for the exit time",
                                   true, 0.25f, 9, 10},
                      ExitTimeCase{"looping, condition inside the window", true, 0.25f, 15, 15}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Having no conditions does not count as having all of them met; otherwise this transition would
// fire on the first tick.
TEST_F(AnimTest, TransitionWithNeitherConditionNorExitTimeNeverFires) {
    auto ctl = std::make_shared<AnimatorController>("x");
    AnimatorState& a = ctl->addState("A");
    ctl->addTransition(a, ctl->addState("B"));
    Animator& anim = animator(ctl);
    step(20);
    EXPECT_EQ(current(anim), "A");
}

// ---- leaving states, cross-fades, rebind ----

class Leaving : public AnimTest {
  protected:
    Leaving() {
        ctl->addTrigger("Attack");
        // The defaults differ from zero and false, so the rebind test can tell a return to the
        // declared values from a plain clearing.
        ctl->addFloat("locomotion", 0.25f);
        ctl->addBool("leave", true);
        ctl->addInt("death", 3);
        AnimatorState& idle = ctl->addState("Idle");
        AnimatorState& attack = ctl->addState("Attack", 0.5f, false);
        idle.addBehaviour<Recorder>(&journal);
        attack.addBehaviour<Recorder>(&journal);
        ctl->addTransition(idle, attack).when(Condition::trigger("Attack"));
        // The pointer is kept so that a test can give this transition a fade before it creates its
        // animator.
        back = &ctl->addTransition(attack, idle).withExitTime(1.0f);
    }
    std::shared_ptr<AnimatorController> ctl = std::make_shared<AnimatorController>("dragon");
    AnimatorTransition* back = nullptr;
};

TEST_F(Leaving, ExitIsToldWhenTheStateIsLeft) {
    Animator& anim = animator(ctl);
    step();
    EXPECT_EQ(journal, std::vector<std::string>{"enter Idle"}) << "default entered on first tick";
    anim.setTrigger("Attack");
    step();
    // Without a fade the old state is told to exit before the new one is entered.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Attack"}));
    step(3);
    EXPECT_EQ(journal.size(), 3u) << "still attacking at 0.375 s";
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Attack",
                                                 "exit Attack", "enter Idle"}));
}

TEST_F(Leaving, CrossFadeEntersAtOnceAndLeavesTheSourceAtItsEnd) {
    // Two frames of fade. During it both states are alive, which is what changes the order of the
    // calls.
    back->withDuration(0.25f);
    Animator& anim = animator(ctl);
    anim.setTrigger("Attack");
    step(4);  // Idle, then Attack for 0.375 s
    journal.clear();
    step();  // 0.5 s into the attack: the fade starts
    EXPECT_TRUE(anim.inTransition());
    EXPECT_EQ(current(anim), "Attack");
    EXPECT_EQ(anim.nextState().name, "Idle");
    // The target is entered when the fade starts, while Attack is still the current state and has
    // not been told to exit.
    EXPECT_EQ(journal, std::vector<std::string>{"enter Idle"});
    step();
    EXPECT_FLOAT_EQ(anim.transitionProgress(), 0.5f);
    // The fade is half done here. The trigger has to wait, because the transition from Idle is not
    // taken while Idle is still being faded in.
    anim.setTrigger("Attack");
    step();
    EXPECT_FALSE(anim.inTransition());
    EXPECT_EQ(current(anim), "Attack");
    // One tick does all of this: the fade ends and Attack exits, Idle becomes current, and the
    // waiting trigger at once takes it back to Attack. That is why Idle exits in the same tick.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"enter Idle", "exit Attack", "exit Idle", "enter Attack"}))
        << "the trigger set during the fade fires right after it";
}

TEST_F(Leaving, RebindResetsStateAndParameters) {
    Animator& anim = animator(ctl);
    anim.setTrigger("Attack");
    step();
    // One parameter of each kind is moved off its default. The trigger is set again because the
    // step above has used up the first one.
    anim.setFloat("locomotion", -1);
    anim.setBool("leave", false);
    anim.setInteger("death", 1);
    anim.setTrigger("Attack");
    ASSERT_EQ(current(anim), "Attack");

    anim.rebind();
    // The state changes at once, without a tick, but Idle has not been entered yet: the journal
    // still ends with the exit of Attack, and the enter call comes with the next step.
    EXPECT_EQ(current(anim), "Idle");
    EXPECT_FLOAT_EQ(anim.currentState().normalizedTime, 0);
    EXPECT_FLOAT_EQ(anim.getFloat("locomotion"), 0.25f);
    EXPECT_TRUE(anim.getBool("leave"));
    EXPECT_EQ(anim.getInteger("death"), 3);
    EXPECT_FALSE(anim.getBool("Attack"));
    EXPECT_EQ(journal.back(), "exit Attack") << "the state left by rebind is told";

    anim.setBool("leave", true);  // the level's leave step sets a bool right after rebind
    step();
    EXPECT_EQ(journal.back(), "enter Idle");
    EXPECT_EQ(current(anim), "Idle");
    EXPECT_TRUE(anim.getBool("leave"));
}

TEST_F(Leaving, RebindBeforeTheFirstTickTellsNobody) {
    Animator& anim = animator(ctl);
    anim.rebind();
    step();
    // No state had been entered when rebind was called, so there is nothing to exit, and Idle is
    // entered just once.
    EXPECT_EQ(journal, std::vector<std::string>{"enter Idle"});
}

TEST_F(Leaving, UpdateIsCalledEveryTick) {
    Animator& anim = animator(ctl);
    step(6);
    auto* rec = anim.getBehaviour<Recorder>();
    ASSERT_NE(rec, nullptr);
    // The tick that enters a state also updates it, so six frames give six updates. Idle is never
    // left here, and the behaviour found is the one on Idle, as the one on Attack would have
    // counted none.
    EXPECT_EQ(rec->updates, 6);
}

TEST_F(Leaving, EachAnimatorHasItsOwnBehaviours) {
    Animator& a = animator(ctl);
    Animator& b = animator(ctl);
    // Behaviours are added to the shared controller, yet each animator gets its own instances, so
    // a counter such as updates is not mixed between them. The journal they write to is still the
    // same.
    EXPECT_NE(a.getBehaviour<Recorder>(), b.getBehaviour<Recorder>());
    a.setTrigger("Attack");
    step();
    EXPECT_EQ(current(a), "Attack");
    EXPECT_EQ(current(b), "Idle") << "parameters belong to one animator";
}

// A behaviour that switches state from inside a callback must not leave the tick half done.
class Redirect : public StateBehaviour {
  public:
    // This runs in the middle of the tick that is switching to the state, so play() changes the
    // state while the transition is still being carried out.
    void onStateEnter(Animator& a, const StateInfo&) override { a.play("Idle"); }
};

TEST_F(Leaving, CallbackThatSwitchesStateWins) {
    // Index 1 is Attack, the second state added. Its recorder is replaced before the animator is
    // created, so the new animator gets the redirecting behaviour.
    ctl->state(1).behaviours.clear();
    ctl->state(1).addBehaviour<Redirect>();
    Animator& anim = animator(ctl);
    anim.setTrigger("Attack");
    step();
    EXPECT_EQ(current(anim), "Idle");
    // Further frames show that the switch holds: the trigger was used up by the first transition,
    // so Attack is not entered again.
    step(10);
    EXPECT_EQ(current(anim), "Idle");
}

}  // namespace
}  // namespace ew::test
