/*
 * Checks the loader of driving levels from both sides. The levels in the default folder must load
 * and have enough content to play, while a small valid level, broken in one place per case, must
 * be refused with a DataError. That error has to begin with the file's path and name the entry at
 * fault, so whoever edits a level can find the mistake.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenes/DrivingLevelData.h"
#include "scenes/DrivingScene.h"
#include "support/RunGame.h"

namespace game {
namespace {

// A small valid level; each case breaks one entry of it.
nlohmann::json validLevel() {
    // The second axle leaves out "motor" and the first sets it to false, yet the level is valid:
    // an axle is driven unless it says otherwise. Engine and gearbox are left out as well, so they
    // are optional.
    return nlohmann::json::parse(R"({
      "name": "Test", "terrain": {"seed": 1, "width": 300, "length": 300},
      "road": [[0, -100], [0, 100]], "waypoints": [[0, 0], [0, 90]], "goal": [0, 90],
      "start": [0, -90],
      "car": {"axles": [{"z": 1.3, "motor": false, "steering": true}, {"z": -1.3}]}
    })");
}

struct BadCase {
    const char* what;
    // Changes the level in place; each case gets a new copy, so breaks never add up.
    std::function<void(nlohmann::json&)> breakIt;
    const char* message;  // part of the error after the file name
};

TEST(DrivingLevelData, LoadsTheShippedLevels) {
    const auto levels = loadDrivingLevels(defaultLevelFolder());
    ASSERT_EQ(levels.size(), 5u);
    for (const DrivingLevel& l : levels) {
        EXPECT_GE(l.road.size(), 20u) << l.file;
        EXPECT_FALSE(l.fuel.empty()) << l.file;
        EXPECT_FALSE(l.crates.empty()) << l.file;
        EXPECT_FALSE(l.fans.empty()) << l.file;
    }
}

TEST(DrivingLevelData, BadCarDataNamesTheFileAndTheEntry) {
    const BadCase cases[] = {
        {"short power curve",
         [](nlohmann::json& j) {
             // Only maxRpm is given, but the error must name powerArray, the entry that is too
             // short for it.
             j["car"]["engine"] = {{"maxRpm", 6500}};
         },
         "car.engine.powerArray: needs at least 8 entries for maxRpm 6500"},
        {"forward reverse",
         [](nlohmann::json& j) {
             // The order of gearRatios is reverse, neutral, then the forward gears, and each
             // position has its own sign rule. Here only the 6 at index 0 breaks one.
             j["car"]["gearbox"] = {{"gearRatios", {6, 0, 3}}};
         },
         "car.gearbox.gearRatios[0]: reverse must be below 0"},
        {"geared neutral",
         [](nlohmann::json& j) {
             j["car"]["gearbox"] = {{"gearRatios", {-6, 1, 3}}};
         },
         "car.gearbox.gearRatios[1]: neutral must be 0"},
        {"backward gear",
         [](nlohmann::json& j) {
             // The index in the message counts from the start of the array, so the second forward
             // gear is [3].
             j["car"]["gearbox"] = {{"gearRatios", {-6, 0, 3, -1}}};
         },
         "car.gearbox.gearRatios[3]: forward gears must be above 0"},
        {"too many gears",
         [](nlohmann::json& j) {
             // Reverse and neutral plus 21 forward gears, one more than the limit of 20.
             std::vector<float> r{-6, 0};
             for (int i = 0; i < 21; ++i)
                 r.push_back(3);
             j["car"]["gearbox"] = {{"gearRatios", r}};
         },
         "car.gearbox.gearRatios: needs reverse, neutral and 1 to 20 forward gears"},
        {"no axle", [](nlohmann::json& j) { j["car"]["axles"] = nlohmann::json::array(); },
         "car.axles: needs 1 to 10 axles"},
        {"eleven axles",
         [](nlohmann::json& j) {
             // The valid level has 2 axles, so 9 more make 11, just over the limit.
             for (int i = 0; i < 9; ++i)
                 j["car"]["axles"].push_back({{"z", 0}});
         },
         "car.axles: needs 1 to 10 axles"},
        {"no driven axle", [](nlohmann::json& j) { j["car"]["axles"][1]["motor"] = false; },
         "car.axles: needs at least one driven axle"},
        {"flat wheel", [](nlohmann::json& j) { j["car"]["axles"][0]["radius"] = 0; },
         "car.axles[0].radius: must be above 0"},
        {"no brakes", [](nlohmann::json& j) { j["car"]["maxBrakeTorque"] = -5; },
         "car.maxBrakeTorque: must be above 0"},
        {"no top speed",
         [](nlohmann::json& j) {
             j["car"]["engine"] = {{"maxRpm", 0}};
         },
         "car.engine.maxRpm: must be above 0"},
        {"unknown entry", [](nlohmann::json& j) { j["car"]["wings"] = 2; },
         "car.wings: unknown entry"},
        {"no road",
         [](nlohmann::json& j) {
             j["road"] = {{0, 0}};
         },
         "road: needs at least 2"},
    };
    const std::string dir = ew::test::makeTempDir("drivedata");
    const std::string file = dir + "/drive1.json";
    {
        // The unbroken level must load first; otherwise the cases below could fail for a reason
        // they share rather than for their own break.
        nlohmann::json ok = validLevel();
        std::ofstream(file) << ok.dump();
        EXPECT_NO_THROW(loadDrivingLevel(file));
    }
    for (const BadCase& c : cases) {
        nlohmann::json j = validLevel();
        c.breakIt(j);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loader reads it. Opening it also empties the file of the previous case.
        std::ofstream(file) << j.dump();
        try {
            loadDrivingLevel(file);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const DataError& e) {
            const std::string msg = e.what();
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(msg.rfind(file + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game
