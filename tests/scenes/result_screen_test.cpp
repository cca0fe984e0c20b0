// The result screen tells what the play came to, and the revive offer is made only after the
// dragon was lost, worded for its part, in place of the result screen.
#include <gtest/gtest.h>

#include "combat/EnemyStats.h"
#include "game_state/GameConstants.h"
#include "game_state/RewardVideoManager.h"
#include "platform/ui/Graphic.h"
#include "playthrough/Playthrough.h"
#include "scenes/ResultSummary.h"
#include "scenes/ReviveOffer.h"

namespace game::test {
namespace {

// Plays level 1 for 3 s before each test, then offers ways to end the play and to read what the
// result panel shows. The helpers are public because the end functions in the table below call
// them from outside the class.
class ResultScreen : public Playthrough {
  public:
    void SetUp() override {
        Playthrough::SetUp();
        start(1);
        runUntil(3.0);
        summary = t->findFirst<ResultSummary>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use summary
        // without checking it.
        ASSERT_NE(summary, nullptr);
    }
    ew::Object& panel() const { return *handler->ResultPanel; }
    ew::Object& offerPanel() const { return *handler->RewardedVideoPanel; }
    // A missing element or text gives a string naming it, so the comparison fails with a readable
    // message instead of a null access.
    std::string text(const char* element) const {
        ew::Object* o = panel().findDescendant(element);
        const ew::ui::Text* t = o != nullptr ? o->getComponent<ew::ui::Text>() : nullptr;
        return t != nullptr ? t->text : "<no " + std::string(element) + ">";
    }
    std::string buttonLabel(const char* button) const {
        const ew::Object* b = panel().findDescendant(button);
        const ew::Object* label = b != nullptr ? b->findChild("Label") : nullptr;
        return label != nullptr ? label->getComponent<ew::ui::Text>()->text : "<none>";
    }
    // Asks for the whole hierarchy, so a button that is itself active under a hidden parent does
    // not count as offered.
    bool reviveOffered() const {
        const ew::Object* b = panel().findDescendant("ReviveButton");
        return b != nullptr && b->activeInHierarchy();
    }
    // Allows 3 s of play for the panel to appear. The ASSERT leaves this helper alone; the calling
    // test carries on after a failure.
    void waitForResult() {
        ASSERT_TRUE(runUntil(now() + 3, [this] { return resultShown(); }));
    }
    // The ways a play ends, for the table below.
    void toGround() {
        // The frame lets the change of part take hold before the caller goes on, as killDragon
        // picks its target by levelPart.
        lm->ChangeMode();
        frame();
    }
    void leave() { lm->LeaveGame(); }
    void killDragon() {
        // The two parts keep separate stats, 0 being flight, so the damage must go to those of the
        // part being played.
        PlayerStats& stats = GameConstants::levelPart != 0 ? groundStats() : flightStats();
        stats.TakeDamage(1000000);
    }
    ResultSummary* summary = nullptr;
};

TEST_F(ResultScreen, CompletionTellsWhatThePlayEarned) {
    // Two enemies fall to the dragon and three coins are picked up; the dragon took a hit.
    int killed = 0;
    // Summed from the enemies themselves, so a change to a reward's value does not break the XP
    // check.
    int rewards = 0;
    for (ew::Object* enemy : enemies()) {
        if (killed == 2)
            break;
        // Enemies without stats are passed over and do not use up one of the two kills.
        if (auto* stats = enemy->getComponent<EnemyStats>()) {
            rewards += stats->XP_RewardForPlayer;
            stats->TakeDamage(100000);
            ++killed;
        }
    }
    ASSERT_EQ(killed, 2);
    lm->CurrentCoinsCollected = 3;
    // Set directly, so the health line has a known value below the maximum: 20 less than full.
    flightStats().CurrentHealth = GameConstants::PlayerMaxHealth - 20;
    runUntil(now() + 1);
    GameConstants::LevelComplete = true;
    frame();
    // Noted before the wait, since the time shown has to be that of the end of play. The wait can
    // add up to 3 s, far outside the 0.1 allowed.
    const double endedAt = now();
    waitForResult();

    const ResultSummary::Figures& f = summary->shown();
    EXPECT_EQ(f.coins, 3);
    EXPECT_EQ(f.enemiesDestroyed, 2);
    int withStats = 0;  // mines have none: they are hazards, not enemies to destroy
    for (ew::Object* enemy : enemies())
        withStats += enemy->getComponent<EnemyStats>() != nullptr ? 1 : 0;
    EXPECT_EQ(f.enemies, withStats);
    EXPECT_EQ(f.xp, rewards);
    EXPECT_NEAR(f.seconds, endedAt, 0.1);
    EXPECT_EQ(text("ResultCoinsValue"), "3");
    EXPECT_EQ(text("ResultXPValue"), "+" + std::to_string(f.xp));
    EXPECT_EQ(text("ResultEnemiesValue"), "2 of " + std::to_string(f.enemies));
    EXPECT_EQ(text("ResultTimeValue"), ResultSummary::clockText(endedAt));
    EXPECT_EQ(text("ResultHealthValue"), std::to_string(GameConstants::PlayerMaxHealth - 20) +
                                             " / " +
                                             std::to_string(GameConstants::PlayerMaxHealth));
    EXPECT_EQ(text("HeaderCaption"), "LEVEL COMPLETE");
    EXPECT_EQ(buttonLabel("LevelButton"), "Next level");
    EXPECT_EQ(buttonLabel("RestartButton"), "Retry");
    EXPECT_EQ(buttonLabel("UpgradeButton"), "Upgrade");
    EXPECT_FALSE(reviveOffered()) << "a completed level offers no revive";
}

// Which plays offer a revive: only those that lost the dragon.
struct EndCase {
    const char* name;
    // A plain function pointer, so the lambdas can capture nothing and are handed the fixture
    // instead.
    void (*end)(ResultScreen&);
    bool offered;
    const char* levelButton;
};

class ResultAfter : public ResultScreen, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ResultAfter, OffersARevivePerHowThePlayEnded) {
    GetParam().end(*this);
    // Gives the game a frame to act on the ending before the wait begins.
    frame();
    waitForResult();
    EXPECT_EQ(reviveOffered(), GetParam().offered);
    EXPECT_EQ(buttonLabel("LevelButton"), GetParam().levelButton);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ResultAfter,
    ::testing::Values(EndCase{"Killed", [](ResultScreen& s) { s.killDragon(); }, true, "Main menu"},
                      EndCase{"KilledOnTheGround",
                              [](ResultScreen& s) {
                                  // Must come first: killDragon reads levelPart when called, and
                                  // in the other order it would end the flight part.
                                  s.toGround();
                                  s.killDragon();
                              },
                              true, "Main menu"},
                      EndCase{"Left", [](ResultScreen& s) { s.leave(); }, false, "Main menu"},
                      EndCase{"Completed",
                              [](ResultScreen&) { GameConstants::LevelComplete = true; }, false,
                              "Next level"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The parameter is the level part: 0 for flight, 1 for ground.
class ReviveOfferIn : public ResultScreen, public ::testing::WithParamInterface<int> {};

TEST_P(ReviveOfferIn, ReplacesTheResultScreenWordedForThePart) {
    const int part = GetParam();
    if (part == 1)
        toGround();
    killDragon();
    frame();
    waitForResult();
    // Fatal, because the click below needs the button to be there.
    ASSERT_TRUE(reviveOffered());
    click("ReviveButton");
    EXPECT_TRUE(offerPanel().activeSelf());
    EXPECT_FALSE(resultShown()) << "the result screen shows through the offer";
    EXPECT_FLOAT_EQ(t->timeScale(), 0) << "the level goes on under the offer";
    const ew::Object* offer = offerPanel().findDescendant("Offer");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getComponent<ew::ui::Text>()->text,
              part == 0 ? ReviveOffer::kFlightOffer : ReviveOffer::kGroundOffer);
}

INSTANTIATE_TEST_SUITE_P(Parts, ReviveOfferIn, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Becomes the end of the test's name, so it has to differ for each
                             // value.
                             return std::string(info.param == 0 ? "Flight" : "Ground");
                         });

// Opens the offer twice on one death: closing it brings back the result screen with time running,
// and taking the reward brings back the play.
TEST_F(ResultScreen, NoBringsTheResultScreenBackTheRewardPlaysOn) {
    killDragon();
    frame();
    waitForResult();
    click("ReviveButton");
    click("ReviveCloseButton");
    frame();
    EXPECT_FALSE(offerPanel().activeSelf());
    EXPECT_TRUE(resultShown());
    EXPECT_FLOAT_EQ(t->timeScale(), 1);

    click("ReviveButton");
    // Grants the reward directly, with no video, so what is tested is the revive and not the ads.
    RewardVideoManager::instance()->CompleteReward();
    frame();
    EXPECT_FALSE(offerPanel().activeSelf());
    EXPECT_FALSE(resultShown());
    EXPECT_FLOAT_EQ(t->timeScale(), 1);
    // Flight stats are the right ones here, as the dragon was killed before any change of part.
    EXPECT_EQ(flightStats().CurrentHealth, GameConstants::PlayerMaxHealth);

    // A second death is told afresh.
    runUntil(now() + 2);
    killDragon();
    frame();
    waitForResult();
    // 3 s before the first death and 2 s after the revive make 5; the wait for the first result
    // screen supplies the rest. A figure left over from the first death, near 3, would fail.
    EXPECT_GT(summary->shown().seconds, 7.0);
    EXPECT_EQ(summary->shown().health, 0);
    EXPECT_TRUE(reviveOffered());
}

TEST(ResultSummaryClock, MinutesAndSeconds) {
    // Fractions are cut, not rounded, so 59.99 stays 0:59, and negative times show as zero. 125.5
    // is two minutes and 5.5 s, hence 2:05. Hours appear once there are any: 3725 is 3600 + 120 +
    // 5, giving 1:02:05 with the minutes padded.
    const std::pair<double, const char*> cases[] = {{0, "0:00"},     {-3, "0:00"},
                                                    {59.99, "0:59"}, {60, "1:00"},
                                                    {125.5, "2:05"}, {3725, "1:02:05"}};
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(ResultSummary::clockText(seconds), shown) << seconds;
}

}  // namespace
}  // namespace game::test
