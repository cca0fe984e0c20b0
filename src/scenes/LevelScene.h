#pragma once
#include <vector>

#include "scenes/LevelData.h"

namespace ew {
class Engine;
}

namespace game {

// The level scene "GamePlayTPS": all five levels, the two dragons, their cameras and controls,
// the level display and the outcome screens.
void buildLevelScene(ew::Engine& engine);

// The revive offer's notice after Watch: with a video on its way, and with none ready.
inline constexpr const char* kReviveWatchNotice = "Watch the video to the end to fly on.";
inline constexpr const char* kReviveNoVideoNotice = "No video is ready yet. Try again soon.";

class SoundManager;
// The sound manager of a play scene with its sources and the game's clips.
SoundManager& buildSoundManager(ew::Engine& engine);

// The five levels, read once per run; throws DataError when a file is missing or wrong.
const std::vector<LevelData>& levelCatalog();
// Reads the catalog again from another folder (tests, tools).
void setLevelFolder(const std::string& folder);

}  // namespace game
