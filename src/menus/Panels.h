#pragma once
// The screens of the main menu; GamePlay is the level itself: the loading screen, then the load.
namespace game {

enum class Panels { MainMenu = 0, LevelSelection = 1, Upgrade = 2, GamePlay = 3 };

}  // namespace game
