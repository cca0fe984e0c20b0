// The drawing's pace in the game's --trace, as tools/bench-window reads it: the first frame
// that drew the world on the steady clock, then one line per second or more of drawn frames.
// Only a window draws: a headless trace has neither.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GameWindow.h"

namespace ew::test {
namespace {

using nlohmann::json;

// Seconds since the steady clock's epoch as a double, the same scale as the trace's mono field, so
// readings from this process and the game's can be compared.
double monotonicNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the trace as one JSON object per line and keeps the matching events in file order; no
// match gives an empty vector.
std::vector<json> eventsOf(const std::string& file, const std::string& name) {
    std::vector<json> out;
    std::stringstream in(readFile(file));
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a malformed line, such as one cut short, comes back as a
        // discarded value and is skipped.
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("event", "") == name)
            out.push_back(std::move(j));
    }
    return out;
}

class TraceDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir("trace-drawing");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // A failed test keeps its directory, so the trace can still be read afterwards.
        if (!dir_.empty() && !HasFailure())
            std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(TraceDrawing, TheWindowRecordsTheFirstDrawnFrameAndTheFrameRate) {
    if (!VirtualDisplay::available())
        GTEST_SKIP() << "Xvfb is not installed";
    std::string why;
    const auto display = VirtualDisplay::start(&why);
    ASSERT_NE(display, nullptr) << why;
    const std::string trace = dir_ + "/trace.jsonl";
    // This reading and the one after the run bracket the game's whole life, so the first frame's
    // time must fall strictly between them.
    const double launched = monotonicNow();
    const GameRun run =
        runGame({"--level", "1", "--seconds", "2.5", "--trace", trace, "--data-dir", dir_});
    const double ended = monotonicNow();
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::vector<json> first = eventsOf(trace, "first_frame");
    ASSERT_EQ(first.size(), 1u) << readFile(trace);
    EXPECT_EQ(first[0]["frame"], 1) << "the level draws its world from the first frame";
    EXPECT_GT(first[0]["objects"].get<int>(), 0);
    const double mono = first[0]["mono"].get<double>();
    EXPECT_GT(mono, launched) << "the steady clock of the game is the system's monotonic one";
    EXPECT_LT(mono, ended);

    const std::vector<json> rates = eventsOf(trace, "fps");
    ASSERT_FALSE(rates.empty()) << readFile(trace);
    // Starts at the first drawn frame, so the first rate line must come from frame 2 or later, and
    // each further one from a later frame.
    long lastFrame = 1;
    for (const json& r : rates) {
        SCOPED_TRACE(r.dump());
        const double fps = r["fps"].get<double>();
        // At 50 fps the average frame takes 20 ms, so the slowest takes at least 20 and the
        // product below reaches 1000; 999 leaves room for rounding.
        EXPECT_GT(fps, 0);
        // No window runs slower on average than its slowest frame.
        EXPECT_GE(fps * r["slowest_ms"].get<double>(), 999.0);
        EXPECT_EQ(r["part"], 0);
        EXPECT_GT(r["frame"].get<long>(), lastFrame);
        lastFrame = r["frame"].get<long>();
    }
}

TEST_F(TraceDrawing, AHeadlessTraceHasNoDrawingEvents) {
    const std::string trace = dir_ + "/trace.jsonl";
    const GameRun run = runGame(
        {"--headless", "--level", "1", "--frames", "120", "--trace", trace, "--data-dir", dir_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Proves the trace was written and parsed; without it, the two checks for absent events would
    // also pass on an empty trace.
    EXPECT_FALSE(eventsOf(trace, "scene").empty()) << readFile(trace);
    EXPECT_TRUE(eventsOf(trace, "first_frame").empty());
    EXPECT_TRUE(eventsOf(trace, "fps").empty());
}

}  // namespace
}  // namespace ew::test
