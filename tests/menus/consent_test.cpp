/*
 * Runs the consent manager through two registered scenes and checks which parts show, what an
 * answer stores and whether a new scene follows. The scene builder makes the manager and its parts
 * on each load and points the fixture's fields at them, so a test loads a scene before it touches
 * those fields and steps the engine before it checks what start-up did. Settings written before
 * the load decide whether the launch counts as the first.
 */
#include "MenuFixture.h"
#include "menus/UserConsentManager.h"

namespace game::test {
namespace {

// A start-up scene (index 0) and a later one (index 1), each holding a consent manager.
class ConsentTest : public MenuTest {
  public:
    ConsentTest() {
        auto scene = [this](ew::Engine& e) {
            ew::Object& o = e.createObject("Consent");
            consent = &o.addComponent<UserConsentManager>();
            // Loops over the addresses of the three fields, so the assignment fills the fields
            // themselves; a later load overwrites them with the new scene's parts.
            for (auto* p : {&terms, &privacy, &background})
                *p = &e.createObject("Part", &o);
            terms->setActive(false);
            privacy->setActive(false);
            consent->TermsPanel = terms;
            consent->PrivacyButton = privacy;
            consent->Background = background;
        };
        t->scenes().registerScene("Startup", 0, scene);
        t->scenes().registerScene("MainMenu", 1, scene);
    }
    UserConsentManager* consent = nullptr;
    ew::Object *terms = nullptr, *privacy = nullptr, *background = nullptr;
};

TEST_F(ConsentTest, TheFirstLaunchWaitsForTheAnswerThenLeadsOnAfterFifteenSeconds) {
    for (bool agree : {true, false}) {
        // The first pass stores 1 here, so without this reset the second pass would be a later
        // launch that asks nothing.
        t.settings().setInt("TermsShown", 0);
        t->scenes().loadSceneNow("Startup");
        t.runSeconds(30);
        ASSERT_EQ(t->scenes().activeSceneName(), "Startup") << "nothing happens before an answer";
        EXPECT_TRUE(terms->activeSelf());
        agree ? consent->OnClickYes() : consent->OnClickNo();
        EXPECT_FALSE(terms->activeSelf());
        EXPECT_EQ(saved("userConsent"), agree ? 1 : 0);
        EXPECT_EQ(saved("TermsShown"), 1);
        EXPECT_EQ(consent->userConsent, agree);
        t.runSeconds(14.9);
        EXPECT_EQ(t->scenes().activeSceneName(), "Startup");
        // 14.9 and then 0.2 seconds make 15.1, which brackets the fifteen-second wait counted from
        // the answer.
        t.runSeconds(0.2);
        EXPECT_EQ(t->scenes().activeSceneName(), "MainMenu");
    }
}

TEST_F(ConsentTest, TheAnswerIsOneCommit) {
    FileSettings file;
    t->scenes().loadSceneNow("Startup");
    t.step();
    // Drops the commits of the set-up, so the next count covers the answer alone.
    file.commits();
    consent->OnClickYes();
    EXPECT_EQ(file.commits(), 1);
    EXPECT_EQ(file.store->getInt("userConsent"), 1);
    EXPECT_EQ(file.store->getInt("TermsShown"), 1);
}

TEST_F(ConsentTest, ALaterLaunchAsksNothingAndLeadsOn) {
    t.settings().setInt("TermsShown", 1);
    t.settings().setInt("userConsent", 1);
    t->scenes().loadSceneNow("Startup");
    t.step();
    EXPECT_FALSE(terms->activeSelf());
    EXPECT_TRUE(consent->userConsent);
    t.runSeconds(15.1);
    EXPECT_EQ(t->scenes().activeSceneName(), "MainMenu");
}

TEST_F(ConsentTest, InALaterSceneOnlyThePrivacyButtonShowsAndAnAnswerLoadsNothing) {
    t->scenes().loadSceneNow("MainMenu");
    t.step();
    EXPECT_FALSE(background->activeSelf());
    EXPECT_TRUE(privacy->activeSelf());
    EXPECT_FALSE(terms->activeSelf());
    consent->OpenTermsPanel();
    consent->OnClickNo();
    EXPECT_EQ(saved("TermsShown"), 1);
    EXPECT_EQ(saved("userConsent"), 0);
    EXPECT_FALSE(terms->activeSelf());
    // Compares the number of loads, because loading the same scene again would leave the active
    // scene's name unchanged.
    const auto loads = t->scenes().loadCount();
    t.runSeconds(20);
    EXPECT_EQ(t->scenes().loadCount(), loads);
}

}  // namespace
}  // namespace game::test
