/*
 * Checks how the ad units load, show and time their ads against the simulated ads SDK. Some tests
 * drive a unit directly after build, with no start-up loads in the way; others go through the
 * initialized manager. The id tests make chosen ids fail and compare the loads in the trace with
 * the expected order and the unit's own counters. The app-open tests move a manual wall clock to
 * fall short of or pass the thirty-second interval.
 */
#include "ads/AdsFixture.h"

namespace game::test {
namespace {

using ew::ads::AdPosition;
using ew::ads::AdSize;
using Ids = std::vector<std::string>;

// ids are offered in order and failing names those the simulator refuses. adCount is the index of
// the id that filled, or 0 when none did.
struct WaterfallCase {
    const char* name;
    Ids ids;
    Ids failing;
    Ids tried;  // in order
    int adCount;
    bool loaded;
};

class Waterfall : public AdsFixture, public ::testing::WithParamInterface<WaterfallCase> {};

TEST_P(Waterfall, FullScreenUnitTriesIdsInOrderAndStopsAtTheFirstFill) {
    const WaterfallCase& c = GetParam();
    ew::ads::SimConfig config;
    config.failingIds = c.failing;
    AdUnitIds ids;
    ids.interstitial = c.ids;
    build(config, ids);
    Interstitial& unit = *ads->_inter;
    unit.LoadAd();
    // Allows 1.1 s for each id plus a margin: 3.8 s for three ids, 0.5 s for none.
    t.runSeconds(0.5 + 1.1 * static_cast<double>(c.ids.size()));
    EXPECT_EQ(loadsOf("interstitial"), c.tried);
    EXPECT_EQ(unit.AdCount, c.adCount);
    EXPECT_EQ(static_cast<bool>(unit.AdView), c.loaded);
    EXPECT_EQ(unit.AdLoading, c.loaded);  // ready keeps AdLoading; empty clears it
    // Nothing more is tried until a show request.
    t.runSeconds(5);
    EXPECT_EQ(loadsOf("interstitial").size(), c.tried.size());
}

// Runs the same table on a banner, which loads as part of ShowAd; failed ids must leave nothing on
// screen, so the count is 1 or 0.
TEST_P(Waterfall, BannerTriesIdsInOrderAndStopsAtTheFirstFill) {
    const WaterfallCase& c = GetParam();
    ew::ads::SimConfig config;
    config.failingIds = c.failing;
    AdUnitIds ids;
    ids.banner = c.ids;
    build(config, ids);
    BannerAd& banner = *ads->_banner;
    banner.ShowAd(AdPosition::Top, AdSize::SmartBanner());
    t.runSeconds(0.5 + 1.1 * static_cast<double>(c.ids.size()));
    EXPECT_EQ(loadsOf("banner"), c.tried);
    EXPECT_EQ(banner.AdCount, c.adCount);
    EXPECT_EQ(banner.AdLoading, c.loaded);
    EXPECT_EQ(sim->bannerOnScreen(banner.AdView), c.loaded);
    EXPECT_EQ(sim->bannersOnScreen().size(), c.loaded ? 1u : 0u);
}

// In ThirdFills A and B fail and C fills, so three ids are tried and the index ends at 2. AllFail
// tries the same three but ends at 0 with nothing loaded.
INSTANTIATE_TEST_SUITE_P(
    Table, Waterfall,
    ::testing::Values(
        WaterfallCase{"FirstFills", {"A", "B", "C"}, {}, {"A"}, 0, true},
        WaterfallCase{"ThirdFills", {"A", "B", "C"}, {"A", "B"}, {"A", "B", "C"}, 2, true},
        WaterfallCase{"SecondFills", {"A", "B", "C"}, {"A"}, {"A", "B"}, 1, true},
        WaterfallCase{"AllFail", {"A", "B", "C"}, {"A", "B", "C"}, {"A", "B", "C"}, 0, false},
        WaterfallCase{"OneIdFails", {"A"}, {"A"}, {"A"}, 0, false},
        WaterfallCase{"EmptyList", {}, {}, {}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

class AdUnits : public AdsFixture {};

TEST_F(AdUnits, TheNextShowLoadsFromTheFirstIdAgain) {
    ew::ads::SimConfig config;
    config.failingIds = {"A", "B"};
    AdUnitIds ids;
    ids.rewarded = {"A", "B", "C"};
    build(config, ids);
    initializeAndLoad();
    // The wait in initializeAndLoad covers one load; the failures of A and B need this extra time
    // before C fills.
    t.runSeconds(2.5);
    ASSERT_TRUE(ads->IsRewardedVideoAvailable());
    EXPECT_EQ(ads->_rewarded->AdCount, 2);
    ads->ShowRewardedVideo({});
    t.step();
    // Three loads from start-up, then the reload set off by the show, which begins at A although C
    // had filled last.
    EXPECT_EQ(loadsOf("rewarded"), (Ids{"A", "B", "C", "A"}));
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());  // the shown ad left with the reload
}

// A second load while one is in flight: the first answer is stale and must not drive a second
// waterfall (unmended, it moved AdCount on and then emptied the unit under a live load).
TEST_F(AdUnits, AStaleAnswerChangesNothing) {
    ew::ads::SimConfig config;
    config.failingIds = {"A"};
    AdUnitIds ids;
    ids.interstitial = {"A", "B"};
    build(config, ids);
    Interstitial& unit = *ads->_inter;
    unit.LoadAd();
    t.runSeconds(0.5);
    unit.LoadAd();  // the start-up routine does this whatever the unit's state
    t.runSeconds(3);
    // The second A is the repeated call, and the single B shows that only one failure moved the
    // unit on, to index 1.
    EXPECT_EQ(loadsOf("interstitial"), (Ids{"A", "A", "B"}));
    EXPECT_TRUE(unit.IsAdAvailable());
    EXPECT_EQ(unit.AdCount, 1);
    EXPECT_TRUE(unit.AdLoading);
}

TEST_F(AdUnits, TwoShowRequestsWithOneAdShowItOnce) {
    build();
    initializeAndLoad();
    // Both requests arrive before a frame has run, so the second comes while the first is still
    // waiting.
    ads->ShowInterstitial();
    ads->ShowInterstitial();
    EXPECT_EQ(countEvents("show"), 0);  // shown after a real-time wait, in a later frame
    t.step(3);
    EXPECT_EQ(countEvents("show"), 1);
    EXPECT_EQ(loadsOf("interstitial").size(), 2u);  // start-up load, then one reload
    EXPECT_TRUE(ads->AdShown);
}

TEST_F(AdUnits, InterstitialShowsWhileTheGameIsPaused) {
    build();
    initializeAndLoad();
    // The show still comes within two frames, so its wait cannot depend on scaled time.
    t->setTimeScale(0);
    ads->ShowInterstitial();
    t.step(2);
    EXPECT_TRUE(sim->fullScreenShowing());
}

TEST_F(AdUnits, BannerShowWhileOnScreenIsIgnoredUntilHidden) {
    build();
    BannerAd& banner = *ads->_banner;
    banner.ShowAd(AdPosition::Top, AdSize::SmartBanner());
    t.runSeconds(1.1);
    banner.ShowAd(AdPosition::BottomLeft, AdSize::SmartBanner());
    t.runSeconds(1.1);
    ASSERT_EQ(sim->bannersOnScreen().size(), 1u);
    EXPECT_EQ(sim->bannersOnScreen()[0].position, AdPosition::Top);
    banner.HideAd();
    EXPECT_TRUE(sim->bannersOnScreen().empty());
    banner.ShowAd(AdPosition::BottomLeft, AdSize::SmartBanner());
    t.runSeconds(1.1);
    ASSERT_EQ(sim->bannersOnScreen().size(), 1u);
    EXPECT_EQ(sim->bannersOnScreen()[0].position, AdPosition::BottomLeft);
}

TEST_F(AdUnits, BannerHiddenWhileLoadingStaysHidden) {
    build();
    BannerAd& banner = *ads->_banner;
    banner.ShowAd(AdPosition::Top, AdSize::SmartBanner());
    // Copied before the hide, so the old view can still be asked about afterwards.
    const ew::ads::BannerView view = banner.AdView;
    t.runSeconds(0.5);
    banner.HideAd();
    banner.HideAd();  // a second destroy is harmless
    EXPECT_FALSE(sim->bannerAlive(view));
    // Well past the load time, so a late answer would have shown the banner by now.
    t.runSeconds(2);
    EXPECT_FALSE(banner.AdLoading);
    EXPECT_TRUE(sim->bannersOnScreen().empty());
}

class AppOpenClock : public AdsFixture {
  protected:
    void SetUp() override {
        build();
        initializeAndLoad();
        ads->_appOpen->setTime1ForAds();  // the unit's start, on this test's clock
        start_ = wall.unixSeconds();
        ASSERT_TRUE(ads->_appOpen->IsAdAvailable());
    }
    // The offset counts from start_, so calls in one test do not add up: 10 and then 31 means 31
    // s, not 41.
    void foregroundAt(std::int64_t secondsAfterStart) {
        wall.setUnixSeconds(start_ + secondsAfterStart);
        t->notifyForeground();
        t.step();
    }
    std::int64_t start_ = 0;
};

TEST_F(AppOpenClock, ShowsOnlyAfterThirtyQuietSeconds) {
    foregroundAt(10);
    EXPECT_EQ(countEvents("show"), 0);
    foregroundAt(31);
    EXPECT_EQ(countEvents("show"), 1);
    EXPECT_FALSE(ads->AdShown);  // the unit shows it by itself, not through the manager
    sim->closeFullScreen();
    t.runSeconds(4);
    // 36 s is past thirty from the start but only 5 s after the ad at 31, so the interval counts
    // anew from a shown ad.
    foregroundAt(36);
    EXPECT_EQ(countEvents("show"), 1);
}

TEST_F(AppOpenClock, BackFromARewardedVideoShowsNoAdAndKeepsTheInterval) {
    ads->ShowRewardedVideo({});
    ASSERT_TRUE(ads->AdShown);
    // Forty seconds would allow an app-open ad, so its absence on return comes from the rewarded
    // video and not from the interval.
    wall.setUnixSeconds(start_ + 40);
    t.runSeconds(16);  // watched to the end: the close brings the app back to the foreground
    EXPECT_FALSE(sim->fullScreenShowing());
    EXPECT_FALSE(ads->AdShown);
    EXPECT_EQ(countEvents("show"), 1);
    EXPECT_EQ(AppOpen::Time1ForAds, start_);  // not restarted
    foregroundAt(41);                         // the interval had passed: now it shows
    EXPECT_EQ(countEvents("show"), 2);
}

TEST_F(AdUnits, AMissingUnitSkipsItsStep) {
    build();
    // Clears two of the manager's references before start-up; initialization must still finish,
    // and calls for those units must pass without effect.
    ads->_appOpen.reset();
    ads->_rewarded.reset();
    ads->initialize(true);
    t.runSeconds(2);
    EXPECT_TRUE(ads->InitSucceded);
    ads->ShowAppOpen();
    ads->ShowRewardedVideo({});
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());
    EXPECT_TRUE(loadsOf("app_open").empty());
}

}  // namespace
}  // namespace game::test
