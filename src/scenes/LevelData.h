#pragma once
// The content of one dragon level, as read from assets/levels/levelN.json.
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "scenes/DataReader.h"

namespace game {

struct Box {
    Vec3 center;
    Vec3 size;
};

struct TerrainShape {
    int seed = 1;
    float width = 400;   // x extent, m
    float length = 700;  // z extent, m
    float hillHeight = 6;
    float hillScale = 60;  // m between hill tops, roughly
    Color grass{0.33f, 0.55f, 0.25f, 1};
    Color rock{0.5f, 0.47f, 0.42f, 1};
    Color sky{0.55f, 0.75f, 0.95f, 1};
    Color fog{0.7f, 0.8f, 0.9f, 1};
    float waterLevel = -100;  // below every hill: no water
    Color water{0.2f, 0.4f, 0.7f, 1};
};

enum class LevelPart { Flight, Ground };

enum class EnemyKind {
    Archer,
    ShootingBuilding,
    MechanicalShooter,
    EnemyBuilding,
    Wall,
    RampCart,
    Mine
};
const char* enemyKindName(EnemyKind kind);

struct EnemyPlacement {
    EnemyKind kind = EnemyKind::Archer;
    LevelPart part = LevelPart::Flight;
    Vec3 position;  // y is NaN until placed on the terrain
    float yaw = 0;  // degrees
    int health = 50;
    int xp = 5;
    int rank = 0;  // EnemyType: 0 Minion, 1 MiniBoss, 2 Boss
    bool coin = false;
    nlohmann::json settings = nlohmann::json::object();  // kind-specific, read by the prefab
    std::string where;                                   // "enemies[3]", for error messages
    std::string file;                                    // the level file, for the same
};

struct DecorPlacement {
    std::string kind;  // tree, pine, rock, house, tower, fence, bush
    Vec3 position;
    float yaw = 0;
    float scale = 1;
};

struct LevelData {
    std::string file;
    std::string name;
    TerrainShape terrain;
    float flightSpeed = 8;  // m/s along the path
    std::vector<Vec3> flightPath;
    Box modeChange;
    Vec3 groundStart;
    float groundStartYaw = 0;
    Vec3 gem;
    std::vector<Box> gameOverZones;
    std::vector<Vec3> groundRoute;  // the way from the start to the gem, for paths and the bot
    std::vector<EnemyPlacement> enemies;
    std::vector<DecorPlacement> decor;
};

// Shared readers of level files: a colour [r, g, b(, a)] from 0 to 1, and a terrain entry.
Color readColor(const DataReader& r, const char* key, Color fallback);
TerrainShape readTerrain(const DataReader& r);

// Throws DataError naming the file and the entry when the file is missing or wrong.
LevelData loadLevelData(const std::string& file);
// The five levels in order, from a folder holding level1.json .. level5.json.
// Every dragon level of the folder: level1.json, level2.json, ... as far as they go.
std::vector<LevelData> loadAllLevels(const std::string& folder);
int countLevelFiles(const std::string& folder);
std::string defaultLevelFolder();
std::optional<std::string> findLevelFolder();  // the same folder, quietly; none when missing

}  // namespace game
