/*
 * Runs the fade and the swap side by side: a routine waits while the screen darkens, then changes
 * the level's mode and starts the fade back.
 */
#include "game_state/ChangeMode.h"

#include "game_state/FadeScreen.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "platform/physics/Collider.h"

namespace game {

void ChangeMode::onTriggerEnter(ew::Collider& other) {
    if (!other.object().compareTag("Player"))
        return;
    if (triggered_ || GameConstants::levelPart != 0)
        return;
    triggered_ = true;
    startRoutine(changeModeRoutine());
    // At 1 alpha per second black is reached after about 1 s, well before the swap at 2 s.
    if (FadeScreen* fade = FadeScreen::instance())
        fade->StartFadingIn(kFadeInSpeed, 0);
}

ew::Routine ChangeMode::changeModeRoutine() {
    co_await ew::waitGameSeconds(kBlackSeconds);
    if (LevelManager* level = LevelManager::instance())
        level->ChangeMode();
    if (FadeScreen* fade = FadeScreen::instance())
        fade->StartFadingOut(kFadeOutSpeed);
}

}  // namespace game
