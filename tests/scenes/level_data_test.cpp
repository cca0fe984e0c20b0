#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "scenes/LevelData.h"
#include "scenes/Terrain.h"
#include "support/RunGame.h"

namespace game {
namespace {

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

class LevelFile : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = ew::test::makeTempDir("level"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& text) {
        const std::string file = dir_ + "/level.json";
        std::ofstream(file) << text;
        return file;
    }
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
    EXPECT_TRUE(std::isnan(level.groundStart.y)) << "[x, z] points sit on the ground";
    ASSERT_EQ(level.enemies.size(), 2u);
    EXPECT_EQ(level.enemies[0].kind, EnemyKind::Archer);
    EXPECT_EQ(level.enemies[0].rank, 1);
    EXPECT_EQ(level.enemies[0].settings["alertRange"], 12);
    EXPECT_EQ(level.enemies[0].where, "enemies[0]");
    EXPECT_EQ(level.enemies[1].part, LevelPart::Ground);
    EXPECT_TRUE(level.enemies[1].coin);
    EXPECT_FLOAT_EQ(level.enemies[1].position.y, 2);
    ASSERT_EQ(level.decor.size(), 1u);
}

TEST_F(LevelFile, ErrorsNameTheFileAndTheEntry) {
    const std::string good = kGood;
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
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
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.text);
        EXPECT_NE(error.find("level.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "got: " << error;
    }
    try {
        loadLevelData(dir_ + "/missing.json");
        FAIL() << "a missing file must not load";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json: cannot be read"), std::string::npos);
    }
}

TEST(ShippedLevels, AllFiveLoad) {
    const auto levels = loadAllLevels(defaultLevelFolder());
    ASSERT_EQ(levels.size(), 5u);
    for (const auto& l : levels) {
        EXPECT_FALSE(l.name.empty()) << l.file;
        EXPECT_GE(l.flightPath.size(), 2u) << l.file;
    }
}

TEST(Terrain, SameHeightsForTheSameSeed) {
    TerrainShape shape;
    shape.seed = 7;
    const Terrain a(shape);
    const Terrain b(shape);
    shape.seed = 8;
    const Terrain c(shape);
    EXPECT_FLOAT_EQ(a.heightAt(12.5f, -40), b.heightAt(12.5f, -40));
    EXPECT_NE(a.heightAt(12.5f, -40), c.heightAt(12.5f, -40));
    const Terrain::Grid g = a.sample(10);
    EXPECT_EQ(g.heights.size(), static_cast<std::size_t>(g.columns * g.rows));
    EXPECT_FLOAT_EQ(g.heights[0], a.heightAt(g.originX, g.originZ));
    for (float h : g.heights)
        EXPECT_TRUE(std::isfinite(h));
}

}  // namespace
}  // namespace game
