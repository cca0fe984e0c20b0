#pragma once
// Builders of the level scene's characters: the two dragons and every kind of enemy.
#include "platform/core/Object.h"
#include "scenes/LevelData.h"
#include "scenes/LevelHud.h"
#include "scenes/Terrain.h"

namespace game {

// The top-down dragon under `parent` (TDObject), wired to the top-down controls.
ew::Object& buildTopDownDragon(ew::Object& parent, const LevelHud& hud);
// The ground dragon under `parent` (TPSObject), wired to the ground controls.
ew::Object& buildGroundDragon(ew::Object& parent, const LevelHud& hud);

// One enemy of a level, standing on the terrain, aiming at `target` (the dragon of its part).
ew::Object& spawnEnemy(ew::Object& levelRoot, const EnemyPlacement& placement,
                       const Terrain& terrain, ew::Object& target);

}  // namespace game
