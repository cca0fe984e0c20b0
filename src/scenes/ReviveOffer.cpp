/*
 * Offers to go on after a lost dragon. Open() swaps the result panel for the offer and stops time;
 * update() then watches for the offer panel to be closed from elsewhere and undoes the hold.
 * holding_ links the two, so update() touches the time scale only after a successful Open().
 */
#include "scenes/ReviveOffer.h"

#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"

namespace game {

bool ReviveOffer::DragonLost() {
    const GameHandler* handler = GameHandler::instance();
    const LevelManager* lm = LevelManager::instance();
    if (handler == nullptr || lm == nullptr || handler->outcome() != GameHandler::Outcome::Failed)
        return false;
    const PlayerHealth* health = lm->currentPartHealth();
    // A failure for another reason, with health left and outside the game-over zone, gets no
    // offer.
    return (health != nullptr && health->health() <= 0) || lm->failedInGameOverZone();
}

void ReviveOffer::Open() {
    GameHandler* handler = GameHandler::instance();
    if (handler == nullptr || !DragonLost())
        return;
    ew::Object* panel = handler->RewardedVideoPanel.get();
    // An open panel must end the call here: a second pass would save the time scale 0 as the one
    // to restore, and the play would stay frozen.
    if (panel == nullptr || panel->activeSelf())
        return;
    if (ew::ui::Text* text = offerText.get())
        text->text = GameConstants::levelPart != 0 ? kGroundOffer : kFlightOffer;
    if (ew::Object* result = handler->ResultPanel.get())
        result->setActive(false);
    panel->setActive(true);
    heldTimeScale_ = engine().timeScale();
    engine().setTimeScale(0);
    holding_ = true;
}

void ReviveOffer::update() {
    if (!holding_)
        return;
    GameHandler* handler = GameHandler::instance();
    const ew::Object* panel = handler != nullptr ? handler->RewardedVideoPanel.get() : nullptr;
    if (panel != nullptr && panel->activeSelf())
        return;
    // Closed: by the reward (the play goes on) or without it (the result screen comes back).
    holding_ = false;
    engine().setTimeScale(heldTimeScale_);
    // An outcome still standing means no revive took place, so the result panel hidden by Open()
    // returns.
    if (handler != nullptr && handler->outcome() != GameHandler::Outcome::None) {
        if (ew::Object* result = handler->ResultPanel.get())
            result->setActive(true);
    }
}

}  // namespace game
