/*
 * Checks how JSON settings for a simulated ad service are parsed and how the service then behaves.
 * The service tests share one pattern: make a request, hand simulated seconds to pump(), then look
 * at what the callbacks wrote into local variables. An ad must be loaded and pumped until its
 * handle arrives before it can be shown. The length of each pump matters, since several tests rely
 * on an event being still pending, or already due, at a given moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/SimulatedAds.h"

namespace ew::ads {
namespace {

struct BadEntry {
    const char* json;
    const char* named;  // what the message must name
};

TEST(SimConfigParse, ReadsEveryEntry) {
    const SimConfig c = parseSimConfig(R"({"seed": 9, "init_seconds": 0.1, "load_seconds": 2,
        "fill_rate": 0.25, "failing_ids": ["a", "b"], "adapters": [{"name": "N", "ready": false}],
        "viewer": {"close_after": 3}, "interstitial_countdown": 4, "video_seconds": 8,
        "app_open_seconds": 1})",
                                       "ads.json");
    EXPECT_EQ(c.seed, 9u);
    EXPECT_EQ(c.loadSeconds, 2);
    EXPECT_EQ(c.fillRate, 0.25);
    EXPECT_EQ(c.failingIds, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(c.adapters.size(), 1u);
    EXPECT_EQ(c.adapters[0].state, AdapterState::NotReady);
    EXPECT_EQ(c.viewer, SimConfig::Viewer::Close);
    EXPECT_TRUE(c.viewerGiven);
    EXPECT_EQ(c.closeAfterSeconds, 3);
    EXPECT_EQ(c.videoSeconds, 8);
    // An empty object is valid. viewerGiven tells a viewer written in the JSON from one that
    // merely has its default value.
    EXPECT_FALSE(parseSimConfig("{}", "x").viewerGiven);
}

TEST(SimConfigParse, BadEntriesAreNamed) {
    const BadEntry cases[] = {
        {"{", "json"},
        {"[]", "json"},
        {R"({"fill_rate": 1.5})", "fill_rate"},
        {R"({"fill_rate": "all"})", "fill_rate"},
        {R"({"load_seconds": -1})", "load_seconds"},
        {R"({"seed": -3})", "seed"},
        {R"({"failing_ids": ["a", 2]})", "failing_ids[1]"},
        {R"({"adapters": [{"name": "x"}]})", "adapters[0]"},
        {R"({"viewer": "sometimes"})", "viewer"},
        {R"({"viewer": {"close_after": -2}})", "viewer.close_after"},
        {R"({"fil_rate": 1})", "fil_rate"},
    };
    for (const BadEntry& c : cases) {
        try {
            parseSimConfig(c.json, "ads.json");
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const SimConfigError& e) {
            const std::string what = e.what();
            // rfind with position 0 can match only at the very start, so this is a "starts with"
            // test on the source name.
            EXPECT_EQ(what.rfind("ads.json: ", 0), 0u) << what;
            // The colons on both sides make the whole entry name match. The "json:" inside
            // "ads.json:" follows a dot, not a colon and a space, so it cannot satisfy the cases
            // that expect "json".
            EXPECT_NE(what.find(std::string(": ") + c.named + ":"), std::string::npos)
                << c.json << " -> " << what;
        }
    }
}

TEST(SimulatedAdsTest, AnswersComeAtTheNextPumpNeverInsideTheCall) {
    SimConfig c;
    // With no load time the answer is due at once, so the only thing that can hold it back is the
    // rule that callbacks run inside pump().
    c.loadSeconds = 0;
    SimulatedAds sim(c);
    int answers = 0;
    sim.load(AdFormat::Interstitial, "a", {}, [&](FullScreenAd, const AdError&) { ++answers; });
    EXPECT_EQ(answers, 0);
    sim.pump(0.016);
    EXPECT_EQ(answers, 1);
    sim.pump(0.016);
    EXPECT_EQ(answers, 1);  // answered once
}

TEST(SimulatedAdsTest, FillsFollowTheSeed) {
    // Returns one character per request, '1' for a fill and '0' for none. Each run builds its own
    // simulator so that the random sequence starts from the seed, and pumps after each load so
    // that the answers stay in request order.
    auto run = [](std::uint64_t seed) {
        SimConfig c;
        c.fillRate = 0.5;
        c.seed = seed;
        SimulatedAds sim(c);
        std::string fills;
        for (int i = 0; i < 32; ++i) {
            sim.load(AdFormat::Rewarded, "r", {},
                     [&](FullScreenAd ad, const AdError&) { fills += ad ? '1' : '0'; });
            sim.pump(1.0);
        }
        return fills;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
    const std::string f = run(7);
    // Equal strings would also come from a simulator that always fills or never does, so both
    // outcomes have to occur.
    EXPECT_NE(f.find('0'), std::string::npos);
    EXPECT_NE(f.find('1'), std::string::npos);
}

TEST(SimulatedAdsTest, DeadHandlesAreHarmless) {
    SimulatedAds sim;
    FullScreenAd ad;
    sim.load(AdFormat::Interstitial, "a", {}, [&](FullScreenAd a, const AdError&) { ad = a; });
    sim.pump(1.0);
    ASSERT_TRUE(ad);
    EXPECT_TRUE(sim.show(ad, {}));
    sim.pump(10);                    // the scripted viewer watches it and it closes
    EXPECT_FALSE(sim.show(ad, {}));  // shown once only
    EXPECT_FALSE(sim.show(FullScreenAd{999, AdFormat::Interstitial}, {}));

    const BannerView view = sim.createBanner("b", AdSize::SmartBanner(), AdPosition::Top);
    int loaded = 0;
    sim.setBannerLoadedHandler(view, [&] { ++loaded; });
    sim.loadBanner(view, {});
    // Half a second must be too short for the banner to load. Otherwise the count would already be
    // 1 before the view is destroyed.
    sim.pump(0.5);
    sim.destroyBanner(view);
    sim.destroyBanner(view);
    sim.pump(1.0);
    EXPECT_EQ(loaded, 0);  // the late event of a destroyed view is dropped
    // Calls on the destroyed view must neither fail nor bring it back, so the second load may not
    // raise an event either.
    sim.setBannerLoadedHandler(view, [&] { ++loaded; });
    sim.loadBanner(view, {});
    sim.pump(2.0);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(sim.bannerAlive(view));
}

TEST(SimulatedAdsTest, RewardOnlyAtTheEndAndTheAppGoesAwayAndComesBack) {
    // The video lasts 5 s. The first round watches it to the end and earns the reward; the second
    // closes it after 2 s and gets none.
    for (const bool watch : {true, false}) {
        SimConfig c;
        c.videoSeconds = 5;
        c.viewer = watch ? SimConfig::Viewer::Watch : SimConfig::Viewer::Close;
        c.closeAfterSeconds = 2;
        SimulatedAds sim(c);
        std::vector<bool> lifecycle;
        sim.setLifecycleListener([&](bool foreground) { lifecycle.push_back(foreground); });
        FullScreenAd ad;
        sim.load(AdFormat::Rewarded, "r", {}, [&](FullScreenAd a, const AdError&) { ad = a; });
        sim.pump(1.0);
        int rewards = 0;
        ASSERT_TRUE(sim.show(ad, [&] { ++rewards; }));
        EXPECT_TRUE(sim.fullScreenShowing());
        for (int i = 0; i < 10; ++i)
            sim.pump(1.0);
        EXPECT_EQ(rewards, watch ? 1 : 0);
        EXPECT_FALSE(sim.fullScreenShowing());
        // The app is told once that it left the foreground and once that it is back, whichever way
        // the ad ended.
        EXPECT_EQ(lifecycle, (std::vector<bool>{false, true}));
    }
}

TEST(SimulatedAdsTest, TheInterstitialClosesOnlyAfterItsCountdown) {
    SimConfig c;
    // With this viewer the ad waits for closeFullScreen() instead of closing by script, so the
    // test decides when to try.
    c.viewer = SimConfig::Viewer::Player;
    SimulatedAds sim(c);
    FullScreenAd ad;
    sim.load(AdFormat::Interstitial, "a", {}, [&](FullScreenAd a, const AdError&) { ad = a; });
    sim.pump(1.0);
    ASSERT_TRUE(sim.show(ad, {}));
    // The default countdown is still running after 4 s and over after 5 s, so the refusal and the
    // success are one second apart.
    sim.pump(4.0);
    EXPECT_FALSE(sim.closeFullScreen());
    sim.pump(1.0);
    EXPECT_TRUE(sim.closeFullScreen());
    EXPECT_FALSE(sim.fullScreenShowing());
}

}  // namespace
}  // namespace ew::ads
