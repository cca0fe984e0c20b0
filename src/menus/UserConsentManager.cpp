/*
 * Settles the player's consent and then leads out of the start-up scene. There, start either
 * reuses the stored answer or shows the panel and waits for answer; both routes report the choice,
 * initialize the ads with it and start LoadNextScene. TermsShown records that the question was
 * answered, userConsent what the answer was.
 */
#include "menus/UserConsentManager.h"

#include "menus/MenuAds.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"

namespace game {

namespace {

void setActive(const ew::Ref<ew::Object>& object, bool active) {
    if (ew::Object* o = object.get())
        o->setActive(active);
}

}  // namespace

bool UserConsentManager::inStartupScene() const {
    return engine().scenes().activeSceneIndex() == 0;
}

void UserConsentManager::reportConsent() const {
    ew::Log::debug(std::string("User consent: ") + (userConsent ? "True" : "False"));
}

void UserConsentManager::start() {
    if (!inStartupScene()) {
        setActive(Background, false);
        setActive(PrivacyButton, true);
        return;
    }
    ew::SettingsStore& store = ew::settings();
    // Tested on its own mark, since a userConsent of 0 cannot tell a refusal from a question never
    // asked.
    if (store.getInt("TermsShown", 0) != 0) {
        userConsent = store.getInt("userConsent", 0) != 0;
        reportConsent();
        menu_ads::initialize(userConsent);
        startRoutine(LoadNextScene());
        return;
    }
    setActive(TermsPanel, true);
}

void UserConsentManager::OpenTermsPanel() {
    setActive(TermsPanel, true);
}

void UserConsentManager::answer(bool agree) {
    ew::SettingsStore& store = ew::settings();
    {
        ew::SettingsStore::Batch batch(store);  // never shown as answered without the answer
        store.setInt("userConsent", agree ? 1 : 0);
        store.setInt("TermsShown", 1);
    }
    userConsent = agree;
    reportConsent();
    // Runs after a refusal too, passing false on.
    menu_ads::initialize(userConsent);
    setActive(TermsPanel, false);
    // An answer changed in a later scene is saved and passed on, but the player stays in that
    // scene.
    if (inStartupScene())
        startRoutine(LoadNextScene());
}

ew::Routine UserConsentManager::LoadNextScene() {
    co_await ew::waitGameSeconds(kAppOpenDelaySeconds);
    menu_ads::showAppOpen();
    // The load comes 15 game seconds after the routine starts, 10 before the app-open call and 5
    // after it.
    co_await ew::waitGameSeconds(kNextSceneDelaySeconds);
    engine().scenes().loadScene(engine().scenes().activeSceneIndex() + 1);
}

}  // namespace game
