/*
 * Runs audio sources through engine frames and checks two sides of the same voices: what the
 * sources report (playing, clip time, voice count) and the samples the mixer writes. The fixture
 * joins one engine to a silent mixer, so time moves when a test runs frames and no sound device is
 * needed. Tests of the mix keep to one order: start the voices, run a frame so that the mixer gets
 * a snapshot of them, then render. Constant clips make a mixed value a plain sum of gains, and
 * ramp clips make it show the position in the clip.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"

namespace ew::test {
namespace {

// An eighth of a second is exact in binary, so times summed over frames stay exact and can be
// compared with EXPECT_DOUBLE_EQ. At 44100 samples a second it is 5512.5 samples, which the tests
// below cut to 5512.
constexpr float kDt = 0.125f;

// With the same value in every sample, the expected mix does not depend on where the voice has got
// to.
ClipPtr constantClip(double seconds, float value, const char* name = "c") {
    const auto n = static_cast<std::size_t>(seconds * AudioClip::kSampleRate);
    return std::make_shared<const AudioClip>(name, std::vector<float>(n, value));
}

// Sample i holds i / 100000, so a mixed value tells where in the clip the voice is.
ClipPtr rampClip(double seconds) {
    const auto n = static_cast<std::size_t>(seconds * AudioClip::kSampleRate);
    std::vector<float> s(n);
    // The slope keeps a one-second ramp below 0.441, so one voice at full volume stays well inside
    // the range of -1 to 1.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(i) / 100000.0f;
    return std::make_shared<const AudioClip>("ramp", std::move(s));
}

// A case's name as a test name: letters and digits, the rest underscores.
constexpr auto caseName = [](const auto& info) {
    std::string n = info.param.name;
    // Test names must still differ after the replacement, since GoogleTest refuses duplicates in a
    // suite. The cast to unsigned char is needed because isalnum is undefined for negative values.
    for (char& ch : n)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
};

class AudioTest : public ::testing::Test {
  protected:
    AudioTest() : mixer(engine.addSystem<AudioMixer>(AudioMixer::Mode::Silent)) {
        Log::setStderrEnabled(false);
    }
    // Runs whole frames, so s should be a multiple of dt. The added 0.5 rounds to the nearest
    // count instead of cutting: 0.875 s at 0.125 s gives 7 frames.
    void seconds(double s, float dt = kDt) {
        const int frames = static_cast<int>(s / dt + 0.5);
        for (int i = 0; i < frames; ++i)
            engine.frame(dt);
    }
    AudioSource& source(const char* name = "Misc") {
        return engine.createObject(name).addComponent<AudioSource>();
    }
    // Both channels of a stereo render, one frame each.
    struct Stereo {
        std::vector<float> left, right;
    };
    Stereo renderStereo(int frames) {
        // The buffer holds left and right samples in turn, two floats a frame. It starts at -9, a
        // value no test expects, so a frame the mixer fails to write shows up as a wrong sample
        // instead of passing for silence.
        std::vector<float> out(2 * static_cast<std::size_t>(frames), -9.0f);
        mixer.render(out.data(), frames);
        Stereo s;
        for (std::size_t i = 0; i < out.size(); i += 2) {
            s.left.push_back(out[i]);
            s.right.push_back(out[i + 1]);
        }
        return s;
    }
    // The mix of centred voices: the same on both channels, as the mono mix was.
    std::vector<float> render(int frames) {
        Stereo s = renderStereo(frames);
        // Exact equality is meant: at the centre both pan gains are 1, so the two channels go
        // through the same sums.
        EXPECT_EQ(s.left, s.right) << "a centred voice sounds the same on both sides";
        return s.left;
    }

    // The engine must stay declared before the mixer reference. Members are initialised in this
    // order, and the constructor gets the mixer from the engine.
    Engine engine;
    AudioMixer& mixer;
};

// ---- bookkeeping: the silent mixer advances with time ----

struct PlayCase {
    const char* name;
    double clipSeconds;
    bool loop;
    double runSeconds;
    bool playing;
    // Expected clip time, not time since play(): it wraps for a loop and goes back to 0 once the
    // clip has finished.
    double time;
};

class Playback : public AudioTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(Playback, IsPlayingAndTimeFollowRealTime) {
    const PlayCase& c = GetParam();
    AudioSource& s = source("BG");
    s.clip = constantClip(c.clipSeconds, 0.1f);
    s.loop = c.loop;
    s.play();
    EXPECT_TRUE(s.isPlaying());
    seconds(c.runSeconds);
    EXPECT_EQ(s.isPlaying(), c.playing);
    EXPECT_NEAR(s.time(), c.time, 1e-6);
}

// A loop reports the remainder: 2.5 s into a 1 s clip is 0.5. At the seam, 1.0 s into a 0.5 s
// clip, it has to report 0 and not 0.5. Without the loop, reaching exactly the clip's length
// already counts as finished.
INSTANTIATE_TEST_SUITE_P(
    Audio, Playback,
    ::testing::Values(PlayCase{"halfway", 1.0, false, 0.5, true, 0.5},
                      PlayCase{"just before the end", 1.0, false, 0.875, true, 0.875},
                      PlayCase{"finished", 1.0, false, 1.0, false, 0},
                      PlayCase{"long finished", 1.0, false, 5.0, false, 0},
                      PlayCase{"looping goes round", 1.0, true, 2.5, true, 0.5},
                      PlayCase{"looping at the seam", 0.5, true, 1.0, true, 0}),
    caseName);

// Game time stands still at scale 0, yet a second of frames ends the one-second clip: voices
// advance by the unscaled frame time.
TEST_F(AudioTest, PausedGameDoesNotHoldSounds) {
    AudioSource& s = source();
    s.clip = constantClip(1.0, 0.1f);
    s.play();
    engine.setTimeScale(0);
    seconds(1.0);
    EXPECT_FALSE(s.isPlaying());
}

// The first hurt runs from 0 to 1.0 s, the second from 0.5 to 1.5 and the coin from 0.5 to 0.75.
// The checks at 0.75, 1.0 and 1.5 s therefore each see one voice fewer.
TEST_F(AudioTest, OneShotsOverlap) {
    AudioSource& misc = source();
    const ClipPtr hurt = constantClip(1.0, 0.1f, "DragonHurt");
    const ClipPtr coin = constantClip(0.25, 0.1f, "CoinSound");
    misc.playOneShot(hurt);
    seconds(0.5);
    misc.playOneShot(hurt);
    misc.playOneShot(coin, 0.5f);
    EXPECT_EQ(misc.voiceCount(), 3u);
    seconds(0.25);
    EXPECT_EQ(misc.voiceCount(), 2u) << "the coin ended";
    seconds(0.25);
    EXPECT_EQ(misc.voiceCount(), 1u) << "the first hurt ended";
    EXPECT_TRUE(misc.isPlaying());
    seconds(0.5);
    EXPECT_FALSE(misc.isPlaying());
    EXPECT_DOUBLE_EQ(misc.time(), 0) << "one-shots have no clip time";
}

TEST_F(AudioTest, PlayRestartsTheClipAndLeavesOneShots) {
    AudioSource& bg = source("BG");
    bg.clip = constantClip(4.0, 0.1f, "BackGroundMusic");
    bg.play();
    bg.playOneShot(constantClip(2.0, 0.1f));
    seconds(1);
    bg.clip = constantClip(4.0, 0.1f, "LevelComp");
    bg.play();
    EXPECT_DOUBLE_EQ(bg.time(), 0);
    // One voice is the new clip and the other the one-shot, which has a second left. A count of 3
    // would mean that play() had added a voice instead of replacing the one for the old clip.
    EXPECT_EQ(bg.voiceCount(), 2u);
    seconds(0.5);
    EXPECT_DOUBLE_EQ(bg.time(), 0.5);
}

TEST_F(AudioTest, StopEndsEverything) {
    AudioSource& s = source();
    s.clip = constantClip(2.0, 0.1f);
    s.loop = true;
    s.play();
    s.playOneShot(constantClip(2.0, 0.1f));
    seconds(0.5);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.voiceCount(), 0u);
    EXPECT_DOUBLE_EQ(s.time(), 0);
}

// None of these calls may fail or start a voice. The clip is set before the inactive and disabled
// cases, so that a missing clip cannot be what keeps them quiet.
TEST_F(AudioTest, NothingToPlayOrNowhereToPlayIt) {
    AudioSource& s = source();
    s.play();  // no clip
    s.playOneShot(nullptr);
    EXPECT_FALSE(s.isPlaying());
    s.clip = constantClip(1.0, 0.1f);
    s.object().setActive(false);
    s.play();
    s.playOneShot(s.clip);
    EXPECT_FALSE(s.isPlaying()) << "an inactive source plays nothing";
    s.object().setActive(true);
    s.setEnabled(false);
    s.play();
    EXPECT_FALSE(s.isPlaying()) << "nor does a disabled one";
}

// ---- activation ----

TEST_F(AudioTest, DeactivationStopsAndPlayOnEnableStartsAgain) {
    struct Case {
        bool playOnEnable;
        bool playingAfterReactivation;
    };
    // Both passes share one engine, and each makes a source of its own. The source is playing
    // before it is deactivated, so the first case shows that activation alone does not resume a
    // voice that was cut off.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        AudioSource& s = source("MiscLoop");
        s.clip = constantClip(10.0, 0.1f);
        s.loop = true;
        s.playOnEnable = c.playOnEnable;
        s.play();
        seconds(1);
        s.object().setActive(false);
        EXPECT_FALSE(s.isPlaying());
        seconds(1);
        s.object().setActive(true);
        EXPECT_EQ(s.isPlaying(), c.playingAfterReactivation) << "playOnEnable " << c.playOnEnable;
        if (c.playingAfterReactivation) {
            EXPECT_DOUBLE_EQ(s.time(), 0) << "from the start";
        }
    }
}

// The source's own object is never switched off here; losing its active parent must be enough to
// stop it.
TEST_F(AudioTest, ParentDeactivationStopsToo) {
    Object& manager = engine.createObject("SoundManager");
    auto& bg = engine.createObject("BG", &manager).addComponent<AudioSource>();
    bg.clip = constantClip(10.0, 0.1f);
    bg.play();
    manager.setActive(false);
    EXPECT_FALSE(bg.isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeOnlyTheFirstTime) {
    // Inside a build, awake waits for endBuild(), which leaves time to set the clip and
    // playOnAwake first. Without it awake would run within addComponent and find neither.
    engine.beginBuild();
    AudioSource& s = source("BG");
    s.clip = constantClip(10.0, 0.1f);
    s.playOnAwake = true;
    engine.endBuild();
    EXPECT_TRUE(s.isPlaying());
    // Awake runs once in a component's life, so switching the object off and on again does not
    // start the clip. That is the difference from playOnEnable.
    s.object().setActive(false);
    s.object().setActive(true);
    EXPECT_FALSE(s.isPlaying());
}

// ---- the mix ----

struct VolumeCase {
    const char* name;
    float master, musicVol, effects;
    float expected;  // music source at 0.5 and effects source at 0.5, each at volume 1
};

class Volumes : public AudioTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(Volumes, ScaleTheirGroups) {
    const VolumeCase& c = GetParam();
    AudioSource& bg = source("BG");
    bg.music = true;
    bg.clip = constantClip(1.0, 0.5f);
    AudioSource& misc = source("Misc");
    misc.clip = constantClip(1.0, 0.5f);
    bg.play();
    misc.play();
    // The volumes are set after both sources have started, so the cases also show that a change
    // reaches voices already playing.
    mixer.setMasterVolume(c.master);
    mixer.setMusicVolume(c.musicVol);
    mixer.setEffectsVolume(c.effects);
    engine.frame(kDt);
    for (float v : render(32))
        ASSERT_NEAR(v, c.expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, Volumes,
    ::testing::Values(VolumeCase{"all full", 1, 1, 1, 1.0f},
                      VolumeCase{"music only", 1, 1, 0, 0.5f},
                      VolumeCase{"effects only", 1, 0, 0.6f, 0.3f},
                      VolumeCase{"master scales both", 0.5f, 0.5f, 0.2f, 0.175f},
                      VolumeCase{"muted", 0, 1, 1, 0},
                      VolumeCase{"out of range is clamped", 2, -1, 0.5f, 0.25f}),
    caseName);

TEST_F(AudioTest, OneShotsAddUpInTheMix) {
    AudioSource& misc = source();
    misc.volume = 0.5f;
    const ClipPtr clip = constantClip(1.0, 0.2f);
    misc.playOneShot(clip);
    misc.playOneShot(clip, 0.5f);
    engine.frame(kDt);
    EXPECT_EQ(mixer.snapshotVoiceCount(), 2u);
    // The source's volume scales both one-shots and each has its own on top: 0.2 x 0.5 x (1 + 0.5)
    // = 0.15.
    for (float v : render(16))
        ASSERT_NEAR(v, 0.2f * 0.5f * 1.5f, 1e-6f);
}

TEST_F(AudioTest, MixerFollowsEachVoiceFromWhereItWas) {
    AudioSource& s = source();
    s.clip = rampClip(1.0);
    s.play();
    engine.frame(kDt);  // the snapshot places the voice 0.125 s in
    // 0.125 s is 5512.5 samples, cut to 5512, so the first render reads samples 5512 to 5515.
    const std::size_t at = static_cast<std::size_t>(kDt * AudioClip::kSampleRate);
    std::vector<float> a = render(4);
    EXPECT_FLOAT_EQ(a[0], static_cast<float>(at) / 100000.0f);
    EXPECT_FLOAT_EQ(a[3], static_cast<float>(at + 3) / 100000.0f);
    std::vector<float> b = render(4);  // no new snapshot: carries on
    EXPECT_FLOAT_EQ(b[0], static_cast<float>(at + 4) / 100000.0f);
    engine.frame(kDt);  // a new snapshot keeps the device's own cursor
    std::vector<float> c = render(1);
    // Eight samples have been rendered, so the next one is 5520. By the engine's clock the voice
    // is now 0.25 s in, at sample 11025; jumping there on each snapshot would be heard as a skip.
    EXPECT_FLOAT_EQ(c[0], static_cast<float>(at + 8) / 100000.0f);
}

TEST_F(AudioTest, PitchSpeedsUpPlaybackFromTheMomentItChanges) {
    AudioSource& s = source();
    s.clip = rampClip(1.0);
    s.play();
    seconds(0.25);
    s.setPitch(2);
    seconds(0.25);
    // The new pitch counts from the change onwards: 0.25 s at pitch 1 plus 0.25 s at pitch 2 is
    // 0.75 s of clip. Applied to the whole run it would give 1.0 and the clip would be over.
    EXPECT_NEAR(s.time(), 0.25 + 0.5, 1e-6);
    seconds(0.125);  // 0.25 s of clip left at twice the speed
    EXPECT_FALSE(s.isPlaying());
    s.setPitch(-3);  // kept within 0..10
    EXPECT_FLOAT_EQ(s.pitch(), 0);
    s.setPitch(1e9f);
    EXPECT_FLOAT_EQ(s.pitch(), 10);
}

TEST_F(AudioTest, MixerReadsAPitchedVoiceBetweenSamples) {
    AudioSource& s = source();
    s.clip = rampClip(1.0);
    s.setPitch(1.5f);
    s.play();
    engine.frame(kDt);  // places the voice 0.1875 s in
    // 0.125 s at pitch 1.5 is sample 8268.75, and the voice starts from the whole sample 8268.
    // Each output frame then moves 1.5 samples, so the second value is read at 8269.5, halfway
    // between two neighbours.
    const float at = std::floor(static_cast<float>(kDt * 1.5 * AudioClip::kSampleRate));
    const std::vector<float> a = render(3);
    EXPECT_NEAR(a[0], at / 100000.0f, 1e-6f);
    EXPECT_NEAR(a[1], (at + 1.5f) / 100000.0f, 1e-6f);
    EXPECT_NEAR(a[2], (at + 3.0f) / 100000.0f, 1e-6f);
}

TEST_F(AudioTest, StoppedAndDeactivatedSourcesLeaveTheMix) {
    AudioSource& a = source("A");
    AudioSource& b = source("B");
    a.clip = b.clip = constantClip(2.0, 0.25f);
    a.play();
    b.play();
    engine.frame(kDt);
    EXPECT_EQ(mixer.sourceCount(), 2u);
    EXPECT_NEAR(render(1)[0], 0.5f, 1e-6f);
    a.stop();
    b.object().setActive(false);
    engine.frame(kDt);
    // Both sources are silent now, but the count of sources drops by one only, while no voice is
    // left in the snapshot. The two counts are not interchangeable.
    EXPECT_EQ(mixer.sourceCount(), 1u);
    EXPECT_EQ(mixer.snapshotVoiceCount(), 0u);
    EXPECT_EQ(render(1)[0], 0.0f);
}

TEST_F(AudioTest, FinishedVoiceFallsSilentAndIsNotRestarted) {
    AudioSource& s = source();
    s.clip = constantClip(0.2, 0.5f);
    s.play();
    engine.frame(kDt);
    // The clip is 8820 samples long and the snapshot places the voice at 5512, so about 3307 are
    // left. The checks keep clear of the exact end: one sample inside it, and one 50 past it.
    const int left = static_cast<int>((0.2 - kDt) * AudioClip::kSampleRate);
    std::vector<float> out = render(left + 100);
    EXPECT_NEAR(out[static_cast<std::size_t>(left - 1)], 0.5f, 1e-6f);
    EXPECT_EQ(out[static_cast<std::size_t>(left + 50)], 0.0f);
    // The engine's clock is at 0.175 s of 0.2, so the new snapshot may still hold this voice. The
    // mixer has already played it out and must not take it for a new one.
    engine.frame(0.05f);  // the main loop still counts the clip as playing
    EXPECT_EQ(render(10)[0], 0.0f);
}

// ---- the pan ----

struct PanCase {
    const char* name;
    float pan;
    float left, right;  // gains of the pan law
};

class PanLaw : public AudioTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanLaw, KeepsThePowerAndPlacesTheVoice) {
    const PanCase& c = GetParam();
    // No gain in the table is negative, so an output that panGains leaves unset fails the checks.
    float l = -1, r = -1;
    AudioMixer::panGains(c.pan, l, r);
    EXPECT_NEAR(l, c.left, 1e-5f);
    EXPECT_NEAR(r, c.right, 1e-5f);
    // The squares add up to 2, not 1, because a centred voice keeps a gain of 1 on both sides.
    EXPECT_NEAR(l * l + r * r, 2.0f, 1e-5f) << "equal power at every pan";
    // And the mix follows the law: a one-shot of 0.25 at that pan.
    AudioSource& s = source();
    s.playOneShot(constantClip(1.0, 0.25f), 1.0f, c.pan);
    engine.frame(kDt);
    const Stereo out = renderStereo(8);
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_NEAR(out.left[i], 0.25f * c.left, 1e-5f);
        ASSERT_NEAR(out.right[i], 0.25f * c.right, 1e-5f);
    }
}

// The gains are the square root of 2 times the cosine (left) and sine (right) of the pan's angle.
// The centre is 45 degrees and gives 1 and 1; half left gives about 1.307 and 0.541.
INSTANTIATE_TEST_SUITE_P(
    Audio, PanLaw,
    ::testing::Values(PanCase{"centre", 0, 1, 1}, PanCase{"hard left", -1, std::sqrt(2.0f), 0},
                      PanCase{"hard right", 1, 0, std::sqrt(2.0f)},
                      // (pan + 1) x 45 degrees: 22.5 degrees at half left.
                      PanCase{"half left", -0.5f, std::sqrt(2.0f) * 0.9238795f,
                              std::sqrt(2.0f) * 0.3826834f},
                      PanCase{"beyond the right is the right", 7, 0, std::sqrt(2.0f)},
                      PanCase{"not a number is centred", std::nanf(""), 1, 1}),
    caseName);

TEST_F(AudioTest, EachVoiceKeepsItsOwnPan) {
    AudioSource& misc = source();
    const ClipPtr clip = constantClip(1.0, 0.2f);
    misc.playOneShot(clip, 1.0f, -1.0f);
    misc.playOneShot(clip, 0.5f, 1.0f);
    AudioSource& music = source("BG");
    music.music = true;
    music.clip = constantClip(1.0, 0.1f);
    music.play();  // the clip of play() is centred
    engine.frame(kDt);
    const Stereo out = renderStereo(4);
    const float side = std::sqrt(2.0f);
    // A voice panned hard to one side adds nothing to the other. Left is 0.2 x 1.414 + 0.1, about
    // 0.383; right has the one-shot at half volume, 0.1 x 1.414 + 0.1, about 0.241.
    EXPECT_NEAR(out.left[0], 0.2f * side + 0.1f, 1e-5f);
    EXPECT_NEAR(out.right[0], 0.1f * side + 0.1f, 1e-5f);
}

TEST_F(AudioTest, NoneInTheEnvironmentKeepsTheDeviceShut) {
    ::setenv("EW_AUDIO", "none", 1);
    // The variable has to be set before the mixer is constructed. It is removed straight
    // afterwards because the environment belongs to the whole process and would reach later tests.
    AudioMixer quiet(AudioMixer::Mode::Device);
    ::unsetenv("EW_AUDIO");
    EXPECT_FALSE(quiet.deviceOpen());
    EXPECT_FALSE(mixer.deviceOpen()) << "a silent mixer never opens one";
}

}  // namespace
}  // namespace ew::test
