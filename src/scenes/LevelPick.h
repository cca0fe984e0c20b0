#pragma once
namespace ew {
class Engine;
}

namespace game {

// What the main menu does when dragon level `level` (1..5) is picked, for the runs that start
// without the menu (the command line's --level, the bot): the level to show, and the keeper of
// the player level (the one alive, or a new one that survives the load) carrying it into the
// level scene, whose stats scale by it when they are created.
void pickLevel(ew::Engine& engine, int level);

}  // namespace game
