/*
 * Checks the panels and panel components that start ads, run against the simulated ads SDK. One
 * group drives the manager's countdown panels, the other opens and closes panels that carry small
 * ad components. Both start from a manager that is initialized and has had time for its start-up
 * loads. The tests act through setActive or a button method, let frames or seconds pass, then read
 * the trace file, the simulated screen or the objects' own state.
 */
#include "ads/AdsFixture.h"
#include "ads/Ads_Handler.h"
#include "ads/HandleNativeAd.h"
#include "ads/LetUsKnow.h"
#include "ads/OnEventAd.h"
#include "ads/SampleScript.h"
#include "platform/ui/Graphic.h"

namespace game::test {
namespace {

using ew::ads::AdPosition;

class CountdownPanels : public AdsFixture {
  protected:
    void SetUp() override {
        build();
        initializeAndLoad();
        panel = ads->RewardPanel.get();
        ASSERT_NE(panel, nullptr);
    }
    RewardedInterPanel* panel = nullptr;
    int rewards = 0;
};

TEST_F(CountdownPanels, CountsFiveToOneInRealSecondsAlsoWhilePausedThenRequestsTheAd) {
    // The second round runs at time scale 0, so equal results show that the countdown ignores game
    // time.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        // This first answer is not checked; the 1.1 s after it give a load time to fill, so each
        // round opens the panel with an ad ready.
        ads->_rewardInter->IsAdAvailable();
        t.runSeconds(1.1);
        ASSERT_TRUE(ads->_rewardInter->IsAdAvailable());
        // Shows add up over both rounds, so each round compares with the count before its own
        // opening.
        const int shows = countEvents("show");
        t->setTimeScale(scale);
        panel->object().setActive(true);
        EXPECT_EQ(panel->msg->text, "Ads Starting in 5 sec");
        for (int left = 4; left >= 1; --left) {
            t.runSeconds(1.0);
            EXPECT_EQ(panel->msg->text, "Ads Starting in " + std::to_string(left) + " sec");
            EXPECT_EQ(countEvents("show"), shows);
        }
        t.runSeconds(1.0);
        EXPECT_FALSE(panel->object().activeSelf());
        EXPECT_EQ(panel->i, 5);
        EXPECT_EQ(countEvents("show"), shows + 1);  // the rewarded interstitial at 5 s
        t->setTimeScale(1);
        // Long enough for the ad to run out, so the next round starts with nothing on screen.
        t.runSeconds(16);
    }
}

// Two seconds leave 3 on the label. Declining must start the plain interstitial, give no reward
// even 10 s later and put the count back to 5, unlike a panel that is merely switched off.
TEST_F(CountdownPanels, DeclineShowsAnInterstitialAndTheNextOpeningCountsFromFive) {
    panel->Reward = [this] { ++rewards; };
    panel->object().setActive(true);
    t.runSeconds(2);
    EXPECT_EQ(panel->msg->text, "Ads Starting in 3 sec");
    panel->Nothanks();
    EXPECT_FALSE(panel->object().activeSelf());
    t.step(2);
    ASSERT_EQ(countEvents("show"), 1);
    bool interstitial = false;
    for (const auto& e : trace())
        interstitial |= e["event"] == "show" && e["format"] == "interstitial";
    EXPECT_TRUE(interstitial);
    t.runSeconds(10);
    EXPECT_EQ(rewards, 0);
    panel->object().setActive(true);
    EXPECT_EQ(panel->msg->text, "Ads Starting in 5 sec");
}

// Declining here closes the panel without an ad, yet still sets the counter back to 5.
TEST_F(CountdownPanels, UnlockPanelDeclineJustCloses) {
    UnlockCharacterPanel* unlock = ads->UnlockPanel.get();
    unlock->object().setActive(true);
    t.runSeconds(1);
    unlock->Nothanks();
    t.runSeconds(1);
    EXPECT_FALSE(unlock->object().activeSelf());
    EXPECT_EQ(countEvents("show"), 0);
    EXPECT_EQ(unlock->i, 5);
}

// 2 s open and 3 s closed add up to the full five, so the missing show proves that closed time is
// not counted; reopening goes on at 5 - 2 = 3.
TEST_F(CountdownPanels, DeactivatedBySomethingElseItResumesFromWhatIsLeft) {
    panel->object().setActive(true);
    t.runSeconds(2);
    panel->object().setActive(false);
    t.runSeconds(3);
    EXPECT_EQ(countEvents("show"), 0);
    panel->object().setActive(true);
    EXPECT_EQ(panel->msg->text, "Ads Starting in 3 sec");
    EXPECT_EQ(panel->i, 3);
}

class AdTriggers : public AdsFixture {
  protected:
    void SetUp() override {
        build();
        initializeAndLoad();
    }
    // The object is inactive while configure runs, so the component has its type set before the
    // opening under test activates it.
    ew::Object& panelWith(auto&& configure) {
        ew::Object& o = t.make("Panel");
        o.setActive(false);
        configure(o);
        return o;
    }
    // Leaves other banner sizes out, so a count here speaks only of the rectangle.
    std::vector<ew::ads::SimulatedAds::BannerState> rects() const {
        std::vector<ew::ads::SimulatedAds::BannerState> out;
        for (const auto& b : sim->bannersOnScreen()) {
            if (b.size.kind == ew::ads::AdSize::Kind::MediumRectangle)
                out.push_back(b);
        }
        return out;
    }
};

TEST_F(AdTriggers, BannerHandlersShowTheRectangleWhileThePanelIsOpen) {
    struct Case {
        const char* name;
        std::function<void(ew::Object&)> add;
        AdPosition position;
    };
    const Case cases[] = {
        {"Ads_Handler",
         [](ew::Object& o) { o.addComponent<Ads_Handler>().adType = AdType::Banner; },
         AdPosition::BottomRight},
        {"OnEventAd",
         [](ew::Object& o) { o.addComponent<OnEventAd>().type = OnEventAd::AdType::RectBanner; },
         AdPosition::BottomLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ew::Object& panel = panelWith(c.add);
        // The second round shows that a closed panel can bring its rectangle back.
        for (int round = 0; round < 2; ++round) {
            panel.setActive(true);
            t.runSeconds(1.1);
            ASSERT_EQ(rects().size(), 1u);
            EXPECT_EQ(rects()[0].position, c.position);
            panel.setActive(false);
            t.step();
            EXPECT_TRUE(rects().empty());
        }
        t->destroy(panel);
        t.step();
    }
}

TEST_F(AdTriggers, InterstitialHandlersRequestOneAtEachOpening) {
    ew::Object& a = panelWith(
        [](ew::Object& o) { o.addComponent<Ads_Handler>().adType = AdType::Interstitial; });
    ew::Object& b =
        panelWith([](ew::Object& o) { o.addComponent<OnEventAd>().type = OnEventAd::AdType::Int; });
    int expected = 0;
    // Panel a comes twice, to check that a reopening requests an ad again. Each pass ends with the
    // screen cleared and time for a reload, or the next request would have no ad to show.
    for (ew::Object* panel : {&a, &b, &a}) {
        panel->setActive(true);
        t.step(2);
        EXPECT_EQ(countEvents("show"), ++expected);
        sim->closeFullScreen();
        t.runSeconds(6);
        sim->closeFullScreen();
        t.runSeconds(1.2);  // the reload fills
        panel->setActive(false);
    }
}

TEST_F(AdTriggers, HandlersWithoutAManagerDoNothing) {
    // Destroyed and stepped first so that Instance() is null; ads must not be used after this.
    t->destroy(ads->object());
    t.step();
    ASSERT_EQ(AdsManagerWrapper::Instance(), nullptr);
    ew::Object& panel = panelWith([](ew::Object& o) {
        o.addComponent<Ads_Handler>();
        o.addComponent<OnEventAd>();
        o.addComponent<SampleScript>();
    });
    panel.setActive(true);
    panel.getComponent<SampleScript>()->ShowSmartBanner();
    t.runSeconds(1);
    panel.setActive(false);
    t.step();
    EXPECT_EQ(countEvents("banner_create"), 0);
}

TEST_F(AdTriggers, LetUsKnowHidesTheIconAndShowsItAgainOnClose) {
    ew::Object& icon = t.make("AdIcon");
    ew::Object& panel =
        panelWith([&](ew::Object& o) { o.addComponent<LetUsKnow>().iconAd = icon; });
    panel.setActive(true);
    EXPECT_TRUE(icon.activeSelf());
    t.step();
    EXPECT_FALSE(icon.activeSelf());  // from the next frame on
    icon.setActive(true);             // something shows it in between
    // Crosses the 0.2 s mark, where a second hide undoes the showing in between.
    t.runSeconds(0.25);
    EXPECT_FALSE(icon.activeSelf());
    // Closed within 0.2 s: visible after the close, the late hide never comes.
    panel.setActive(false);
    EXPECT_TRUE(icon.activeSelf());
    panel.setActive(true);
    t.step();
    panel.setActive(false);
    t.runSeconds(0.5);
    EXPECT_TRUE(icon.activeSelf());
}

TEST_F(AdTriggers, HandleNativeAdShowsItsPanelAndHidesItWithItself) {
    ew::Object& cp = t.make("CpAd");
    cp.setActive(false);
    ew::Object& holder = t.make("Holder");
    auto& h = holder.addComponent<HandleNativeAd>();
    h.cpAd = cp;
    // These two calls leave the panel hidden; ShowThisCPAd opens it, here even with a null
    // argument.
    h.ShowAd(1);
    h.ShowBanner(1);
    EXPECT_FALSE(cp.activeSelf());
    h.ShowThisCPAd(nullptr);
    EXPECT_TRUE(cp.activeSelf());
    holder.setActive(false);
    EXPECT_FALSE(cp.activeSelf());
}

TEST_F(AdTriggers, SampleScriptButtonsCallTheManager) {
    ew::Object& o = t.make("Sample");
    auto& s = o.addComponent<SampleScript>();
    s.ShowInterstitial();
    t.step(2);
    EXPECT_EQ(countEvents("show"), 0);  // that button does nothing
    s.ShowSmartBanner();
    s.ShowRectBanner();
    t.runSeconds(1.1);
    // Both banners are up together, and the hides below take effect without a frame in between.
    EXPECT_EQ(sim->bannersOnScreen().size(), 2u);
    s.HideRectBanner();
    s.HideBanner();
    EXPECT_TRUE(sim->bannersOnScreen().empty());
    s.initialize(true);
    t.runSeconds(2);                        // the completion reloads the rewarded unit
    EXPECT_FALSE(sim->mediationConsent());  // it always passes false
    s.ShowRewardedVideo();
    EXPECT_TRUE(sim->fullScreenShowing());
}

}  // namespace
}  // namespace game::test
