#pragma once
namespace ew {
class Engine;
}

namespace game {

// Registers every scene of the game under its name and build index.
void registerGameScenes(ew::Engine& engine);

}  // namespace game
