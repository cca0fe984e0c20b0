/*
 * Holds one constant row per enemy kind and gives access to the whole table or to a single row.
 * The setting keys and the rows are static, so the spans and references handed out stay valid for
 * the whole run.
 */
#include "scenes/EnemyKinds.h"

#include "scenes/enemies/EnemyPrefabKit.h"

namespace game {

namespace {

using namespace enemy_prefabs;

// These lists name the settings each builder reads. Keys are exact strings, uneven capitals and
// spellings such as "StopingDistance" included, so a key changed here must change in the builder
// and the level files too.
constexpr const char* kArcher[] = {"alertRange", "dangerZone", "firstShootTime", "ShootInterval",
                                   "damage",     "detect",     "DesolveTime",    "SmoothingFactor"};
constexpr const char* kShootingBuilding[] = {"shootingRange",  "shootingDelay", "arrowSpeed",
                                             "damage",         "blowSpeed",     "DesolveTime",
                                             "SmoothingFactor"};
constexpr const char* kMechanicalShooter[] = {
    "shootingRange",    "shootingDelay", "arrowSpeed",  "damage",         "StopingDistance",
    "TranslationSpeed", "isFixed",       "DesolveTime", "SmoothingFactor"};
constexpr const char* kEnemyBuilding[] = {"shootingRange", "shootingDelay", "arrowSpeed", "damage"};
constexpr const char* kWall[] = {"columns", "rows", "DesolveTime", "SmoothingFactor"};
constexpr const char* kRampCart[] = {"Damage",    "speed",       "Range",          "StopDistance",
                                     "blowSpeed", "DesolveTime", "SmoothingFactor"};
constexpr const char* kMine[] = {"timeToBlast", "damage", "radius"};

// In the order of EnemyKind.
const EnemyKindInfo kKinds[] = {
    {EnemyKind::Archer, "archer", kArcher, buildArcher, BotApproach::Fight},
    {EnemyKind::ShootingBuilding, "shooting_building", kShootingBuilding, buildShootingBuilding,
     BotApproach::Fight},
    {EnemyKind::MechanicalShooter, "mechanical_shooter", kMechanicalShooter, buildMechanicalShooter,
     BotApproach::Fight},
    {EnemyKind::EnemyBuilding, "enemy_building", kEnemyBuilding, buildEnemyBuilding,
     BotApproach::Fight},
    {EnemyKind::Wall, "wall", kWall, buildWall, BotApproach::Break},
    {EnemyKind::RampCart, "ramp_cart", kRampCart, buildRampCart, BotApproach::Fight},
    {EnemyKind::Mine, "mine", kMine, buildMine, BotApproach::KeepClear},
};

}  // namespace

std::span<const EnemyKindInfo> enemyKinds() {
    return kKinds;
}

const EnemyKindInfo& enemyKindInfo(EnemyKind kind) {
    // Indexes straight by the enum's value without a search or a range check. Wall is found in the
    // fifth row only while its value is 4, so a new kind needs its row at the matching place.
    return kKinds[static_cast<std::size_t>(kind)];
}

}  // namespace game
