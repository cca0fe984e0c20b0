#pragma once
// The level outcome watcher. Gameplay raises GameConstants::GameOver or LevelComplete; the
// watcher polls both every frame and acts on the first one of a play: progress (experience,
// unlock, coins) is saved in that frame, and the result screen follows two real seconds later,
// also while the game is paused. A later signal of the same play is cleared and ignored until a
// revive returns the level to play. It also owns the pause menu, the rate prompt and the
// result screen's buttons.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace ew::ui {
class Image;
}

namespace game {

class GameHandler : public ew::Component {
  public:
    static GameHandler* instance() { return ew::SceneInstance<GameHandler>::get(); }

    static constexpr double kResultDelaySeconds = 2.0;  // real time
    static constexpr int kRatePromptEvery = 3;          // completions per prompt

    enum class Outcome { None, Failed, Completed };

    ew::Ref<ew::Object> ResultPanel;
    ew::Ref<ew::Object> LetUsknowPanel;
    ew::Ref<ew::Object> PausePanel;
    ew::Ref<ew::Object> RewardedVideoPanel;
    int MaxLevelIndex = 4;
    std::string LCText;
    std::string GOText;
    ew::Ref<ew::ui::Image> Header;
    std::string NextQuest;
    std::string Leave;
    ew::Ref<ew::ui::Image> LevelButton;
    // The game's page in the app store; the app id and an English-language parameter follow.
    std::string StorePageAddress = "https://play.google.com/store/apps/details?id=";

    void start() override;
    void update() override;

    void checkGameOver();
    void checkLevelComplete();

    // Pause menu, result screen and rate prompt controls.
    void onPause();
    void onPauseResume();
    void onPauseRestart();
    void onPauseMainMenu();
    void onRestart();
    void onMainMenu();
    void onUpgrade();
    void onRateUs();
    void closeRateUs();
    void closeRewardPanel();

    // The outcome this play has taken, None while playing. LeaveGame stays out while it is set.
    Outcome outcome() const { return outcome_; }
    bool outcomePendingOrShown() const { return outcome_ != Outcome::None; }
    // The revive returns the level to play: the next signal counts again, and a result screen
    // still waiting for its two seconds is not shown.
    void OnPlayerRevived();

    std::string StorePageUrl() const;

    // Saves the keeper and "XP" in one batch (or in the caller's). Every level end calls it.
    static void saveExperience();

  private:
    ew::Routine DelayGO(double time);
    ew::Routine DelayLC(double time);
    void stopOutcomeSounds();
    void actOn(Outcome outcome);
    void loadScene(const char* scene);  // at time scale 1

    Outcome outcome_ = Outcome::None;
    ew::RoutineHandle pending_;
};

}  // namespace game
