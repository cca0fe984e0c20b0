#pragma once
namespace ew {
class Engine;
}

namespace game {

// Registers every scene of the game under its name and build index.
void registerGameScenes(ew::Engine& engine);

// The engine systems every run needs, headless or in a window: physics, input, the UI event
// system and the mixer (silent unless `withAudioDevice`); adds the game's sprites to the atlas.
void addGameSystems(ew::Engine& engine, bool withAudioDevice);

}  // namespace game
