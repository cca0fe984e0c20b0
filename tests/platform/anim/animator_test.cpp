/*
 * Tests what an animator does on each engine frame: blending root motion, advancing state time,
 * firing animation events and reading parameters. Most tests fill a controller with parameters and
 * states, attach it to an object, set parameters and step the engine by eighths of a second, which
 * binary floats hold exactly. Expected positions are therefore sums of velocity times 0.125 s per
 * frame. The controller is set up before the animator is created, and one controller can serve
 * several animators.
 */
#include <cctype>
#include <cstdint>

#include "AnimFixture.h"

namespace ew::test {
namespace {

// ---- root motion of the walk blend ----

struct BlendCase {
    const char* name;
    float locomotion;
    float sideway;
    Vec3 velocity;  // local units/s
};

class WalkBlend : public AnimTest, public ::testing::WithParamInterface<BlendCase> {
  protected:
    // Each entry pairs a point in (locomotion, sideway) space with the velocity played there.
    // Forward is 4 units/s but backward only 2, so a blend that mirrored one side onto the other
    // would be caught.
    std::shared_ptr<AnimatorController> walkController() {
        auto ctl = std::make_shared<AnimatorController>("dragon");
        ctl->addFloat("locomotion");
        ctl->addFloat("sideway");
        ctl->addState("Walk").withBlend("locomotion", "sideway",
                                        {{{0, 0}, {0, 0, 0}},
                                         {{1, 0}, {0, 0, 4}},
                                         {{-1, 0}, {0, 0, -2}},
                                         {{0, 1}, {3, 0, 0}},
                                         {{0, -1}, {-3, 0, 0}}});
        return ctl;
    }
};

TEST_P(WalkBlend, MovesTheObjectInItsLocalAxes) {
    const BlendCase& c = GetParam();
    Animator& anim = animator(walkController());
    anim.applyRootMotion = true;
    Transform& t = anim.transform();
    // A start away from the origin shows that the motion is added to the position and does not
    // replace it.
    t.setPosition({10, 0, 10});
    const Quat yaw = Quat::euler(0, 90, 0);
    t.setRotation(yaw);
    anim.setFloat("locomotion", c.locomotion);
    anim.setFloat("sideway", c.sideway);

    step(8);  // 1 s

    EXPECT_TRUE(near(anim.velocity(), c.velocity));
    // The reported velocity stays in local axes while the object moves along the turned ones. For
    // full forward, (0, 0, 4) turned by 90 degrees becomes (4, 0, 0), so one second ends at (14,
    // 0, 10).
    EXPECT_TRUE(near(t.position(), Vec3{10, 0, 10} + yaw * c.velocity));
}

// Between two points the velocity is interpolated: 0.5 lies halfway between standing at 0 and
// forward at 4, which gives 2. Past the outermost point it is held, so 2 still gives 4 and not 8.
INSTANTIATE_TEST_SUITE_P(Anim, WalkBlend,
                         ::testing::Values(BlendCase{"standing", 0, 0, {0, 0, 0}},
                                           BlendCase{"full forward", 1, 0, {0, 0, 4}},
                                           BlendCase{"half forward", 0.5f, 0, {0, 0, 2}},
                                           BlendCase{"backward", -1, 0, {0, 0, -2}},
                                           BlendCase{"sideways", 0, 1, {3, 0, 0}},
                                           BlendCase{"half to the left", 0, -0.5f, {-1.5f, 0, 0}},
                                           BlendCase{
                                               "beyond the last motion holds it", 2, 0, {0, 0, 4}}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the spaces and commas of the readable names are replaced.
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

TEST_F(WalkBlend, ForwardInLocalAxesFollowsTheTurn) {
    Animator& anim = animator(walkController());
    anim.applyRootMotion = true;
    anim.setFloat("locomotion", 1);
    anim.transform().setRotation(Quat::euler(0, 90, 0));
    step(8);
    EXPECT_TRUE(near(anim.transform().position(), {4, 0, 0}, 1e-3f))
        << "a quarter turn about up sends local forward along +X";
}

TEST_F(WalkBlend, NoMotionWithoutTheFlagOrWhilePaused) {
    // applyRootMotion keeps its default here, so the state plays and reports its velocity but the
    // object stays where it is.
    Animator& still = animator(walkController());
    still.setFloat("locomotion", 1);
    step(8);
    EXPECT_TRUE(near(still.transform().position(), {}));
    EXPECT_TRUE(near(still.velocity(), {0, 0, 4})) << "the motion is still reported";

    Animator& paused = animator(walkController());
    paused.applyRootMotion = true;
    paused.setFloat("locomotion", 1);
    // A time scale of 0 makes the scaled step zero while frames still run, so neither position nor
    // state time may advance.
    engine.setTimeScale(0);
    step(8);
    EXPECT_TRUE(near(paused.transform().position(), {}));
    EXPECT_FLOAT_EQ(paused.currentState().normalizedTime, 0);
}

TEST_F(WalkBlend, MotionScalesWithTimeScaleAndSpeed) {
    Animator& anim = animator(walkController());
    anim.applyRootMotion = true;
    anim.setFloat("locomotion", 1);
    anim.setSpeed(1.5f);
    engine.setTimeScale(0.5f);
    step(8);
    // Eight frames are 1 s of real time. Half time scale and 1.5 speed leave 0.75 s of animation,
    // so the object covers 3 of the 4 units and the state time reads 0.75.
    EXPECT_TRUE(near(anim.transform().position(), {0, 0, 4 * 0.5f * 1.5f}));
    EXPECT_FLOAT_EQ(anim.currentState().normalizedTime, 0.75f);
}

TEST_F(AnimTest, CrossFadeBlendsTheMotions) {
    auto ctl = std::make_shared<AnimatorController>("m");
    ctl->addTrigger("Run");
    AnimatorState& walk = ctl->addState("Walk").withMotion({0, 0, 2});
    AnimatorState& run = ctl->addState("Run").withMotion({0, 0, 6});
    // Half a second is four frames of 1/8 s, so the weight of the target grows by 0.25 per frame.
    ctl->addTransition(walk, run).when(Condition::trigger("Run")).withDuration(0.5f);
    Animator& anim = animator(ctl);
    anim.applyRootMotion = true;
    anim.setTrigger("Run");
    step();   // 0.25 units of walking; the fade starts
    step(2);  // the weight of Run grows by a quarter per tick: halfway now
    // At equal weights the velocity is the mean of 2 and 6.
    EXPECT_TRUE(near(anim.velocity(), {0, 0, 4}));
    step(2);
    EXPECT_EQ(anim.currentState().name, "Run");
    EXPECT_TRUE(near(anim.velocity(), {0, 0, 6}));
    // The weights 0.25, 0.5, 0.75 and 1 give velocities of 3, 4, 5 and 6, and each frame already
    // moves with its new weight. That is 0.125 * 18 = 2.25 on top of the 0.25 walked before, 2.5
    // in all.
    const float expected = 0.25f + kDt * (3 + 4 + 5 + 6);
    EXPECT_NEAR(anim.transform().position().z, expected, 1e-4f);
}

// ---- timing ----

struct RoutineSetter : Component {
    Animator* anim = nullptr;
    // 0 means that the routine has not got there yet; the loop in the test below uses it as its
    // stop signal.
    std::uint64_t setInFrame = 0;
    Routine go() {
        co_await waitGameSeconds(0.3);
        anim->setTrigger("Go");
        setInFrame = time().frameCount;
    }
    void start() override { startRoutine(go()); }
};

TEST_F(AnimTest, TicksAfterTheFramesTimedRoutines) {
    auto ctl = std::make_shared<AnimatorController>("t");
    ctl->addTrigger("Go");
    AnimatorState& a = ctl->addState("A");
    ctl->addTransition(a, ctl->addState("B")).when(Condition::trigger("Go"));
    Animator& anim = animator(ctl);
    auto& setter = anim.object().addComponent<RoutineSetter>();
    // Setting this after addComponent is early enough, because the routine waits before it first
    // reads the pointer.
    setter.anim = &anim;
    // The frame limit ends the test if the routine never resumes. Until the trigger is set, the
    // state must stay A after each frame.
    while (setter.setInFrame == 0 && engine.time().frameCount < 20) {
        step();
        if (setter.setInFrame == 0) {
            EXPECT_EQ(current(anim), "A");
        }
    }
    ASSERT_NE(setter.setInFrame, 0u);
    // No further frame runs between setting the trigger and this check. It can hold only if the
    // animator ticks after the routines that a game-time wait resumes in that frame.
    EXPECT_EQ(current(anim), "B") << "switched in the frame the routine set the trigger";
}

TEST_F(AnimTest, NormalizedTimeCountsLengthsAndStateSpeed) {
    auto ctl = std::make_shared<AnimatorController>("t");
    ctl->addState("Fly", 2.0f).withSpeed(2.0f);
    Animator& anim = animator(ctl);
    step(12);  // 1.5 s at double speed over a 2 s state
    const StateInfo s = anim.currentState();
    EXPECT_TRUE(s.isName("Fly"));
    // 1.5 s at speed 2 plays 3 s of a 2 s state. The result is 1.5 and not 0.5, because the whole
    // loops are kept in the count.
    EXPECT_FLOAT_EQ(s.normalizedTime, 1.5f);
    // The length is the one given to addState and is not divided by the speed.
    EXPECT_FLOAT_EQ(s.length, 2.0f);
    EXPECT_TRUE(s.loop);
    EXPECT_FALSE(anim.nextState().valid());
}

TEST_F(AnimTest, FrozenWhileItsObjectIsInactive) {
    auto ctl = std::make_shared<AnimatorController>("t");
    ctl->addState("Fly");
    Animator& anim = animator(ctl);
    step(2);
    anim.object().setActive(false);
    step(8);
    anim.object().setActive(true);
    step(2);
    // Only the two active frames before and the two after count: 4 * 0.125 s = 0.5 s of a 1 s
    // state. The eight inactive frames are not caught up later.
    EXPECT_FLOAT_EQ(anim.currentState().normalizedTime, 0.5f);
}

// ---- animation events ----

struct EventCase {
    const char* name;
    bool loop;
    float eventTime;
    int frames;
    int expected;
};

// Each case plays a state 1 s long, so eight frames make one pass and an event time of 0.5 falls
// exactly on the fourth frame.
class Events : public AnimTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(Events, FireOncePerPass) {
    const EventCase& c = GetParam();
    auto ctl = std::make_shared<AnimatorController>("e");
    int calls = 0;
    ctl->addState("S", 1.0f, c.loop).addEvent(c.eventTime, "hit", [&](Animator&) { ++calls; });
    animator(ctl);
    step(c.frames);
    EXPECT_EQ(calls, c.expected);
}

// The counts follow from the frames at which the event time is crossed. In 20 frames a looping
// event at 0.5 is met at frames 4, 12 and 20, and one at 0 on entry and at frames 8 and 16, three
// times each. One at the end is met at frames 8 and 16. A one-shot state fires once, however long
// it goes on after its end.
INSTANTIATE_TEST_SUITE_P(
    Anim, Events,
    ::testing::Values(EventCase{"one shot, before", false, 0.5f, 3, 0},
                      EventCase{"one shot, reached exactly", false, 0.5f, 4, 1},
                      EventCase{"one shot, long after", false, 0.5f, 40, 1},
                      EventCase{"one shot, at the start", false, 0, 1, 1},
                      EventCase{"one shot, at the end", false, 1, 8, 1},
                      EventCase{"looping, every loop", true, 0.5f, 20, 3},
                      EventCase{"looping, at the start of every loop", true, 0, 20, 3},
                      EventCase{"looping, at the end of every loop", true, 1, 16, 2}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(AnimTest, EventsReachTheirHandlersInTimeOrder) {
    auto ctl = std::make_shared<AnimatorController>("e");
    std::vector<std::string> order;
    // The events are added latest first on purpose: firing must follow their times, not the order
    // in which they were added.
    ctl->addState("Bite", 1.0f, false)
        .addEvent(0.75f, "recover")
        .addEvent(0.25f, "damage", [&](Animator&) { order.push_back("call damage"); });
    Animator& first = animator(ctl);
    Animator& second = animator(ctl);
    first.onEvent("damage", [&] { order.push_back("first damage"); });
    first.onEvent("recover", [&] { order.push_back("first recover"); });
    second.onEvent("recover", [&] { order.push_back("second recover"); });
    engine.frame(1.0f);  // both events in one tick
    // Within one event the function given to addEvent runs before the handlers registered on the
    // animator. The first function belongs to the shared controller and so runs for both
    // animators, while onEvent handlers serve only the animator they were registered on. That is
    // why "damage" of the second one shows just the call.
    EXPECT_EQ(order, (std::vector<std::string>{"call damage", "first damage", "first recover",
                                               "call damage", "second recover"}));
}

// ---- parameters ----

TEST_F(AnimTest, IdAndNameOverloadsReachTheSameParameter) {
    auto ctl = std::make_shared<AnimatorController>("p");
    ctl->addFloat("locomotion");
    ctl->addInt("AttackID");
    ctl->addBool("leave");
    ctl->addTrigger("React");
    ctl->addState("Idle");
    Animator& anim = animator(ctl);
    const int loco = Animator::parameterId("locomotion");
    anim.setFloat(loco, 0.75f);
    EXPECT_FLOAT_EQ(anim.getFloat("locomotion"), 0.75f);
    anim.setInteger("AttackID", 2);
    EXPECT_EQ(anim.getInteger(Animator::parameterId("AttackID")), 2);
    anim.setBool(Animator::parameterId("leave"), true);
    EXPECT_TRUE(anim.getBool("leave"));
    anim.setTrigger(Animator::parameterId("React"));
    // A trigger reads as a bool: true while it is set and not yet consumed.
    EXPECT_TRUE(anim.getBool("React"));
    anim.resetTrigger("React");
    EXPECT_FALSE(anim.getBool("React"));
    EXPECT_TRUE(anim.hasParameter("React"));
    EXPECT_FALSE(anim.hasParameter("react")) << "names are case-sensitive";
}

TEST_F(AnimTest, MissingOrMismatchedParameterIsIgnoredWithOneWarning) {
    auto ctl = std::make_shared<AnimatorController>("p");
    ctl->addInt("AttackID", 4);
    ctl->addState("Idle");
    Animator& anim = animator(ctl);
    LogCapture log;
    anim.setFloat("AttackID", 1.0f);
    anim.setFloat("AttackID", 2.0f);
    anim.setBool("nothing", true);
    anim.setBool("nothing", true);
    // The rejected calls leave the default of 4 as it was, and reading an undeclared bool gives
    // false.
    EXPECT_EQ(anim.getInteger("AttackID"), 4);
    EXPECT_FALSE(anim.getBool("nothing"));
    // Four bad writes and the read above give two warnings, one per parameter name, so a mistake
    // repeated every frame does not flood the log.
    EXPECT_EQ(log.countAtLevel(LogLevel::Warning), 2);
    EXPECT_TRUE(log.contains("Animator on 'dragon': parameter 'AttackID' is a int, not a float"));
    EXPECT_TRUE(log.contains("Animator on 'dragon': no bool parameter 'nothing'"));
}

TEST_F(AnimTest, WithoutControllerEverythingIsANoOp) {
    // A missing controller counts as a valid setup, so unlike an unknown parameter it must not log
    // anything.
    Animator& anim = engine.createObject("archer").addComponent<Animator>();
    LogCapture log;
    anim.setTrigger("Shoot");
    anim.setBool("Alert", true);
    anim.rebind();
    EXPECT_FALSE(anim.play("Idle"));
    step(3);
    EXPECT_FALSE(anim.getBool("Alert"));
    EXPECT_FALSE(anim.currentState().valid());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnimTest, ControllerWarnsOfConditionsOnUnknownParameters) {
    auto ctl = std::make_shared<AnimatorController>("broken");
    AnimatorState& a = ctl->addState("A");
    ctl->addTransition(a, ctl->addState("B")).when(Condition::trigger("Atack"));
    // The capture has to exist before the animator, because the warning is given when the
    // controller is attached; no frame is run here.
    LogCapture log;
    animator(ctl);
    EXPECT_TRUE(log.containsSubstring("'Atack'"));
}

TEST_F(AnimTest, DefaultStateCanBeChosen) {
    auto ctl = std::make_shared<AnimatorController>("d");
    ctl->addState("Fly");
    ctl->addState("Walk");
    EXPECT_TRUE(ctl->setDefaultState("Walk"));
    // A name that no state has is refused and leaves the earlier choice in place, as the first
    // tick then shows.
    EXPECT_FALSE(ctl->setDefaultState("Swim"));
    Animator& anim = animator(ctl);
    step();
    EXPECT_EQ(current(anim), "Walk");
    anim.play("Fly");
    // rebind goes back to the chosen default state, not to the first one added, and currentState()
    // shows it without another tick.
    anim.rebind();
    EXPECT_EQ(current(anim), "Walk");
}

}  // namespace
}  // namespace ew::test
