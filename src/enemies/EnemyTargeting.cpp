/*
 * Answers two questions for the enemies: whether the target has health left, and whether the
 * result screen is up. The stats found for a target are kept between calls.
 */
#include "enemies/EnemyTargeting.h"

#include "combat/PlayerStats.h"
#include "game_state/GameHandler.h"

namespace game {

PlayerStats* TargetStats::of(const ew::Ref<ew::Object>& target) {
    ew::Object* t = target.get();
    if (t == nullptr)
        return nullptr;
    // Searches again when the target has changed or no stats are held, so a target without stats
    // is searched on each call.
    if (owner_.get() != t || !stats_) {
        owner_ = target;
        stats_ = search_ == Search::OwnObject ? t->getComponent<PlayerStats>()
                                              : t->getComponentInParent<PlayerStats>();
    }
    return stats_.get();
}

bool TargetStats::hasHealth(const ew::Ref<ew::Object>& target) {
    PlayerStats* s = of(target);
    return s != nullptr && s->CurrentHealth > 0;
}

bool resultScreenShown() {
    GameHandler* gh = GameHandler::instance();
    return gh != nullptr && gh->ResultPanel && gh->ResultPanel->activeInHierarchy();
}

}  // namespace game
