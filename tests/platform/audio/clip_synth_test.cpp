#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/audio/ClipSynth.h"

namespace ew::test {
namespace {

struct SynthCase {
    const char* name;
    ClipPtr (*make)();
    double minSeconds;
    double maxSeconds;
};

class Synth : public ::testing::TestWithParam<SynthCase> {};

TEST_P(Synth, IsDeterministicAudibleAndInRange) {
    const SynthCase& c = GetParam();
    const ClipPtr a = c.make();
    const ClipPtr b = c.make();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), c.name);
    EXPECT_EQ(a->samples(), b->samples()) << "the same samples on every call";
    EXPECT_GE(a->length(), c.minSeconds);
    EXPECT_LE(a->length(), c.maxSeconds);
    EXPECT_GT(a->rms(), 0.02f) << "not silent";
    EXPECT_GT(a->peak(), 0.3f);
    EXPECT_LE(a->peak(), 1.0f);
    for (float s : a->samples())
        ASSERT_TRUE(std::isfinite(s));
}

INSTANTIATE_TEST_SUITE_P(
    Audio, Synth,
    ::testing::Values(SynthCase{"LevelMusic", &ClipSynth::levelMusic, 4, 12},
                      SynthCase{"LevelComplete", &ClipSynth::levelComplete, 1, 4},
                      SynthCase{"LevelFail", &ClipSynth::levelFail, 1, 4},
                      SynthCase{"DragonHurt", &ClipSynth::dragonHurt, 0.2, 1},
                      SynthCase{"DragonDeath", &ClipSynth::dragonDeath, 1, 3},
                      SynthCase{"CannonShot", &ClipSynth::cannonShot, 0.3, 1.5},
                      SynthCase{"BuildingDestruction", &ClipSynth::buildingDestruction, 0.8, 3},
                      SynthCase{"RampDestruction", &ClipSynth::rampDestruction, 0.5, 2},
                      SynthCase{"ArcherDeath", &ClipSynth::archerDeath, 0.3, 1.5},
                      SynthCase{"CoinPickup", &ClipSynth::coinPickup, 0.1, 0.6},
                      SynthCase{"FireBreathLoop", &ClipSynth::fireBreathLoop, 1, 4},
                      SynthCase{"DragonFire", &ClipSynth::dragonFire, 0.3, 2},
                      SynthCase{"DragonSteps", &ClipSynth::dragonSteps, 0.1, 0.8},
                      SynthCase{"ArrowWhoosh", &ClipSynth::arrowWhoosh, 0.2, 1},
                      SynthCase{"Explosion", &ClipSynth::explosion, 0.6, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SynthSet, AllHoldsEveryClipOnceAndDistinct) {
    const std::vector<ClipPtr> clips = ClipSynth::all();
    EXPECT_EQ(clips.size(), 15u);
    std::set<std::string> names;
    for (const ClipPtr& c : clips)
        names.insert(c->name());
    EXPECT_EQ(names.size(), clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        for (std::size_t j = i + 1; j < clips.size(); ++j) {
            EXPECT_NE(clips[i]->samples(), clips[j]->samples())
                << clips[i]->name() << " and " << clips[j]->name();
        }
    }
}

// A loop must not click where its end runs into its start: the jump there is no bigger than
// the usual step between neighbouring samples.
TEST(SynthSet, LoopsJoinSmoothly) {
    for (const ClipPtr& clip : {ClipSynth::fireBreathLoop(), ClipSynth::levelMusic()}) {
        const std::vector<float>& s = clip->samples();
        double steps = 0;
        float largest = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            const float d = std::fabs(s[i] - s[i - 1]);
            steps += d;
            largest = std::max(largest, d);
        }
        const float seam = std::fabs(s.front() - s.back());
        EXPECT_LE(seam, std::max(4.0f * static_cast<float>(steps / (s.size() - 1)), 0.02f))
            << clip->name();
        EXPECT_LE(seam, largest) << clip->name();
    }
}

TEST(SynthSet, Int16ClipsAreScaled) {
    const ClipPtr c = AudioClip::fromInt16("pcm", {0, 16384, -32768, 32767});
    EXPECT_EQ(c->sampleCount(), 4u);
    EXPECT_FLOAT_EQ(c->samples()[1], 0.5f);
    EXPECT_FLOAT_EQ(c->samples()[2], -1.0f);
    EXPECT_NEAR(c->samples()[3], 1.0f, 1e-4f);
    EXPECT_DOUBLE_EQ(c->length(), 4.0 / 44100);
}

}  // namespace
}  // namespace ew::test
