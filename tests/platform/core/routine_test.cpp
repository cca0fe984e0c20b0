/*
 * Checks how routines (coroutines started on a component) and timed calls follow the engine's
 * clocks and the life of their object. The tests add a small component, start work on it, step the
 * engine a counted number of frames and then read a field that the work changed. Where a routine
 * must have ended, the engine's running count shows that it was dropped and is not merely waiting.
 * A step given no duration lasts 1/60 s, and the frame counts rely on that.
 */
#include "CoreFixture.h"

namespace ew::test {
namespace {

// The stage is written right after a wait, so it shows how far a body came. Only frames() also
// writes it before its first wait, which shows whether the body began at all.
struct Waiter : Component {
    int stage = 0;
    Routine game(double s) {
        co_await waitGameSeconds(s);
        stage = 1;
    }
    Routine real(double s) {
        co_await waitRealSeconds(s);
        stage = 1;
    }
    Routine frames() {
        stage = 1;
        co_await nextFrame();
        stage = 2;
        co_await nextFrame();
        stage = 3;
    }
    Routine chain() {
        co_await waitGameSeconds(0.1);
        stage = 1;
        co_await waitGameSeconds(0.1);
        stage = 2;
    }
};

struct RoutineCase {
    const char* name;
    bool realWait;
    float timeScale;
    double waitSeconds;
    double runSeconds;
    bool resumed;
};

class RoutineWaits : public CoreTest, public ::testing::WithParamInterface<RoutineCase> {};

TEST_P(RoutineWaits, ResumeFollowsTheirClock) {
    const RoutineCase& c = GetParam();
    auto& w = engine.createObject("w").addComponent<Waiter>();
    engine.setTimeScale(c.timeScale);
    w.startRoutine(c.realWait ? w.real(c.waitSeconds) : w.game(c.waitSeconds));
    // Adding a half rounds to the nearest frame, so a product that lands just under a whole number
    // loses no frame: 2.05 s gives 123 frames.
    const int frames = static_cast<int>(c.runSeconds * 60 + 0.5);
    step(frames);
    EXPECT_EQ(w.stage == 1, c.resumed);
}

// The run time is unscaled. At half speed 1.5 s of frames add only 0.75 s of game time, short of
// the 1 s wait.
INSTANTIATE_TEST_SUITE_P(
    Core, RoutineWaits,
    ::testing::Values(RoutineCase{"game wait at normal speed", false, 1, 1.0, 1.1, true},
                      RoutineCase{"game wait not yet over", false, 1, 1.0, 0.9, false},
                      RoutineCase{"game wait frozen while paused", false, 0, 0.5, 3.0, false},
                      RoutineCase{"game wait at half speed", false, 0.5f, 1.0, 1.5, false},
                      RoutineCase{"real wait runs during a pause", true, 0, 2.0, 2.05, true},
                      RoutineCase{"real wait not yet over", true, 0, 2.0, 1.9, false}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so "game wait not yet over"
        // becomes "game_wait_not_yet_over".
        for (char& ch : n)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(CoreTest, GameWaitResumesAfterPauseEnds) {
    auto& w = engine.createObject("w").addComponent<Waiter>();
    w.startRoutine(w.game(0.5));
    step(15);  // 0.25 s
    engine.setTimeScale(0);
    step(600);
    EXPECT_EQ(w.stage, 0);
    engine.setTimeScale(1);
    // 15 + 14 frames make 0.483 s of game time, just short of 0.5; two more make 0.517. The 600
    // paused frames count for nothing.
    step(14);
    EXPECT_EQ(w.stage, 0);
    step(2);
    EXPECT_EQ(w.stage, 1);
}

TEST_F(CoreTest, RoutineRunsToFirstWaitAtOnceThenOncePerFrame) {
    auto& w = engine.createObject("w").addComponent<Waiter>();
    w.startRoutine(w.frames());
    EXPECT_EQ(w.stage, 1);
    step();
    EXPECT_EQ(w.stage, 2);
    step();
    EXPECT_EQ(w.stage, 3);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(CoreTest, RoutineOfDeactivatedObjectNeverResumes) {
    Object& o = engine.createObject("w");
    auto& w = o.addComponent<Waiter>();
    w.startRoutine(w.chain());
    // Seven frames are 0.117 s: past the first 0.1 s wait, still inside the second.
    step(7);
    EXPECT_EQ(w.stage, 1);
    o.setActive(false);
    o.setActive(true);
    step(60);
    EXPECT_EQ(w.stage, 1) << "the remaining steps never run";
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(CoreTest, RoutineOfDestroyedObjectNeverResumes) {
    Object& o = engine.createObject("w");
    auto& w = o.addComponent<Waiter>();
    w.startRoutine(w.game(0.1));
    engine.destroy(o);
    step(30);
    // Asked of the engine, because the component that w refers to is gone by now.
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(CoreTest, HandleStopsOneRoutine) {
    auto& w = engine.createObject("w").addComponent<Waiter>();
    RoutineHandle h = w.startRoutine(w.game(0.1));
    w.stopRoutine(h);
    step(30);
    EXPECT_EQ(w.stage, 0);
}

TEST_F(CoreTest, InactiveObjectCannotStartRoutine) {
    Object& o = engine.createObject("w");
    auto& w = o.addComponent<Waiter>();
    o.setActive(false);
    // The body of frames() sets the stage before any wait, so a stage still at 0 proves that a
    // refused routine does not run even its first part.
    EXPECT_FALSE(w.startRoutine(w.frames()));
    EXPECT_EQ(w.stage, 0);
}

TEST_F(CoreTest, EndOfFrameWaitRunsAfterLateUpdateAndBeforeDestruction) {
    struct Probe : Component {
        std::vector<std::string>* j = nullptr;
        Routine r() {
            co_await endOfFrame();
            j->push_back("end of frame");
        }
        void lateUpdate() override { j->push_back("late"); }
    };
    auto& p = engine.createObject("p").addComponent<Probe>();
    p.j = &journal;
    // This frame gets the component's start over with, so the journal cleared next records one
    // plain frame. The pointer j must be set before it, as lateUpdate() uses it unchecked.
    step(1, 0.01f);
    journal.clear();
    p.startRoutine(p.r());
    step(1, 0.01f);
    EXPECT_EQ(journal, (std::vector<std::string>{"late", "end of frame"}));
}

TEST_F(CoreTest, RoutineThatDeactivatesItsObjectStopsAtNextWait) {
    struct SelfOff : Component {
        int stage = 0;
        Routine r() {
            co_await nextFrame();
            stage = 1;
            object().setActive(false);
            stage = 2;  // the current step finishes
            co_await nextFrame();
            stage = 3;
        }
    };
    auto& s = engine.createObject("s").addComponent<SelfOff>();
    s.startRoutine(s.r());
    step(5);
    EXPECT_EQ(s.stage, 2);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(CoreTest, RepeatingCallFiresAtFirstTimeThenEveryInterval) {
    struct Ticker : Component {
        std::vector<double> at;
    };
    auto& t = engine.createObject("t").addComponent<Ticker>();
    t.invokeRepeating(0.5f, 0.25f, [&] { t.at.push_back(engine.time().gameTime); });
    step(60, 0.01f);  // 0.6 s
    ASSERT_EQ(t.at.size(), 1u);
    // A call fires on the first frame at or after its time, so it may be late by one 0.01 s frame;
    // the rest is rounding slack.
    EXPECT_NEAR(t.at[0], 0.5, 0.011);
    step(50, 0.01f);  // to 1.1 s
    ASSERT_EQ(t.at.size(), 3u);
    EXPECT_NEAR(t.at[1], 0.75, 0.011);
    EXPECT_NEAR(t.at[2], 1.0, 0.011);
}

TEST_F(CoreTest, TimedCallsStopWithPauseCancelAndDeactivation) {
    struct Ticker : Component {
        int n = 0;
    };
    Object& o = engine.createObject("t");
    auto& t = o.addComponent<Ticker>();
    TimedCallHandle once = t.invokeAfter(0.1f, [&] { t.n += 100; });
    t.invokeRepeating(0.1f, 0.1f, [&] { t.n += 1; });
    t.cancelInvoke(once);
    engine.setTimeScale(0);
    step(60);
    EXPECT_EQ(t.n, 0);
    engine.setTimeScale(1);
    step(13);  // ~0.217 s
    // Fired at 0.1 and 0.2 s. Had the cancelled call run too, it would have added 100.
    EXPECT_EQ(t.n, 2);
    o.setActive(false);
    o.setActive(true);
    step(60);
    EXPECT_EQ(t.n, 2);
}

TEST_F(CoreTest, PhysicsStepsFollowScaledTime) {
    struct Counter : Component {
        int steps = 0;
        float dtSeen = 0;
        void fixedUpdate() override {
            ++steps;
            dtSeen = time().deltaTime();
        }
    };
    auto& c = engine.createObject("c").addComponent<Counter>();
    const struct {
        float scale;
        int frames;
        int expectedSteps;
    } cases[] = {{1, 60, 50}, {0, 60, 0}, {0.5f, 60, 25}, {2, 30, 50}};
    // Expected steps are frames / 60 * scale / 0.02: 30 frames at scale 2 cover 1 s of game time,
    // so 50 steps. One step of slack allows for time left over from the case before. The scale
    // changes how many steps run, not their length, which stays 0.02 s.
    for (const auto& k : cases) {
        c.steps = 0;
        engine.setTimeScale(k.scale);
        step(k.frames);
        EXPECT_NEAR(c.steps, k.expectedSteps, 1) << "scale " << k.scale;
    }
    EXPECT_FLOAT_EQ(c.dtSeen, 0.02f);
}

}  // namespace
}  // namespace ew::test
