#pragma once
// The game's own interface sprites, added to the engine's atlas at start-up: "heart", "coin",
// "flame", "gem", "fang", "tail" and "shield". The icons with a colour of their own (heart,
// coin, flame, gem, shield) keep it under a white image colour; fang and tail are white and
// take the image colour.
#include <vector>

#include "platform/render/SpriteShapes.h"

namespace game {

std::vector<ew::sprite::Def> gameSprites();

}  // namespace game
