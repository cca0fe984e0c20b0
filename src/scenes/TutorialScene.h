#pragma once
namespace ew {
class Engine;
}

namespace game {

// The scene "Tutorial": both dragons and their controls over the picked level's land, with the
// guide's instruction panel, a skip button and the panel that leads on to the levels.
void buildTutorialScene(ew::Engine& engine);

}  // namespace game
