/*
 * Checks that the level buttons follow the stored unlocked count, that a video reward raises that
 * count, and that the notice for a missing video hides on time. The fixture builds the screen
 * hidden, with five buttons and their locks, and a test shows it once the settings are written,
 * because the buttons are refreshed when the screen becomes active. Button states are read back as
 * a short string, one letter for each level.
 */
#include "MenuFixture.h"
#include "ads/AdsManagerWrapper.h"
#include "menus/LevelSelectionScript.h"

namespace game::test {
namespace {

class LevelSelectionTest : public MenuTest {
  public:
    LevelSelectionTest() {
        screen = &element("LevelSelection");
        // Hidden before the component is added, so the component is first enabled when a test
        // shows the screen, with its fields already filled.
        screen->setActive(false);
        selection = &screen->addComponent<LevelSelectionScript>();
        for (int i = 0; i < 5; ++i) {
            ew::Object& b = button("Level" + std::to_string(i + 1), screen);
            // The lock must stay the button's first child, since looks() reads it as child 0.
            element("Lock", &b);
            selection->LevelImages.emplace_back(&b);
        }
        offer = &element("Offer", screen);
        notice = &element("NoVideo", screen);
        notice->setActive(false);
        selection->watchVideoToUnlockPanel = offer;
        selection->noVideoText = notice;
    }
    // "U" for an unlocked button (white, interactable, no lock), "l" for a locked one.
    std::string looks() const {
        std::string s;
        for (const auto& ref : selection->LevelImages) {
            ew::Object* b = ref.get();
            const auto* image = b->getComponent<ew::ui::Image>();
            const bool white = image->color == ew::Color(1, 1, 1, 1);
            const bool grey = image->color == ew::Color(0.5f, 0.5f, 0.5f, 1);
            const bool on = b->getComponent<ew::ui::Button>()->interactable;
            const bool lock = b->child(0).activeSelf();
            // All three signs must agree; a mix, such as a white button that still shows its lock,
            // gives "?" and fails the comparison.
            if (white && on && !lock)
                s += "U";
            else if (grey && !on && lock)
                s += "l";
            else
                s += "?";
        }
        return s;
    }
    ew::Object* screen = nullptr;
    ew::Object* offer = nullptr;
    ew::Object* notice = nullptr;
    LevelSelectionScript* selection = nullptr;
};

TEST_F(LevelSelectionTest, ButtonsFollowTheUnlockedCountEachTimeTheScreenShows) {
    // Indexed by the unlocked count: 2 gives "UUlll", and 6, one more than there are buttons,
    // still gives five unlocked ones.
    const char* expected[] = {"lllll", "Ullll", "UUlll", "UUUll", "UUUUl", "UUUUU", "UUUUU"};
    for (int unlocked = 0; unlocked <= 6; ++unlocked) {
        t.settings().setInt("unlockedlevels", unlocked);
        screen->setActive(true);
        EXPECT_EQ(looks(), expected[unlocked]) << unlocked;
        screen->setActive(false);
    }
}

TEST_F(LevelSelectionTest, AVideoRewardUnlocksTheNextLevelUncappedEvenWithTheScreenGone) {
    t.settings().setInt("unlockedlevels", 2);
    screen->setActive(true);
    t.step();
    // Calls the reward callback directly, as no ad is played here; it takes the count from 2 to 3
    // and refreshes the visible buttons.
    LevelSelectionScript::UnlockLockedLevelCallBack(ew::Ref<LevelSelectionScript>(selection));
    EXPECT_EQ(saved("unlockedlevels"), 3);
    EXPECT_EQ(looks(), "UUUll");
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_TRUE(t.log().contains("value is : 3"));

    // Taken while the component still exists; after the destroy and the step the reference no
    // longer leads to it, yet the callback must still save.
    const ew::Ref<LevelSelectionScript> gone(selection);
    t->destroy(*screen);
    t.step();
    t.settings().setInt("unlockedlevels", 5);
    LevelSelectionScript::UnlockLockedLevelCallBack(gone);
    EXPECT_EQ(saved("unlockedlevels"), 6) << "saved although the screen is gone, and uncapped";
}

TEST_F(LevelSelectionTest, WithoutAnAdsManagerTheVideoButtonDoesNothing) {
    screen->setActive(true);
    t.step();
    selection->WatchVideo();
    t.step();
    EXPECT_FALSE(notice->activeSelf());
}

TEST_F(LevelSelectionTest, WithNoVideoLoadedTheNoticeGoesTwoSecondsAfterTheFirstPress) {
    t.make("AdsManager").addComponent<AdsManagerWrapper>();  // never initialized: no ads
    screen->setActive(true);
    t.step();
    selection->WatchVideo();
    t.runSeconds(0.5);
    selection->WatchVideo();  // a second press does not prolong it
    EXPECT_TRUE(notice->activeSelf());
    // This is 1.95 seconds after the first press and the next check comes at 2.05. Had the second
    // press restarted the wait, the notice would stay until 2.5.
    t.runSeconds(1.45);
    EXPECT_TRUE(notice->activeSelf());
    t.runSeconds(0.1);
    EXPECT_FALSE(notice->activeSelf());
    // Leaves time for the second press's routine to end as well before the running routines are
    // counted.
    t.runSeconds(3);
    EXPECT_EQ(t->runningRoutineCount(), 0u) << "both routines ended";
    EXPECT_EQ(saved("unlockedlevels", 0), 0);

    selection->WatchVideo();  // one press alone: the routine stops itself and ends cleanly
    t.runSeconds(2.1);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(t->runningRoutineCount(), 0u);
}

}  // namespace
}  // namespace game::test
