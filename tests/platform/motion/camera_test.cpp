/*
 * Runs the follow camera and the camera shake inside a real Engine, by stepping frames and then
 * reading the camera's transform. The Follow tests give the camera a dragon to trail and check
 * where its damped heading and height settle and what makes it stop. The Shake tests put the
 * camera under a rig and check its local position, which has to come back exactly when a shake
 * ends. Both rely on a helper that turns seconds into whole frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/math/MathTestUtil.h"
#include "platform/motion/CameraShake.h"
#include "platform/motion/FollowCamera.h"
#include "platform/services/Log.h"

namespace ew::test {
namespace {

constexpr float kDt = 1.0f / 60;

class CameraTest : public ::testing::Test {
  protected:
    CameraTest() { Log::setStderrEnabled(false); }
    void seconds(float s, float dt = kDt) {
        // Adding 0.5 rounds to the nearest frame. Without it, a quotient that lands just under a
        // whole number would lose a frame, for example 5 instead of 6 for 0.1 s.
        const int frames = static_cast<int>(s / dt + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine.frame(dt);
    }
    Engine engine;
};

// ---- follow camera ----

class Follow : public CameraTest {
  protected:
    Follow() {
        dragon = &engine.createObject("dragon");
        cam = &engine.createObject("TPSCamera").addComponent<FollowCamera>();
        cam->distance = 10;
        cam->height = 5;
        cam->transform().setPosition({30, 0, 30});
    }
    Vec3 camPos() const { return cam->transform().position(); }
    Object* dragon = nullptr;
    FollowCamera* cam = nullptr;
};

TEST_F(Follow, ConvergesBehindTheTarget) {
    const struct {
        float yaw;
        Vec3 at;
        Vec3 behind;
    } cases[] = {{0, {0, 0, 0}, {0, 5, -10}},
                 {90, {0, 0, 0}, {-10, 5, 0}},
                 {180, {4, 2, 4}, {4, 7, 14}},
                 {-90, {0, 0, 0}, {10, 5, 0}}};
    for (const auto& c : cases) {
        dragon->transform().setPositionAndRotation(c.at, Quat::euler(0, c.yaw, 0));
        cam->setTarget(dragon);
        seconds(6);
        // Behind means 10 back along the target's forward and 5 up: at {4, 2, 4} with yaw 180,
        // forward is -Z, which gives {4, 7, 14}. The camera isn't reset between cases, so each
        // swing starts where the last one ended.
        EXPECT_TRUE(near(camPos(), c.behind, 0.01f)) << "yaw " << c.yaw;
        EXPECT_TRUE(near(cam->transform().forward(), (c.at - c.behind).normalized(), 0.01f))
            << "looks at the target, yaw " << c.yaw;
    }
}

TEST_F(Follow, KeepsTheDistanceWhileSwingingRound) {
    cam->setTarget(dragon);
    seconds(0.1f);
    const Vec3 flat = camPos() - dragon->transform().position();
    // The distance isn't damped: after 6 frames x and z already lie on the circle of radius 10,
    // though the angle is still on its way to x = 0.
    EXPECT_NEAR(std::sqrt(flat.x * flat.x + flat.z * flat.z), 10, 1e-3f);
    EXPECT_GT(camPos().x, 1) << "still swinging from where it was";
}

TEST_F(Follow, FollowsAMovingTarget) {
    cam->setTarget(dragon);
    cam->snap();
    EXPECT_TRUE(near(camPos(), {0, 5, -10}));
    for (int i = 0; i < 120; ++i) {
        dragon->transform().translate({0, 0, 4 * kDt});
        engine.frame(kDt);
    }
    // 120 frames at 4 units a second move the target 8 along +Z, so z goes from -10 to -2. Yaw and
    // height don't change, so damping adds no lag.
    EXPECT_TRUE(near(camPos(), {0, 5, -2}, 1e-3f));
}

TEST_F(Follow, HeightIsDamped) {
    cam->setTarget(dragon);
    cam->snap();
    dragon->transform().setPosition({0, 10, 0});
    seconds(0.25f);
    // The goal rises from 5 to 15. After 0.25 s the camera must have left the old height without
    // having reached the new one.
    EXPECT_GT(camPos().y, 5.5f);
    EXPECT_LT(camPos().y, 14.0f);
    seconds(6);
    EXPECT_NEAR(camPos().y, 15, 0.01f);
}

TEST_F(Follow, ZeroDampingSnaps) {
    cam->rotationDamping = 0;
    cam->heightDamping = 0;
    dragon->transform().setRotation(Quat::euler(0, 90, 0));
    cam->setTarget(dragon);
    engine.frame(kDt);
    // Zero damping means no smoothing: a single frame has to bring the camera all the way from
    // {30, 0, 30}.
    EXPECT_TRUE(near(camPos(), {-10, 5, 0}, 1e-3f));
}

TEST_F(Follow, StaysPutWithoutATarget) {
    cam->setTarget(dragon);
    seconds(1);
    cam->setTarget(nullptr);
    const Vec3 pos = camPos();
    const Quat rot = cam->transform().rotation();
    dragon->transform().setPosition({50, 50, 50});
    seconds(2);
    EXPECT_TRUE(near(camPos(), pos));
    EXPECT_TRUE(sameRotation(cam->transform().rotation(), rot));
    EXPECT_EQ(cam->target(), nullptr);
}

TEST_F(Follow, DestroyedTargetLeavesTheCameraWhereItIs) {
    cam->setTarget(dragon);
    seconds(1);
    engine.destroy(*dragon);
    engine.frame(kDt);  // the target goes at the end of this frame
    EXPECT_EQ(cam->target(), nullptr);
    // Read only after the frame in which the target goes, since the camera may still follow it
    // during that frame.
    const Vec3 pos = camPos();
    seconds(1);
    EXPECT_TRUE(near(camPos(), pos));
    EXPECT_EQ(cam->target(), nullptr);
}

TEST_F(Follow, FrozenWhilePaused) {
    cam->setTarget(dragon);
    seconds(0.2f);
    const Vec3 pos = camPos();
    engine.setTimeScale(0);
    seconds(1);
    EXPECT_TRUE(near(camPos(), pos, 1e-4f));
}

// ---- camera shake ----

class Shake : public CameraTest {
  protected:
    Shake() {
        rig = &engine.createObject("CameraRig");
        rig->transform().setPosition({5, 5, 5});
        camera = &engine.createObject("Main Camera", rig);
        // The rig's offset makes local and world position differ, so a shake that mixed up the two
        // would be noticed.
        camera->transform().setLocalPosition({0, 1, -2});
        shake = &camera->addComponent<CameraShake>();
        shake->shakeDuration = 0.5f;
        shake->shakeAmount = 0.3f;
    }
    // The local offsets of one shake, frame by frame.
    std::vector<Vec3> record(float s) {
        std::vector<Vec3> out;
        const int frames = static_cast<int>(s / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine.frame(kDt);
            out.push_back(camera->transform().localPosition() - Vec3{0, 1, -2});
        }
        return out;
    }
    Object* rig = nullptr;
    Object* camera = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(Shake, JittersThenReturnsToTheOriginalPosition) {
    engine.frame(kDt);
    shake->shake();
    const std::vector<Vec3> offsets = record(0.4f);
    int moved = 0;
    for (const Vec3& o : offsets) {
        EXPECT_LE(o.length(), 0.3f + 1e-5f);
        moved += o.length() > 1e-4f ? 1 : 0;
    }
    EXPECT_GT(moved, 20);
    EXPECT_TRUE(shake->isShaking());
    seconds(0.2f);
    EXPECT_FALSE(shake->isShaking());
    // The parentheses around the Vec3 are needed because the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ(camera->transform().localPosition(), (Vec3{0, 1, -2})) << "exactly restored";
}

TEST_F(Shake, Decays) {
    shake->shakeAmount = 1.0f;
    shake->shake();
    const std::vector<Vec3> offsets = record(0.49f);
    float earlyMax = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // The bound falls in a straight line over the 0.5 s: about 0.97 after the first frame and
        // 0.03 after the 29th, the last one recorded.
        const float strength = 1.0f - static_cast<float>(i + 1) * kDt / 0.5f;
        EXPECT_LE(offsets[i].length(), strength + 1e-4f) << "frame " << i;
        if (i < offsets.size() / 3)
            earlyMax = std::max(earlyMax, offsets[i].length());
    }
    // Needed because the upper bounds alone would also accept a shake that never moves.
    EXPECT_GT(earlyMax, 0.3f) << "strong at the start";
}

TEST_F(CameraTest, ShakeRepeatsForTheSameSeed) {
    auto make = [&](std::uint32_t seed) {
        auto& s = engine.createObject("cam").addComponent<CameraShake>();
        s.seed = seed;
        return &s;
    };
    CameraShake* a = make(7);
    CameraShake* b = make(7);
    CameraShake* c = make(8);
    engine.frame(kDt);
    a->shake();
    b->shake();
    c->shake();
    bool otherSeedDiffers = false;
    for (int i = 0; i < 12; ++i) {
        engine.frame(kDt);
        EXPECT_EQ(a->transform().localPosition(), b->transform().localPosition()) << i;
        // Equal seeds must match exactly in each frame, but for the other seed one differing frame
        // out of 12 is enough.
        otherSeedDiffers |= a->transform().localPosition() != c->transform().localPosition();
    }
    EXPECT_TRUE(otherSeedDiffers);
}

TEST_F(Shake, ShakingAgainRestartsFromTheSameOrigin) {
    shake->shake();
    seconds(0.3f);
    shake->shake();
    seconds(0.4f);
    // 0.7 s have passed since the first shake, more than its 0.5 s, so the second call must have
    // restarted the timer.
    EXPECT_TRUE(shake->isShaking()) << "the second shake runs its whole duration";
    seconds(0.15f);
    EXPECT_FALSE(shake->isShaking());
    // The second shake began in the middle of the first. Had it taken the shaken position as its
    // origin, the camera would end up displaced.
    EXPECT_EQ(camera->transform().localPosition(), (Vec3{0, 1, -2}));
}

TEST_F(Shake, DisablingRestoresAtOnce) {
    shake->shake();
    seconds(0.1f);
    shake->setEnabled(false);
    // No frame runs between the disabling and this check, so setEnabled itself has to put the
    // camera back.
    EXPECT_EQ(camera->transform().localPosition(), (Vec3{0, 1, -2}));
    EXPECT_FALSE(shake->isShaking());
    shake->shake();
    EXPECT_FALSE(shake->isShaking()) << "a disabled shake does nothing";
}

TEST_F(Shake, PausedGameHoldsTheOffset) {
    shake->shake();
    seconds(0.1f);
    const Vec3 held = camera->transform().localPosition();
    engine.setTimeScale(0);
    seconds(1);
    EXPECT_EQ(camera->transform().localPosition(), held);
    engine.setTimeScale(1);
    // 0.1 s before the pause and 0.5 s now outlast the shake; the second spent paused doesn't
    // count.
    seconds(0.5f);
    EXPECT_EQ(camera->transform().localPosition(), (Vec3{0, 1, -2}));
}

}  // namespace
}  // namespace ew::test
