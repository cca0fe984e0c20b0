/*
 * Checks the game's generated sound clips without playing them. Two sets are built once each and
 * shared by the tests; the parameterised test picks the same clip from both to compare them, and
 * checks its name, length and loudness. The remaining tests work on the first set alone: they
 * compare its clips with one another and examine the join of the two looping ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "scenes/GameClips.h"

namespace game::test {
namespace {

using ew::AudioClip;
using ew::ClipPtr;

struct SynthCase {
    const char* name;
    // A pointer to member rather than a clip, so one row can pick the same clip out of either set.
    ClipPtr GameClips::*clip;
    double minSeconds;
    double maxSeconds;
};

// Two sets made apart, to compare a clip with itself made again.
const GameClips& firstSet() {
    static const GameClips clips = GameClips::make();
    return clips;
}
const GameClips& secondSet() {
    // This needs a static of its own: the comparison means something only if make() has run a
    // second time.
    static const GameClips clips = GameClips::make();
    return clips;
}

// Listed by hand, so a clip added to GameClips has to be added here and to the table of cases
// below, or it goes untested.
std::vector<ClipPtr> allClips(const GameClips& g) {
    return {g.music,    g.levelComplete, g.levelFail, g.dragonHurt,  g.dragonDeath,
            g.cannon,   g.building,      g.ramp,      g.archerDeath, g.coin,
            g.fireLoop, g.dragonFire,    g.steps,     g.arrow,       g.explosion};
}

class Synth : public ::testing::TestWithParam<SynthCase> {};

TEST_P(Synth, IsDeterministicAudibleAndInRange) {
    const SynthCase& c = GetParam();
    const ClipPtr a = firstSet().*c.clip;
    const ClipPtr b = secondSet().*c.clip;
    // Stops here on a missing clip, since the lines below dereference both.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), c.name);
    EXPECT_EQ(a->samples(), b->samples()) << "the same samples on every call";
    EXPECT_GE(a->length(), c.minSeconds);
    EXPECT_LE(a->length(), c.maxSeconds);
    // The peak alone would accept a single click in a silent clip; the RMS level asks for sound
    // over its length.
    EXPECT_GT(a->rms(), 0.02f) << "not silent";
    EXPECT_GT(a->peak(), 0.3f);
    EXPECT_LE(a->peak(), 1.0f);
    // A NaN can slip through comparisons such as those for the peak, so the samples are tested one
    // by one, stopping at the first bad one.
    for (float s : a->samples())
        ASSERT_TRUE(std::isfinite(s));
}

// The clip's name also becomes the test's suffix, so it must be unique and made of characters
// GoogleTest accepts there. The two numbers are the shortest and longest length in seconds, both
// inclusive.
INSTANTIATE_TEST_SUITE_P(
    GameClips, Synth,
    ::testing::Values(SynthCase{"LevelMusic", &GameClips::music, 4, 12},
                      SynthCase{"LevelComplete", &GameClips::levelComplete, 1, 4},
                      SynthCase{"LevelFail", &GameClips::levelFail, 1, 4},
                      SynthCase{"DragonHurt", &GameClips::dragonHurt, 0.2, 1},
                      SynthCase{"DragonDeath", &GameClips::dragonDeath, 1, 3},
                      SynthCase{"CannonShot", &GameClips::cannon, 0.3, 1.5},
                      SynthCase{"BuildingDestruction", &GameClips::building, 0.8, 3},
                      SynthCase{"RampDestruction", &GameClips::ramp, 0.5, 2},
                      SynthCase{"ArcherDeath", &GameClips::archerDeath, 0.3, 1.5},
                      SynthCase{"CoinPickup", &GameClips::coin, 0.1, 0.6},
                      SynthCase{"FireBreathLoop", &GameClips::fireLoop, 1, 4},
                      SynthCase{"DragonFire", &GameClips::dragonFire, 0.3, 2},
                      SynthCase{"DragonSteps", &GameClips::steps, 0.1, 0.8},
                      SynthCase{"ArrowWhoosh", &GameClips::arrow, 0.2, 1},
                      SynthCase{"Explosion", &GameClips::explosion, 0.6, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SynthSet, EveryClipIsThereOnceAndDistinct) {
    const std::vector<ClipPtr> clips = allClips(firstSet());
    EXPECT_EQ(clips.size(), 15u);
    std::set<std::string> names;
    for (const ClipPtr& c : clips)
        names.insert(c->name());
    // The set drops repeated names, so a smaller size means that two clips share one.
    EXPECT_EQ(names.size(), clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // Starting at i + 1 compares a pair once and never a clip with itself: 15 clips make 105
        // pairs.
        for (std::size_t j = i + 1; j < clips.size(); ++j) {
            EXPECT_NE(clips[i]->samples(), clips[j]->samples())
                << clips[i]->name() << " and " << clips[j]->name();
        }
    }
}

// A loop must not click where its end runs into its start: the jump there is no bigger than
// the usual step between neighbouring samples.
TEST(SynthSet, LoopsJoinSmoothly) {
    for (const ClipPtr& clip : {firstSet().fireLoop, firstSet().music}) {
        const std::vector<float>& s = clip->samples();
        double steps = 0;
        float largest = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            const float d = std::fabs(s[i] - s[i - 1]);
            steps += d;
            largest = std::max(largest, d);
        }
        const float seam = std::fabs(s.front() - s.back());
        // The average runs over size - 1 steps. With an average of 0.01 the seam may reach 0.04;
        // with 0.002 four times that is only 0.008, so the floor of 0.02 applies and quiet clips
        // are not judged too strictly.
        EXPECT_LE(seam, std::max(4.0f * static_cast<float>(steps / (s.size() - 1)), 0.02f))
            << clip->name();
        EXPECT_LE(seam, largest) << clip->name();
    }
}

}  // namespace
}  // namespace game::test
