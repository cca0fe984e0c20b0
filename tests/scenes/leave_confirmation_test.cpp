// The Leave button asks first: the question holds the level still, its no and the back key
// close it with the level going on, its yes leaves as LeaveGame does.
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "playthrough/Playthrough.h"
#include "scenes/LeaveConfirmation.h"

namespace game::test {
namespace {

class LeaveQuestion : public Playthrough {
  protected:
    void SetUp() override {
        Playthrough::SetUp();
        start(1);
        runUntil(1.0);
        question = t->findFirst<LeaveConfirmation>();
        ASSERT_NE(question, nullptr);
        panel = question->panel.get();
        ASSERT_NE(panel, nullptr);
    }
    void backKey() {
        input().keyDown(ew::Key::Escape);
        frame();
        input().keyUp(ew::Key::Escape);
        frame();
    }
    LeaveConfirmation* question = nullptr;
    ew::Object* panel = nullptr;
};

TEST_F(LeaveQuestion, LeaveButtonAsksAndHoldsTheLevelStill) {
    click("LeaveButton");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(t->timeScale(), 0);
    const ew::ui::Text* text = panel->findChild("Question")->getComponent<ew::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Leave the level?\nCoins collected so far are kept.");
    const ew::Vec3 at = lm->TDPlayer->transform().position();
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(lm->TDPlayer->transform().position(), at) << "the flight went on under the question";
    EXPECT_EQ(handler->outcome(), GameHandler::Outcome::None);
    EXPECT_FALSE(lm->flyUp);
}

// No and the back key both close the question and give the level back, unchanged.
TEST_F(LeaveQuestion, NoAndTheBackKeyCloseItAndPlayGoesOn) {
    for (const bool useBackKey : {false, true}) {
        SCOPED_TRACE(useBackKey ? "back key" : "No");
        click("LeaveButton");
        ASSERT_TRUE(panel->activeSelf());
        if (useBackKey) {
            backKey();
        } else {
            click("LeaveNoButton");
        }
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(handler->PausePanel->activeSelf()) << "the back key also opened the pause";
        EXPECT_FLOAT_EQ(t->timeScale(), 1);
        const ew::Vec3 at = lm->TDPlayer->transform().position();
        runUntil(now() + 3);
        EXPECT_GT(ew::distance(at, lm->TDPlayer->transform().position()), 5.0f);
        EXPECT_EQ(handler->outcome(), GameHandler::Outcome::None);
        EXPECT_FALSE(resultShown());
    }
    // With the question closed the back key pauses as before.
    backKey();
    EXPECT_TRUE(handler->PausePanel->activeSelf());
}

TEST_F(LeaveQuestion, YesLeavesKeepingTheCoins) {
    lm->CurrentCoinsCollected = 7;
    ew::settings().setInt(GameConstants::TotalCoins, 20);
    click("LeaveButton");
    click("LeaveYesButton");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(t->timeScale(), 1);
    EXPECT_TRUE(lm->flyUp);
    EXPECT_EQ(handler->outcome(), GameHandler::Outcome::Failed);
    EXPECT_EQ(ew::settings().getInt(GameConstants::TotalCoins, 0), 27);
    EXPECT_TRUE(runUntil(now() + 3, [this] { return resultShown(); }));
    EXPECT_EQ(GameConstants::MenuPanelNo, 0);
}

// A death while the question is open: the result screen takes over, the question goes.
TEST_F(LeaveQuestion, AnOutcomeMeanwhileClosesTheQuestion) {
    click("LeaveButton");
    GameConstants::GameOver = true;
    frame();
    frame();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(t->timeScale(), 1);
    EXPECT_FALSE(lm->flyUp) << "no leaving after the outcome";
    click("LeaveButton");
    EXPECT_FALSE(panel->activeSelf()) << "no question once the play has its outcome";
}

}  // namespace
}  // namespace game::test
