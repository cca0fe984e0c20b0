/*
 * Loads the driving levels from JSON and refuses bad data with an error that names the entry. Each
 * reader first rejects unknown keys, then fills a struct whose own defaults serve as fallbacks for
 * optional entries. Single values are checked as they are read; rules that tie several car values
 * together wait for validateCar, which runs once the whole car is filled in. Errors are thrown, so
 * a level is returned complete or not at all.
 */
#include "scenes/DrivingLevelData.h"

#include <cmath>

#include "car/CarController.h"
#include "car/Transmission.h"

namespace game {

namespace {

// Tighter than the reader's general limit of 5000. It is applied to x and z of the point lists
// read by points().
constexpr float kWorld = 3000;  // m from the origin

// Returns the list from the file in place of the fallback, not merged with it: a file that gives
// three numbers yields exactly three. An empty list is accepted here, and the minimum lengths are
// checked in validateCar.
std::vector<float> numbers(const DataReader& r, const char* key, std::vector<float> fallback) {
    if (!r.has(key))
        return fallback;
    const nlohmann::json& v = r.node()[key];
    const std::string where = r.path().empty() ? key : r.path() + "." + key;
    if (!v.is_array())
        r.fail(where, "expected a list of numbers");
    std::vector<float> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>()))
            r.fail(where + "[" + std::to_string(i) + "]", "expected a number");
        out.push_back(v[i].get<float>());
    }
    return out;
}

// Reads a list of ground or space points. Entries written as [x, z] keep a NaN height, which the
// user of the level must fill in.
std::vector<Vec3> points(const DataReader& r, const char* key, bool required = true) {
    std::vector<Vec3> out;
    if (!required && !r.has(key))
        return out;
    const nlohmann::json& v = r.node().at(key);
    const std::string where = r.path().empty() ? key : r.path() + "." + key;
    if (!v.is_array())
        r.fail(where, "expected a list of points");
    for (std::size_t i = 0; i < v.size(); ++i) {
        // pointOf checks the shape and the wide limit first, so the comparisons below work on
        // finite x and z.
        const Vec3 p = r.pointOf(v[i], where + "[" + std::to_string(i) + "]");
        if (std::fabs(p.x) > kWorld || std::fabs(p.z) > kWorld)
            r.fail(where + "[" + std::to_string(i) + "]", "lies outside the world");
        out.push_back(p);
    }
    return out;
}

AxleSpec readAxle(const DataReader& r) {
    r.onlyKeys({"z", "halfTrack", "radius", "suspension", "spring", "damper", "grip", "motor",
                "steering", "steerCoeff"});
    AxleSpec a;
    a.z = r.number("z", -10, 10);
    a.halfTrack = r.number("halfTrack", a.halfTrack, 0.2f, 3);
    // The range lets zero and negative values through on purpose, so that they reach the check
    // below and get the plainer message "must be above 0".
    a.radius = r.number("radius", a.radius, -10, 10);
    if (a.radius <= 0)
        r.fail(r.path() + ".radius", "must be above 0");
    a.suspension = r.number("suspension", a.suspension, 0.01f, 2);
    a.spring = r.number("spring", a.spring, 1000, 1e6f);
    a.damper = r.number("damper", a.damper, 100, 1e5f);
    a.grip = r.number("grip", a.grip, 0.1f, 5);
    a.motor = r.boolean("motor", a.motor);
    a.steering = r.boolean("steering", a.steering);
    // The default depends on the steering flag read just above, so the order matters: a steering
    // axle gets 1, any other 0. A value in the file overrides both, and a negative one is allowed.
    a.steerCoeff = r.number("steerCoeff", a.steering ? 1.0f : 0.0f, -2, 2);
    return a;
}

// Entries left out keep the defaults of CarSpec, and so do whole "engine" or "gearbox" blocks.
// Only "axles" is required.
CarSpec readCar(const DataReader& r) {
    r.onlyKeys({"mass", "bodySize", "drag", "color", "headlights", "maxBrakeTorque",
                "maxSteeringAngle", "axles", "engine", "gearbox"});
    CarSpec c;
    c.mass = r.number("mass", c.mass, 100, 20000);
    if (r.has("bodySize"))
        c.bodySize = r.vec3("bodySize");
    c.drag = r.number("drag", c.drag, 0, 5);
    c.color = readColor(r, "color", c.color);
    c.headlights = r.boolean("headlights", c.headlights);
    // The wide range only stops absurd numbers. validateCar later demands a value above 0, as it
    // does for the steering angle, maxRpm and the final gear ratio.
    c.maxBrakeTorque = r.number("maxBrakeTorque", c.maxBrakeTorque, -1e6f, 1e6f);
    c.maxSteeringAngle = r.number("maxSteeringAngle", c.maxSteeringAngle, -90, 90);
    for (const DataReader& a : r.array("axles"))
        c.axles.push_back(readAxle(a));
    if (auto e = r.optionalChild("engine")) {
        e->onlyKeys({"maxRpm", "minRpm", "powerArray", "turbine"});
        c.maxRpm = e->number("maxRpm", c.maxRpm, -1e5f, 1e5f);
        c.minRpm = e->number("minRpm", c.minRpm, 0, 1e5f);
        c.powerArray = numbers(*e, "powerArray", c.powerArray);
        if (auto t = e->optionalChild("turbine")) {
            t->onlyKeys({"maxRpm", "startRpm", "spinup", "power"});
            // The presence of the block is the switch: an empty "turbine": {} gives the car a
            // turbine with default values.
            c.hasTurbine = true;
            c.turbineMaxRpm = t->number("maxRpm", c.turbineMaxRpm, -1e7f, 1e7f);
            c.turbineStartRpm = t->number("startRpm", c.turbineStartRpm, 0, 1e5f);
            c.turbineSpinup = t->number("spinup", c.turbineSpinup, 0.01f, 10);
            c.turbinePower = t->number("power", c.turbinePower, 0, 2);
        }
    }
    if (auto g = r.optionalChild("gearbox")) {
        g->onlyKeys({"gearRatios", "finalGearRatio", "shiftUpRpm", "shiftDownRpm"});
        c.gearRatios = numbers(*g, "gearRatios", c.gearRatios);
        c.finalGearRatio = g->number("finalGearRatio", c.finalGearRatio, -100, 100);
        c.shiftUpRpm = g->integer("shiftUpRpm", c.shiftUpRpm, 100, 100000);
        c.shiftDownRpm = g->integer("shiftDownRpm", c.shiftDownRpm, 100, 100000);
    }
    // Must come last, since it compares fields from different blocks. It also covers the defaults:
    // a file that raises maxRpm but leaves out powerArray fails if the default curve is too short.
    validateCar(c, r);
    return c;
}

FanPlacement readFan(const DataReader& r) {
    r.onlyKeys({"kind", "position", "yaw", "rotatator", "size"});
    FanPlacement f;
    const std::string kind = r.text("kind");
    // Checked before the comparison below, which would otherwise quietly take a misspelt "side"
    // for a top fan.
    if (kind != "side" && kind != "top")
        r.fail(r.path() + ".kind", "expected \"side\" or \"top\"");
    f.side = kind == "side";
    f.position = r.point("position");
    f.yaw = r.number("yaw", 0, -360, 360);
    f.rotatator = r.number("rotatator", f.rotatator, -2000, 2000);
    f.size = r.number("size", f.size, 0.2f, 10);
    return f;
}

DecorPlacement readDecor(const DataReader& r) {
    r.onlyKeys({"kind", "position", "yaw", "scale"});
    DecorPlacement d;
    d.kind = r.text("kind");
    // The kinds a level may name. A new kind must be added here before any file can use it.
    static constexpr const char* kKinds[] = {"tree",  "pine", "rock",  "bush",
                                             "house", "hut",  "tower", "fence"};
    bool known = false;
    for (const char* k : kKinds)
        known = known || d.kind == k;
    if (!known)
        r.fail(r.path() + ".kind", "unknown decor kind '" + d.kind + "'");
    d.position = r.point("position");
    d.yaw = r.number("yaw", 0, -360, 360);
    d.scale = r.number("scale", 1, 0.1f, 10);
    return d;
}

}  // namespace

// Checks a finished car and throws at the first broken rule. The reader is used only for the file
// name and path in messages, so the names below repeat the layout of the JSON by hand and must
// follow it if a key moves.
void validateCar(const CarSpec& c, const DataReader& r) {
    const std::string at = r.path().empty() ? "" : r.path() + ".";
    if (c.axles.empty() || c.axles.size() > CarController::kMaxAxles)
        r.fail(at + "axles", "needs 1 to 10 axles");
    bool driven = false;
    // One axle with a motor is enough; without any, the engine would have no wheels to turn.
    for (const AxleSpec& a : c.axles)
        driven = driven || a.motor;
    if (!driven)
        r.fail(at + "axles", "needs at least one driven axle");
    if (c.bodySize.x <= 0 || c.bodySize.y <= 0 || c.bodySize.z <= 0)
        r.fail(at + "bodySize", "must be above 0");
    if (c.maxBrakeTorque <= 0)
        r.fail(at + "maxBrakeTorque", "must be above 0");
    if (c.maxSteeringAngle <= 0)
        r.fail(at + "maxSteeringAngle", "must be above 0");
    if (c.maxRpm <= 0)
        r.fail(at + "engine.maxRpm", "must be above 0");
    // maxRpm is known to be positive by now, so this leaves a real range between the two. Equal
    // values are refused too.
    if (c.minRpm >= c.maxRpm)
        r.fail(at + "engine.minRpm", "must be below maxRpm");
    // The curve has one entry per 1000 rpm, starting at index 0, and must reach one step past the
    // top speed. For maxRpm 7500 the floor is 7, so 9 entries are needed, with indices 0 to 8; the
    // last two stand for 7000 and 8000 and enclose 7500.
    const auto needed = static_cast<std::size_t>(std::floor(c.maxRpm / 1000.0f)) + 2;
    if (c.powerArray.size() < needed) {
        r.fail(at + "engine.powerArray", "needs at least " + std::to_string(needed) +
                                             " entries for maxRpm " +
                                             std::to_string(static_cast<int>(c.maxRpm)));
    }
    // The turbine's speed matters only when there is a turbine, so a car without one is not held
    // to this rule.
    if (c.hasTurbine && c.turbineMaxRpm <= 0)
        r.fail(at + "engine.turbine.maxRpm", "must be above 0");
    const std::size_t n = c.gearRatios.size();
    // This must precede the indexed checks below, which read entries 0 and 1 without looking at
    // the size again. Three entries are the least: reverse, neutral and one forward gear.
    if (n < 3 || n > static_cast<std::size_t>(Transmission::kMaxGears)) {
        r.fail(at + "gearbox.gearRatios",
               "needs reverse, neutral and 1 to 20 forward gears (3 to 22 entries)");
    }
    const std::string ratios = at + "gearbox.gearRatios";
    // The position in the list is the gear's meaning: index 0 is reverse, 1 is neutral, and the
    // forward gears start at 2. A set such as -3, 0, 3.5, 2 passes; leaving out the neutral fails
    // at [1].
    if (c.gearRatios[0] >= 0)
        r.fail(ratios + "[0]", "reverse must be below 0");
    if (c.gearRatios[1] != 0)
        r.fail(ratios + "[1]", "neutral must be 0");
    for (std::size_t i = 2; i < n; ++i) {
        if (c.gearRatios[i] <= 0)
            r.fail(ratios + "[" + std::to_string(i) + "]", "forward gears must be above 0");
    }
    if (c.finalGearRatio <= 0)
        r.fail(at + "gearbox.finalGearRatio", "must be above 0");
}

DrivingLevel loadDrivingLevel(const std::string& file) {
    // Kept in a local for the whole function, because the readers below only point into it. The
    // level holds copies and no longer needs it after the return.
    const nlohmann::json doc = readJsonFile(file);
    // The empty path marks the root, so errors name entries as "road" or "car.mass" without a
    // leading dot.
    DataReader r(doc, file, "");
    r.onlyKeys({"name", "terrain", "roadWidth", "road", "waypoints", "crates", "fuel", "goal",
                "goalYaw", "fans", "decor", "start", "startYaw", "camera", "car"});
    DrivingLevel level;
    level.file = file;
    level.name = r.text("name");
    level.terrain = readTerrain(r.child("terrain"));
    level.roadWidth = r.number("roadWidth", level.roadWidth, 4, 30);
    level.road = points(r, "road");
    // A road needs two points to have a direction and a length; the waypoints below need only one.
    if (level.road.size() < 2)
        r.fail("road", "needs at least 2 points");
    level.waypoints = points(r, "waypoints");
    if (level.waypoints.empty())
        r.fail("waypoints", "needs at least 1 point");
    // Crates and fuel may be left out and are then empty lists, as are fans and decor.
    level.crates = points(r, "crates", false);
    level.fuel = points(r, "fuel", false);
    level.goal = r.point("goal");
    level.goalYaw = r.number("goalYaw", 0, -360, 360);
    for (const DataReader& f : r.array("fans", false))
        level.fans.push_back(readFan(f));
    for (const DataReader& d : r.array("decor", false))
        level.decor.push_back(readDecor(d));
    level.start = r.point("start");
    level.startYaw = r.number("startYaw", 0, -360, 360);
    // A camera block may give one of the two values; the other keeps its default.
    if (auto cam = r.optionalChild("camera")) {
        cam->onlyKeys({"distance", "height"});
        level.cameraDistance = cam->number("distance", level.cameraDistance, 2, 50);
        level.cameraHeight = cam->number("height", level.cameraHeight, 0.5f, 30);
    }
    level.car = readCar(r.child("car"));
    return level;
}

// Reads drive1.json to drive5.json in order, so index 0 holds level 1. The first file that is
// missing or invalid throws out of the loop, and no levels are returned.
std::vector<DrivingLevel> loadDrivingLevels(const std::string& folder) {
    std::vector<DrivingLevel> levels;
    for (int i = 1; i <= 5; ++i)
        levels.push_back(loadDrivingLevel(folder + "/drive" + std::to_string(i) + ".json"));
    return levels;
}

}  // namespace game
