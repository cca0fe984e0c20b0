/*
 * Checks that level files are read into LevelData, that bad ones are refused with a message naming
 * file and entry, and that terrain heights depend on the seed. The loader tests write a small
 * level to a temporary folder and swap one piece of its text per case. The executable test does
 * the same to a shipped level and runs the whole game on it through EW_ASSETS. The remaining tests
 * count and load the shipped levels and sample Terrain directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "scenes/LevelData.h"
#include "scenes/Terrain.h"
#include "support/RunGame.h"

namespace game {
namespace {

// The error cases below replace pieces of this text by exact match, so a change of spacing or
// numbers here must be repeated in them.
const char* kGood = R"({
  "name": "Test Vale",
  "terrain": {"seed": 3, "width": 200, "length": 300},
  "flight": {"speed": 9, "path": [[0, 30, -100], [0, 30, 0], [10, 30, 100]]},
  "modeChange": {"center": [10, 30, 100], "size": [20, 20, 10]},
  "ground": {"start": [0, 80], "gem": [0, 120], "gameOverZones": [{"center": [0, -5, 140], "size": [200, 4, 10]}]},
  "enemies": [
    {"kind": "archer", "position": [5, -20], "health": 40, "xp": 7, "rank": "MiniBoss", "settings": {"alertRange": 12}},
    {"kind": "mine", "part": "ground", "position": [0, 2, 100], "coin": true}
  ],
  "decor": [{"kind": "tree", "position": [30, 30], "scale": 1.5}]
})";

// Every test gets a folder of its own, removed afterwards; within a test each write replaces the
// same level.json.
class LevelFile : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = ew::test::makeTempDir("level"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& text) {
        const std::string file = dir_ + "/level.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file.
        std::ofstream(file) << text;
        return file;
    }
    // Gives the error message, or an empty string when the level loads, which then fails the
    // caller's search for the file name. An exception of another type is not caught and fails the
    // test.
    std::string errorOf(const std::string& text) {
        try {
            loadLevelData(write(text));
        } catch (const DataError& e) {
            return e.what();
        }
        return "";
    }
    std::string dir_;
};

TEST_F(LevelFile, ReadsEverySection) {
    const LevelData level = loadLevelData(write(kGood));
    EXPECT_EQ(level.name, "Test Vale");
    EXPECT_EQ(level.terrain.seed, 3);
    ASSERT_EQ(level.flightPath.size(), 3u);
    EXPECT_FLOAT_EQ(level.flightPath[2].x, 10);
    EXPECT_FLOAT_EQ(level.flightSpeed, 9);
    EXPECT_FLOAT_EQ(level.modeChange.size.z, 10);
    // The file gives only x and z here, and NaN marks the height as not given. NaN equals nothing,
    // not even itself, hence isnan.
    EXPECT_TRUE(std::isnan(level.groundStart.y)) << "[x, z] points sit on the ground";
    ASSERT_EQ(level.enemies.size(), 2u);
    EXPECT_EQ(level.enemies[0].kind, EnemyKind::Archer);
    // The rank is a word in the file and a number in the data: "MiniBoss" becomes 1.
    EXPECT_EQ(level.enemies[0].rank, 1);
    EXPECT_EQ(level.enemies[0].settings["alertRange"], 12);
    // The entry's place in the file, counted from 0, in the same form that the error messages use.
    EXPECT_EQ(level.enemies[0].where, "enemies[0]");
    EXPECT_EQ(level.enemies[1].part, LevelPart::Ground);
    EXPECT_TRUE(level.enemies[1].coin);
    // Three numbers keep their own height, unlike the two-number points that leave it open.
    EXPECT_FLOAT_EQ(level.enemies[1].position.y, 2);
    ASSERT_EQ(level.decor.size(), 1u);
}

TEST_F(LevelFile, ErrorsNameTheFileAndTheEntry) {
    const std::string good = kGood;
    // Swaps the first match only and starts from the good text each time, so a case carries one
    // fault. The piece must occur in kGood.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // The text is an owned string because with() returns a temporary. One case traced: turning [0,
    // 30, 0] into [0, 30, -100] makes the second path point equal to the first, so flight.path[1]
    // is reported as a repeat.
    const struct {
        std::string text;
        const char* mentions;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {with("\"kind\": \"archer\"", "\"kind\": \"archr\""),
         "enemies[0].kind: unknown enemy kind 'archr'"},
        {with("\"health\": 40", "\"health\": -4"), "enemies[0].health"},
        {with("\"rank\": \"MiniBoss\"", "\"rank\": \"Giant\""), "enemies[0].rank"},
        {with("[[0, 30, -100], [0, 30, 0], [10, 30, 100]]", "[[0, 30, -100]]"), "flight.path"},
        {with("[0, 30, 0]", "[0, 0]"), "flight.path[1]: flight points need a height"},
        {with("[0, 30, 0]", "[0, 30, -100]"), "flight.path[1]: repeats"},
        {with("\"size\": [20, 20, 10]", "\"size\": [20, 0, 10]"),
         "modeChange: size must be above 0"},
        {with("\"gem\": [0, 120], ", ""), "ground.gem: missing"},
        {with("\"speed\": 9", "\"speed\": \"fast\""), "flight.speed"},
        {with("\"scale\": 1.5", "\"scael\": 1.5"), "decor[0].scael: unknown entry"},
        {with("\"position\": [5, -20]", "\"position\": [5, -20000]"),
         "enemies[0].position: lies outside"},
        {with("{\"center\": [0, -5, 140], \"size\": [200, 4, 10]}", ""), "needs at least one zone"},
        {with(", \"path\": [[0, 30, -100], [0, 30, 0], [10, 30, 100]]", ""),
         "flight.path: missing"},
        // Huge values are refused before they become floats (3.4e38 and more turn into infinity).
        {with("\"center\": [0, -5, 140]", "\"center\": [0, -5, 5e7]"),
         "ground.gameOverZones[0].center: lies outside"},
        {with("\"center\": [0, -5, 140]", "\"center\": [1e300, -5, 140]"),
         "ground.gameOverZones[0].center: lies outside"},
        {with("\"size\": [200, 4, 10]", "\"size\": [200, 4, 3.5e38]"),
         "ground.gameOverZones[0].size: lies outside"},
        {with("\"size\": [200, 4, 10]", "\"size\": [5001, 4, 10]"),
         "ground.gameOverZones[0].size: lies outside"},
        {with("[10, 30, 100]]", "[10, 3.4e38, 100]]"), "flight.path[2]: lies outside"},
        {with("\"gem\": [0, 120]", "\"gem\": [0, -1e39]"), "ground.gem: lies outside"},
        {with("\"position\": [30, 30]", "\"position\": [30, 1e300]"),
         "decor[0].position: lies outside"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.text);
        EXPECT_NE(error.find("level.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "got: " << error;
    }
    // A folder exists but is no file, so it has a message of its own, apart from the one for a
    // missing file below. FAIL() returns from the test, so a folder that loads ends it here.
    try {
        std::filesystem::create_directory(dir_ + "/folder.json");
        loadLevelData(dir_ + "/folder.json");
        FAIL() << "a folder must not load";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("folder.json: is a folder"), std::string::npos)
            << e.what();
    }
    try {
        loadLevelData(dir_ + "/missing.json");
        FAIL() << "a missing file must not load";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json: cannot be read"), std::string::npos);
    }
}

// Every error while reading levels or building a scene from them is a clean exit 1 that names
// the file and the entry, never an abort.
TEST(Executable, BadLevelDataEndsWithExitOne) {
    namespace fs = std::filesystem;
    // Looked up before EW_ASSETS is changed below, so every case copies from the same folder.
    const fs::path shipped = fs::path(defaultLevelFolder());
    // Stream buffer iterators keep all white space, which the exact matches in with() depend on.
    auto read = [](const fs::path& f) {
        std::ifstream in(f);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string level1 = read(shipped / "level1.json");
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = level1;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // A missing piece has already been recorded as a failure; replacing at npos would throw
        // and end the whole test, so the text is returned unchanged.
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // New settings are inserted right after alertRange, so they land in the settings of the same
    // enemy. SmoothingFactor 0 is below its range of 20 to 100, and DesolveTime -1 below 1 to 10.
    const struct {
        const char* name;
        std::string text;  // empty: level1.json is a folder
        const char* mentions;
    } cases[] = {
        {"settings of the wrong type", with("\"alertRange\": 28", "\"alertRange\": \"far\""),
         "level1.json: enemies[0].settings.alertRange"},
        {"settings that are not numbers", with("\"damage\": 5}", "\"damage\": [5]}"),
         "level1.json: enemies[0].settings.damage"},
        {"a dissolve that never ends",
         with("\"alertRange\": 28", "\"alertRange\": 28, \"SmoothingFactor\": 0"),
         "level1.json: enemies[0].settings.SmoothingFactor: expected a number from 20 to 100"},
        {"a dissolve of no time",
         with("\"alertRange\": 28", "\"alertRange\": 28, \"DesolveTime\": -1"),
         "level1.json: enemies[0].settings.DesolveTime: expected a number from 1 to 10"},
        {"a huge game-over zone", with("\"center\": [32.0, -380.0]", "\"center\": [5e7, -380.0]"),
         "level1.json: ground.gameOverZones[0].center: lies outside"},
        {"a folder for a file", "", "level1.json: is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = ew::test::makeTempDir("badlevel");
        fs::create_directories(fs::path(dir) / "levels");
        // The other four levels are copied unchanged, which leaves level1.json as the only
        // possible cause of the error.
        for (int i = 2; i <= 5; ++i) {
            const std::string f = "level" + std::to_string(i) + ".json";
            fs::copy_file(shipped / f, fs::path(dir) / "levels" / f);
        }
        if (c.text.empty())
            fs::create_directory(fs::path(dir) / "levels" / "level1.json");
        else
            std::ofstream(fs::path(dir) / "levels" / "level1.json") << c.text;
        // The last argument replaces a value that is already set. The game run below finds its
        // levels through this variable.
        ASSERT_EQ(setenv("EW_ASSETS", dir.c_str(), 1), 0);
        // The frame count ends the run by itself if the bad data is accepted, and the data folder
        // lies inside the temporary one, so both are removed together.
        const auto run = ew::test::runGame(
            {"--headless", "--level", "1", "--frames", "30", "--data-dir", dir + "/data"}, 60);
        // Cleared before the checks, so that later tests do not look for their levels in a folder
        // that is about to be deleted.
        unsetenv("EW_ASSETS");
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        // The C++ runtime prints this word when an exception is not caught, so finding it means
        // the error went past the handler.
        EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
        fs::remove_all(dir);
    }
}

TEST(ShippedLevels, TheLevelsAreTheFilesPresentWithoutAGap) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(defaultLevelFolder());
    const std::string dir = ew::test::makeTempDir("levelcount");
    EXPECT_EQ(countLevelFiles(dir), 0);
    // Counting an empty folder gives 0, but loading it is an error that names the first file
    // expected. ADD_FAILURE does not return, so the folder is still cleaned up.
    try {
        loadAllLevels(dir);
        ADD_FAILURE() << "an empty folder has no levels";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(dir + "/level1.json"), std::string::npos) << e.what();
    }
    // Levels are counted from 1 up to the first missing number: 1 and 2 are there, 3 is not, so
    // the count is 2.
    for (const char* f : {"level1.json", "level2.json", "level4.json"})
        fs::copy_file(shipped / f, fs::path(dir) / f);
    EXPECT_EQ(countLevelFiles(dir), 2) << "level4.json after a gap is not a level";
    EXPECT_EQ(loadAllLevels(dir).size(), 2u);
    fs::remove_all(dir);
}

TEST(ShippedLevels, AllFiveLoad) {
    const auto levels = loadAllLevels(defaultLevelFolder());
    ASSERT_EQ(levels.size(), 5u);
    for (const auto& l : levels) {
        EXPECT_FALSE(l.name.empty()) << l.file;
        // A flight needs two points to have a direction.
        EXPECT_GE(l.flightPath.size(), 2u) << l.file;
    }
}

TEST(Terrain, SameHeightsForTheSameSeed) {
    TerrainShape shape;
    shape.seed = 7;
    const Terrain a(shape);
    const Terrain b(shape);
    // Built after the seed changed, while a and b are asked for heights only later. The inequality
    // below would therefore also fail if a Terrain merely referred to the shared shape.
    shape.seed = 8;
    const Terrain c(shape);
    EXPECT_FLOAT_EQ(a.heightAt(12.5f, -40), b.heightAt(12.5f, -40));
    EXPECT_NE(a.heightAt(12.5f, -40), c.heightAt(12.5f, -40));
    const Terrain::Grid g = a.sample(10);
    EXPECT_EQ(g.heights.size(), static_cast<std::size_t>(g.columns * g.rows));
    // The first height belongs to the grid's origin corner.
    EXPECT_FLOAT_EQ(g.heights[0], a.heightAt(g.originX, g.originZ));
    for (float h : g.heights)
        EXPECT_TRUE(std::isfinite(h));
}

}  // namespace
}  // namespace game
