/*
 * Checks the main menu: which screen shows, what a first start gives, which scene a picked level
 * loads, how the back key leads to quitting and which addresses may be opened. Each test prepares
 * settings and the shared hand-over value, then calls build(), which wires a new menu to new
 * screens, and steps the engine. The results are read from the screens' active flags, the saved
 * settings and the scene manager. A scene load is carried out in the step after the request.
 */
#include "MenuFixture.h"
#include "menus/MenuManager.h"
#include "platform/services/WebOpener.h"

namespace game::test {
namespace {

// The menu's screens and panels as plain objects, and two stand-in scenes to load.
class MainMenuTest : public MenuTest {
  public:
    MainMenuTest() {
        t->scenes().registerScene("Tutorial", 2, [](ew::Engine& e) { e.createObject("T"); });
        t->scenes().registerScene("GamePlayTPS", 3, [](ew::Engine& e) { e.createObject("L"); });
    }
    // Builds the menu with the screens as the scene has them: only the main screen active.
    MenuManager& build() {
        t->beginBuild();  // as a scene builder does: onEnable sees every field
        ew::Object& o = t.make("MenuManager");
        menu = &o.addComponent<MenuManager>();
        // Writes new objects into the fields on each build, so the fields and shown() refer to the
        // latest menu only.
        for (auto* s : {&main, &levels, &upgrade, &loading, &exitPanel, &reward}) {
            *s = &element("Screen");
            (*s)->setActive(s == &main);
        }
        menu->TTCScreen = main;
        menu->LevelSelection = levels;
        menu->UpgradeScreen = upgrade;
        menu->Loading = loading;
        menu->ExitPanel = exitPanel;
        menu->rewardPanel = reward;
        t->endBuild();
        return *menu;
    }
    // One place for each screen, in the order main, levels, upgrade, loading; "-L--" means that
    // only the level screen is active.
    std::string shown() const {
        std::string s;
        s += main->activeSelf() ? "M" : "-";
        s += levels->activeSelf() ? "L" : "-";
        s += upgrade->activeSelf() ? "U" : "-";
        s += loading->activeSelf() ? "G" : "-";
        return s;
    }
    MenuManager* menu = nullptr;
    ew::Object *main = nullptr, *levels = nullptr, *upgrade = nullptr, *loading = nullptr,
               *exitPanel = nullptr, *reward = nullptr;
};

TEST_F(MainMenuTest, SwitchScreenShowsOneScreenAndIgnoresOtherValues) {
    build();
    t.step();
    struct Case {
        int screen;
        const char* shown;
    };
    // The cases run on one menu and build on each other: -1 and 4 follow 0 and leave the main
    // screen, while 7 follows 2 and leaves the upgrade screen.
    const Case cases[] = {{1, "-L--"}, {2, "--U-"}, {0, "M---"}, {-1, "M---"},
                          {4, "M---"}, {2, "--U-"}, {7, "--U-"}};
    for (const Case& c : cases) {
        menu->SwitchScreen(c.screen);
        EXPECT_EQ(shown(), c.shown) << c.screen;
    }
    EXPECT_FALSE(t->scenes().loadPending());
}

TEST_F(MainMenuTest, TheHandOverOpensItsScreenOnceAndOtherValuesLeaveTheScene) {
    struct Case {
        int handOver;
        const char* shown;
        int after;
    };
    // Values 1 and 2 open their screen and are set back to 0, so the next menu opens on the main
    // screen; 3 and -2 open nothing and are kept.
    const Case cases[] = {
        {0, "M---", 0}, {1, "-L--", 0}, {2, "--U-", 0}, {3, "M---", 3}, {-2, "M---", -2}};
    for (const Case& c : cases) {
        // Set before the build, because the menu reads the value while it comes up.
        GameConstants::MenuPanelNo = c.handOver;
        build();
        t.step();
        EXPECT_EQ(shown(), c.shown) << c.handOver;
        EXPECT_EQ(GameConstants::MenuPanelNo, c.after) << c.handOver;
        // Removes the old menu, so the next case has a single one to read the hand-over value.
        t->destroy(menu->object());
        t.step();
    }
}

TEST_F(MainMenuTest, AFreshInstallGetsLevelOneAndTheFirstStartCoinsOnce) {
    build();
    t.step();
    EXPECT_EQ(saved("unlockedlevels"), 1);
    EXPECT_EQ(saved("FirstTimeLogin"), 1);
    EXPECT_EQ(saved("coins"), 50);
    EXPECT_TRUE(reward->activeSelf());

    reward->setActive(false);
    t->destroy(menu->object());
    t.step();
    // A count other than 1 shows that a later start keeps the player's progress and does not write
    // level one again.
    t.settings().setInt("unlockedlevels", 3);
    build();
    t.step();
    EXPECT_EQ(saved("coins"), 50) << "later starts give nothing";
    EXPECT_EQ(saved("unlockedlevels"), 3);
    EXPECT_FALSE(reward->activeSelf());
}

TEST_F(MainMenuTest, TheFirstStartGiftIsOneCommit) {
    FileSettings file;
    // With a level already stored, the first-level default has nothing to write, and the count
    // below is left to the gift.
    file.store->setInt("unlockedlevels", 1);
    file.commits();
    build();  // the gift is given when the menu is enabled
    EXPECT_EQ(file.commits(), 1);
    EXPECT_EQ(file.store->getInt("FirstTimeLogin"), 1);
    EXPECT_EQ(file.store->getInt("coins"), 50);
}

TEST_F(MainMenuTest, PickingALevelSetsItUpAndLoadsTheTutorialUntilItIsDone) {
    build();
    t.step();
    menu->ToGamePlay(3);
    // The level index counts from 0 and the keeper's current level from 1, so picking 3 gives 4.
    EXPECT_EQ(GameConstants::levelIndex, 3);
    EXPECT_EQ(keeper->CurrentLevel, 4);
    EXPECT_EQ(shown(), "---G");
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "Tutorial");

    // A stored 1 marks the tutorial as done and sends the next pick to the gameplay scene.
    t.settings().setInt("tc", 1);
    // The load took the earlier menu and canvas with it, so a new menu is needed; its elements go
    // under a new canvas.
    build();
    t.step();
    menu->ToGamePlay(0);
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "GamePlayTPS");
}

TEST_F(MainMenuTest, TheBackKeyAsksToQuitOnlyOnTheMainScreen) {
    build();
    t.step();
    for (int screen : {1, 2}) {
        menu->SwitchScreen(screen);
        input.keyDown(ew::Key::Escape);
        t.step();
        // The key is released and stepped, so the next round counts as a new press and not as a
        // held key.
        input.keyUp(ew::Key::Escape);
        t.step();
        EXPECT_FALSE(exitPanel->activeSelf()) << screen;
    }
    menu->ToMainMenu();
    input.keyDown(ew::Key::Escape);
    t.step();
    EXPECT_TRUE(exitPanel->activeSelf());
    menu->onExitNo();
    EXPECT_FALSE(exitPanel->activeSelf());
    EXPECT_FALSE(t->quitRequested());
    menu->onExitYes();
    EXPECT_TRUE(t->quitRequested());
}

TEST_F(MainMenuTest, VideoCoinsAndWebPages) {
    build();
    t.step();
    menu->WatchVideo();  // no ads manager: nothing
    // These 50 coins come from the first-start gift; the video callback adds another 50, which
    // makes 100.
    EXPECT_EQ(saved("coins"), 50);
    // Static, so a reward can be paid without a menu object.
    MenuManager::WatchVideoCallBack();
    EXPECT_EQ(saved("coins"), 100);

    // Both pages are settings, opened only as web or store addresses.
    struct Case {
        const char* address;
        bool opens;
    };
    const Case cases[] = {{"https://example.org/privacy", true},
                          {"http://example.org/apps", true},
                          {"market://search?q=pub:Emberwing", true},
                          {"itms-apps://apps.apple.com/developer/id123", true},
                          {"javascript:alert(1)", false},
                          {"file:///etc/passwd", false},
                          {"itms://itunes.apple.com/app/id123", false},
                          {"", false}};
    ew::WebOpener::setRecordOnly(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // A refused address must leave the record empty, which also rules out some other page
        // being opened in its place.
        const std::vector<std::string> expected =
            c.opens ? std::vector<std::string>{c.address} : std::vector<std::string>{};
        ew::WebOpener::clearRecorded();
        menu->MoreAppsAddress = c.address;
        menu->onMoreAppsLink();
        EXPECT_EQ(ew::WebOpener::recorded(), expected);
        // Emptied between the two calls, so each link is judged by its own record.
        ew::WebOpener::clearRecorded();
        menu->PrivacyPolicyAddress = c.address;
        menu->OpenPrivacyPolicy();
        EXPECT_EQ(ew::WebOpener::recorded(), expected);
    }
    ew::WebOpener::clearRecorded();
    // The recorder outlives the test, so it is emptied and switched back here.
    ew::WebOpener::setRecordOnly(false);
}

}  // namespace
}  // namespace game::test
