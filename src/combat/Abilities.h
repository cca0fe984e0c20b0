#pragma once
// The dragon's ability levels. Carried and scaled only; no rule of the game reads them yet.
namespace game {

struct Abilities {
    int Defence_Ability = 1;
    int Attack_Ability = 1;
    int Health_Ability = 1;
};

}  // namespace game
