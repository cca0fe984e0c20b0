/*
 * Reads level files into LevelData and finds the folder that holds them. loadAllLevels counts the
 * numbered files and passes each to loadLevelData, which walks the JSON through DataReader and
 * hands its sections to the small read functions. Each section names its allowed keys before its
 * values are read. Errors are reported through fail with the path of the value at fault, and
 * nothing here catches them, so one bad level stops the whole load.
 */
#include "scenes/LevelData.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/services/AssetFolder.h"
#include "platform/services/Log.h"
#include "scenes/EnemyKinds.h"

namespace game {

// A missing key gives the fallback, while a present but malformed colour is an error. Three
// numbers mean an opaque colour, as alpha then becomes 1.
Color readColor(const DataReader& r, const char* key, Color fallback) {
    if (!r.has(key))
        return fallback;
    const nlohmann::json& v = r.node()[key];
    const bool ok = v.is_array() && (v.size() == 3 || v.size() == 4) &&
                    std::all_of(v.begin(), v.end(), [](const nlohmann::json& c) {
                        return c.is_number() && c.get<double>() >= 0 && c.get<double>() <= 1;
                    });
    // A reader with an empty path reports the key alone; otherwise path "terrain" and key "grass"
    // give "terrain.grass". The reads below index v, so they rely on fail not returning.
    if (!ok)
        r.fail(r.path().empty() ? key : r.path() + "." + key, "expected [r, g, b] from 0 to 1");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
            v.size() == 4 ? v[3].get<float>() : 1.0f};
}

namespace {

// Reads a box as centre and full size; a zero or negative side is refused, since such a box would
// enclose no volume.
Box readBox(const DataReader& r) {
    r.onlyKeys({"center", "size"});
    Box b{r.point("center"), r.vec3("size")};
    if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0)
        r.fail("size must be above 0");
    return b;
}

}  // namespace

// The values already in a fresh TerrainShape serve as the fallbacks, apart from the seed, which
// falls back to 1. The last two numbers of each call are the allowed range.
TerrainShape readTerrain(const DataReader& r) {
    r.onlyKeys({"seed", "width", "length", "hillHeight", "hillScale", "grass", "rock", "sky", "fog",
                "waterLevel", "water"});
    TerrainShape t;
    t.seed = r.integer("seed", 1, 0, 1 << 30);
    t.width = r.number("width", t.width, 50, 2000);
    t.length = r.number("length", t.length, 50, 3000);
    t.hillHeight = r.number("hillHeight", t.hillHeight, 0, 100);
    t.hillScale = r.number("hillScale", t.hillScale, 5, 1000);
    t.grass = readColor(r, "grass", t.grass);
    t.rock = readColor(r, "rock", t.rock);
    t.sky = readColor(r, "sky", t.sky);
    t.fog = readColor(r, "fog", t.fog);
    t.water = readColor(r, "water", t.water);
    t.waterLevel = r.number("waterLevel", t.waterLevel, -100, 100);
    return t;
}

namespace {

// Reads one enemy. The optional values fall back to the flight part, the rank Minion and no coin,
// while health and xp fall back to what EnemyPlacement starts with.
EnemyPlacement readEnemy(const DataReader& r) {
    r.onlyKeys({"kind", "part", "position", "yaw", "health", "xp", "rank", "coin", "settings"});
    EnemyPlacement e;
    // The path and file travel with the placement, so a later error about this enemy can still
    // name its place in the data.
    e.where = r.path();
    e.file = r.file();
    const std::string kind = r.text("kind");
    bool known = false;
    // The accepted names come from the table in EnemyKinds, so a kind added there is readable here
    // without a change.
    for (const EnemyKindInfo& k : enemyKinds()) {
        if (kind == k.name) {
            e.kind = k.kind;
            known = true;
        }
    }
    if (!known)
        r.fail(r.path() + ".kind", "unknown enemy kind '" + kind + "'");
    const std::string part = r.text("part", "flight");
    if (part == "flight") {
        e.part = LevelPart::Flight;
    } else if (part == "ground") {
        e.part = LevelPart::Ground;
    } else {
        r.fail(r.path() + ".part", "expected \"flight\" or \"ground\"");
    }
    e.position = r.point("position");
    e.yaw = r.number("yaw", 0, -360, 360);
    e.health = r.integer("health", e.health, 1, 100000);
    e.xp = r.integer("xp", e.xp, 0, 100000);
    const std::string rank = r.text("rank", "Minion");
    if (rank == "Minion") {
        e.rank = 0;
    } else if (rank == "MiniBoss") {
        e.rank = 1;
    } else if (rank == "Boss") {
        e.rank = 2;
    } else {
        r.fail(r.path() + ".rank", "expected \"Minion\", \"MiniBoss\" or \"Boss\"");
    }
    e.coin = r.boolean("coin", false);
    // Only the outer type is checked here; the contents are copied as they are, and unknown keys
    // inside pass unnoticed.
    if (r.has("settings")) {
        if (!r.node()["settings"].is_object())
            r.fail(r.path() + ".settings", "expected an object");
        e.settings = r.node()["settings"];
    }
    return e;
}

}  // namespace

const char* enemyKindName(EnemyKind kind) {
    return enemyKindInfo(kind).name;
}

// Builds one level from its file. The root reader starts with an empty path, so reported paths
// begin at the top-level key.
LevelData loadLevelData(const std::string& file) {
    const nlohmann::json doc = readJsonFile(file);
    DataReader r(doc, file, "");
    r.onlyKeys({"name", "terrain", "flight", "modeChange", "ground", "enemies", "decor"});
    LevelData level;
    level.file = file;
    level.name = r.text("name");
    // Without a terrain section the level keeps the default TerrainShape.
    if (auto t = r.optionalChild("terrain"))
        level.terrain = readTerrain(*t);

    const DataReader flight = r.child("flight");
    flight.onlyKeys({"speed", "path"});
    level.flightSpeed = flight.number("speed", 8, 0.5f, 100);
    if (!flight.has("path"))
        flight.fail("flight.path", "missing");
    const auto& path = flight.node()["path"];
    // Two points are the least that give the flight a direction.
    if (!path.is_array() || path.size() < 2)
        flight.fail("flight.path", "expected at least 2 points");
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string where = "flight.path[" + std::to_string(i) + "]";
        const Vec3 p = r.pointOf(path[i], where);
        // A point may come back without a height, which shows as a y that isn't finite. The flight
        // has to know its height, so that is refused here.
        if (!std::isfinite(p.y))
            r.fail(where, "flight points need a height: [x, y, z]");
        // Points closer than 0.01 would make a segment of almost no length, with no usable
        // direction. Only neighbours are compared, so a path may cross or return to an earlier
        // point.
        if (!level.flightPath.empty() && distance(level.flightPath.back(), p) < 0.01f) {
            r.fail(where, "repeats the point before it");
        }
        level.flightPath.push_back(p);
    }

    level.modeChange = readBox(r.child("modeChange"));

    const DataReader ground = r.child("ground");
    ground.onlyKeys({"start", "yaw", "gem", "gameOverZones", "route"});
    level.groundStart = ground.point("start");
    level.groundStartYaw = ground.number("yaw", 0, -360, 360);
    level.gem = ground.point("gem");
    for (const DataReader& z : ground.array("gameOverZones"))
        level.gameOverZones.push_back(readBox(z));
    // An empty list is refused as well as a missing one.
    if (level.gameOverZones.empty())
        ground.fail("ground.gameOverZones", "needs at least one zone");
    // The route is optional and stays empty when absent; unlike the flight path, its points may
    // lack a height and may repeat.
    if (ground.has("route")) {
        const auto& route = ground.node()["route"];
        if (!route.is_array())
            ground.fail("ground.route", "expected a list of points");
        for (std::size_t i = 0; i < route.size(); ++i) {
            level.groundRoute.push_back(
                r.pointOf(route[i], "ground.route[" + std::to_string(i) + "]"));
        }
    }

    for (const DataReader& e : r.array("enemies")) {
        level.enemies.push_back(readEnemy(e));
    }
    for (const DataReader& d : r.array("decor", false)) {
        d.onlyKeys({"kind", "position", "yaw", "scale"});
        DecorPlacement s;
        s.kind = d.text("kind");
        // The accepted decor kinds. A name missing from this list stops the load, so a new kind
        // has to be added here too.
        static const char* const kDecor[] = {"tree",  "pine",  "rock", "house",
                                             "tower", "fence", "bush", "hut"};
        if (std::none_of(std::begin(kDecor), std::end(kDecor),
                         [&](const char* k) { return s.kind == k; })) {
            d.fail(d.path() + ".kind", "unknown decor kind '" + s.kind + "'");
        }
        s.position = d.point("position");
        s.yaw = d.number("yaw", 0, -360, 360);
        s.scale = d.number("scale", 1, 0.1f, 20);
        level.decor.push_back(s);
    }
    return level;
}

namespace {

// The one place that spells a level's file name, shared by counting, loading and the error text,
// so they can't drift apart.
std::string levelFile(const std::string& folder, int number) {
    return folder + "/level" + std::to_string(number) + ".json";
}

}  // namespace

// Gives nullopt when no folder is found, for callers that can go on without one;
// defaultLevelFolder makes the same search but throws.
std::optional<std::string> findLevelFolder() {
    const ew::AssetSearch found =
        ew::findAssetFolder(ew::executablePath(), "emberwing", "EW_ASSETS", "levels");
    if (!found.folder)
        return std::nullopt;
    return (*found.folder / "levels").string();
}

// Counts up from level1.json and stops at the first gap: with files 1, 2 and 4 the result is 2 and
// level4.json is ignored.
int countLevelFiles(const std::string& folder) {
    int n = 0;
    // With an error code, exists returns false instead of throwing, so an unreadable or absent
    // folder simply ends the count.
    std::error_code ec;
    while (std::filesystem::exists(levelFile(folder, n + 1), ec))  // a folder is reported on load
        ++n;
    return n;
}

std::string defaultLevelFolder() {
    const ew::AssetSearch found =
        ew::findAssetFolder(ew::executablePath(), "emberwing", "EW_ASSETS", "levels");
    if (!found.folder) {
        // The error lists each place searched, separated by commas, or "nowhere" if the search had
        // no candidates.
        std::string tried;
        for (const auto& p : found.tried)
            tried += (tried.empty() ? "" : ", ") + p.string();
        throw DataError("cannot find the game's data (looked in: " +
                        (tried.empty() ? std::string("nowhere") : tried) +
                        "); set EW_ASSETS to the folder that holds levels/");
    }
    ew::Log::info("data: levels from " + (*found.folder / "levels").string());
    return (*found.folder / "levels").string();
}

std::vector<LevelData> loadAllLevels(const std::string& folder) {
    // The levels are the files level1.json, level2.json, ... present, numbered without a gap.
    const int count = countLevelFiles(folder);
    // No first level means no game data, so the error names the exact file that was expected.
    if (count == 0)
        throw DataError(levelFile(folder, 1) +
                        ": no such file (the levels are level1.json, "
                        "level2.json and on)");
    std::vector<LevelData> levels;
    // File numbers start at 1 but the vector at 0, so level1.json ends up at index 0.
    for (int i = 1; i <= count; ++i)
        levels.push_back(loadLevelData(levelFile(folder, i)));
    return levels;
}

}  // namespace game
