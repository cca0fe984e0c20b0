#pragma once
// Keeper of the player level and the experience points. The first keeper made in a run of the
// app survives scene loads; keepers of scenes loaded later remove themselves.
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace game {

class XPManagerScript : public ew::Component {
  public:
    static XPManagerScript* instance() { return ew::SceneInstance<XPManagerScript>::get(); }

    static inline const char* const CL = "currentLevel";
    static inline const char* const cur_XP = "currentXP";
    static inline const char* const levelCap = "MaxLevelCap";

    int Max_Level_Cap = 100;
    int CurrentLevel = 1;
    int currentXP = 0;

    void awake() override;
    void Load();
    void Save();
    int GetPlayerLevel() const { return CurrentLevel; }
};

}  // namespace game
