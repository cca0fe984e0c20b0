// The log at its default level is for players and support: a whole bot play writes a few lines
// about what happened, not a line per frame or per hit. The debug level still has them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/RunGame.h"

namespace app {
namespace {

int countLines(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// Lines written every frame, hit or check: debugging detail.
const char* const kChatter[] = {
    "] in check", "] name: ", "] current: ", "] Max: ", "] Damage Called", "] tag: "};

TEST(LogLevels, DefaultLevelKeepsPerFrameLinesOut) {
    const std::string dir = ew::test::makeTempDir("quiet");
    // Flight with fireballs, breath and hits, the part change and a stretch on the ground.
    const auto run = ew::test::runGame(
        {"--headless", "--autoplay", "--level", "1", "--seconds", "125", "--data-dir", dir}, 120);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* chatter : kChatter)
        EXPECT_EQ(countLines(run.err, chatter), 0) << chatter;
    EXPECT_LT(countLines(run.err, "[info]"), 30) << run.err;
}

TEST(LogLevels, DebugLevelStillHasThem) {
    const std::string dir = ew::test::makeTempDir("chatty");
    const auto run = ew::test::runGame({"--headless", "--autoplay", "--level", "1", "--seconds",
                                        "40", "--log-level", "debug", "--data-dir", dir},
                                       120);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(countLines(run.err, "[debug] in check"), 10);
    EXPECT_GT(countLines(run.err, "[debug] name: TDCamera"), 0);
    EXPECT_GT(countLines(run.err, "[debug] Max: "), 0);
}

}  // namespace
}  // namespace app
