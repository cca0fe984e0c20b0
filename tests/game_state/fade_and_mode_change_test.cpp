/*
 * Checks the black screen fade and the trigger that moves a level from its top-down part to its
 * ground part, by advancing a test engine and reading flags, alpha and active state in between.
 * FadeRig holds just a fade and its image, for exact step counts; ChangeModeTest builds a whole
 * level and works in seconds. A trigger entry starts the fade in, the parts swap behind the black
 * two seconds later, and a slower fade out follows.
 */
#include <gtest/gtest.h>

#include "game_state/ChangeMode.h"
#include "game_state/FadeScreen.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelFixture.h"
#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"
#include "support/TestEngine.h"

namespace game {
namespace {

using ew::test::TestEngine;

constexpr float kStep = ew::Time::kFixedDeltaTime;  // one physics step per frame

struct FadeRig {
    TestEngine t;
    FadeScreen* fade = nullptr;
    ew::ui::Image* image = nullptr;

    FadeRig() {
        // The image is assigned before the first step, because that step runs the start that hides
        // it. Its length of zero adds no fade time.
        t->beginBuild();
        ew::Object& root = t.make("FadeScreen");
        fade = &root.addComponent<FadeScreen>();
        image = &t.make("FadeImage", &root).addComponent<ew::ui::Image>();
        fade->fadeImage = image;
        t->endBuild();
        t.step(1, 0);  // start: the image hides
    }
    std::uint64_t steps() { return t->time().physicsStepCount; }
    // Steps one physics step at a time until the flag drops; returns the steps it took.
    int stepsUntil(const bool& flag, int limit = 1000) {
        // Counting is relative because the engine has already been stepped. The flag comes in by
        // reference, so the loop sees the component clear it; the limit turns a flag that never
        // drops into a wrong count instead of a hang.
        const std::uint64_t first = steps();
        while (flag && static_cast<int>(steps() - first) < limit)
            t.step(1, kStep);
        return static_cast<int>(steps() - first);
    }
};

TEST(FadeScreen, HiddenAtStartWithItsDefaults) {
    FadeRig r;
    EXPECT_FALSE(r.image->object().activeSelf());
    EXPECT_EQ(r.fade->fadingSpeed, 1.0f);
    EXPECT_EQ(r.fade->fadeStayTime, 1.0f);
    EXPECT_FALSE(r.fade->fadeIn);
    EXPECT_FALSE(r.fade->fadeOut);
}

TEST(FadeScreen, FadeEndsOnTheStepThatPassesTheLimit) {
    struct Row {
        bool in;
        float speed;
        int lastStep;  // the step on which the fade ends
    } rows[] = {
        {true, 1.0f, 51},  // 50 steps of 0.02 sum to just under 1
        {true, 2.0f, 25},
        {false, 0.3f, 167},
        {false, 1.0f, 51},
    };
    // A step moves alpha by speed times 0.02. At 0.3 that is 0.006, and 1 / 0.006 = 166.7, so step
    // 167 ends the fade. At 2.0 it is 0.04 and 25 steps suffice.
    for (const Row& row : rows) {
        FadeRig r;
        if (row.in) {
            r.fade->StartFadingIn(row.speed, 0);
        } else {
            r.fade->StartFadingOut(row.speed);
        }
        EXPECT_TRUE(r.image->object().activeSelf());
        EXPECT_EQ(r.image->color, ew::Color::black().withAlpha(row.in ? 0.0f : 1.0f));
        const bool& flag = row.in ? r.fade->fadeIn : r.fade->fadeOut;
        // Stopping one step short and then taking the last one pins the end from both sides: an
        // early end fails the first checks, a late one the second.
        r.t.step(row.lastStep - 1, kStep);
        EXPECT_TRUE(flag) << row.speed;
        EXPECT_TRUE(r.image->object().activeSelf()) << "active while fading";
        r.t.step(1, kStep);
        EXPECT_FALSE(flag) << row.speed;
        EXPECT_EQ(r.image->color, ew::Color::black().withAlpha(row.in ? 1.0f : 0.0f));
        EXPECT_EQ(r.image->object().activeSelf(), row.in) << "black stays, clear hides";
    }
}

TEST(FadeScreen, RecordsTheStayTime) {
    FadeRig r;
    r.fade->StartFadingIn(1.0f, 0.5f);
    EXPECT_EQ(r.fade->fadeStayTime, 0.5f);
}

TEST(FadeScreen, BothFadesRunInTheSameStep) {
    FadeRig r;
    r.fade->StartFadingIn(1.0f, 0);
    // StartFadingOut would first set alpha to 1, so the flag is raised by hand. Alpha then goes 0
    // + 0.02 - 0.02 = 0.
    r.fade->fadeOut = true;  // both flags: in adds, then out takes away in the same step
    r.t.step(1, kStep);
    EXPECT_FLOAT_EQ(r.image->color.a, 0.0f);
}

TEST(FadeScreen, APauseFreezesTheFade) {
    FadeRig r;
    r.fade->StartFadingIn(1.0f, 0);
    r.t.step(10, kStep);
    const float alpha = r.image->color.a;
    r.t->setTimeScale(0);
    r.t.step(200, kStep);
    EXPECT_EQ(r.image->color.a, alpha);
    EXPECT_TRUE(r.fade->fadeIn);
    r.t->setTimeScale(1);
    // 10 steps before the pause and 41 after it make the usual 51.
    EXPECT_EQ(r.stepsUntil(r.fade->fadeIn), 41);
}

TEST(FadeScreen, WithoutAnImageNothingBreaks) {
    TestEngine t;
    auto& fade = t.make("FadeScreen").addComponent<FadeScreen>();
    fade.StartFadingIn(1.0f, 0);
    t.step(60, kStep);
    fade.StartFadingOut(1.0f);
    t.step(60, kStep);
    SUCCEED();
}

class ChangeModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GameConstants outlives a scene, so levelPart would otherwise carry over from the test
        // before.
        GameConstants::reset();
        s.build();
        ew::Object& trigger = s.t.make("ModeChange", s.levelObjects[0]);
        mode = &trigger.addComponent<ChangeMode>();
    }
    test::LevelScene s;
    ChangeMode* mode = nullptr;
};

TEST_F(ChangeModeTest, FadesSwapsBehindTheBlackAndFadesBack) {
    // Makes the two dragons' health differ, so the later equality proves that the swap carries it
    // over.
    s.tdStats->TakeDamage(30);
    mode->onTriggerEnter(s.colliderOn(*s.tdDragon));
    EXPECT_TRUE(s.fade->fadeIn);
    EXPECT_TRUE(s.fadeImage->object().activeSelf());
    // Counted from the entry, the checks fall at 1.9 s and 2.05 s, on either side of the swap at 2
    // s.
    s.t.runSeconds(1.9);
    EXPECT_EQ(GameConstants::levelPart, 0);
    EXPECT_TRUE(s.td->activeSelf());
    EXPECT_FLOAT_EQ(s.fadeImage->color.a, 1.0f) << "black after about a second";
    s.t.runSeconds(0.15);
    EXPECT_EQ(GameConstants::levelPart, 1);
    EXPECT_TRUE(s.tps->activeSelf());
    EXPECT_FALSE(s.td->activeSelf());
    EXPECT_EQ(s.groundStats->CurrentHealth, s.tdStats->CurrentHealth);
    EXPECT_TRUE(s.fade->fadeOut);
    EXPECT_NEAR(s.fade->fadingSpeed, 0.3f, 1e-6f);
    // At speed 0.3 the fade out takes 167 steps of 0.02 s, or 3.34 s. Counted from the swap, the
    // two checks fall at about 3.25 s and 3.55 s.
    s.t.runSeconds(3.2);
    EXPECT_TRUE(s.fadeImage->object().activeSelf());
    s.t.runSeconds(0.3);
    EXPECT_FALSE(s.fadeImage->object().activeSelf()) << "the picture is back after 3.3 s";
}

TEST_F(ChangeModeTest, AnObjectThatIsNotThePlayerStartsNothing) {
    mode->onTriggerEnter(s.otherCollider("Enemy"));
    EXPECT_FALSE(s.fade->fadeIn);
    s.t.runSeconds(3);
    EXPECT_EQ(GameConstants::levelPart, 0);
    EXPECT_TRUE(s.td->activeSelf());
}

// The trigger acts once, while the level is in its top-down part: a later pass must not carry
// the ground dragon back to the start point or overwrite its health.
TEST_F(ChangeModeTest, ActsOnTheFirstEntryOnly) {
    struct Row {
        const char* what;
        double secondEntryAfter;  // s after the first entry; the swap comes at 2 s
    } rows[] = {{"during the black", 1.0}, {"after the swap", 4.0}};
    for (const Row& row : rows) {
        GameConstants::reset();
        test::LevelScene scene;
        scene.build();
        auto& trigger =
            scene.t.make("ModeChange", scene.levelObjects[0]).addComponent<ChangeMode>();
        // Both dragons enter, since the active one depends on whether the swap has happened.
        auto enterAgain = [&] {
            trigger.onTriggerEnter(scene.colliderOn(*scene.groundDragon));
            trigger.onTriggerEnter(scene.colliderOn(*scene.tdDragon));
        };
        trigger.onTriggerEnter(scene.colliderOn(*scene.tdDragon));
        if (row.secondEntryAfter < 2) {
            scene.t.runSeconds(row.secondEntryAfter);
            enterAgain();
            scene.t.runSeconds(2.1 - row.secondEntryAfter);
        } else {
            scene.t.runSeconds(2.1);
        }
        ASSERT_EQ(GameConstants::levelPart, 1) << row.what;
        // The ground part is under way: the dragon walked and took a hit.
        scene.groundStats->TakeDamage(25);
        scene.groundDragon->transform().setPosition({7, 0, 7});
        const int health = scene.groundStats->CurrentHealth;
        if (row.secondEntryAfter >= 2) {
            scene.t.runSeconds(row.secondEntryAfter - 2.1);
            enterAgain();
        }
        // A second run would need 2 s of wait and 3.34 s of fade, so 6 s gives it time to spoil
        // the position and health.
        scene.t.runSeconds(6);
        EXPECT_EQ(scene.groundDragon->transform().position(), ew::Vec3(7, 0, 7)) << row.what;
        EXPECT_EQ(scene.groundStats->CurrentHealth, health) << row.what;
        EXPECT_FALSE(scene.fadeImage->object().activeSelf()) << row.what;
        EXPECT_FALSE(scene.fade->fadeIn) << row.what;
    }
}

TEST_F(ChangeModeTest, APauseFreezesTheWaitAndTheFade) {
    mode->onTriggerEnter(s.colliderOn(*s.tdDragon));
    s.t.runSeconds(0.5);
    s.handler->onPause();
    const float alpha = s.fadeImage->color.a;
    s.t.runSeconds(5);
    EXPECT_EQ(GameConstants::levelPart, 0);
    EXPECT_EQ(s.fadeImage->color.a, alpha);
    s.handler->onPauseResume();
    // The wait counts game time: 0.5 s before the pause plus 1.4 s is 1.9 s, short of the swap,
    // and 0.2 s more passes it.
    s.t.runSeconds(1.4);
    EXPECT_EQ(GameConstants::levelPart, 0);
    s.t.runSeconds(0.2);
    EXPECT_EQ(GameConstants::levelPart, 1);
}

}  // namespace
}  // namespace game
