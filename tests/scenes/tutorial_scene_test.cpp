/*
 * Plays the tutorial scene through taps, button clicks and drags, and checks the task counter, the
 * prompt and the controls on show after each. Every test starts with open(), which loads the scene
 * and fetches the script that the other helpers read. Simulated time is run between inputs,
 * because some tasks move on by a delay and not by the input itself.
 */
#include "SceneDriver.h"
#include "dragon/DragToBreatheFireScript.h"
#include "menus/TutorialScript.h"
#include "platform/ui/Graphic.h"

namespace game {
namespace {

class TutorialScene : public SceneDriver {
  protected:
    void open() {
        t->scenes().loadSceneNow("Tutorial");
        t.runSeconds(1);  // the fade and the flight get going
        tutorial = TutorialScript::instance();
        ASSERT_NE(tutorial, nullptr);
    }
    std::string panel() const { return tutorial->PanelText->text; }
    void shoot() { tap({640, 420}); }
    // Null until open() runs; each open() fetches it again, since a reload brings a new script
    // instance.
    TutorialScript* tutorial = nullptr;
};

TEST_F(TutorialScene, SevenTasksMovedOnByTheFirstUseOfEachControl) {
    open();
    EXPECT_EQ(tutorial->tasks, 0);
    EXPECT_EQ(panel(), "Tap Anywhere on Ground To Shoot Fire Ball");
    EXPECT_FALSE(shown("FireButton"));
    EXPECT_TRUE(shown("SkipTutorialButton"));
    shoot();
    EXPECT_EQ(tutorial->tasks, 1);
    EXPECT_EQ(panel(), "Click FireButton To Enable Fire Breath");
    t.runSeconds(2.5);
    shoot();  // later fireballs do not move it
    EXPECT_EQ(tutorial->tasks, 1);
    click("FireButton");
    EXPECT_EQ(tutorial->tasks, 2);
    EXPECT_EQ(panel(), "Drag anywhere On the Ground to Enable Fire Breath");
    // No input here: task 2 turns into task 3 by time alone, and the top-down part gives way to
    // the third-person one.
    t.runSeconds(2.1);
    EXPECT_EQ(tutorial->tasks, 3);
    EXPECT_FALSE(tutorial->TdObject->activeSelf());
    EXPECT_TRUE(tutorial->TpsObject->activeSelf());
    EXPECT_EQ(panel(), "Click Dragon Bite Button to Bite");
    EXPECT_FALSE(shown("TailButton"));
    t.step(5);
    click("BiteButton");
    t.runSeconds(2.5);
    click("BiteButton");
    EXPECT_EQ(tutorial->tasks, 4) << "biting twice moves on once";
    t.runSeconds(2.5);
    click("TailButton");
    EXPECT_EQ(tutorial->tasks, 5);
    t.runSeconds(2.5);
    click("BreathButton");
    EXPECT_EQ(tutorial->tasks, 6);
    EXPECT_TRUE(shown("LeaveButton"));
    // Using the last control does not save completion yet; that comes with the complete panel
    // after the delay below.
    EXPECT_EQ(saved("tc", 0), 0);
    t.runSeconds(2.1);
    EXPECT_EQ(saved("tc"), 1);
    EXPECT_TRUE(shown("TutorialCompletePanel"));
    click("TutorialOkButton");
    EXPECT_EQ(t->scenes().activeSceneName(), "GamePlayTPS");
}

TEST_F(TutorialScene, BreathingFireInTaskTwoDoesNotSkipTheBite) {
    open();
    shoot();
    click("FireButton");
    ASSERT_EQ(tutorial->tasks, 2);
    auto* input = ew::InputSystem::of(t.engine());
    input->pointerDown(0, {640, 420});
    t.step();
    // The drag takes 31 frames with the press, about 0.52 seconds at 60 frames a second. With the
    // 1.6 seconds run below that makes about 2.1, the wait that ends task 2 in the other tests.
    for (int i = 0; i < 30; ++i) {
        input->pointerMove(0, {640.0f + static_cast<float>(i) * 4, 420});
        t.step();
    }
    input->pointerUp(0, {760, 420});
    auto* breath = tutorial->TdObject->getComponentInChildren<DragToBreatheFireScript>(true);
    ASSERT_NE(breath, nullptr);
    EXPECT_TRUE(breath->Tutorial1) << "the drag breathed fire";
    t.runSeconds(1.6);
    EXPECT_EQ(tutorial->tasks, 3);
    // Long enough for a second, late request to move the counter to 4 and pass over the bite, if
    // one were still pending.
    t.runSeconds(5);
    EXPECT_EQ(tutorial->tasks, 3) << "the breath's own request ended with the top-down part";
}

TEST_F(TutorialScene, SkippingSavesItAndGoesToTheLevels) {
    open();
    shoot();
    click("FireButton");
    t.runSeconds(2.1);
    ASSERT_EQ(tutorial->tasks, 3);
    click("SkipTutorialButton");
    EXPECT_EQ(saved("tc"), 1);
    EXPECT_EQ(t->scenes().activeSceneName(), "GamePlayTPS");
}

TEST_F(TutorialScene, LeftUnfinishedItStartsAfreshEachTime) {
    // The second visit shows that nothing of the first one lingers: the counter is back at 0 and
    // the first shot counts again.
    for (int visit = 0; visit < 2; ++visit) {
        open();
        EXPECT_EQ(tutorial->tasks, 0) << visit;
        shoot();
        EXPECT_EQ(tutorial->tasks, 1) << "the first-use flags belong to the scene: " << visit;
        click("PauseButton");
        click("PauseMenuButton");
        ASSERT_EQ(t->scenes().activeSceneName(), "MainMenu");
        EXPECT_EQ(t->timeScale(), 1) << "the menus run at normal speed after a pause";
        EXPECT_EQ(saved("tc", 0), 0);
    }
}

TEST_F(TutorialScene, TheBackKeyDoesNothingHere) {
    open();
    key(ew::Key::Escape);
    EXPECT_EQ(t->timeScale(), 1);
    EXPECT_FALSE(shown("PausePanel"));
}

}  // namespace
}  // namespace game
