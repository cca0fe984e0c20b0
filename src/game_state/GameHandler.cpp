#include "game_state/GameHandler.h"

#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/SavedValues.h"
#include "game_state/SceneNames.h"
#include "game_state/SoundManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/services/AppInfo.h"
#include "platform/services/WebOpener.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {

void setActive(const ew::Ref<ew::Object>& object, bool active) {
    if (ew::Object* o = object.get())
        o->setActive(active);
}

}  // namespace

void GameHandler::start() {
    // A level reloaded from the pause menu starts at normal speed.
    engine().setTimeScale(1);
}

void GameHandler::update() {
    // The gem and a killing shot in one frame: the player reached the goal, so the completion
    // is acted on first and the death that follows it is ignored.
    if (GameConstants::LevelComplete)
        checkLevelComplete();
    checkGameOver();
    checkLevelComplete();
}

void GameHandler::actOn(Outcome outcome) {
    outcome_ = outcome;
    if (LevelManager* level = LevelManager::instance())
        level->ShieldDragons(true);
}

void GameHandler::stopOutcomeSounds() {
    if (SoundManager* sounds = SoundManager::instance()) {
        SoundManager::Stop(sounds->MiscLoop);
        SoundManager::Stop(sounds->FireBreathSource);
    }
}

void GameHandler::saveExperience() {
    if (XPManagerScript* keeper = XPManagerScript::instance()) {
        ew::SettingsStore::Batch batch(ew::settings());
        keeper->Save();
        ew::settings().setInt(GameConstants::TotalXP, keeper->currentXP);
    }
}

void GameHandler::checkGameOver() {
    if (!GameConstants::GameOver)
        return;
    GameConstants::GameOver = false;
    if (outcome_ != Outcome::None)
        return;  // this play already has its outcome
    actOn(Outcome::Failed);
    if (SoundManager* sounds = SoundManager::instance())
        sounds->playGOMusic();
    stopOutcomeSounds();
    saveExperience();
    pending_ = startRoutine(DelayGO(kResultDelaySeconds));
}

void GameHandler::checkLevelComplete() {
    if (!GameConstants::LevelComplete)
        return;
    GameConstants::LevelComplete = false;
    if (outcome_ != Outcome::None)
        return;
    actOn(Outcome::Completed);
    if (SoundManager* sounds = SoundManager::instance())
        sounds->playLCMusic();
    stopOutcomeSounds();
    // The level's rewards are saved now, not after the wait: leaving the scene during the wait
    // must not lose a completed level. One batch: a crash keeps all of the outcome or none.
    ew::SettingsStore& store = ew::settings();
    ew::SettingsStore::Batch batch(store);
    saveExperience();
    const int unlocked =
        SavedValues::unlockedLevels(store.getInt(GameConstants::UnlockedLevels, 1));
    if (unlocked == GameConstants::levelIndex + 1) {
        store.setInt(GameConstants::UnlockedLevels, unlocked + 1);
    }
    if (LevelManager* level = LevelManager::instance())
        level->BankCoins();
    pending_ = startRoutine(DelayLC(kResultDelaySeconds));
}

ew::Routine GameHandler::DelayGO(double time) {
    co_await ew::waitRealSeconds(time);
    pending_ = {};
    if (ew::ui::Image* header = Header.get())
        header->sprite = GOText;
    if (ew::ui::Image* button = LevelButton.get())
        button->sprite = Leave;
    GameConstants::MenuPanelNo = 0;
    setActive(ResultPanel, true);
}

ew::Routine GameHandler::DelayLC(double time) {
    co_await ew::waitRealSeconds(time);
    pending_ = {};
    if (ew::ui::Image* header = Header.get())
        header->sprite = LCText;
    if (ew::ui::Image* button = LevelButton.get())
        button->sprite = NextQuest;
    GameConstants::MenuPanelNo = 1;
    // After the last level there is no next level to go to.
    if (GameConstants::levelIndex >= MaxLevelIndex) {
        if (ew::ui::Image* button = LevelButton.get())
            button->object().setActive(false);
    }
    setActive(ResultPanel, true);
    ew::SettingsStore& store = ew::settings();
    if (store.getString(GameConstants::isRated, "no") == "no") {
        GameConstants::Count += 1;
        if (GameConstants::Count >= kRatePromptEvery) {
            GameConstants::Count = 0;
            setActive(LetUsknowPanel, true);
        }
    }
}

void GameHandler::OnPlayerRevived() {
    outcome_ = Outcome::None;
    if (LevelManager* level = LevelManager::instance())
        level->ShieldDragons(false);
    if (pending_) {
        stopRoutine(pending_);
        pending_ = {};
    }
}

void GameHandler::onPause() {
    engine().setTimeScale(0);
    setActive(PausePanel, true);
    if (SoundManager* sounds = SoundManager::instance()) {
        SoundManager::SetActive(sounds->BG, false);
        SoundManager::Stop(sounds->MiscLoop);
        sounds->TurnOffSOunds();
    }
}

void GameHandler::onPauseResume() {
    engine().setTimeScale(1);
    setActive(PausePanel, false);
    if (SoundManager* sounds = SoundManager::instance()) {
        SoundManager::SetActive(sounds->BG, true);
        sounds->TurnOnSOunds();
    }
}

// A load from the pause menu would leave the next scene at time scale 0, where every timed
// step in game time (the menus' notices among them) would wait for ever.
void GameHandler::loadScene(const char* scene) {
    engine().setTimeScale(1);
    engine().scenes().loadScene(scene);
}

void GameHandler::onPauseRestart() {
    loadScene(scene_names::kLevels);
}

void GameHandler::onPauseMainMenu() {
    loadScene(scene_names::kMainMenu);
}

void GameHandler::onRestart() {
    loadScene(scene_names::kLevels);
}

void GameHandler::onMainMenu() {
    loadScene(scene_names::kMainMenu);
}

void GameHandler::onUpgrade() {
    GameConstants::MenuPanelNo = 2;
    loadScene(scene_names::kMainMenu);
}

std::string GameHandler::StorePageUrl() const {
    return StorePageAddress + ew::WebOpener::percentEncode(ew::AppInfo::applicationIdentifier()) +
           "&hl=en";
}

void GameHandler::onRateUs() {
    setActive(LetUsknowPanel, false);
    // A page that did not open was not rated: the prompt comes again.
    if (ew::WebOpener::open(StorePageUrl()))
        ew::settings().setString(GameConstants::isRated, "yes");
}

void GameHandler::closeRateUs() {
    setActive(LetUsknowPanel, false);
}

void GameHandler::closeRewardPanel() {
    setActive(RewardedVideoPanel, false);
}

}  // namespace game
