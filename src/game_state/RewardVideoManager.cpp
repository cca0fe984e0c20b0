/*
 * Logs the revive offer and carries out its reward: LevelManager revives the dragon, then the
 * panels close and the background music starts.
 */
#include "game_state/RewardVideoManager.h"

#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/Log.h"

namespace game {

void RewardVideoManager::ShowRewardedVideo() {
    ew::Log::info("Reward ad");
}

void RewardVideoManager::CompleteReward() {
    ew::Log::info("Complete Reward Complete");
    if (LevelManager* level = LevelManager::instance())
        level->RevivePlayer();
    // RevivePlayer() closes these panels as well, but it runs only if there is a LevelManager;
    // here they close without one too.
    if (GameHandler* handler = GameHandler::instance()) {
        if (ew::Object* panel = handler->RewardedVideoPanel.get())
            panel->setActive(false);
        if (ew::Object* panel = handler->ResultPanel.get())
            panel->setActive(false);
    }
    if (SoundManager* sounds = SoundManager::instance()) {
        if (ew::AudioSource* bg = sounds->BG.get()) {
            bg->clip = sounds->BackGroundMusic;
            bg->play();
        }
    }
}

}  // namespace game
