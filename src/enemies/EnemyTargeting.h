#pragma once
// What the enemies check about their target before they act: the dragon's health, found once
// per target rather than searched for every frame, and whether the result screen is up.
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace game {

class PlayerStats;

class TargetStats {
  public:
    enum class Search { OwnObject, OwnObjectOrParents };

    explicit TargetStats(Search search) : search_(search) {}

    // The target's PlayerStats; looked up again only when the target changes.
    PlayerStats* of(const ew::Ref<ew::Object>& target);
    // True when the target's stats exist and its health is above 0.
    bool hasHealth(const ew::Ref<ew::Object>& target);

  private:
    Search search_;
    ew::Ref<ew::Object> owner_;
    ew::Ref<PlayerStats> stats_;
};

// The level's result screen (GameHandler's ResultPanel) is active in the scene.
bool resultScreenShown();

}  // namespace game
