#pragma once
// The consent prompt. In the start-up scene (build index 0) it asks once, on the first launch,
// saves the answer, initializes the ads and leads on to the next scene in build order; placed in
// a later scene it only shows a privacy button that opens the prompt again.
#include "platform/core/Component.h"

namespace game {

class UserConsentManager : public ew::Component {
  public:
    static constexpr double kAppOpenDelaySeconds = 10;   // game time, answer to app-open ad
    static constexpr double kNextSceneDelaySeconds = 5;  // game time, app-open ad to next scene

    ew::Ref<ew::Object> TermsPanel;     // inactive at start
    ew::Ref<ew::Object> PrivacyButton;  // inactive at start
    ew::Ref<ew::Object> Background;
    bool userConsent = false;

    void start() override;
    void OnClickYes() { answer(true); }
    void OnClickNo() { answer(false); }
    // The privacy button: the prompt again.
    void OpenTermsPanel();

  private:
    void answer(bool agree);
    void reportConsent() const;
    bool inStartupScene() const;
    ew::Routine LoadNextScene();
};

}  // namespace game
