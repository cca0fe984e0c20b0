#pragma once
namespace ew {
class Engine;
}

namespace game {

// The dragon test scene "GamePlay": three dragons on a plain, buttons that show one of them
// and point the follow camera at it, a fire switch and a restart.
void buildDragonTestScene(ew::Engine& engine);

}  // namespace game
