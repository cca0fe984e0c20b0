#pragma once
// Whose stats a stats component carries.
namespace game {

enum class Character { Player = 0, Enemy = 1 };

}  // namespace game
