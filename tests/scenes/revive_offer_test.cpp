// The revive offer's Watch button on the level scene: a rewarded video whose reward revives.
#include "ads/AdsManagerWrapper.h"
#include "ads/Rewarded.h"
#include "combat/CombatMessages.h"
#include "game_state/RewardVideoManager.h"
#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/Message.h"
#include "platform/ui/Graphic.h"
#include "playthrough/Playthrough.h"
#include "scenes/AdsObjects.h"

namespace game::test {
namespace {

// Runs the level with simulated ads, so a test decides how the viewer behaves and can see whether
// a video is showing.
class ReviveOffer : public Playthrough {
  protected:
    void SetUp() override {
        Playthrough::SetUp();
        auto owned = std::make_unique<ew::ads::SimulatedAds>();
        // Taken before the move. The ads system owns the object from then on, and sim stays valid
        // as long as that system does.
        sim = owned.get();
        t->addSystem<ew::ads::AdsSystem>(t.engine(), std::move(owned));
        ads = &buildAdsManager(t.engine());
        ads->initialize(true);
        start(1);
        // An ASSERT that fails inside start returns from start alone, so the failure is looked for
        // here before going on.
        ASSERT_FALSE(HasFatalFailure());
        frame();
    }
    // The dragon dies; the result screen and the offer follow.
    void dieAndOpenTheOffer() {
        // Sent as a message to the player object, not as a direct call on its stats. health reads
        // the flight stats, so these tests stay in the flight part.
        ew::sendMessage(*lm->TDPlayer, msg::TakeDamage{100000});
        ASSERT_TRUE(runUntil(now() + 3, [&] { return resultShown(); }));
        click("ReviveButton");
        ASSERT_TRUE(handler->RewardedVideoPanel->activeSelf());
    }
    int health() { return flightStats().CurrentHealth; }
    std::string notice() {
        return handler->RewardedVideoPanel->findDescendant("Notice")
            ->getComponent<ew::ui::Text>()
            ->text;
    }
    void runFor(double seconds) { runUntil(now() + seconds); }
    // The play keeps its lost outcome; the offer stays open in place of the result screen,
    // which comes back when the offer is closed.
    bool stillLost() {
        // Has a side effect: on a lost play with the offer open it closes the offer, so a test
        // that goes on must press ReviveButton again. If either condition fails it returns without
        // touching the panel.
        if (handler->outcome() != GameHandler::Outcome::Failed ||
            !handler->RewardedVideoPanel->activeSelf())
            return false;
        click("ReviveCloseButton");
        return resultShown();
    }

    ew::ads::SimulatedAds* sim = nullptr;
    AdsManagerWrapper* ads = nullptr;
};

TEST_F(ReviveOffer, WatchedToTheEndRevivesOnce) {
    // Time for the first video to load, which the check below confirms.
    runFor(2);
    ASSERT_TRUE(ads->IsRewardedVideoAvailable());
    dieAndOpenTheOffer();
    click("WatchVideoButton");
    EXPECT_TRUE(t.log().contains("Reward ad"));
    EXPECT_TRUE(sim->fullScreenShowing());
    EXPECT_EQ(notice(), kReviveWatchNotice);
    // Still down while the video plays: starting it must not revive.
    EXPECT_LE(health(), 0);
    // Half a second past the video's length, so its end and the reward both fall inside the run.
    runFor(sim->config().videoSeconds + 0.5);
    EXPECT_FALSE(sim->fullScreenShowing());
    EXPECT_EQ(t.log().count("Complete Reward Complete"), 1);
    EXPECT_EQ(health(), GameConstants::PlayerMaxHealth);
    EXPECT_FALSE(resultShown());
    EXPECT_FALSE(handler->RewardedVideoPanel->activeSelf());
    runFor(2);
    // Counted again 2 s later, to catch a reward given twice.
    EXPECT_EQ(t.log().count("Complete Reward Complete"), 1);
}

TEST_F(ReviveOffer, ClosedEarlyOrNoVideoLeavesTheDragonDownWithTheNotice) {
    runFor(2);
    dieAndOpenTheOffer();
    sim->setViewer(ew::ads::SimConfig::Viewer::Close, 4);
    click("WatchVideoButton");
    // Runs past the full length although the viewer closes early, so a reward still tied to the
    // video's end would show up.
    runFor(sim->config().videoSeconds + 1);
    EXPECT_FALSE(t.log().contains("Complete Reward Complete"));
    EXPECT_LE(health(), 0);
    EXPECT_TRUE(stillLost());
    EXPECT_EQ(notice(), kReviveWatchNotice);

    // No video ready: the panel says so; the press starts the next load.
    ads->_rewarded->LoadAd();
    click("ReviveButton");
    click("WatchVideoButton");
    // The press is logged even when there is nothing to show, making two with the one above.
    EXPECT_EQ(t.log().count("Reward ad"), 2);
    EXPECT_EQ(notice(), kReviveNoVideoNotice);
    EXPECT_FALSE(sim->fullScreenShowing());
    // Long enough for a load to finish: a video that becomes ready late must not open by itself.
    runFor(3);
    EXPECT_FALSE(sim->fullScreenShowing());
    EXPECT_FALSE(t.log().contains("Complete Reward Complete"));
    EXPECT_LE(health(), 0);
    EXPECT_TRUE(stillLost());
}

TEST_F(ReviveOffer, WithoutAnAdsManagerTheNoticeShows) {
    // The frame lets the destruction take effect. The ads pointer must not be used after it.
    t->destroy(ads->object());
    frame();
    dieAndOpenTheOffer();
    click("WatchVideoButton");
    EXPECT_EQ(notice(), kReviveNoVideoNotice);
    EXPECT_LE(health(), 0);
    EXPECT_TRUE(stillLost());
}

}  // namespace
}  // namespace game::test
