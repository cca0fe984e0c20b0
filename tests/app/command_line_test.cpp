/*
 * Checks how command-line arguments become either an Options or a UsageError, and what the built
 * program does with them. The first three tests call parseCommandLine in-process and look at which
 * alternative of the returned variant they got. The last one starts the executable through runGame
 * and judges it by exit code, printed text and the settings file it leaves. Refusals are matched
 * by a fragment of their message, so the wording around that fragment may change freely.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CommandLine.h"
#include "support/RunGame.h"

namespace app {
namespace {

// The vector is taken by value because the program name has to go in front, as argv[0]. The 5 is
// the number of levels the parser may accept, which is why "--level 6" is among the refused cases
// below.
std::variant<Options, UsageError> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "emberwing");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), 5);
}

TEST(CommandLine, AcceptsEveryFlag) {
    auto r = parse({"--headless", "--scene", "GamePlayTPS", "--level",      "3",
                    "--frames",   "10",      "--dt",        "0.02",         "--data-dir",
                    "/tmp/x",     "--input", "in.json",     "--screenshot", "a.png",
                    "--at-frame", "5",       "--log-level", "warning",      "--autoplay"});
    // The streamed message is evaluated only when the assertion fails, so std::get<UsageError> is
    // not reached while the variant holds Options and cannot throw then.
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<UsageError>(r).message;
    const Options& o = std::get<Options>(r);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.scene, "GamePlayTPS");
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.frames, 10);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.atFrame, 5);
    EXPECT_EQ(o.logLevel, ew::LogLevel::Warning);

    auto t = parse({"--local-time", "2025-03-06T09:00:00"});
    ASSERT_TRUE(std::holds_alternative<Options>(t));
    // The parentheses around the DateTime keep the commas in its braces from being read as further
    // macro arguments.
    EXPECT_EQ(std::get<Options>(t).localTime, (ew::DateTime{2025, 3, 6, 9, 0, 0}));
}

TEST(CommandLine, RejectsBadInputNamingIt) {
    // Each row pairs arguments with text the message must contain. Two rows put --at-frame beyond
    // --frames with the flags in opposite orders (20 after 10, 11 after 10), so the comparison
    // cannot depend on which flag was read first.
    const struct {
        std::vector<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-1"}, "-1"},
        {{"--level", "0"}, "--level"},
        {{"--level", "6"}, "6"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "nan"}, "nan"},
        {{"--seconds", "inf"}, "inf"},
        {{"--log-level", "loud"}, "loud"},
        {{"--local-time", "06/03/2025 09:00"}, "--local-time"},
        {{"--local-time", "2025-02-30T09:00:00"}, "2025-02-30T09:00:00"},
        {{"--local-time"}, "--local-time"},
        {{"--frames", "3", "--seconds", "1"}, "not both"},
        {{"--at-frame", "3"}, "--screenshot"},
        {{"--screenshot", "a.png", "--frames", "10", "--at-frame", "20"},
         "--at-frame 20 comes after --frames 10"},
        {{"--at-frame", "11", "--frames", "10", "--screenshot", "a.png"},
         "--at-frame 11 comes after --frames 10"},
        {{"--screenshot", "a.png", "--frames", "59"},
         "--at-frame 60 (the default) comes after --frames 59"},
        {{"--record"}, "--record"},
        {{"--replay", ""}, "--replay"},
        {{"--replay", "r.json", "--level", "2"}, "drop --level"},
        {{"--replay", "r.json", "--input", "in.json"}, "drop --input"},
        {{"--replay", "r.json", "--dt", "0.02"}, "drop --dt"},
        {{"--replay", "r.json", "--record", "s.json"}, "drop --record"},
        {{"--replay", "r.json", "--autoplay"}, "drop --autoplay"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(r)) << c.args[0];
        EXPECT_NE(std::get<UsageError>(r).message.find(c.mentions), std::string::npos)
            << std::get<UsageError>(r).message;
    }
}

// The upper bound is the third argument: with 3 levels, 3 is accepted and 4 is refused with the
// range spelled out, while nullopt lets the same 4 through.
TEST(CommandLine, LevelRangeFollowsTheLevelsThereAre) {
    const char* three[] = {"emberwing", "--level", "3"};
    const char* four[] = {"emberwing", "--level", "4"};
    auto ok = parseCommandLine(3, three, 3);
    ASSERT_TRUE(std::holds_alternative<Options>(ok));
    EXPECT_EQ(std::get<Options>(ok).level, 3);
    auto over = parseCommandLine(3, four, 3);
    ASSERT_TRUE(std::holds_alternative<UsageError>(over));
    EXPECT_NE(std::get<UsageError>(over).message.find("from 1 to 3"), std::string::npos)
        << std::get<UsageError>(over).message;
    // Without the game's data the run reports that itself; the flag is only checked for form.
    auto unknown = parseCommandLine(3, four, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<Options>(unknown));
    EXPECT_EQ(std::get<Options>(unknown).level, 4);
}

TEST(Executable, HeadlessRunAndUsageErrors) {
    const std::string dir = ew::test::makeTempDir("cli");
    // The data folder starts out as a fresh temporary one, so finding settings.db in it shows that
    // this run made the file there.
    auto ok = ew::test::runGame({"--headless", "--frames", "10", "--data-dir", dir});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "settings.db"));

    // Exit code 2 stands for arguments the program refuses; the reason goes to the error stream,
    // whereas the help text below goes to standard output with code 0.
    auto bad = ew::test::runGame({"--frobnicate"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos) << bad.err;

    auto help = ew::test::runGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);

    // Files that cannot be used: a folder for the input, a trace that cannot be written.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string mentions;
    } files[] = {
        {{"--input", dir}, 2, dir + ": is a folder"},
        {{"--trace", "/dev/full"}, 1, "cannot write the trace /dev/full"},
        {{"--trace", dir + "/no/such/folder/trace.jsonl"}, 1, "cannot write the trace"},
    };
    // An unusable input file counts as a usage error (2), a failed trace as a runtime error (1).
    // /dev/full can be opened but refuses writes, so it covers a failing write; the missing folder
    // covers a failing open.
    for (const auto& f : files) {
        std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir", dir};
        args.insert(args.end(), f.args.begin(), f.args.end());
        auto run = ew::test::runGame(args);
        EXPECT_EQ(run.exitCode, f.exitCode) << f.mentions << ": " << run.err;
        EXPECT_NE(run.err.find(f.mentions), std::string::npos) << run.err;
    }

    // A scene name is refused like a bad flag, with code 2 and the name in the message.
    auto scene = ew::test::runGame({"--headless", "--scene", "Nowhere", "--data-dir", dir});
    EXPECT_EQ(scene.exitCode, 2);
    EXPECT_NE(scene.err.find("Nowhere"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
