#pragma once
// The driving mode's shared state: the level picked on the driving level selection, and the
// names of its saved keys.
#include <string>

namespace game {

struct GameConstantLocal {
    static inline int Level = 0;  // 1..5 once a level is selected; 0 before

    // Completed driving levels, at most 4.
    static inline const std::string LevelCompleted = "LevelCompleted";
    // Read by the car at start; values other than 0 and 1 start its petrol routine.
    static inline const std::string level = "level";
};

}  // namespace game
