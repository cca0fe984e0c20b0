/*
 * Holds the game's time at 0 while the leave question is shown. The panel's active state is the
 * only record of being open, and each way out goes through close, which restores the saved time
 * scale.
 */
#include "scenes/LeaveConfirmation.h"

#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "platform/core/Engine.h"

namespace game {

namespace {

// Without a handler no outcome counts as under way.
bool outcomeUnderWay() {
    const GameHandler* handler = GameHandler::instance();
    return handler != nullptr && handler->outcomePendingOrShown();
}

}  // namespace

bool LeaveConfirmation::isOpen() const {
    const ew::Object* p = panel.get();
    return p != nullptr && p->activeSelf();
}

void LeaveConfirmation::Open() {
    ew::Object* p = panel.get();
    if (p == nullptr || isOpen() || outcomeUnderWay())
        return;
    // The isOpen check above matters here: a second Open would save 0 and the level would stay
    // frozen.
    heldTimeScale_ = engine().timeScale();
    engine().setTimeScale(0);
    p->setActive(true);
}

void LeaveConfirmation::close() {
    if (!isOpen())
        return;
    panel->setActive(false);
    engine().setTimeScale(heldTimeScale_);
}

void LeaveConfirmation::Yes() {
    if (!isOpen())
        return;
    // Closing first puts the time scale back before the level is left.
    close();
    if (LevelManager* level = LevelManager::instance())
        level->LeaveGame();
}

void LeaveConfirmation::No() {
    close();
}

void LeaveConfirmation::update() {
    // A death or the gem while the question was open: the result screen takes over.
    if (isOpen() && outcomeUnderWay())
        close();
}

}  // namespace game
