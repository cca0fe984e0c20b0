// The synthesiser's building blocks: sizes in samples, where a tone or a burst lands in the
// buffer, seeded noise, and the normalising finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/ClipSynth.h"

namespace ew::test {
namespace {

using namespace ew::synth;

// Index range of the samples that are not silent.
std::pair<std::size_t, std::size_t> soundingRange(const std::vector<float>& buf) {
    std::size_t first = buf.size(), last = 0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        if (buf[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    return {first, last};
}

TEST(ClipSynthTest, LengthsRoundToWholeSamples) {
    EXPECT_EQ(samplesFor(1.0f), static_cast<std::size_t>(AudioClip::kSampleRate));
    EXPECT_EQ(samplesFor(0), 0u);
    EXPECT_EQ(samplesFor(-2), 0u) << "a negative length is empty";
    EXPECT_EQ(silence(0.5f).size(), samplesFor(0.5f));
    EXPECT_FLOAT_EQ(midiHz(69), 440.0f);
    EXPECT_FLOAT_EQ(midiHz(81), 880.0f);
}

TEST(ClipSynthTest, ToneSoundsFromItsStartThroughItsRelease) {
    std::vector<float> buf = silence(1.0f);
    addTone(buf, {0.25f, 0.25f, 440, 0, 0.5f, Wave::Square, 0.005f, 0, 0.05f});
    const auto [first, last] = soundingRange(buf);
    EXPECT_EQ(first, samplesFor(0.25f));
    EXPECT_LE(last, samplesFor(0.25f + 0.25f + 0.05f));
    EXPECT_GE(last, samplesFor(0.25f + 0.25f));
    for (float s : buf)
        ASSERT_LE(std::fabs(s), 0.5f + 1e-6f);
}

TEST(ClipSynthTest, PiecesPastTheBufferAreCutNotWritten) {
    std::vector<float> buf = silence(0.1f);
    addTone(buf, {0.05f, 1.0f, 220, 0, 0.5f, Wave::Square});
    addNoise(buf, {0.08f, 1.0f});
    addTone(buf, {0.5f, 0.1f, 220});  // starts after the end: nothing
    EXPECT_EQ(buf.size(), samplesFor(0.1f));
    EXPECT_EQ(soundingRange(buf).first, samplesFor(0.05f));
}

TEST(ClipSynthTest, NoiseFollowsItsSeed) {
    auto burst = [](std::uint32_t seed) {
        std::vector<float> buf = silence(0.2f);
        NoiseBurst n{0, 0.2f};
        n.seed = seed;
        addNoise(buf, n);
        return buf;
    };
    EXPECT_EQ(burst(5), burst(5));
    EXPECT_NE(burst(5), burst(6));
    Noise a(0), b(1);  // seed 0 would never move; it runs as seed 1
    EXPECT_EQ(a.next(), b.next());
    for (int i = 0; i < 1000; ++i) {
        const float u = a.unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(ClipSynthTest, FinishScalesTheLoudestSampleToThePeak) {
    const ClipPtr clip = finish("Blip", {0.1f, -0.4f, 0.2f}, 0.8f);
    EXPECT_EQ(clip->name(), "Blip");
    EXPECT_FLOAT_EQ(clip->peak(), 0.8f);
    EXPECT_FLOAT_EQ(clip->samples()[0], 0.2f);
    const ClipPtr quiet = finish("Quiet", silence(0.01f));
    EXPECT_EQ(quiet->peak(), 0.0f) << "silence stays silent";
}

TEST(ClipSynthTest, Int16ClipsAreScaled) {
    const ClipPtr c = AudioClip::fromInt16("pcm", {0, 16384, -32768, 32767});
    EXPECT_EQ(c->sampleCount(), 4u);
    EXPECT_FLOAT_EQ(c->samples()[1], 0.5f);
    EXPECT_FLOAT_EQ(c->samples()[2], -1.0f);
    EXPECT_NEAR(c->samples()[3], 1.0f, 1e-4f);
    EXPECT_DOUBLE_EQ(c->length(), 4.0 / 44100);
}

// A clip made on first use: its length is known before its samples are made, they are made
// once however often and from however many threads they are asked for, and they are the
// samples finish() gives for the same recipe.
int gRenders = 0;
void twoTones(std::vector<float>& buf) {
    ++gRenders;
    addTone(buf, {0.01f, 0.05f, 440, 0, 0.4f});
    addTone(buf, {0.04f, 0.05f, 660, 330, 0.3f, Wave::Saw});
}

TEST(ClipSynthTest, LazyClipsKnowTheirLengthAndMakeTheFinishSamplesOnce) {
    gRenders = 0;
    const ClipPtr lazy = lazyClip("Two", 0.12f, twoTones, 0.7f);
    EXPECT_EQ(lazy->sampleCount(), samplesFor(0.12f));
    EXPECT_DOUBLE_EQ(lazy->length(), static_cast<double>(samplesFor(0.12f)) / 44100);
    EXPECT_EQ(gRenders, 0) << "nothing made before the samples are asked for";

    std::vector<const std::vector<float>*> seen(4, nullptr);
    std::vector<std::thread> askers;
    for (std::size_t i = 0; i < seen.size(); ++i)
        askers.emplace_back([&seen, &lazy, i] { seen[i] = &lazy->samples(); });
    for (std::thread& t : askers)
        t.join();
    EXPECT_EQ(gRenders, 1);
    for (const auto* s : seen)
        EXPECT_EQ(s, &lazy->samples());

    std::vector<float> buf = silence(0.12f);
    twoTones(buf);
    const ClipPtr eager = finish("Two", std::move(buf), 0.7f);
    EXPECT_EQ(lazy->samples(), eager->samples());
    EXPECT_FLOAT_EQ(lazy->peak(), 0.7f);
}

TEST(ClipSynthTest, ARenderOfTheWrongSizeIsCutOrPaddedToTheLength) {
    const AudioClip longer("Longer", 3, [] { return std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}; });
    EXPECT_EQ(longer.samples(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    const AudioClip shorter("Shorter", 3, [] { return std::vector<float>{0.5f}; });
    EXPECT_EQ(shorter.samples(), (std::vector<float>{0.5f, 0, 0}));
    EXPECT_EQ(shorter.sampleCount(), 3u);
}

}  // namespace
}  // namespace ew::test
