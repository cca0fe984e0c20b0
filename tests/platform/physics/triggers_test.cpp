#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "PhysicsFixture.h"

namespace ew::test {
namespace {

using Journal = std::vector<std::string>;

// A visitor crosses a trigger once; the trigger side and the visitor side each hear one
// enter, a stay in every step from the enter up to the exit, and one exit.
struct CrossingCase {
    const char* what;
    // Builds "trigger" and "visitor" (both named so).
    std::function<void(PhysicsScene&, Object*& trigger, Object*& visitor)> build;
    // Must be enough for the visitor to come out again, as an exit is required. At 5 units a
    // second, 60 steps cover 6 units, for example from -3 to 3.
    int steps;
};

// Sorts the logged calls by kind and compares their step numbers. With an enter in step 18 and an
// exit in step 43 there must be 25 stays, in steps 18 to 42. An ASSERT failure leaves only this
// function, so the caller still goes on to the other side and the next case.
void checkOneCrossing(const ContactLog& log, const char* what) {
    std::vector<std::uint64_t> enters, stays, exits;
    for (const auto& c : log.steps) {
        (c.kind == "enter" ? enters : c.kind == "stay" ? stays : exits).push_back(c.step);
    }
    ASSERT_EQ(enters.size(), 1u) << what;
    ASSERT_EQ(exits.size(), 1u) << what;
    // Demands at least two steps of overlap, so that a stay is also seen in a step after the
    // entering one.
    ASSERT_GT(exits[0], enters[0] + 1) << what;
    // One stay per step, from the entering step to the step before the exit.
    ASSERT_EQ(stays.size(), exits[0] - enters[0]) << what;
    for (std::size_t i = 0; i < stays.size(); ++i)
        EXPECT_EQ(stays[i], enters[0] + i) << what;
}

TEST(PhysicsTriggers, EnterOnceStayEveryStepExitOnce) {
    const CrossingCase cases[] = {
        {"kinematic body crosses a static trigger",
         [](PhysicsScene& self, Object*& trigger, Object*& visitor) {
             // The trigger reaches 1 from its centre and the visitor 0.25, so they overlap while
             // the visitor is between -1.25 and 1.25.
             trigger = &self.box("trigger", {0, 0, 0}, {2, 2, 2}, true);
             visitor = &self.box("visitor", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
             self.body(*visitor, 1, true);
             visitor->addComponent<Mover>(Vec3{5, 0, 0});
         },
         60},
        {"falling body drops through a static trigger",
         [](PhysicsScene& self, Object*& trigger, Object*& visitor) {
             trigger = &self.box("trigger", {0, 0, 0}, {2, 2, 2}, true);
             visitor = &self.make("visitor", {0, 2, 0});
             visitor->addComponent<SphereCollider>(0.25f);
             self.body(*visitor);
         },
         60},
        {"code-moved trigger without a body passes a static collider",
         [](PhysicsScene& self, Object*& trigger, Object*& visitor) {
             // Neither side has a body here. The Mover makes the difference from the silent static
             // pair further down: a collider that code moves does report.
             visitor = &self.box("visitor", {0, 0, 0});
             trigger = &self.box("trigger", {-3, 0.5f, 0}, {1, 1, 1}, true);
             trigger->addComponent<Mover>(Vec3{5, 0, 0});
         },
         60},
        {"trigger on a kinematic body passes a static collider",
         [](PhysicsScene& self, Object*& trigger, Object*& visitor) {
             visitor = &self.box("visitor", {0, 0, 0});
             trigger = &self.make("trigger", {0, 0, -3});
             trigger->addComponent<SphereCollider>(0.5f).setTrigger(true);
             self.body(*trigger, 1, true);
             trigger->addComponent<Mover>(Vec3{0, 0, 5});
         },
         60},
        {"code-moved solid passes a static trigger",
         [](PhysicsScene& self, Object*& trigger, Object*& visitor) {
             trigger = &self.box("trigger", {0, 0, 0}, {1, 1, 1}, true);
             visitor = &self.box("visitor", {0, 3, 0});
             visitor->addComponent<Mover>(Vec3{0, -5, 0});
         },
         60},
    };
    for (const auto& c : cases) {
        // A new scene for each case, so that no collider or journal entry carries over.
        PhysicsScene t;
        Object* trigger = nullptr;
        Object* visitor = nullptr;
        c.build(t, trigger, visitor);
        // The objects exist only once build has set the pointers, so the logs come after it and
        // before the first step.
        auto& triggerLog = t.log(*trigger, "trigger");
        auto& visitorLog = t.log(*visitor, "visitor");
        t.step(c.steps);
        checkOneCrossing(triggerLog, c.what);
        checkOneCrossing(visitorLog, c.what);
        // The step check looks only at kinds; these two also make sure that each side was told of
        // the right object.
        EXPECT_EQ(t.count("trigger:enter:visitor"), 1) << c.what;
        EXPECT_EQ(t.count("visitor:exit:trigger"), 1) << c.what;
    }
}

// Setups where two colliders overlap and nothing may report.
struct SilentCase {
    const char* what;
    // Runs on two boxes that already overlap and have their logs, before the first step, so no
    // enter can have been delivered yet.
    std::function<void(PhysicsScene&, Object& a, Object& b)> adjust;
};

TEST(PhysicsTriggers, NoReportForDisabledInactiveStaticOrSameBodyPairs) {
    const SilentCase cases[] = {
        {"disabled trigger collider",
         [](PhysicsScene&, Object& a, Object&) { a.getComponent<Collider>()->setEnabled(false); }},
        {"inactive visitor", [](PhysicsScene&, Object&, Object& b) { b.setActive(false); }},
        {"static trigger over a static collider", [](PhysicsScene&, Object&, Object&) {}},
        {"two parts of one body",
         [](PhysicsScene&, Object& a, Object& b) {
             // With the body on the parent, both colliders are parts of it, and parts of one body
             // do not report each other.
             b.setParent(&a);
             a.addComponent<RigidBody>().setKinematic(true);
         }},
        {"disabled before the first step, moved through later",
         [](PhysicsScene&, Object&, Object& b) {
             // In 10 steps the box moves only 0.2, from 0.5 to 0.7, and stays inside the trigger,
             // so only the disabled collider can explain the silence.
             b.getComponent<Collider>()->setEnabled(false);
             b.addComponent<Mover>(Vec3{1, 0, 0});
         }},
    };
    for (const auto& c : cases) {
        PhysicsScene t;
        Object& a = t.box("a", {0, 0, 0}, {2, 2, 2}, true);
        Object& b = t.box("b", {0.5f, 0, 0});
        t.log(a, "a");
        t.log(b, "b");
        c.adjust(t, a, b);
        t.step(10);
        // Comparing the whole journal, not a count, makes a failure print the unwanted calls.
        EXPECT_EQ(t.journal, Journal{}) << c.what;
    }
}

// The visitor rests inside the trigger, then leaves the world in some way.
struct LeaveCase {
    const char* what;
    std::function<void(Engine&, Object& trigger, Object& visitor)> leave;
    // The side that leaves hears nothing itself; the one that stays gets the exit. After a
    // destruction neither side does.
    Journal expected;  // calls after leaving
};

TEST(PhysicsTriggers, LeavingTheWorldEndsTheOverlapForTheOtherSide) {
    const LeaveCase cases[] = {
        {"visitor collider disabled",
         [](Engine&, Object&, Object& v) { v.getComponent<Collider>()->setEnabled(false); },
         {"trigger:exit:visitor"}},
        {"visitor deactivated",
         [](Engine&, Object&, Object& v) { v.setActive(false); },
         {"trigger:exit:visitor"}},
        {"trigger collider disabled",
         [](Engine&, Object& t, Object&) { t.getComponent<Collider>()->setEnabled(false); },
         {"visitor:exit:trigger"}},
        {"visitor destroyed", [](Engine& e, Object&, Object& v) { e.destroy(v); }, {}},
    };
    for (const auto& c : cases) {
        PhysicsScene t;
        Object& trigger = t.box("trigger", {0, 0, 0}, {2, 2, 2}, true);
        Object& visitor = t.box("visitor", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
        // The body is needed for the pair to report at all, since two static colliders stay
        // silent.
        t.body(visitor, 1, true);
        t.log(trigger, "trigger");
        t.log(visitor, "visitor");
        t.step(3);
        // Three steps give three stays because the entering step delivers a stay as well.
        EXPECT_EQ(t.count("trigger:stay:visitor"), 3) << c.what;
        t.journal.clear();
        c.leave(t.engine, trigger, visitor);
        t.engine.frame(0);  // the end of a frame without a step, where destruction happens
        t.step(3);
        EXPECT_EQ(t.journal, c.expected) << c.what;
    }
}

TEST_F(PhysicsTest, ComingBackAfterLeavingEntersAgain) {
    Object& trigger = box("trigger", {0, 0, 0}, {2, 2, 2}, true);
    Object& visitor = box("visitor", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    body(visitor, 1, true);
    log(trigger, "trigger");
    step(2);
    visitor.setActive(false);
    step(2);
    visitor.setActive(true);
    step(1);
    // The second enter has no exit after it, which shows that the return started a new overlap and
    // did not end one.
    EXPECT_EQ(count("trigger:enter:visitor"), 2);
    EXPECT_EQ(count("trigger:exit:visitor"), 1);
}

TEST_F(PhysicsTest, DeliveryOrderIsKindThenJoinOrder) {
    // Reaches 2 from its centre, so the visitors made at height 5 start well outside it.
    Object& trigger = box("trigger", {0, 0, 0}, {4, 4, 4}, true);
    log(trigger, "t");
    // Joined in the order v2, v3, v1: the names do not decide.
    for (const char* name : {"v2", "v3", "v1"}) {
        Object& v = box(name, {0, 5, 0}, {0.5f, 0.5f, 0.5f});
        body(v, 1, true);
    }
    step();
    EXPECT_TRUE(journal.empty());
    // Moved in yet another order than they joined, so neither the names nor the order of moves can
    // produce the expected result by chance.
    for (const char* name : {"v1", "v2", "v3"}) {
        engine.findObject(name)->transform().setPosition({0, 0, 0});
    }
    step();
    // All enters come before all stays, though each visitor gets both in this step; within a kind
    // the join order v2, v3, v1 holds.
    EXPECT_EQ(journal, (Journal{"t:enter:v2", "t:enter:v3", "t:enter:v1", "t:stay:v2", "t:stay:v3",
                                "t:stay:v1"}));
    journal.clear();
    engine.findObject("v3")->transform().setPosition({0, 5, 0});
    engine.findObject("v1")->transform().setPosition({0, 5, 0});
    step();
    // Exits come after the stays, even for visitors that joined later or earlier than the one
    // still inside.
    EXPECT_EQ(journal, (Journal{"t:stay:v2", "t:exit:v3", "t:exit:v1"}));
}

TEST_F(PhysicsTest, HitBoxOnAChildReportsToItselfAndToTheBodyObject) {
    Object& dragon = box("dragon", {0, 5, 0});
    body(dragon, 1, true);
    // Spans heights 2.5 to 4.5, so its top meets the underside of the dragon's own box at 4.5, and
    // it is clear of the enemy, whose top is at 0.5.
    Object& hitBox = box("hitBox", {0, 3.5f, 0}, {1, 2, 1}, true);
    hitBox.setParent(&dragon);
    Object& enemy = box("enemy", {0, 0, 0});
    log(dragon, "dragon");
    log(hitBox, "hitBox");
    log(enemy, "enemy");
    step(2);
    // The hit box touches its own body's collider above it: never reported.
    EXPECT_TRUE(journal.empty());
    // The child goes along and now spans 0.5 to 2.5, just reaching the enemy. The dragon's own box
    // ends at 2.5, so what the dragon hears can come only from the hit box.
    dragon.transform().setPosition({0, 3, 0});
    step();
    // The hit box joined before the enemy, so its side hears first; its body's object too.
    EXPECT_EQ(journal, (Journal{"hitBox:enter:enemy", "dragon:enter:enemy", "enemy:enter:hitBox",
                                "hitBox:stay:enemy", "dragon:stay:enemy", "enemy:stay:hitBox"}));
}

TEST_F(PhysicsTest, ChangingTriggerFlagSwitchesBetweenTriggerAndSolidReports) {
    ground();
    // The centre is 0.4 up with a radius of 0.5, so the ball overlaps the ground from the start
    // and enters without having to fall.
    Object& ball = make("ball", {0, 0.4f, 0});
    auto& sphere = ball.addComponent<SphereCollider>(0.5f);
    sphere.setTrigger(true);
    body(ball);
    log(ball, "ball");
    step(2);
    EXPECT_EQ(count("ball:enter:ground"), 1);
    // A falling trigger body falls on through the ground.
    EXPECT_LT(ball.transform().position().y, 0.4f);
    // The trigger overlap has to end with one exit, and the landing from height 1 is then reported
    // as a collision, not as another enter.
    sphere.setTrigger(false);
    ball.transform().setPosition({0, 1, 0});
    step(30);
    EXPECT_EQ(count("ball:exit:ground"), 1);
    EXPECT_EQ(count("ball:collide:ground"), 1);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

// A trigger that hears only bodies sits in a static box, a collider moved by code and a
// kinematic body, all overlapping it; only the body is reported, on both sides.
struct BodiesOnlyCase {
    const char* what;
    // Builds the trigger named "t" at the origin.
    std::function<Object&(PhysicsScene&)> trigger;
    std::vector<std::string> heardAfter;  // what enters once it hears everything
};

TEST(PhysicsTriggers, TriggerHearingBodiesOnlyIgnoresCollidersWithoutOne) {
    const BodiesOnlyCase cases[] = {
        {"static trigger",
         [](PhysicsScene& self) -> Object& {
             return self.box("t", {0, 0, 0}, {4, 4, 4}, true);
         },
         {"cart"}},  // two static colliders never pair
        {"trigger moved by code",
         [](PhysicsScene& self) -> Object& {
             Object& t = self.box("t", {0, 0, 0}, {4, 4, 4}, true);
             t.addComponent<Mover>(Vec3{0.01f, 0, 0});
             return t;
         },
         {"ground", "wall", "cart"}},
        {"trigger on a kinematic body",
         [](PhysicsScene& self) -> Object& {
             Object& t = self.box("t", {0, 0, 0}, {4, 4, 4}, true);
             self.body(t, 1, true);
             return t;
         },
         {"ground", "wall", "cart"}},
    };
    for (const auto& c : cases) {
        PhysicsScene t;
        t.ground();
        Object& trigger = c.trigger(t);
        trigger.getComponent<Collider>()->setHearsBodiesOnly(true);
        Object& wall = t.box("wall", {1, 0, 0});
        Object& cart = t.box("cart", {-1, 0, 0});
        cart.addComponent<Mover>(Vec3{0, 0, 0.01f});
        Object& dragon = t.box("dragon", {0, 1, 0});
        t.body(dragon, 1, true);
        t.log(trigger, "t");
        t.log(wall, "wall");
        t.log(cart, "cart");
        t.log(dragon, "dragon");
        t.step(2);
        EXPECT_EQ(t.journal, (Journal{"t:enter:dragon", "dragon:enter:t", "t:stay:dragon",
                                      "dragon:stay:t", "t:stay:dragon", "dragon:stay:t"}))
            << c.what;
        // Hearing everything again, it meets the others as new; the body stays.
        t.journal.clear();
        trigger.getComponent<Collider>()->setHearsBodiesOnly(false);
        t.step();
        std::vector<std::string> entered;
        for (const std::string& e : t.journal) {
            if (e.starts_with("t:enter:"))
                entered.push_back(e.substr(8));
        }
        EXPECT_EQ(entered, c.heardAfter) << c.what;
        EXPECT_EQ(t.count("t:stay:dragon"), 1) << c.what;
    }
}

// A trigger comes down onto a single peak of a flat height field and must enter when it
// reaches the peak, wherever the peak lies in the grid and however the ground is placed.
struct PeakCase {
    const char* what;
    int col, row;  // the peak's grid point
    Vec3 groundAt;
    Vec3 groundScale;
};

TEST(PhysicsTriggers, TriggerOverAHeightFieldEntersWhenItReachesThePeakUnderIt) {
    constexpr int kPoints = 20;
    constexpr float kPeak = 3;
    constexpr float kRadius = 0.5f;
    constexpr float kSpeed = 1;  // m/s down
    const PeakCase cases[] = {
        {"inside the grid", 3, 3, {0, 0, 0}, {1, 1, 1}},
        {"on a column of block edges", 8, 5, {0, 0, 0}, {1, 1, 1}},
        {"on a row of block edges", 5, 8, {0, 0, 0}, {1, 1, 1}},
        {"at the far corner", kPoints - 1, kPoints - 1, {0, 0, 0}, {1, 1, 1}},
        {"on a moved and stretched ground", 9, 7, {-5, 1, 2}, {2, 1, 1.5f}},
    };
    for (const auto& c : cases) {
        PhysicsScene t;
        Object& ground = t.make("ground", c.groundAt);
        ground.transform().setLocalScale(c.groundScale);
        std::vector<float> heights(kPoints * kPoints, 0.0f);
        heights[static_cast<std::size_t>(c.row * kPoints + c.col)] = kPeak;
        ASSERT_TRUE(
            ground.addComponent<HeightFieldCollider>().setHeights(kPoints, kPoints, 1.0f, heights));
        const Vec3 peak = ground.transform().transformPoint(
            {static_cast<float>(c.col), kPeak, static_cast<float>(c.row)});
        Object& drop = t.make("drop", peak + Vec3{0, 3 + kRadius, 0});
        drop.addComponent<SphereCollider>(kRadius).setTrigger(true);
        t.body(drop, 1, true);
        drop.addComponent<Mover>(Vec3{0, -kSpeed, 0});
        auto& log = t.log(drop, "drop");
        t.step(200);
        ASSERT_FALSE(log.steps.empty()) << c.what;
        EXPECT_EQ(log.steps.front().kind, "enter") << c.what;
        // 3 m to fall at 2 cm a step: the touch comes at step 150, give or take Bullet's margins.
        const auto enter = static_cast<int>(log.steps.front().step);
        EXPECT_GE(enter, 147) << c.what;
        EXPECT_LE(enter, 151) << c.what;
    }
}

// Rows of moving solids (kinematic bodies and colliders moved by code) cross a field of static
// triggers, so that many pairs come and go in one step: every trigger must hear each solid of
// its row in the step where the two first overlap.
TEST(PhysicsTriggers, ManySolidsCrossingManyTriggersEachEnterInTheStepTheyMeet) {
    constexpr int kRows = 6;
    constexpr int kTriggers = 5;
    constexpr float kStep = 0.1f;     // m a solid moves each step
    constexpr float kSpacing = 6.0f;  // m between triggers along a row
    constexpr float kReach = 1.0f;    // half a trigger plus half a solid
    constexpr float kStart = -3.05f;  // off the step grid, so no touch falls on a boundary
    PhysicsScene t;
    std::vector<Object*> solids;
    for (int row = 0; row < kRows; ++row) {
        const float z = 4.0f * static_cast<float>(row);
        for (int i = 0; i < kTriggers; ++i) {
            Object& trig = t.box("t" + std::to_string(row) + "_" + std::to_string(i),
                                 {kSpacing * static_cast<float>(i), 0, z}, {1, 1, 1}, true);
            t.log(trig, trig.name());
        }
        Object& solid = t.box("s" + std::to_string(row), {kStart, 0, z});
        if (row % 2 == 0)
            t.body(solid, 1, true);
        solid.addComponent<Mover>(Vec3{kStep / Time::kFixedDeltaTime, 0, 0});
        solids.push_back(&solid);
    }
    t.step(300);
    for (int row = 0; row < kRows; ++row) {
        for (int i = 0; i < kTriggers; ++i) {
            const std::string name = "t" + std::to_string(row) + "_" + std::to_string(i);
            auto* log = t.engine.findObject(name)->getComponent<ContactLog>();
            ASSERT_FALSE(log->steps.empty()) << name;
            // The solid's front passes the trigger's back face during this step.
            const float meet = kSpacing * static_cast<float>(i) - kReach - kStart;
            const auto expected = static_cast<std::uint64_t>(std::ceil(meet / kStep));
            EXPECT_EQ(log->steps.front().kind, "enter") << name;
            EXPECT_NEAR(static_cast<double>(log->steps.front().step), static_cast<double>(expected),
                        1.0)
                << name;
            EXPECT_EQ(t.count(name + ":enter:s" + std::to_string(row)), 1) << name;
            EXPECT_EQ(t.count(name + ":exit:s" + std::to_string(row)), 1) << name;
        }
    }
}

}  // namespace
}  // namespace ew::test
