// The main menu's ads as the player meets them in the scenes that follow it: the top banner,
// which stays up for the rest of the run, and the interstitial before a level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneDriver.h"
#include "ads/AdsManagerWrapper.h"
#include "ads/Interstitial.h"
#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedAdOverlay.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIRect.h"
#include "scenes/AdsObjects.h"

namespace game {
namespace {

class MenuAds : public SceneDriver {
  protected:
    void SetUp() override {
        SceneDriver::SetUp();
        ew::ads::SimConfig config;
        config.interstitialCountdown = 1;  // the watching viewer closes it after that
        auto owned = std::make_unique<ew::ads::SimulatedAds>(config);
        sim = owned.get();
        t->addSystem<ew::ads::AdsSystem>(t.engine(), std::move(owned));
        ads = &buildAdsManager(t.engine());
        ew::ads::installAdOverlay(t.engine(), *sim);
        ads->initialize(true);
        t.settings().setInt("FirstTimeLogin", 1);  // no first-start notice over the screens
    }

    // The menu with its banner up and an interstitial loaded.
    void openMenuWithAds() {
        openMenu();
        for (int i = 0; i < 600 && !(bannerRect() && ads->IsInterstitialAvailable()); ++i)
            t.step();
        ASSERT_TRUE(bannerRect().has_value()) << "no banner on screen";
        ASSERT_TRUE(ads->IsInterstitialAvailable());
    }
    // Steps until no full-screen ad is on screen.
    void waitForTheAdToClose() {
        for (int i = 0; i < 600 && sim->session(); ++i)
            t.step();
        ASSERT_FALSE(sim->session().has_value());
    }
    // Picks level 1 through the level selection, the way a player does.
    void pickLevelOne() {
        click("PlayButton");
        t.step(2);  // the interstitial before the level selection
        waitForTheAdToClose();
        click("LevelButton1");
    }

    // Where the overlay's banner covers the screen, while one is up.
    std::optional<ew::Rect> bannerRect() {
        const ew::Object* overlay = t->findObject("SimulatedAdOverlay");
        const ew::Object* banner = overlay != nullptr ? overlay->findDescendant("Banner") : nullptr;
        if (banner == nullptr || !banner->activeInHierarchy())
            return std::nullopt;
        return banner->getComponent<ew::ui::UIRect>()->screenRect();
    }

    // Every active button of the scene's screens that the banner covers, whose centre a finger
    // cannot reach, or that reaches past the screen's edge; and every text past the edge.
    std::vector<std::string> layoutFaults() {
        const ew::Rect banner = *bannerRect();
        const ew::Vec2 screen = ew::InputSystem::of(t.engine())->screenSize();
        const ew::Rect whole(-0.5f, -0.5f, screen.x + 1, screen.y + 1);
        auto inside = [&whole](const ew::Rect& r) {
            return r.xMin() >= whole.xMin() && r.yMin() >= whole.yMin() &&
                   r.xMax() <= whole.xMax() && r.yMax() <= whole.yMax();
        };
        auto* ui = ew::ui::EventSystem::of(t.engine());
        std::vector<std::string> faults;
        std::vector<const ew::Object*> open;
        for (const auto& root : t->roots()) {
            if (root->name() != "SimulatedAdOverlay")
                open.push_back(root.get());
        }
        while (!open.empty()) {
            const ew::Object* o = open.back();
            open.pop_back();
            if (!o->activeInHierarchy())
                continue;
            for (std::size_t i = 0; i < o->childCount(); ++i)
                open.push_back(&o->child(i));
            const auto* rect = o->getComponent<ew::ui::UIRect>();
            if (rect == nullptr)
                continue;
            const ew::Rect r = rect->screenRect();
            if (const auto* text = o->getComponent<ew::ui::Text>();
                text != nullptr && !text->text.empty() && !inside(r)) {
                faults.push_back(o->name() + " off screen");
            }
            if (o->getComponent<ew::ui::Button>() == nullptr)
                continue;
            // An open panel (a dim layer and its box) takes the taps meant for the screen below.
            bool reached = false;
            for (const ew::Object* h = ui->elementAt(r.center()); h != nullptr && !reached;
                 h = h->parent())
                reached = h == o || h->findChild("Dim") != nullptr;
            if (r.overlaps(banner))
                faults.push_back(o->name() + " under the banner");
            else if (!reached)
                faults.push_back(o->name() + " covered");
            if (!inside(r))
                faults.push_back(o->name() + " off screen");
        }
        return faults;
    }

    ew::ads::SimulatedAds* sim = nullptr;
    AdsManagerWrapper* ads = nullptr;
};

TEST_F(MenuAds, TheBannerKeepsClearOfTheControlsOfEveryLaterScene) {
    openMenuWithAds();
    EXPECT_EQ(layoutFaults(), std::vector<std::string>{}) << "in the menu";
    // Every scene the menu leads to, also with the controls shown that start hidden: the
    // tutorial's leave button, the levels' ground part in place of the flight.
    struct Case {
        const char* scene;
        const char* show;
        const char* hide;
    };
    const Case cases[] = {{"Tutorial", "LeaveButton", nullptr},
                          {"GamePlayTPS", "TPSControl", "TDControls"},
                          {"CarLevelSelection", nullptr, nullptr},
                          {"Gameplay", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        t->scenes().loadSceneNow(c.scene);
        t.step(2);
        ASSERT_TRUE(bannerRect().has_value()) << "the banner stays up";
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{});
        auto* ui = ew::ui::EventSystem::of(t.engine());
        for (const auto& [name, active] : {std::pair{c.show, true}, std::pair{c.hide, false}}) {
            if (name == nullptr)
                continue;
            ew::ui::UIRect* part = ui->findElement(name);
            ASSERT_NE(part, nullptr) << name;
            part->object().setActive(active);
        }
        t.step();
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{});
    }
}

TEST_F(MenuAds, TheLevelsDialogsSitBelowTheBanner) {
    // Each dialog of the level display, shown alone over the level: its frame clear of the
    // banner, its buttons reachable.
    t.settings().setInt("tc", 1);
    openMenuWithAds();
    t->scenes().loadSceneNow("GamePlayTPS");
    t.step(2);
    ASSERT_TRUE(bannerRect().has_value());
    auto* ui = ew::ui::EventSystem::of(t.engine());
    for (const char* name :
         {"PausePanel", "LeavePanel", "ResultPanel", "LetUsknowPanel", "RewardedVideoPanel"}) {
        SCOPED_TRACE(name);
        ew::ui::UIRect* dialog = ui->findElement(name);
        ASSERT_NE(dialog, nullptr);
        dialog->object().setActive(true);
        t.step();
        const ew::Object* frame = dialog->object().findChild("Frame");
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->getComponent<ew::ui::UIRect>()->screenRect().overlaps(*bannerRect()));
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{});
        dialog->object().setActive(false);
    }
}

TEST_F(MenuAds, TheLevelsPauseAndLeaveButtonsAnswerUnderTheMenusBanner) {
    t.settings().setInt("tc", 1);
    openMenuWithAds();
    pickLevelOne();
    for (int i = 0; i < 600 && t->scenes().activeSceneName() != "GamePlayTPS"; ++i)
        t.step();
    ASSERT_EQ(t->scenes().activeSceneName(), "GamePlayTPS");
    t.step(3);
    ASSERT_FALSE(sim->session().has_value());
    ASSERT_TRUE(bannerRect().has_value());
    click("LeaveButton");
    EXPECT_TRUE(shown("LeavePanel")) << "the leave button did not answer";
    click("LeaveNoButton");
    click("PauseButton");
    EXPECT_TRUE(shown("PausePanel")) << "the pause button did not answer";
}

TEST_F(MenuAds, TheLevelStartsOnlyOnceTheInterstitialBeforeItHasClosed) {
    for (const int tutorialDone : {0, 1}) {
        SCOPED_TRACE(tutorialDone);
        t.settings().setInt("tc", tutorialDone);
        openMenuWithAds();
        pickLevelOne();
        // While the ad is on its way and on screen, the menu shows its loading screen.
        bool adShown = false;
        int frames = 0;
        for (; frames < 600 && t->scenes().activeSceneName() == "MainMenu"; ++frames) {
            adShown = adShown || sim->session().has_value();
            EXPECT_TRUE(shown("Loading"));
            t.step();
        }
        EXPECT_TRUE(adShown) << "the interstitial before the level never showed";
        EXPECT_GE(frames, 60) << "the level came before the ad's second on screen";
        const char* level = tutorialDone != 0 ? "GamePlayTPS" : "Tutorial";
        ASSERT_EQ(t->scenes().activeSceneName(), level);
        for (int i = 0; i < 30; ++i) {
            EXPECT_FALSE(sim->session().has_value()) << "an ad over the level, frame " << i;
            t.step();
        }
    }

    // With no interstitial loaded the level follows the pick at once.
    openMenu();
    t.step();
    click("PlayButton");
    t.step(2);
    waitForTheAdToClose();
    ads->_inter->AdView = {};  // the pick finds no ad
    click("LevelButton1");
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "GamePlayTPS");
}

TEST_F(MenuAds, EveryScreenReadsInWindowsOfOtherShapes) {
    t.settings().setInt("unlockedlevels", 2);
    openMenuWithAds();
    // The reference shape, 4:3, a wide one and a small one.
    const ew::Vec2 sizes[] = {{1280, 720}, {960, 720}, {1600, 720}, {1280, 540}, {800, 600}};
    for (const ew::Vec2 size : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        ew::InputSystem::of(t.engine())->setScreenSize(size);
        t.step();
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{}) << "main screen";
        click("SettingsButton");
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{}) << "settings";
        click("SettingsCloseButton");
        key(ew::Key::Escape);
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{}) << "exit confirmation";
        click("ExitNoButton");
        click("PlayButton");
        t.step(2);
        waitForTheAdToClose();
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{}) << "level selection";
        click("UnlockLevelButton");
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{}) << "unlock offer";
        click("CloseUnlockButton");
        click("LevelsBackButton");
        click("UpgradeButton");
        EXPECT_EQ(layoutFaults(), std::vector<std::string>{}) << "upgrade store";
        click("UpgradeBackButton");
        ASSERT_TRUE(shown("PlayButton"));
    }
}

}  // namespace
}  // namespace game
