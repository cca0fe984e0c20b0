#pragma once
#include <thread>

namespace ew {
class Engine;
}

namespace game {

// Registers every scene of the game under its name and build index.
void registerGameScenes(ew::Engine& engine);

// The engine systems every run needs, headless or in a window: physics, input, the UI event
// system and the mixer (silent unless `withAudioDevice`); adds the game's sprites to the atlas.
void addGameSystems(ew::Engine& engine, bool withAudioDevice);

// Start-up work that needs neither a window nor an engine (the interface atlas with the game's
// sprites, the sound clips), begun on a thread of its own so that it runs while the window
// opens; whoever needs the results first waits for them. Joins when the handle goes.
std::jthread prepareAssetsInBackground();

}  // namespace game
