// A play in the window, driven by real X events from xdotool, recorded with --record and replayed
// headless with --replay: the replay must end as the play did, by the summary and by the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"

namespace ew::test {
namespace {

using nlohmann::json;

constexpr int kGroundX = 400, kGroundY = 300;  // open ground, under no control
constexpr int kFireButtonX = 1170, kFireButtonY = 600;

using RecordReplay = WindowFixture;

json lastJsonLine(const std::string& text) {
    std::stringstream in(text);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '{')
            last = line;
    }
    return last.empty() ? json() : json::parse(last, nullptr, false);
}

TEST_F(RecordReplay, AWindowPlayReplaysHeadlessToTheSameEnd) {
    const std::string recording = dir_ + "/play.json";
    ASSERT_NO_FATAL_FAILURE(launch({"--level", "1", "--seconds", "120", "--record", recording}));
    sleepSeconds(1.5);  // the level under way, the fireball launcher ready

    // A tap, the breath switched on and dragged, the back key twice, the window left and back.
    moveTo(kGroundX, kGroundY);
    xdo({"mousedown", "1"});
    sleepSeconds(0.1);
    xdo({"mouseup", "1"});
    ASSERT_TRUE(waitForEvent("fireball"));
    clickAt(kFireButtonX, kFireButtonY);
    sleepSeconds(0.3);
    moveTo(kGroundX, kGroundY);
    xdo({"mousedown", "1"});
    for (int step = 1; step <= 15; ++step) {
        moveTo(kGroundX + 25 * step, kGroundY + 5 * step);
        sleepSeconds(0.04);
    }
    xdo({"mouseup", "1"});
    ASSERT_TRUE(waitForEvent("breath_off"));
    xdo({"windowfocus", "--sync", window_});
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitForEvent("pause_shown"));
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitForEvent("pause_hidden"));
    const CommandResult search = runCommand({"xdotool", "search", "--maxdepth", "0", "--name", ""});
    xdo({"windowfocus", search.out.substr(0, search.out.find('\n'))});
    ASSERT_TRUE(waitForEvent("app_background"));
    xdo({"windowfocus", "--sync", window_});
    ASSERT_TRUE(waitForEvent("app_foreground"));
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitForEvent("pause_hidden", 20, 2));
    sleepSeconds(1.0);
    ASSERT_EQ(game_->stop(20), 0);
    const json played = lastJsonLine(readFile(trace_));
    ASSERT_EQ(played.value("event", ""), "summary");

    // What the recording holds: the real events the window delivered.
    const json doc = json::parse(readFile(recording), nullptr, false);
    ASSERT_TRUE(doc.is_object()) << readFile(recording);
    auto count = [&](const char* type) {
        int n = 0;
        for (const json& e : doc["events"])
            n += e.value("type", "") == type ? 1 : 0;
        return n;
    };
    EXPECT_GE(count("pointer_down"), 3);
    EXPECT_GE(count("pointer_move"), 10);
    EXPECT_EQ(count("key_down"), 3);
    EXPECT_EQ(count("background"), 1);
    EXPECT_EQ(count("foreground"), 1);
    ASSERT_TRUE(doc.contains("summary"));

    const std::string replayTrace = dir_ + "/replay-trace.jsonl";
    const GameRun replayed = runGame(
        {"--replay", recording, "--trace", replayTrace, "--data-dir", dir_ + "/replay"}, 120);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(lastJsonLine(replayed.out), doc["summary"]);
    json again = lastJsonLine(readFile(replayTrace));
    json first = played;
    // The trace's clock is the run's time, which both share; all of it must agree.
    EXPECT_EQ(again, first);
    EXPECT_EQ(played["fireballs"], 1);
    EXPECT_GT(played["breathFrames"].get<long>(), 0);
    EXPECT_EQ(played["backKeyPresses"], 3);
    EXPECT_EQ(played["pauseShown"], 2);
}

}  // namespace
}  // namespace ew::test
