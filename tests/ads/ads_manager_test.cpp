/*
 * Drives the ads manager against a simulated ad SDK and checks what it starts, logs and shows. A
 * test builds the manager with build(), usually lets initializeAndLoad() bring in the first ads,
 * then calls the manager's methods and steps the engine, because simulated loads and shows take
 * game time to finish. Results are read from the manager's own state, from the simulator `sim` and
 * from the event trace, which countEvents() and loadsOf() filter. The last test adds a spy
 * component and a spy system to tell notices made inside the run from those that come from outside
 * it.
 */
#include "ads/AdsFixture.h"
#include "platform/ui/Graphic.h"

namespace game::test {
namespace {

using ew::ads::AdPosition;
using ew::ads::AdSize;

class AdsManager : public AdsFixture {};

TEST_F(AdsManager, GatedCallsBeforeInitStartNothingButTheMainBannerLoads) {
    build();
    int runs = 0;
    ads->ShowInterstitial();
    ads->ShowRewardedVideo([&] { ++runs; });
    ads->ShowRewardedInterStitial([&] { ++runs; });
    ads->ShowAppOpen();
    ads->ShowRectBanner(AdPosition::BottomRight, AdSize::MediumRectangle());
    ads->HideRectBanner();
    ads->HideBanner();
    t.runSeconds(2);
    EXPECT_FALSE(ads->AdShown);
    EXPECT_FALSE(ads->IsInterstitialAvailable());
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());
    // The counts are read before ShowBanner, the one call here that works without initialize();
    // its own events would spoil the zeros.
    EXPECT_EQ(countEvents("load"), 0);
    EXPECT_EQ(countEvents("show"), 0);
    EXPECT_EQ(countEvents("banner_create"), 0);

    ads->ShowBanner(AdPosition::Top, ads->adaptiveSize);
    t.step();
    ASSERT_EQ(loadsOf("banner"), std::vector<std::string>{"emberwing-banner-1"});
    // The request goes out within one frame, but the banner is looked for only after the simulated
    // load has had 1.1 s to finish.
    t.runSeconds(1.1);
    EXPECT_TRUE(sim->bannerOnScreen(ads->_banner->AdView));
    EXPECT_EQ(runs, 0);
}

TEST_F(AdsManager, InitLogsAdaptersThenLoadsInOrderAndOpensTheGate) {
    ew::ads::SimConfig c;
    c.adapters = {{"NetA", ew::ads::AdapterState::Ready},
                  {"NetB", ew::ads::AdapterState::NotReady}};
    build(c);
    ads->initialize(true);
    // Stops just past the SDK's own start-up time: the adapters are logged and the interstitial is
    // requested by then, while the rewarded load and the gate still wait.
    t.runSeconds(c.initSeconds + 0.02);
    EXPECT_TRUE(t.log().contains("Adapter: NetA is initialized."));
    EXPECT_TRUE(t.log().contains("Adapter: NetB not ready."));
    EXPECT_FALSE(ads->InitSucceded);  // 0.4 s of game time still to go
    EXPECT_EQ(loadsOf("interstitial").size(), 1u);
    EXPECT_TRUE(loadsOf("rewarded").empty());
    // 0.45 s outlasts the 0.4 s that were left, so the gate is open and the later loads have been
    // requested.
    t.runSeconds(0.45);
    EXPECT_TRUE(ads->InitSucceded);
    std::vector<std::string> order;
    for (const auto& e : trace()) {
        if (e["event"] == "load")
            order.push_back(e["format"].get<std::string>());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"interstitial", "rewarded", "app_open"}));
}

// Consent follows the answer (the unmended routine granted it whatever the player said).
TEST_F(AdsManager, MediationConsentFollowsTheAnswer) {
    build();
    ads->initialize(false);
    t.runSeconds(1);
    EXPECT_FALSE(sim->mediationConsent());
    // initialize() may be called again on a running manager. Going to true and then back to false
    // shows that a refusal also withdraws a consent given earlier.
    ads->initialize(true);
    t.runSeconds(1);
    EXPECT_TRUE(sim->mediationConsent());
    ads->initialize(false);
    t.runSeconds(1);
    EXPECT_FALSE(sim->mediationConsent());
    // Everything else is alike for both answers: each completion reloads both units.
    EXPECT_EQ(loadsOf("interstitial").size(), 3u);
    // Three initialize() calls with one load each make 3.
    EXPECT_EQ(loadsOf("rewarded").size(), 3u);
}

TEST_F(AdsManager, TestDeviceIdsGoToTheRequestConfigurationOnlyWhenGiven) {
    build();
    ads->initialize(true);
    EXPECT_EQ(countEvents("set_request_configuration"), 0);
    ads->testDeviceIds = {"device-1", "device-2"};
    // No frame is stepped before the checks below, so the ids must reach the SDK within
    // initialize() itself. The count of 1 belongs to this call alone, since the first one had an
    // empty list.
    ads->initialize(true);
    EXPECT_EQ(sim->requestConfiguration().testDeviceIds, ads->testDeviceIds);
    EXPECT_EQ(countEvents("set_request_configuration"), 1);
}

TEST_F(AdsManager, ASecondManagerRemovesItselfAndKeepsTheFirstsState) {
    build();
    initializeAndLoad();
    AdsManagerWrapper* first = AdsManagerWrapper::Instance();
    ASSERT_EQ(first, ads);
    ASSERT_TRUE(ads->IsInterstitialAvailable());
    // The returned manager is dropped on purpose, so `ads` and `first` go on pointing at the one
    // built first. The step after it lets the newcomer's removal take effect before the roots are
    // counted.
    buildAdsManager(t.engine());
    t.step();
    EXPECT_EQ(AdsManagerWrapper::Instance(), first);
    EXPECT_TRUE(first->InitSucceded);
    EXPECT_TRUE(first->IsInterstitialAvailable());
    int managers = 0;
    for (const auto& root : t->roots())
        managers += root->getComponent<AdsManagerWrapper>() != nullptr ? 1 : 0;
    EXPECT_EQ(managers, 1);
}

TEST_F(AdsManager, ItSurvivesASceneLoad) {
    // The scene adds nothing, so a manager found after the load can only be the one that lived
    // through it.
    t->scenes().registerScene("Empty", 1, [](ew::Engine&) {});
    build();
    initializeAndLoad();
    t->scenes().loadScene("Empty");
    t.step(2);
    // Asked through Instance() because `ads` would dangle if the load had destroyed the object.
    // The rewarded video still being ready shows that the loaded ads came along too.
    ASSERT_NE(AdsManagerWrapper::Instance(), nullptr);
    EXPECT_TRUE(AdsManagerWrapper::Instance()->IsRewardedVideoAvailable());
}

TEST_F(AdsManager, RewardRunsOnceInTheFrameAfterTheVideoEnds) {
    build();
    initializeAndLoad();
    ASSERT_TRUE(ads->IsRewardedVideoAvailable());
    int runs = 0;
    std::uint64_t runFrame = 0;
    ads->ShowRewardedVideo([&] {
        ++runs;
        runFrame = t->time().frameCount;
    });
    EXPECT_TRUE(ads->AdShown);
    EXPECT_TRUE(sim->fullScreenShowing());
    std::uint64_t endFrame = 0;
    // The 30 s limit ends the loop when the reward never runs, so the test fails on the count
    // below and does not hang.
    while (runs == 0 && t->time().unscaledTime < 30) {
        // The session is sampled before the step, so the change is caught in the very frame that
        // makes it. A session that is already gone counts as ended as well, and the test for
        // endFrame == 0 keeps the first such frame.
        const bool earnedBefore = sim->session() && sim->session()->rewardEarned;
        t.step();
        if (!earnedBefore && endFrame == 0 && (!sim->session() || sim->session()->rewardEarned))
            endFrame = t->time().frameCount;
    }
    EXPECT_EQ(runs, 1);
    EXPECT_GE(runFrame, endFrame);
    // If the video ends in frame 900, the reward may run in frame 900 or 901, but no later.
    EXPECT_LE(runFrame, endFrame + 1);
    t.runSeconds(2);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(sim->fullScreenShowing());
}

TEST_F(AdsManager, NoRewardWhenClosedEarlyOrWithoutAnAd) {
    build();
    initializeAndLoad();
    int runs = 0;
    sim->setViewer(ew::ads::SimConfig::Viewer::Close, 3);
    ads->ShowRewardedVideo([&] { ++runs; });
    // Long enough for the viewer to close the ad and for the reload that follows to bring the next
    // one.
    t.runSeconds(20);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(ads->_rewarded->isRewarded);

    // A show with no ad ready starts a load and never shows the ad that load brings.
    sim->setViewer(ew::ads::SimConfig::Viewer::Watch);
    ads->_rewarded->LoadAd();  // drop the ad the last show's reload brought
    ads->ShowRewardedVideo([&] { ++runs; });
    // Read after the call, so a rise in the count would mean that the ad from the new load was
    // shown by itself.
    const int showsBefore = countEvents("show");
    t.runSeconds(20);
    EXPECT_EQ(countEvents("show"), showsBefore);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(ads->IsRewardedVideoAvailable());
}

TEST_F(AdsManager, ANullRewardShowsTheAdAndRunsNothing) {
    build();
    initializeAndLoad();
    // The callback is empty. The video still plays to its end and the simulator records the reward
    // as earned once, but the manager has nothing to call.
    ads->ShowRewardedVideo({});
    EXPECT_TRUE(sim->fullScreenShowing());
    t.runSeconds(20);
    EXPECT_EQ(countEvents("reward_earned"), 1);
}

TEST_F(AdsManager, AppOpenWithoutAnAdStillSetsAdShownAndLoads) {
    ew::ads::SimConfig c;
    // With its id failing, the app open ad is not there when the show is asked for.
    c.failingIds = {"emberwing-app-open-1"};
    build(c);
    initializeAndLoad();
    // A baseline, because initialization has already tried to load this format; only the one load
    // that the show adds is counted.
    const auto loads = loadsOf("app_open").size();
    ads->ShowAppOpen();
    EXPECT_TRUE(ads->AdShown);
    EXPECT_FALSE(sim->fullScreenShowing());
    t.step();
    EXPECT_EQ(loadsOf("app_open").size(), loads + 1);
}

TEST_F(AdsManager, RewardedInterstitialHandlersWithoutAnAdFallBack) {
    build();
    initializeAndLoad();
    int runs = 0;
    // With no rewarded interstitial ready, the handler keeps its panel shut, asks for a load and
    // falls back to the plain interstitial. That one pays no reward, so `runs` is still 0 after 30
    // s.
    ads->ShowRewardedInterStitialHandler([&] { ++runs; });
    EXPECT_FALSE(ads->RewardPanel->object().activeSelf());
    EXPECT_EQ(loadsOf("rewarded_interstitial").size(), 1u);
    t.step(2);  // the interstitial comes after its short real-time wait
    EXPECT_EQ(countEvents("show"), 1);
    t.runSeconds(30);
    EXPECT_EQ(runs, 0);

    // Without an ad ready the unlock handler only loads the rewarded interstitial.
    ads->_rewardInter->LoadAd();
    // The LoadAd() above discards the ad that arrived during the 30 s, so the handler finds none.
    // The count is a baseline because the interstitial has already been shown.
    const int shows = countEvents("show");
    ads->ShowRewardedHandler([&] { ++runs; });
    EXPECT_FALSE(ads->UnlockPanel->object().activeSelf());
    t.runSeconds(2);
    EXPECT_EQ(countEvents("show"), shows);
}

TEST_F(AdsManager, HandlersWithAnAdOpenTheirPanelWithTheReward) {
    build();
    initializeAndLoad();
    ads->_rewardInter->IsAdAvailable();  // starts its load
    t.runSeconds(1.1);
    ASSERT_TRUE(ads->_rewardInter->IsAdAvailable());
    int runs = 0;
    // The reward is not run here but handed to the panel, which passes it on to the video after
    // the countdown; it runs once, when that video has been watched.
    ads->ShowRewardedHandler([&] { ++runs; });
    ASSERT_TRUE(ads->UnlockPanel->object().activeSelf());
    t.runSeconds(5.05);  // the countdown, then a rewarded video
    EXPECT_FALSE(ads->UnlockPanel->object().activeSelf());
    EXPECT_TRUE(sim->fullScreenShowing());
    t.runSeconds(16);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsManager, LogWritesIntoTheTextElementWhenThereIsOne) {
    build();
    ads->Log("nothing to write into");  // no element: no effect
    ew::Object& o = t.make("LogText");
    auto& text = o.addComponent<ew::ui::Text>();
    // From here on each message replaces the one before: "Init Called" right after the call, the
    // loading line half a second later.
    ads->_log = text;
    ads->initialize(true);
    EXPECT_EQ(text.text, "Init Called");
    t.runSeconds(0.5);
    // rfind with position 0 can match only at the start, so this is a starts-with test that leaves
    // the rest of the message open.
    EXPECT_EQ(text.text.rfind("interstitial Loading ID Number0", 0), 0u) << text.text;
}

TEST_F(AdsManager, WithoutAnSdkEveryCallIsSkipped) {
    // Calls buildAdsManager() in place of the fixture's build(), so the manager runs with no SDK
    // simulation behind it.
    ads = &buildAdsManager(t.engine());
    t.step();
    ads->initialize(true);
    ads->ShowBanner(AdPosition::Top, AdSize::SmartBanner());
    ads->ShowRewardedVideo({});
    t.runSeconds(2);
    EXPECT_FALSE(ads->InitSucceded);
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Records the notices that systems hear: those from outside the run.
class NoticeSpy : public ew::EngineSystem {
  public:
    // Keeps one entry for each notice, in order: true for going to the background, false for
    // coming back.
    void appNotice(ew::Engine&, bool background) override { heard.push_back(background); }
    std::vector<bool> heard;
};

// As a phone's app, the game is sent to the background while a full-screen ad covers it and
// comes back when it closes; a replay makes these notices itself, so no recording keeps them.
TEST_F(AdsManager, AFullScreenAdSendsTheGameAwayAndBack) {
    build();
    initializeAndLoad();
    auto& systems = t->addSystem<NoticeSpy>();
    std::vector<std::string> journal;
    ew::Object& spy = t.make("Spy");
    // The spy writes through a pointer into this function's local journal, while the engine
    // belongs to the fixture and outlives the function. That is why the spy is destroyed at the
    // end of the test.
    spy.addComponent<ew::test::Spy>(&journal);
    t.step();
    // Drops what the spy wrote while it started, so what follows comes from the show.
    journal.clear();
    ads->ShowRewardedVideo({});
    t.runSeconds(20);
    std::vector<std::string> notices;
    for (const std::string& j : journal) {
        if (j == "spy:background" || j == "spy:foreground")
            notices.push_back(j);
    }
    EXPECT_EQ(notices, (std::vector<std::string>{"spy:background", "spy:foreground"}));
    // The components heard both notices and the systems neither, which marks them as made inside
    // the run.
    EXPECT_TRUE(systems.heard.empty());
    t->notifyForeground();  // a window that comes back is heard
    EXPECT_EQ(systems.heard, std::vector<bool>{false});
    t->destroy(spy);  // before the journal goes
    t.step();
}

}  // namespace
}  // namespace game::test
