#pragma once
// The colours every model is painted from, so that the five levels read as one world: a warm
// red dragon against green country, enemies in browns, greys and one cold accent (their blue
// banners), gold for what the player collects.
#include "platform/math/Color.h"

namespace game::models::palette {

using ew::Color;

// ---- the dragon ----
inline constexpr Color kDragonRed{0.74f, 0.12f, 0.07f};
inline constexpr Color kDragonDarkRed{0.42f, 0.05f, 0.04f};
inline constexpr Color kDragonWing{0.96f, 0.46f, 0.10f};   // membranes, orange
inline constexpr Color kDragonBelly{0.98f, 0.76f, 0.26f};  // golden belly and throat
inline constexpr Color kDragonHorn{0.95f, 0.88f, 0.70f};
inline constexpr Color kDragonEye{1.00f, 0.95f, 0.25f};
inline constexpr Color kDragonClaw{0.20f, 0.12f, 0.08f};

// ---- enemies ----
inline constexpr Color kLeather{0.46f, 0.30f, 0.16f};
inline constexpr Color kLeatherDark{0.30f, 0.19f, 0.10f};
inline constexpr Color kCloth{0.52f, 0.42f, 0.28f};  // tunics, sacks
inline constexpr Color kSkin{0.90f, 0.70f, 0.54f};
inline constexpr Color kEnemyAccent{0.18f, 0.27f, 0.62f};  // hoods, banners, flags
inline constexpr Color kEnemyAccentDark{0.11f, 0.16f, 0.38f};
inline constexpr Color kStone{0.60f, 0.59f, 0.55f};
inline constexpr Color kStoneLight{0.72f, 0.71f, 0.66f};
inline constexpr Color kStoneDark{0.40f, 0.40f, 0.39f};
inline constexpr Color kIron{0.22f, 0.23f, 0.25f};
inline constexpr Color kSteel{0.56f, 0.58f, 0.62f};
inline constexpr Color kBrass{0.78f, 0.60f, 0.24f};
inline constexpr Color kWood{0.54f, 0.36f, 0.19f};
inline constexpr Color kWoodDark{0.34f, 0.21f, 0.11f};
inline constexpr Color kMineBody{0.17f, 0.17f, 0.19f};
inline constexpr Color kMineLightOn{1.00f, 0.16f, 0.08f};
inline constexpr Color kMineLightOff{0.30f, 0.05f, 0.04f};

// ---- buildings and roofs ----
inline constexpr Color kPlaster{0.88f, 0.83f, 0.70f};
inline constexpr Color kRoofRed{0.64f, 0.22f, 0.14f};
inline constexpr Color kRoofSlate{0.30f, 0.33f, 0.42f};
inline constexpr Color kThatch{0.76f, 0.62f, 0.32f};
inline constexpr Color kWindow{0.16f, 0.14f, 0.12f};

// ---- nature ----
inline constexpr Color kLeaf{0.26f, 0.54f, 0.17f};
inline constexpr Color kLeafLight{0.40f, 0.64f, 0.22f};
inline constexpr Color kLeafDark{0.15f, 0.38f, 0.13f};
inline constexpr Color kPine{0.11f, 0.34f, 0.20f};
inline constexpr Color kBark{0.40f, 0.27f, 0.16f};
inline constexpr Color kRock{0.52f, 0.50f, 0.47f};
inline constexpr Color kRockDark{0.40f, 0.38f, 0.36f};
inline constexpr Color kWater{0.20f, 0.45f, 0.70f, 0.72f};

// ---- pickups and projectiles ----
inline constexpr Color kGold{1.00f, 0.78f, 0.16f};
inline constexpr Color kGoldDark{0.78f, 0.52f, 0.08f};
inline constexpr Color kGem{0.28f, 0.88f, 1.00f};
inline constexpr Color kGemGlow{0.10f, 0.45f, 0.60f};  // emission, keeps the gem bright in shade
inline constexpr Color kFireCore{1.00f, 0.86f, 0.36f};
inline constexpr Color kFire{1.00f, 0.42f, 0.05f};
inline constexpr Color kFireOuter{0.90f, 0.20f, 0.04f};
inline constexpr Color kFeather{0.92f, 0.92f, 0.88f};

}  // namespace game::models::palette
