// Where hits come from: a hit whose dealer told where it came from shows an arrow at the edge
// of the screen on that side, in both parts; it fades out after a moment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/HitFrom.h"
#include "combat/PlayerStats.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"
#include "scenes/HitMarkers.h"
#include "scenes/LevelScene.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace game {
namespace {

// Hits go in as messages to the dragon and the marker is read back from the scene, so no enemy has
// to be in place.
class Markers : public ew::test::LevelOneTest {
  protected:
    void SetUp() override {
        LevelOneTest::SetUp();
        // A fatal failure in the base set-up returns only from that function; without this check
        // the lines below would use a level that may not have started.
        if (HasFatalFailure())
            return;
        markers = t->findFirst<HitMarkers>();
        ASSERT_NE(markers, nullptr);
    }
    // The flight and ground parts have separate dragon objects. The choice is made on every call,
    // so it follows a ChangeMode in the middle of a test.
    ew::Object& dragon() const {
        return GameConstants::levelPart != 0 ? *lm->TPSPlayer : *lm->TDPlayer;
    }
    // A hit of 1 from a point `local` in the dragon's own axes.
    void hitFrom(ew::Vec3 local, bool tell = true) {
        ew::Object& d = dragon();
        // The origin goes out before the damage because it applies to the next hit only. It is
        // turned into a world point, so left stays left whichever way the dragon faces.
        if (tell)
            ew::sendMessage(d, msg::HitFrom{d.transform().transformPoint(local)});
        ew::sendMessage(d, msg::TakeDamage{1});
        t.step();
    }
    bool shown() const { return markers->marker->object().activeSelf(); }
    // Offset of the marker: x grows to the right and y grows down the screen, as the tests below
    // expect.
    ew::Vec2 at() const {
        return markers->marker->object().getComponent<ew::ui::UIRect>()->anchoredPosition;
    }
    HitMarkers* markers = nullptr;
};

TEST_F(Markers, FlightHitsPointToTheirSide) {
    EXPECT_FALSE(shown());
    hitFrom({30, -15, 0});
    ASSERT_TRUE(shown());
    EXPECT_GT(at().x, 300) << "a hit from the right shows on the right";
    t.runSeconds(HitMarkers::kShowSeconds + 0.2);
    EXPECT_FALSE(shown()) << "the marker stays only a moment";
    hitFrom({-30, -15, 0});
    EXPECT_LT(at().x, -300);
}

TEST_F(Markers, GroundHitsFromBehindShowAtTheBottom) {
    lm->ChangeMode();
    t.step();
    hitFrom({0, 1, -15});
    ASSERT_TRUE(shown());
    EXPECT_GT(at().y, 200) << "behind the dragon is the bottom of the screen";
    // Waits until the first marker has gone, so that the next shown() can only be true because of
    // the second hit.
    t.runSeconds(HitMarkers::kShowSeconds + 0.2);
    hitFrom({0, 1, 25});
    ASSERT_TRUE(shown());
    EXPECT_LT(at().y, 0) << "ahead of the dragon is up the screen";
}

TEST_F(Markers, AHitThatDoesNotSayWhereShowsNoMarker) {
    hitFrom({30, 0, 0}, false);
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The hurt sound comes from the attacker's side: panned by the flat angle to the camera's
// forward, loud on that side of the stereo mix.
struct PanCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool ground;
    ew::Vec3 local;  // where the hit came from, in the dragon's own axes
    // -1 is fully left and 1 fully right. The signs also pick the loudness check: hi below 0 means
    // left, lo above 0 means right, and a range across 0 means centred.
    float lo, hi;    // the expected pan
};

class HurtPan : public Markers, public ::testing::WithParamInterface<PanCase> {};

TEST_P(HurtPan, TheHurtSoundLeansTowardTheAttacker) {
    const PanCase& c = GetParam();
    if (c.ground) {
        lm->ChangeMode();
        t.step();
    }
    ew::AudioMixer* mixer = t->system<ew::AudioMixer>();
    ASSERT_NE(mixer, nullptr);
    // Music would add its own energy to both sums below and blur the comparison.
    mixer->setMusicVolume(0);  // the hurt sound alone
    mixer->setEffectsVolume(1);
    hitFrom(c.local);
    auto* stats = dragon().getComponent<PlayerStats>();
    ASSERT_NE(stats, nullptr);
    EXPECT_GE(stats->lastHurtPan(), c.lo);
    EXPECT_LE(stats->lastHurtPan(), c.hi);
    // Stereo samples are interleaved, left then right, so 4096 frames need 8192 floats.
    std::vector<float> out(2 * 4096);
    mixer->render(out.data(), 4096);
    // Squares are summed because plain samples swing around zero and would cancel out. Four times
    // the energy is twice the amplitude.
    double left = 0, right = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        left += out[i] * out[i];
        right += out[i + 1] * out[i + 1];
    }
    ASSERT_GT(left + right, 0) << "the hurt sound plays";
    if (c.hi < 0) {
        EXPECT_GT(left, right * 4) << "a hit from the left is louder on the left";
    } else if (c.lo > 0) {
        EXPECT_GT(right, left * 4) << "a hit from the right is louder on the right";
    } else {
        EXPECT_NEAR(left, right, (left + right) * 0.1) << "ahead sounds about even";
    }
}

// The expected pan is the sideways share of the flat direction: {-20, -15, 20} gives -20 /
// sqrt(800), about -0.71, inside -0.8 to -0.6.
INSTANTIATE_TEST_SUITE_P(
    Hits, HurtPan,
    ::testing::Values(PanCase{"FlightLeft", false, {-30, -15, 0}, -1, -0.9f},
                      PanCase{"FlightRight", false, {30, -15, 0}, 0.9f, 1},
                      PanCase{"FlightAheadLeft", false, {-20, -15, 20}, -0.8f, -0.6f},
                      PanCase{"GroundLeft", true, {-15, 1, 0}, -1, -0.9f},
                      PanCase{"GroundBehindRight", true, {10, 1, -10}, 0.6f, 0.8f},
                      PanCase{"GroundAheadIsCentred", true, {0, 1, 25}, -0.05f, 0.05f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Markers, AHitThatDoesNotSayWhereSoundsCentred) {
    hitFrom({-30, 0, 0});
    // The first hit leaves the pan at the left, so a 0 here proves that the second did not reuse
    // its origin.
    hitFrom({-30, 0, 0}, false);
    auto* stats = dragon().getComponent<PlayerStats>();
    EXPECT_EQ(stats->lastHurtPan(), 0) << "the origin belongs to one hit only";
}

// Front and behind give the same pan, 3 / sqrt(18) or about 0.71. The last two cases have no flat
// direction to divide by, and must give exactly 0.
TEST(PanToward, FlatAngleToTheCameraForward) {
    const ew::Vec3 right{1, 0, 0};
    EXPECT_NEAR(panToward({}, {-5, 40, 0}, right), -1, 1e-6f) << "height does not count";
    EXPECT_NEAR(panToward({}, {3, 0, 3}, right), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(panToward({}, {3, 0, -3}, right), std::sqrt(0.5f), 1e-6f) << "behind, right";
    EXPECT_EQ(panToward({}, {0, 9, 0}, right), 0) << "straight above";
    EXPECT_EQ(panToward({}, {5, 0, 0}, {0, 1, 0}), 0) << "a camera with no flat right";
}

}  // namespace
}  // namespace game
