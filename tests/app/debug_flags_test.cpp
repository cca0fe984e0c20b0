// The debugging flags of the executable: --start-part skips the flight, --trace records what
// the level made of the input. Headless runs with scripted input, so every step is exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/CommandLine.h"
#include "support/RunGame.h"

namespace app {
namespace {

using nlohmann::json;

// No level count is passed here, so the parser's default for that argument applies; none of these
// cases uses --level.
std::variant<Options, UsageError> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "emberwing");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(DebugFlags, ParseAndRejectNamingTheValue) {
    // The empty argument list pins the defaults: the flight part and an empty trace path.
    const struct {
        std::vector<const char*> args;
        StartPart part;
        const char* trace;
    } good[] = {
        {{}, StartPart::Flight, ""},
        {{"--start-part", "flight"}, StartPart::Flight, ""},
        {{"--start-part", "ground", "--trace", "t.jsonl"}, StartPart::Ground, "t.jsonl"},
    };
    for (const auto& c : good) {
        auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<UsageError>(r).message;
        EXPECT_EQ(std::get<Options>(r).startPart, c.part);
        EXPECT_EQ(std::get<Options>(r).traceFile, c.trace);
    }
    // "Ground" is refused although "ground" is accepted, so part names are case-sensitive. An
    // empty trace path is an error when given explicitly, even though the empty string is also the
    // value of an unset option.
    const struct {
        std::vector<const char*> args;
        const char* mentions;
    } bad[] = {
        {{"--start-part"}, "--start-part"},     {{"--start-part", "sky"}, "sky"},
        {{"--start-part", "Ground"}, "Ground"}, {{"--trace"}, "--trace"},
        {{"--trace", ""}, "--trace"},
    };
    for (const auto& c : bad) {
        auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(r)) << c.args.size();
        EXPECT_NE(std::get<UsageError>(r).message.find(c.mentions), std::string::npos)
            << std::get<UsageError>(r).message;
    }
}

// Gives a test its own temporary folder, runs the game with its trace going there, and reads the
// trace back. The usual order is write() for scripted input, run(), then lines() and find().
class TracedRun : public ::testing::Test {
  protected:
    // A fatal failure here makes the framework skip the test body, so no run starts without a
    // folder.
    void SetUp() override {
        dir_ = ew::test::makeTempDir("trace");
        ASSERT_FALSE(dir_.empty());
        trace_ = dir_ + "/trace.jsonl";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is handed to the game.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Runs within one test share the same trace path. A second run has to replace the earlier
    // trace, or its lines would be mixed with old events.
    ew::test::GameRun run(std::vector<std::string> args) const {
        std::vector<std::string> all{"--headless", "--level", "1",   "--data-dir",
                                     dir_,         "--trace", trace_};
        all.insert(all.end(), args.begin(), args.end());
        return ew::test::runGame(all);
    }
    // The trace holds one JSON value per line. A malformed line makes json::parse throw and fails
    // the test; a file that cannot be opened gives an empty vector.
    std::vector<json> lines() const {
        std::vector<json> out;
        std::ifstream in(trace_);
        std::string line;
        while (std::getline(in, line))
            out.push_back(json::parse(line));
        return out;
    }
    // Returns the first match as a pointer into the caller's vector, so keep that vector alive
    // while using it. Passing a temporary is fine only for a comparison with nullptr in the same
    // expression. Lines without an "event" key count as having an empty one.
    static const json* find(const std::vector<json>& lines, const std::string& event) {
        for (const json& j : lines) {
            if (j.value("event", "") == event)
                return &j;
        }
        return nullptr;
    }

    std::string dir_, trace_;
};

TEST_F(TracedRun, CountsFireballsBreathBackKeyAndPause) {
    // A tap; the fire button, then a drag; Escape twice (open, close), then once more (open).
    const std::string input = write("input.json", R"([
        {"t": 1.0, "type": "pointer_down", "x": 400, "y": 300},
        {"t": 1.1, "type": "pointer_up", "x": 400, "y": 300},
        {"t": 2.0, "type": "click", "name": "FireButton"},
        {"t": 2.2, "type": "pointer_down", "x": 400, "y": 300},
        {"t": 2.3, "type": "pointer_move", "x": 500, "y": 300},
        {"t": 2.4, "type": "pointer_move", "x": 600, "y": 320},
        {"t": 3.0, "type": "pointer_up", "x": 600, "y": 320},
        {"t": 3.5, "type": "key_down", "key": "escape"},
        {"t": 3.6, "type": "key_up", "key": "escape"},
        {"t": 3.8, "type": "key_down", "key": "escape"},
        {"t": 3.9, "type": "key_up", "key": "escape"},
        {"t": 4.1, "type": "key_down", "key": "escape"},
        {"t": 4.2, "type": "key_up", "key": "escape"}
    ])");
    // The run ends 0.3 s after the last key event at 4.2. At 60 frames a second, 4.5 s makes the
    // 270 frames expected in the summary.
    const auto r = run({"--input", input, "--seconds", "4.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> l = lines();
    ASSERT_FALSE(l.empty());

    // The summary has to be the last line of the trace, which is also how the other test reads the
    // final level part.
    const json& summary = l.back();
    ASSERT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["frames"], 270);
    EXPECT_EQ(summary["fireballs"], 1) << "one tap, and a drag that must not shoot";
    EXPECT_EQ(summary["backKeyPresses"], 3);
    // Three presses open, close and open the pause again: two showings, with the panel still open
    // at the end.
    EXPECT_EQ(summary["pauseShown"], 2);
    EXPECT_EQ(summary["pauseOpen"], true);
    EXPECT_EQ(summary["levelPart"], 0);

    const json* fireball = find(l, "fireball");
    ASSERT_NE(fireball, nullptr);
    EXPECT_NEAR((*fireball)["time"].get<double>(), 1.1, 0.1) << "shot on the release";
    // The breath aims from the first drag until the finger lifts, following it.
    const json* on = find(l, "breath_on");
    const json* off = find(l, "breath_off");
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    // The tolerance is narrow enough to tell the first move at 2.3 from the press at 2.2, so a
    // breath that began on the press would fail.
    EXPECT_NEAR((*on)["time"].get<double>(), 2.3, 0.05);
    EXPECT_NEAR((*off)["time"].get<double>(), 3.0, 0.05);
    // There is one breath in the run, so the summary's total equals the count in its closing
    // event. From 2.3 to 3.0 is 0.7 s, about 42 frames, which leaves room above the limit of 30.
    EXPECT_EQ(summary["breathFrames"], (*off)["frames"]);
    EXPECT_GT((*off)["frames"].get<long>(), 30);
    // The pointer went from (500, 300) to (600, 320) during the breath, so equal aims would mean
    // it did not follow.
    EXPECT_NE((*on)["aim"], (*off)["aim"]);
}

TEST_F(TracedRun, StartPartGroundSwitchesAfterTheFirstFrame) {
    const auto r = run({"--start-part", "ground", "--frames", "30"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> l = lines();
    const json* part = find(l, "part");
    ASSERT_NE(part, nullptr);
    // Part 1 is the ground and part 0 the flight, as in the summary's levelPart.
    EXPECT_EQ((*part)["part"], 1);
    EXPECT_EQ((*part)["frame"], 2) << "the first frame after the level set itself up";
    EXPECT_EQ(l.back()["levelPart"], 1);

    // Without the flag the run stays in the flight.
    ASSERT_EQ(run({"--frames", "30"}).exitCode, 0);
    EXPECT_EQ(find(lines(), "part"), nullptr);
    EXPECT_EQ(lines().back()["levelPart"], 0);
}

TEST_F(TracedRun, AnUnwritableTraceIsARuntimeError) {
    // Calls runGame directly because run() already passes a --trace of its own.
    const auto r = ew::test::runGame({"--headless", "--frames", "1", "--data-dir", dir_, "--trace",
                                      dir_ + "/no/such/folder/t.jsonl"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("trace"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace app
