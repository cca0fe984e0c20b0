#pragma once
// The debugging shortcut behind --start-part ground: a short run reaches the ground part
// without flying the whole path.
namespace ew {
class Engine;
}

namespace app {

// Switches the level scene to its ground part as the mode-change trigger does at the path's
// end (without the fade). Call after the scene's first frame, once the level manager has set
// the level up. False when the scene has no level manager.
bool jumpToGroundPart(ew::Engine& engine);

}  // namespace app
