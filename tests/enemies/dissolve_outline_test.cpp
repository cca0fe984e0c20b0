/*
 * Checks how dead enemies dissolve and how a hit makes an outline glow, by stepping an engine with
 * chosen frame times and reading material values back. The dissolve tests build a small enemy with
 * makeBody, call DisolveOnDeath and follow the slice amount up to the moment the object switches
 * off. The outline tests read the rim colour of two parts before, during and after a glow. Both
 * effects run over many frames, so the frame time decides which moment a check sees. The last
 * tests cover finding the scene's outline and the health script's start values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "enemies/DissolveOnDeath.h"
#include "enemies/EnemyHealthScript.h"
#include "enemies/OutlineOnHit.h"
#include "game_state/GameConstants.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestEngine.h"

namespace game {
namespace {

using ew::test::TestEngine;

// Each call makes a fresh material, so setting a texture or rim colour on one renderer leaves the
// others alone.
ew::MeshRenderer& addRenderer(ew::Object& o, ew::TextureId texture = ew::textures::kWhite) {
    auto mat = ew::makeMaterial(ew::ShaderKind::Lit);
    mat->setMainTexture(texture);
    return o.addComponent<ew::MeshRenderer>(nullptr, mat);
}

struct Body {
    ew::Object* root;
    DissolveOnDeath* dissolve;
    ew::MeshRenderer* part;
    ew::MeshRenderer* hiddenPart;  // on a child that is inactive at start
};

// The smoothing and time are passed on unclamped. The closing step runs the start logic, which
// brings them into range and picks up the renderers active at that moment; the hidden child must
// therefore be inactive before it.
Body makeBody(TestEngine& t, float smoothing = 50, float time = 5) {
    t->beginBuild();
    ew::Object& root = t.make("Enemy");
    Body b{&root, nullptr, nullptr, nullptr};
    b.part = &addRenderer(root);
    ew::Object& hidden = t.make("Hidden", &root);
    b.hiddenPart = &addRenderer(hidden);
    hidden.setActive(false);
    b.dissolve = &root.addComponent<DissolveOnDeath>();
    b.dissolve->disolveMaterial = ew::makeMaterial(ew::ShaderKind::Dissolve);
    b.dissolve->SmoothingFactor = smoothing;
    b.dissolve->DesolveTime = time;
    t->endBuild();
    t.step();  // start
    return b;
}

class DissolveTest : public ::testing::Test {
  protected:
    void SetUp() override { GameConstants::reset(); }
    TestEngine t;
};

// One row of the step table: steps counts the distinct slice values seen, and lastSlice is the
// highest of them.
struct StepCase {
    float smoothing;
    float desolveTime;
    int steps;
    float lastSlice;
};

class DissolveStepCount : public DissolveTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DissolveStepCount, RaisesTheSliceInSingleSteps) {
    const StepCase& c = GetParam();
    Body b = makeBody(t, c.smoothing, c.desolveTime);
    // The slice rises by 1/smoothing after each wait of time/smoothing: 5 / 50 gives 0.02 every
    // 0.1 s. Four frames per wait mean that no value is skipped between two looks.
    const float wait = c.desolveTime / c.smoothing;
    const float dt = wait / 4;
    b.dissolve->DisolveOnDeath();

    std::vector<float> seen;
    const ew::Material* copy = nullptr;
    int copySwaps = 0;
    // The bound only keeps a dissolve that never ends from hanging the test.
    for (int i = 0; i < 1000000 && b.root->activeSelf(); ++i) {
        t.step(1, dt);
        const ew::MaterialPtr& m = b.part->sharedMaterial();
        // During the initial 3 s wait the part still shows its lit material, which has no slice to
        // record.
        if (m->shader() != ew::ShaderKind::Dissolve)
            continue;
        // A new address means a new material. The pointer starts out null, so the first dissolve
        // copy counts as one swap and a copy made per step would push the count above 1.
        if (m.get() != copy) {
            ++copySwaps;
            copy = m.get();
        }
        const float s = m->getFloat(ew::props::kSliceAmount);
        if (seen.empty() || s != seen.back())
            seen.push_back(s);
    }
    ASSERT_FALSE(b.root->activeSelf());
    EXPECT_EQ(static_cast<int>(seen.size()), c.steps);
    EXPECT_NEAR(seen.front(), 1.0f / c.smoothing, 1e-6f);
    EXPECT_NEAR(seen.back(), c.lastSlice, 2e-3f);
    EXPECT_EQ(copySwaps, 1) << "one copy per body part, made on the first step";
    EXPECT_EQ(b.hiddenPart->sharedMaterial()->shader(), ew::ShaderKind::Lit)
        << "a renderer inactive at start is not dissolved";
}

// Smoothing 20 ends after 20 steps, but 50 and 100 need one step more than their value and pass 1.
// In exact arithmetic the rows would behave alike, so the extra step hangs on float rounding of
// the running sum; adding the slice up in another way can change these counts.
INSTANTIATE_TEST_SUITE_P(SliderValues, DissolveStepCount,
                         ::testing::Values(StepCase{50, 5, 51, 1.02f}, StepCase{20, 1, 20, 1.0f},
                                           StepCase{100, 1, 101, 1.01f}));

// Values outside the editor's sliders are brought into them at start: the dissolve always ends
// and switches the dead enemy off.
TEST_F(DissolveTest, ValuesOutsideTheSlidersAreClampedAtStart) {
    // The rows show the limits: smoothing is held between 20 and 100, time between 1 and 10. Thus
    // -1 and -1 become 20 and 1, and the last row is already in range and stays as it is.
    const struct {
        float smoothing, time;
        float clampedSmoothing, clampedTime;
    } rows[] = {
        {0, 5, 20, 5},   {-3, 5, 20, 5},   {1000, 5, 100, 5}, {50, 0, 50, 1},
        {50, -2, 50, 1}, {50, 60, 50, 10}, {-1, -1, 20, 1},   {50, 5, 50, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.smoothing << " " << row.time);
        // Each row gets its own engine, so no enemy or elapsed time carries over from the row
        // before.
        TestEngine engine;
        Body b = makeBody(engine, row.smoothing, row.time);
        EXPECT_EQ(b.dissolve->SmoothingFactor, row.clampedSmoothing);
        EXPECT_EQ(b.dissolve->DesolveTime, row.clampedTime);
        b.dissolve->DisolveOnDeath();
        // The routine rounds each step's wait up to whole frames.
        engine.runSeconds(3.0 + 0.9 * row.clampedTime, 1.0f / 200);
        EXPECT_TRUE(b.root->activeSelf());
        // Together the two runs last 3.6 s plus 1.25 times the time. For a time of 1 the enemy
        // must be on at 3.9 s and off by 4.85 s, which leaves room for the rounded waits.
        engine.runSeconds(0.35 * row.clampedTime + 0.6, 1.0f / 200);
        EXPECT_FALSE(b.root->activeSelf());
    }
}

// A frame of 1/128 s is exact in binary, so adding up frames brings in no rounding of its own.
TEST_F(DissolveTest, DefaultsStartThreeSecondsLaterAndSwitchOffAfterAboutEightPointOne) {
    // Frames of 1/128 s: each 0.1 s step waits 13 frames, so the last step ends near 8.18 s.
    const float dt = 1.0f / 128;
    Body b = makeBody(t);
    b.dissolve->DisolveOnDeath();
    t.runSeconds(2.95, dt);
    EXPECT_EQ(b.part->sharedMaterial()->shader(), ew::ShaderKind::Lit);
    t.runSeconds(0.1, dt);
    EXPECT_EQ(b.part->sharedMaterial()->shader(), ew::ShaderKind::Dissolve);
    EXPECT_NEAR(b.part->sharedMaterial()->getFloat(ew::props::kSliceAmount), 0.02f, 1e-6f);
    t.runSeconds(5.0, dt);  // 8.05 s after the death
    EXPECT_TRUE(b.root->activeSelf());
    t.runSeconds(0.25, dt);
    EXPECT_FALSE(b.root->activeSelf());
}

// The dissolve material is only a template: each part gets its own copy that takes over the part's
// texture. Sharing one copy would show the same texture on both parts.
TEST_F(DissolveTest, EachPartKeepsItsOwnTexture) {
    t->beginBuild();
    ew::Object& root = t.make("Enemy");
    ew::MeshRenderer& a = addRenderer(root, 7);
    ew::MeshRenderer& c = addRenderer(t.make("Arm", &root), 9);
    auto& d = root.addComponent<DissolveOnDeath>();
    d.disolveMaterial = ew::makeMaterial(ew::ShaderKind::Dissolve);
    t->endBuild();
    t.step();
    d.DisolveOnDeath();
    t.runSeconds(3.05, 0.01f);
    EXPECT_EQ(a.sharedMaterial()->mainTexture(), 7);
    EXPECT_EQ(c.sharedMaterial()->mainTexture(), 9);
    EXPECT_NE(a.sharedMaterial(), c.sharedMaterial());
    EXPECT_NE(a.sharedMaterial(), d.disolveMaterial);
}

// The second run has no slices left to raise. It still waits 3 s, then switches off within 0.2 s,
// where a full rise would take about 1 s more.
TEST_F(DissolveTest, SecondDissolveSwitchesOffRightAfterTheWait) {
    Body b = makeBody(t, 20, 1);
    b.dissolve->DisolveOnDeath();
    t.runSeconds(4.2, 0.01f);
    ASSERT_FALSE(b.root->activeSelf());
    b.root->setActive(true);
    b.dissolve->DisolveOnDeath();
    t.runSeconds(2.9, 0.01f);
    EXPECT_TRUE(b.root->activeSelf());
    t.runSeconds(0.2, 0.01f);
    EXPECT_FALSE(b.root->activeSelf());
}

// The enemy goes off 1 s into the 3 s wait. At 4 s a routine that was still running would have put
// the dissolve material on.
TEST_F(DissolveTest, SwitchingTheEnemyOffEndsTheDissolve) {
    Body b = makeBody(t);
    b.dissolve->DisolveOnDeath();
    t.runSeconds(1, 0.02f);
    b.root->setActive(false);
    t.runSeconds(3, 0.02f);
    EXPECT_EQ(b.part->sharedMaterial()->shader(), ew::ShaderKind::Lit);
}

// Only one part per enemy dissolves, because the hidden child is left out, so 50 enemies add 50
// copies. These stay alive after the enemies switch off and are given back once they are
// destroyed.
TEST_F(DissolveTest, FiftyDissolvedEnemiesLeaveNoMaterialCopiesBehind) {
    const std::size_t before = ew::MeshRenderer::liveMaterialCopies();
    std::vector<Body> bodies;
    for (int i = 0; i < 50; ++i)
        bodies.push_back(makeBody(t, 20, 1));
    for (Body& b : bodies)
        b.dissolve->DisolveOnDeath();
    t.runSeconds(3.1, 0.01f);
    // Mid-dissolve: one copy per dissolving part, however many steps have run.
    const std::size_t during = ew::MeshRenderer::liveMaterialCopies();
    EXPECT_EQ(during, before + 50);
    t.runSeconds(0.5, 0.01f);
    EXPECT_EQ(ew::MeshRenderer::liveMaterialCopies(), during);
    t.runSeconds(1, 0.01f);
    for (Body& b : bodies) {
        EXPECT_FALSE(b.root->activeSelf());
        t->destroy(*b.root);
    }
    t.step();
    EXPECT_EQ(ew::MeshRenderer::liveMaterialCopies(), before);
}

// ---- OutlineOnHit ----

class OutlineTest : public ::testing::Test {
  protected:
    // The parts are listed in the same order in the outline and in the test, so rim(0) is the
    // first one to light up.
    void SetUp() override {
        GameConstants::reset();
        t->beginBuild();
        holder = &t.make("Glow");
        outline = &holder->addComponent<OutlineOnHit>();
        for (int i = 0; i < 2; ++i) {
            ew::MeshRenderer& r = addRenderer(t.make("Part", holder));
            r.sharedMaterial()->setColor(ew::props::kRimColor, ew::Color::black());
            outline->bodyparts.emplace_back(&r);
            parts.push_back(&r);
        }
        t->endBuild();
        t.step();
    }
    ew::Color rim(int i) const {
        return parts[i]->sharedMaterial()->getColor(ew::props::kRimColor);
    }

    TestEngine t;
    ew::Object* holder = nullptr;
    OutlineOnHit* outline = nullptr;
    std::vector<ew::MeshRenderer*> parts;
};

TEST_F(OutlineTest, GlowsNearWhiteAfterTheWaitThenGoesBackToBlack) {
    const float dt = 0.01f;
    outline->ShowOutLine();
    EXPECT_TRUE(outline->showingOutline());
    t.step(5, dt);
    EXPECT_EQ(rim(0), ew::Color::black());
    t.step(8, dt);  // past the 0.1 s wait; one part per frame
    // The glow colour is 1 minus the frame time, here 0.99, so this value changes with dt.
    EXPECT_NEAR(rim(0).r, 1 - dt, 1e-6f);
    EXPECT_NEAR(rim(1).g, 1 - dt, 1e-6f);
    EXPECT_EQ(rim(0).a, 1.0f);
    t.runSeconds(0.3, dt);
    EXPECT_EQ(rim(0), ew::Color::black());
    EXPECT_EQ(rim(1), ew::Color::black());
    EXPECT_FALSE(outline->showingOutline());
}

TEST_F(OutlineTest, ShowOutLineDuringAGlowIsIgnored) {
    // Each pass lights one part per frame and then counts one more frame off the budget: with
    // two parts a 1 s budget glows for about 3 s.
    outline->GlowDuration = 1;
    outline->ShowOutLine();
    t.runSeconds(0.6, 0.01f);
    // No step runs between the two readings, so a difference could only come from the second call.
    const float left = outline->glowTime();
    outline->ShowOutLine();
    EXPECT_EQ(outline->glowTime(), left) << "a running glow is not restarted";
    t.runSeconds(2.6, 0.01f);  // 3.2 s
    EXPECT_TRUE(outline->showingOutline());
    t.runSeconds(0.25, 0.01f);
    EXPECT_FALSE(outline->showingOutline());
    EXPECT_EQ(rim(0), ew::Color::black());
    outline->ShowOutLine();
    EXPECT_TRUE(outline->showingOutline()) << "after the glow a new call starts a new one";
}

// A duration of 5 s rules out that the glow ended by itself. The rims are read right after
// disabling, with no step between, so the reset has to happen inside that call.
TEST_F(OutlineTest, DisablingMidGlowPutsTheRimsBackToBlack) {
    outline->GlowDuration = 5;
    outline->ShowOutLine();
    t.runSeconds(0.3, 0.01f);
    ASSERT_GT(rim(0).r, 0.5f);
    outline->setEnabled(false);
    EXPECT_EQ(rim(0), ew::Color::black());
    EXPECT_EQ(rim(1), ew::Color::black());
    EXPECT_FALSE(outline->showingOutline());
    t.runSeconds(0.5, 0.01f);
    EXPECT_EQ(rim(0), ew::Color::black()) << "the stopped glow writes no more";
    outline->setEnabled(true);
    outline->ShowOutLine();
    EXPECT_TRUE(outline->showingOutline());
}

// Here the component stays enabled and only its object goes off, which must lead to the same
// cleanup.
TEST_F(OutlineTest, DeactivatingTheObjectMidGlowAlsoResets) {
    outline->GlowDuration = 5;
    outline->ShowOutLine();
    t.runSeconds(0.3, 0.01f);
    holder->setActive(false);
    EXPECT_EQ(rim(0), ew::Color::black());
    EXPECT_FALSE(outline->showingOutline());
}

TEST_F(OutlineTest, InstanceIsTheScenesOutline) {
    EXPECT_EQ(OutlineOnHit::instance(), outline);
}

// This uses no fixture, because OutlineTest would put an outline into the scene.
TEST(OutlineInstance, EmptyInASceneWithoutOne) {
    TestEngine t;
    t.make("Nothing");
    EXPECT_EQ(OutlineOnHit::instance(), nullptr);
}

// The health is set before the first step because the maximum is copied from it at start: 35 in,
// 35 out.
TEST(EnemyHealthScript, CopiesHealthAndFindsItsOutline) {
    TestEngine t;
    t->beginBuild();
    ew::Object& o = t.make("Enemy");
    auto& outline = o.addComponent<OutlineOnHit>();
    auto& health = o.addComponent<EnemyHealthScript>();
    health.currentHealth = 35;
    t->endBuild();
    t.step();
    EXPECT_EQ(health.maxHealth, 35);
    EXPECT_EQ(health.outline(), &outline);
}

}  // namespace
}  // namespace game
