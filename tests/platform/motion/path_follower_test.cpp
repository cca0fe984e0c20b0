/*
 * Drives a PathFollower along short paths and checks where it is after a set time, which at
 * constant speed can be worked out by hand. The main path is 20 units long, so at speed 5 the
 * follower is at the corner after 2 s and at the end after 4 s. setPath starts a run, and from
 * then on pause, resume and the time scale decide how much of each frame turns into distance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/math/MathTestUtil.h"
#include "platform/motion/PathFollower.h"
#include "platform/services/Log.h"

namespace ew::test {
namespace {

// An eighth of a second is exact in binary, so 8 frames add up to exactly 1 s, and at speed 5 the
// corner falls on the end of a frame.
constexpr float kDt = 0.125f;

// An L-shaped path: 10 units along +Z, then 10 along +X.
class PathTest : public ::testing::Test {
  protected:
    PathTest() {
        Log::setStderrEnabled(false);
        Object& p = engine.createObject("Path1");
        path = &p.addComponent<Path>();
        // This path lists no points of its own, so its waypoints are the child objects, in the
        // order they are created here.
        for (Vec3 w : {Vec3{0, 0, 0}, Vec3{0, 0, 10}, Vec3{10, 0, 10}}) {
            engine.createObject("wp", &p).transform().setPosition(w);
        }
        dragon = &engine.createObject("TDPlayer");
        follower = &dragon->addComponent<PathFollower>();
        follower->speed = 5;
    }
    void seconds(float s, float dt = kDt) {
        const int frames = static_cast<int>(s / dt + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine.frame(dt);
    }
    Vec3 pos() const { return dragon->transform().position(); }

    Engine engine;
    Path* path = nullptr;
    Object* dragon = nullptr;
    PathFollower* follower = nullptr;
};

struct SpeedCase {
    const char* name;
    float speed;
    float dt;
    float seconds;
    Vec3 expected;
    bool finished;
};

class FollowerSpeed : public PathTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(FollowerSpeed, ReachesTheWaypointsInTime) {
    const SpeedCase& c = GetParam();
    follower->speed = c.speed;
    follower->setPath(path);
    seconds(c.seconds, c.dt);
    EXPECT_TRUE(near(pos(), c.expected, 1e-3f));
    EXPECT_EQ(follower->finished(), c.finished);
    // The last case would cover 5 * 6 = 30 units, but the count stops at the path's length of 20.
    EXPECT_NEAR(follower->distanceTravelled(), std::min(c.speed * c.seconds, 20.0f), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Motion, FollowerSpeed,
    ::testing::Values(SpeedCase{"first leg", 5, kDt, 1, {0, 0, 5}, false},
                      SpeedCase{"at the corner", 5, kDt, 2, {0, 0, 10}, false},
                      SpeedCase{
                          "round the corner in one frame", 5, 0.5f, 2.5f, {2.5f, 0, 10}, false},
                      SpeedCase{"second leg", 5, kDt, 3, {5, 0, 10}, false},
                      SpeedCase{"faster", 8, kDt, 2, {6, 0, 10}, false},
                      SpeedCase{"odd frame time", 5, 1.0f / 60, 3, {5, 0, 10}, false},
                      SpeedCase{"stops at the end", 5, kDt, 6, {10, 0, 10}, true}),
    [](const auto& info) {
        // GoogleTest wants only letters, digits and underscores here, so "first leg" becomes
        // first_leg. The cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(PathTest, StartsFromTheFirstWaypointFacingTheSecond) {
    dragon->transform().setPosition({50, 3, 50});
    follower->setPath(path);
    // No frame has run yet, so setPath itself must place and turn the object.
    EXPECT_TRUE(near(pos(), {0, 0, 0}));
    EXPECT_TRUE(near(dragon->transform().forward(), {0, 0, 1}));
    EXPECT_TRUE(follower->isMoving());
    EXPECT_EQ(follower->targetWaypoint(), 1);
    EXPECT_FLOAT_EQ(follower->pathLength(), 20);
}

TEST_F(PathTest, FacesAlongThePath) {
    follower->setPath(path);
    seconds(1);
    EXPECT_TRUE(near(dragon->transform().forward(), {0, 0, 1}));
    seconds(2);
    EXPECT_TRUE(near(dragon->transform().forward(), {1, 0, 0}));
}

TEST_F(PathTest, SmoothedTurnTakesItsTime) {
    follower->turnSpeed = 90;  // deg/s
    follower->setPath(path);
    seconds(2.5f);  // turning since the frame that reached the corner: 5 frames
    // The corner is reached in frame 16 and frame 20 is the last, so 5 frames turn by 11.25
    // degrees each, 56.25 in all. The remaining 33.75 take 3 more frames.
    EXPECT_NEAR(angle(dragon->transform().forward(), {0, 0, 1}), 5 * 90 * kDt, 0.1f);
    seconds(1);
    EXPECT_TRUE(near(dragon->transform().forward(), {1, 0, 0}));
}

TEST_F(PathTest, ListedPointsAreInThePathObjectsSpace) {
    Object& p = engine.createObject("Path2");
    p.transform().setPosition({100, 20, 0});
    auto& listed = p.addComponent<Path>();
    listed.points = {{0, 0, 0}, {0, 0, 4}};
    follower->setPath(&listed);
    EXPECT_TRUE(near(pos(), {100, 20, 0}));
    seconds(1);
    // The local point {0, 0, 4} is shifted by the path object's position. Its 4 units take 0.8 s,
    // so the run is over within the second.
    EXPECT_TRUE(near(pos(), {100, 20, 4}));
    EXPECT_TRUE(follower->finished());
}

TEST_F(PathTest, TimedPauseResumesByItselfAfterGameTime) {
    follower->setPath(path);
    seconds(1);  // z = 5
    follower->pause(1.5f);
    EXPECT_TRUE(follower->isPaused());
    EXPECT_FALSE(follower->isMoving());
    seconds(1.25f);
    EXPECT_TRUE(near(pos(), {0, 0, 5}));
    seconds(0.25f);
    // 1.25 s and 0.25 s use up the pause exactly: the follower counts as moving again, but no time
    // is left over to move in.
    EXPECT_TRUE(follower->isMoving());
    EXPECT_TRUE(near(pos(), {0, 0, 5}));
    seconds(0.5f);
    EXPECT_TRUE(near(pos(), {0, 0, 7.5f}));
}

TEST_F(PathTest, PauseRunsOutInsideAFrame) {
    follower->setPath(path);
    follower->pause(0.3f);
    seconds(1, 0.5f);  // frame 1: 0.2 s of it free; frame 2: all of it
    // 0.2 s at speed 5 gives 1 unit and the full frame gives 2.5. Dropping the rest of the first
    // frame would leave z at 2.5.
    EXPECT_TRUE(near(pos(), {0, 0, 3.5f}));
}

TEST_F(PathTest, PauseZeroWaitsForResume) {
    follower->setPath(path);
    seconds(1);
    // Zero means no time limit, not a pause that ends at once.
    follower->pause(0);
    seconds(30);
    EXPECT_TRUE(near(pos(), {0, 0, 5}));
    follower->resume();
    seconds(1);
    EXPECT_TRUE(near(pos(), {0, 0, 10})) << "continues from where it stopped";
}

TEST_F(PathTest, FrozenWhileTimeScaleIsZero) {
    follower->setPath(path);
    follower->pause(0.5f);
    engine.setTimeScale(0);
    seconds(10);
    EXPECT_TRUE(near(pos(), {0, 0, 0}));
    EXPECT_TRUE(follower->isPaused()) << "a timed pause counts game time";
    follower->resume();
    seconds(10);
    // The pause has been lifted, so only the time scale holds the follower still. Later, 2 s at
    // half scale make 1 s of game time, or 5 units.
    EXPECT_TRUE(near(pos(), {0, 0, 0}));
    engine.setTimeScale(0.5f);
    seconds(2);
    EXPECT_TRUE(near(pos(), {0, 0, 5}));
}

TEST_F(PathTest, LoopGoesBackToTheFirstWaypoint) {
    follower->loop = true;
    follower->setPath(path);
    const float lap = 20 + std::sqrt(200.0f);
    // Looping adds the leg from {10, 0, 10} back to the start, sqrt(200) or about 14.14 long.
    EXPECT_NEAR(follower->pathLength(), lap, 1e-4f);
    seconds(4);
    EXPECT_NEAR(follower->progress(), 20 / lap, 1e-4f);
    const float back = std::sqrt(200.0f) / 5;  // the closing leg
    seconds(back + 1, 1.0f / 64);
    EXPECT_FALSE(follower->finished());
    // The time is rounded to whole frames of about 0.08 units each, so the position can be off by
    // half of that.
    EXPECT_TRUE(near(pos(), {0, 0, 5}, 0.05f));
    // Progress starts again with the new lap, while the distance travelled keeps adding up.
    EXPECT_NEAR(follower->progress(), 5 / lap, 0.01f);
    EXPECT_NEAR(follower->distanceTravelled(), lap + 5, 0.05f);
}

TEST_F(PathTest, FinishingCallsBackOnce) {
    int calls = 0;
    follower->onFinished = [&] { ++calls; };
    follower->setPath(path);
    seconds(10);
    // The end is reached after 4 s, so the frames of the other 6 s must not call back again.
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(follower->progress(), 1);
    EXPECT_FALSE(follower->isMoving());
}

TEST_F(PathTest, NoPathOrOnePointStandsStill) {
    follower->setPath(nullptr);
    seconds(1);
    EXPECT_TRUE(near(pos(), {}));
    EXPECT_FALSE(follower->isMoving());
    EXPECT_EQ(follower->targetWaypoint(), -1);

    Object& p = engine.createObject("Single");
    auto& single = p.addComponent<Path>();
    single.points = {{3, 0, 3}};
    follower->setPath(&single);
    seconds(1);
    // A single point leaves nothing to travel: the object is put there and the path counts as
    // finished.
    EXPECT_TRUE(near(pos(), {3, 0, 3}));
    EXPECT_TRUE(follower->finished());
}

TEST_F(PathTest, NewPathRestartsAFinishedOrPausedFollower) {
    follower->setPath(path);
    follower->pause(0);
    follower->setPath(path);
    seconds(1);
    // The second setPath has to clear the open-ended pause, or the follower would still be at the
    // start.
    EXPECT_TRUE(near(pos(), {0, 0, 5}));
    EXPECT_NEAR(follower->distanceTravelled(), 5, 1e-4f);
}

TEST_F(PathTest, InactiveObjectDoesNotMove) {
    follower->setPath(path);
    dragon->setActive(false);
    seconds(1);
    EXPECT_FALSE(follower->isMoving());
    dragon->setActive(true);
    seconds(1);
    // Time spent inactive isn't made up: one second counts, which gives 5 units and not 10.
    EXPECT_TRUE(near(pos(), {0, 0, 5}));
}

}  // namespace
}  // namespace ew::test
