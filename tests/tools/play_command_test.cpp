// The README's play command, run as a player runs it: tools/play from a checkout whose release
// build is already there. A wrong path to the executable in the script fails here, not on a
// player's fresh clone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/RunGame.h"
#include "window/GameWindow.h"

namespace ew::test {
namespace {

namespace fs = std::filesystem;

class PlayCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("EW_SOURCE_DIR");
        const char* build = std::getenv("EW_BUILD_DIR");
        ASSERT_NE(source, nullptr);
        ASSERT_NE(build, nullptr);
        dir_ = makeTempDir("play");
        ASSERT_FALSE(dir_.empty());
        // A checkout of its own: the tools copied, the built tree where the release preset
        // puts it.
        fs::copy(fs::path(source) / "tools", fs::path(dir_) / "tools", fs::copy_options::recursive);
        fs::create_directories(fs::path(dir_) / "build");
        fs::create_directory_symlink(fs::absolute(build), fs::path(dir_) / "build" / "release");
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    CommandResult play(std::vector<std::string> args) {
        args.insert(args.begin(), {"env", "EW_PLAY_NO_BUILD=1", dir_ + "/tools/play"});
        return runCommand(args, 120);
    }

    std::string dir_;
};

TEST_F(PlayCommand, StartsTheBuiltGame) {
    const CommandResult help = play({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.out;
    EXPECT_NE(help.out.find("Usage: emberwing"), std::string::npos) << help.out;

    // The smoke run of .ci/run, through the same script; the game's own exit status comes back.
    const std::string data = dir_ + "/data";
    const CommandResult smoke = play({"--headless", "--frames", "10", "--data-dir", data});
    EXPECT_EQ(smoke.exitCode, 0) << smoke.out;
    const CommandResult bad = play({"--frames", "ten"});
    EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
}  // namespace ew::test
