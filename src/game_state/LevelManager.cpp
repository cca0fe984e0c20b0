/*
 * Runs one play of a level, from set-up to leaving or revival. awake() has to come before start(),
 * which looks for the animator and the path follower on the dragons found there.
 * GameConstants::levelPart then decides whose health counts and who gets the revive message: 0
 * means the top-down dragon, other values the ground one. LeaveGame() reports its end through
 * GameConstants::GameOver, and RevivePlayer() resets the zone mark and tells GameHandler that play
 * goes on.
 */
#include "game_state/LevelManager.h"

#include <string>

#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelMessages.h"
#include "game_state/PlayerHealth.h"
#include "game_state/SavedValues.h"
#include "game_state/SoundManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/motion/FollowCamera.h"
#include "platform/motion/Path.h"
#include "platform/motion/PathFollower.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {

// An empty parent and a missing child both give an empty reference, so awake() and start() can
// look things up without checks of their own.
ew::Ref<ew::Object> childOf(const ew::Ref<ew::Object>& parent, std::size_t index) {
    ew::Object* p = parent.get();
    return p != nullptr ? ew::Ref<ew::Object>(p->childOrNull(index)) : ew::Ref<ew::Object>();
}

void setActive(const ew::Ref<ew::Object>& object, bool active) {
    if (ew::Object* o = object.get())
        o->setActive(active);
}

template <class T>
T* componentOf(const ew::Ref<ew::Object>& object) {
    ew::Object* o = object.get();
    return o != nullptr ? o->getComponent<T>() : nullptr;
}

}  // namespace

void LevelManager::awake() {
    TPSCamera = childOf(TPSObject, 0);
    TPSPlayer = childOf(TPSObject, 1);
    TDCamera = childOf(TDObject, 0);
    TDPlayer = childOf(TDObject, 1);
}

void LevelManager::start() {
    levelIndex = GameConstants::levelIndex;
    anim = componentOf<ew::Animator>(TPSPlayer);
    CurrentCoinsCollected = 0;

    paths.clear();
    // A child without a Path still takes a slot, as an empty reference. Skipping it would shift
    // the later paths onto the wrong levels.
    if (ew::Object* waypoints = WaypointManager.get()) {
        for (std::size_t i = 0; i < waypoints->childCount(); ++i) {
            paths.emplace_back(waypoints->child(i).getComponent<ew::Path>());
        }
    }
    levels.clear();
    for (std::size_t i = 0; i < object().childCount(); ++i)
        levels.emplace_back(&object().child(i));
    // A level counts as playable only with both its object and a path slot. With five levels and
    // four paths, index 4 fails the test and falls back to 0.
    auto playable = [this](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < levels.size() &&
               static_cast<std::size_t>(index) < paths.size();
    };
    // An index without a level would leave an empty scene; the first level is always there.
    if (!playable(levelIndex) && playable(0)) {
        ew::Log::warning("LevelManager: level index " + std::to_string(levelIndex) +
                         " has no level; playing level index 0");
        levelIndex = 0;
        // Written back so that code reading the shared index agrees with the level shown here.
        GameConstants::levelIndex = 0;
    }

    const bool hasPath = levelIndex >= 0 && static_cast<std::size_t>(levelIndex) < paths.size();
    if (ew::PathFollower* follower = componentOf<ew::PathFollower>(TDPlayer)) {
        // hasPath only proves that the slot exists; the reference in it can still be empty.
        if (hasPath && paths[static_cast<std::size_t>(levelIndex)]) {
            follower->setPath(paths[static_cast<std::size_t>(levelIndex)].get());
        }
    }
    // Exactly the picked level stays on. If even index 0 was not playable and the index matches no
    // level, all of them go off and the warning below tells why.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        setActive(levels[i], static_cast<int>(i) == levelIndex);
    }
    const bool hasLevel = levelIndex >= 0 && static_cast<std::size_t>(levelIndex) < levels.size();
    if (hasLevel)
        PlayerPositionTP = childOf(levels[static_cast<std::size_t>(levelIndex)], 0);
    if (!hasLevel || !hasPath) {
        ew::Log::warning("LevelManager: level index " + std::to_string(levelIndex) +
                         " has no level object or no path");
    }

    // The level always begins in its top-down part.
    setActive(TPSControl, false);
    setActive(TPSObject, false);
    setActive(TDObject, true);
    setActive(TDControls, true);
    // A ground dragon that started before this may have claimed the ground part.
    GameConstants::levelPart = 0;
    UpdateXP();
}

void LevelManager::update() {
    if (!flyUp)
        return;
    ew::Object* player = TPSPlayer.get();
    if (player == nullptr)
        return;
    // Moves along the dragon's own axes, so it leaves the way it faces. A frame of 0.02 s lifts it
    // by 0.24 units and carries it 0.08 forward.
    player->transform().translate(
        (ew::Vec3::up() * kFlyAwayUp + ew::Vec3::forward()) * kFlyAwaySpeed * time().deltaTime(),
        ew::Space::Self);
}

void LevelManager::UpdateCoins() {
    if (ew::ui::Text* text = CoinText.get())
        text->text = std::to_string(CurrentCoinsCollected);
}

void LevelManager::UpdateXP() {
    XPManagerScript* keeper = XPManagerScript::instance();
    if (keeper == nullptr)
        return;
    if (ew::ui::Text* text = XPText.get())
        text->text = std::to_string(keeper->currentXP);
}

PlayerHealth* LevelManager::topDownHealth() const {
    return componentOf<PlayerHealth>(TDPlayer);
}

PlayerHealth* LevelManager::groundHealth() const {
    return componentOf<PlayerHealth>(TPSPlayer);
}

// Sets both dragons, so the shield does not depend on which part is being played.
void LevelManager::ShieldDragons(bool on) {
    for (PlayerHealth* health : {topDownHealth(), groundHealth()}) {
        if (health != nullptr)
            health->setShielded(on);
    }
}

PlayerHealth* LevelManager::currentPartHealth() const {
    return GameConstants::levelPart != 0 ? groundHealth() : topDownHealth();
}

// Needs both the dragon and the start point; with either one absent, dragon and camera stay where
// they are.
void LevelManager::placeAtGroundStart() {
    ew::Object* player = TPSPlayer.get();
    const ew::Object* start = PlayerPositionTP.get();
    if (player == nullptr || start == nullptr)
        return;
    // The start point also faces along the ground route: the dragon looks down its way, and
    // the camera cuts to behind it instead of swinging round from where it last was.
    player->transform().setPositionAndRotation(start->transform().position(),
                                               start->transform().rotation());
    if (ew::FollowCamera* follow = componentOf<ew::FollowCamera>(TPSCamera))
        follow->snap();
}

void LevelManager::ChangeMode() {
    // From here on currentPartHealth() and RevivePlayer() address the ground dragon.
    GameConstants::levelPart = 1;
    setActive(TPSControl, true);
    setActive(TPSObject, true);
    setActive(TDObject, false);
    setActive(TDControls, false);
    placeAtGroundStart();
    // The damage taken in the top-down part carries over.
    PlayerHealth* ground = groundHealth();
    const PlayerHealth* topDown = topDownHealth();
    if (ground != nullptr && topDown != nullptr)
        ground->setHealth(topDown->health());
}

void LevelManager::BankCoins() {
    // Only coins picked up since the last call are new. With 5 banked and 8 collected, 3 are
    // added; a repeated call finds 0 and writes nothing.
    const int fresh = CurrentCoinsCollected - bankedCoins_;
    if (fresh <= 0)
        return;
    ew::SettingsStore& store = ew::settings();
    // A negative stored balance counts as 0 before the sum, and the sum stops at INT_MAX instead
    // of wrapping.
    const int stored = SavedValues::coins(store.getInt(GameConstants::TotalCoins, 0));
    store.setInt(GameConstants::TotalCoins, SavedValues::add(stored, fresh));
    bankedCoins_ = CurrentCoinsCollected;
}

void LevelManager::LeaveGame() {
    // No leaving once the play has an outcome, pending or shown, or a signal waits for one.
    if (GameConstants::GameOver || GameConstants::LevelComplete)
        return;
    if (const GameHandler* handler = GameHandler::instance()) {
        if (handler->outcomePendingOrShown())
            return;
    }
    // A part without a PlayerHealth is treated like a dead dragon: there is no leaving.
    const PlayerHealth* health = currentPartHealth();
    if (health == nullptr || health->health() <= 0)
        return;  // a dead dragon cannot leave

    // The camera lets go of the dragon before update() starts to fly it away.
    if (ew::FollowCamera* follow = componentOf<ew::FollowCamera>(TPSCamera))
        follow->setTarget(nullptr);
    if (ew::Animator* animator = anim.get()) {
        animator->rebind();
        animator->setBool("leave", true);
    }
    flyUp = true;
    {
        // Leaving ends the level: its coins and the experience are saved together.
        ew::SettingsStore::Batch batch(ew::settings());
        BankCoins();
        GameHandler::saveExperience();
    }
    // Raised after the saving is done. The check at the top then turns away a second call even
    // before the watcher has taken the signal.
    GameConstants::GameOver = true;
}

// Brings back the dragon of the current part, then the music, the panels and the watcher. The zone
// mark is read before it is cleared: a ground dragon that failed in the zone moves to the start
// point, while one that died elsewhere is not moved.
void LevelManager::RevivePlayer() {
    if (GameConstants::levelPart != 0) {
        if (ew::Object* dragon = TPSPlayer.get())
            ew::sendMessage(*dragon, msg::Revive{});
        // Revived inside the game-over zone the dragon would be stuck there.
        if (zoneFailure_)
            placeAtGroundStart();
    } else {
        if (ew::Object* dragon = TDPlayer.get())
            ew::sendMessage(*dragon, msg::Revive{});
    }
    // Cleared on each revive; otherwise a later death outside the zone would also send the dragon
    // back to the start.
    zoneFailure_ = false;
    SoundManager* sounds = SoundManager::instance();
    if (sounds != nullptr)
        sounds->playBGMusic();
    if (GameHandler* handler = GameHandler::instance()) {
        setActive(handler->RewardedVideoPanel, false);
        setActive(handler->ResultPanel, false);
        // Tells the watcher to drop the outcome. Until then outcomePendingOrShown() would keep
        // LeaveGame() blocked.
        handler->OnPlayerRevived();
    }
    if (sounds != nullptr) {
        if (ew::AudioSource* bg = sounds->BG.get()) {
            bg->clip = sounds->BackGroundMusic;
            bg->play();
        }
    }
}

}  // namespace game
