#pragma once
// Rank of an enemy; it decides how strongly the enemy grows with the player level.
namespace game {

enum class EnemyType { Minion = 0, MiniBoss = 1, Boss = 2 };

}  // namespace game
