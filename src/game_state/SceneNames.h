#pragma once
// The game's scenes and their build order. Index 0 is the start-up scene and 1 "MainMenu";
// the order after that is ours.
namespace game::scene_names {

inline constexpr const char* kStartup = "Startup";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kTutorial = "Tutorial";
inline constexpr const char* kLevels = "GamePlayTPS";
inline constexpr const char* kDragonTest = "GamePlay";
inline constexpr const char* kDriving = "Gameplay";
inline constexpr const char* kDrivingSelection = "CarLevelSelection";

struct Entry {
    const char* name;
    int buildIndex;
};
inline constexpr Entry kBuildOrder[] = {
    {kStartup, 0},    {kMainMenu, 1}, {kTutorial, 2},         {kLevels, 3},
    {kDragonTest, 4}, {kDriving, 5},  {kDrivingSelection, 6},
};

}  // namespace game::scene_names
