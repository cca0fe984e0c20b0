#pragma once
// The scenes of the menus: the start-up scene (build index 0) with the consent prompt and the
// ads manager, and "MainMenu" (build index 1) with its three screens and panels.
#include <optional>
#include <string>

namespace ew {
class Engine;
}

namespace game {

class DragonUpgradeScript;
class LevelSelectionScript;

void buildStartupScene(ew::Engine& engine);
void buildMainMenuScene(ew::Engine& engine);

// What is wrong with lists that must match (the store's cards and its two requirement lists,
// the level buttons and the levels); empty when they do.
std::optional<std::string> checkStoreLists(const DragonUpgradeScript& store);
std::optional<std::string> checkLevelButtons(const LevelSelectionScript& selection, int levels);

}  // namespace game
