#pragma once
// State that every scene shares for the whole run of the app. The fields take their initial
// values once at start-up; scene loads never reset them.
#include <string>

namespace game {

struct GameConstants {
    static inline int levelIndex = 0;  // dragon level being played, 0..4
    static inline bool LevelComplete = false;
    static inline bool GameOver = false;
    static inline int levelPart = 0;  // 0 top-down part, 1 ground part
    static inline int Count = 0;      // completions toward the next rate prompt
    static inline int PlayerMaxHealth = 100;
    static inline int MenuPanelNo = 0;  // 0 main screen, 1 level selection, 2 upgrade store

    static inline const std::string UnlockedLevels = "unlockedlevels";
    static inline const std::string isRated = "israted";
    static inline const std::string TotalCoins = "coins";
    static inline const std::string TotalXP = "XP";

    // Back to the start-up values; for tests and for a fresh run of the app in one process.
    static void reset();
};

}  // namespace game
