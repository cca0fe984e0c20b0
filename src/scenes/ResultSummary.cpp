/*
 * Measures a play against a snapshot taken at its start. start() notes the game time, the
 * experience and the level's enemies; lateUpdate() waits for an outcome to appear, then has
 * measure() work out the differences and show() keep them and write the texts. A missing manager
 * or text is passed over, leaving its figure at the default.
 */
#include "scenes/ResultSummary.h"

#include <cmath>
#include <cstdio>

#include "combat/EnemyStats.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/PlayerHealth.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {

void setText(const ew::Ref<ew::ui::Text>& text, const std::string& value) {
    if (ew::ui::Text* t = text.get())
        t->text = value;
}

}  // namespace

std::string ResultSummary::clockText(double seconds) {
    // Whole seconds, rounded down; negative input gives 0:00. 3725.9 becomes 3725: 1 hour, 62 % 60
    // = 2 minutes and 5 seconds, so "1:02:05".
    const long total = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
    char buf[32];
    if (total >= 3600) {
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
    }
    return buf;
}

void ResultSummary::start() {
    startTime_ = time().gameTime;
    if (const XPManagerScript* keeper = XPManagerScript::instance())
        startXP_ = keeper->currentXP;
    // The enemies of the level being played; a destroyed one leaves an empty handle behind.
    enemies_.clear();
    // The level is the manager's child at levelIndex, so the children must stand in level order.
    // The list is fixed here: an enemy added to the group later is not counted, and without a
    // group the result reads "0 of 0".
    const LevelManager* lm = LevelManager::instance();
    const int index = GameConstants::levelIndex;
    ew::Object* level = lm != nullptr && index >= 0
                            ? lm->object().childOrNull(static_cast<std::size_t>(index))
                            : nullptr;
    ew::Object* group = level != nullptr ? level->findChild("Enemies") : nullptr;
    if (group == nullptr)
        return;
    for (std::size_t i = 0; i < group->childCount(); ++i) {
        if (EnemyStats* stats = group->child(i).getComponent<EnemyStats>())
            enemies_.emplace_back(stats);
    }
}

ResultSummary::Figures ResultSummary::measure() const {
    Figures f;
    const LevelManager* lm = LevelManager::instance();
    if (lm != nullptr) {
        f.coins = lm->CurrentCoinsCollected;
        if (const PlayerHealth* health = lm->currentPartHealth())
            f.health = health->health() > 0 ? health->health() : 0;
    }
    f.maxHealth = GameConstants::PlayerMaxHealth;
    if (const XPManagerScript* keeper = XPManagerScript::instance())
        f.xp = keeper->currentXP - startXP_;
    // Empty handles stay in the list, so the total holds as enemies vanish: of 8, with 2 handles
    // empty and 1 enemy at 0 health, 3 count as destroyed.
    f.enemies = static_cast<int>(enemies_.size());
    for (const ew::Ref<EnemyStats>& e : enemies_) {
        // Only the dragon's hits bring an enemy to 0; its remains go away after the death.
        if (!e || e->CurrentHealth <= 0)
            ++f.enemiesDestroyed;
    }
    f.seconds = time().gameTime - startTime_;
    return f;
}

void ResultSummary::lateUpdate() {
    const GameHandler* handler = GameHandler::instance();
    const bool outcome = handler != nullptr && handler->outcomePendingOrShown();
    // taken_ is the outcome state of the frame before, so only the change from none to one
    // measures. The figures then stand still until the outcome is withdrawn and a new one comes.
    if (outcome && !taken_) {
        show(measure());
    }
    taken_ = outcome;
}

void ResultSummary::show(const Figures& f) {
    shown_ = f;
    setText(coinsText, std::to_string(f.coins));
    setText(xpText, "+" + std::to_string(f.xp));
    setText(enemiesText, std::to_string(f.enemiesDestroyed) + " of " + std::to_string(f.enemies));
    setText(timeText, clockText(f.seconds));
    setText(healthText, std::to_string(f.health) + " / " + std::to_string(f.maxHealth));
}

}  // namespace game
