/*
 * Checks the process-wide log: level filtering, sinks, captures, stderr, the log file with its
 * rotation, and writing from several threads. A message passes from Log to the registered sinks as
 * bare text and to stderr and the file as a stamped line, which parseStamped() takes apart again.
 * Because level, stderr switch and open file are shared by the whole process, the fixture resets
 * them after each test, and spies and captures take part only while they live.
 */
#include "platform/services/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/services/ScratchDir.h"

namespace ew {
namespace {

// Every test program of this folder keeps stderr quiet; tests that check stderr turn it on.
class QuietLog : public ::testing::Environment {
  public:
    void SetUp() override { Log::setStderrEnabled(false); }
};
// Initialising this constant registers the environment before main starts the tests. GoogleTest
// takes ownership of the object, so it must not be deleted here.
const auto* const kQuietLog = ::testing::AddGlobalTestEnvironment(new QuietLog);

struct Received {
    LogLevel level;
    // Owns its text, since the view handed to a sink need not outlive the call.
    std::string message;
    bool operator==(const Received&) const = default;
};

// Records what a sink gets for as long as it lives.
class SinkSpy {
  public:
    SinkSpy()
        : id_(Log::addSink([this](LogLevel level, std::string_view message) {
              got.push_back({level, std::string(message)});
          })) {}
    ~SinkSpy() { Log::removeSink(id_); }
    // Declared before id_, so the list exists before the sink is registered; the destructor
    // removes the sink before the list goes away.
    std::vector<Received> got;

  private:
    Log::SinkId id_;
};

class LogTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Log::setMinLevel(LogLevel::Info);
        Log::setStderrEnabled(false);
        Log::closeFile();
    }
};

struct StampedLine {
    std::string level;
    std::string message;
};

// Splits "yyyy-mm-dd HH:MM:SS.mmm [level] message"; nullopt when the line has another shape.
std::optional<StampedLine> parseStamped(const std::string& line) {
    // In this pattern d stands for any digit and every other character for itself.
    const std::string_view shape = "dddd-dd-dd dd:dd:dd.ddd [";
    // The loop below indexes the line by the pattern's length, so shorter lines must be turned
    // away first.
    if (line.size() < shape.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        // Only the form is checked, not the ranges: a month of 99 would pass.
        if (shape[i] == 'd' ? !digit : line[i] != shape[i]) {
            return std::nullopt;
        }
    }
    // Takes the first closing bracket after the level, so a message that contains "] " itself
    // stays whole.
    const std::size_t close = line.find("] ", shape.size());
    if (close == std::string::npos) {
        return std::nullopt;
    }
    StampedLine out{line.substr(shape.size(), close - shape.size()), line.substr(close + 2)};
    // parseLevel() ignores case, so comparing with the canonical name also rejects a line stamped
    // "[INFO]".
    if (!Log::parseLevel(out.level) || out.level != logLevelName(*Log::parseLevel(out.level))) {
        return std::nullopt;
    }
    return out;
}

TEST_F(LogTest, MinLevelFiltersSinksWhileCaptureSeesEveryLevel) {
    struct Case {
        LogLevel min;
        std::vector<std::string> reachSink;
    };
    const Case cases[] = {
        {LogLevel::Debug, {"d", "i", "w", "e"}},
        {LogLevel::Info, {"i", "w", "e"}},
        {LogLevel::Warning, {"w", "e"}},
        {LogLevel::Error, {"e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(logLevelName(c.min));
        Log::setMinLevel(c.min);
        EXPECT_EQ(Log::minLevel(), c.min);
        SinkSpy spy;
        LogCapture capture;
        Log::debug("d");
        Log::info("i");
        Log::warning("w");
        Log::error("e");
        std::vector<std::string> reached;
        for (const Received& r : spy.got) {
            reached.push_back(r.message);
        }
        EXPECT_EQ(reached, c.reachSink);
        // The capture must hold all four lines whatever the minimum is, so tests can check debug
        // messages without lowering it.
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"d", "i", "w", "e"}));
        EXPECT_EQ(capture.levels(), (std::vector<LogLevel>{LogLevel::Debug, LogLevel::Info,
                                                           LogLevel::Warning, LogLevel::Error}));
    }
}

TEST_F(LogTest, SinksGetTheBareMessageWithItsLevel) {
    SinkSpy first;
    SinkSpy second;
    Log::write(LogLevel::Warning, "Dragon is dead");
    const std::vector<Received> expected = {{LogLevel::Warning, "Dragon is dead"}};
    EXPECT_EQ(first.got, expected);
    EXPECT_EQ(second.got, expected);
}

TEST_F(LogTest, RemovedSinkGetsNothingMore) {
    int calls = 0;
    const Log::SinkId id = Log::addSink([&](LogLevel, std::string_view) { ++calls; });
    const Log::SinkId other = Log::addSink([](LogLevel, std::string_view) {});
    // Ids must differ, or removing one sink could take the other with it.
    EXPECT_NE(id, other);
    Log::info("one");
    Log::removeSink(id);
    Log::info("two");
    Log::removeSink(id);  // twice is harmless
    Log::removeSink(other);
    EXPECT_EQ(calls, 1);
}

TEST_F(LogTest, SinkThatLogsDoesNotSeeItsOwnLines) {
    LogCapture capture;
    int calls = 0;
    const Log::SinkId id = Log::addSink([&](LogLevel, std::string_view message) {
        ++calls;
        // Unless the log keeps a sink from hearing its own messages, this call would recurse
        // without end.
        Log::info("echo of " + std::string(message));
    });
    Log::info("x");
    Log::removeSink(id);
    EXPECT_EQ(calls, 1);
    // Other listeners still get the echo, after the line that caused it.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"x", "echo of x"}));
}

TEST_F(LogTest, SinkMayRemoveItselfWhileBeingCalled) {
    int selfCalls = 0;
    Log::SinkId self = 0;
    // The lambda captures self by reference because the id is known only once addSink() has
    // returned.
    self = Log::addSink([&](LogLevel, std::string_view) {
        ++selfCalls;
        Log::removeSink(self);
    });
    SinkSpy later;  // registered after it, still called in the same dispatch
    Log::info("a");
    Log::info("b");
    EXPECT_EQ(selfCalls, 1);
    // The spy comes after the sink that removes itself. Receiving both "a" and "b" shows that the
    // removal during the first dispatch did not make the log skip the next sink.
    EXPECT_EQ(later.got.size(), 2u);
}

TEST_F(LogTest, StderrLinesCarryTimeAndLevelUnlessDisabled) {
    Log::setStderrEnabled(true);
    ::testing::internal::CaptureStderr();
    Log::warning("low fuel");
    // The fixture leaves the minimum at Info, so this line must not appear.
    Log::debug("not at Info");
    const std::string shown = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(shown.find('\n'), shown.size() - 1) << shown;  // exactly one line
    // Drops the trailing newline, which parseStamped() would otherwise keep as part of the
    // message.
    const auto line = parseStamped(shown.substr(0, shown.size() - 1));
    ASSERT_TRUE(line) << shown;
    EXPECT_EQ(line->level, "warning");
    EXPECT_EQ(line->message, "low fuel");

    Log::setStderrEnabled(false);
    ::testing::internal::CaptureStderr();
    Log::error("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(LogTest, FileIsAppendedWithStampedLinesUntilClosed) {
    test::ScratchDir dir;
    const auto file = dir / "game.log";
    // Content from before the open must survive, which tells appending from truncating.
    test::writeFile(file, "earlier run\n");
    ASSERT_TRUE(Log::openFile(file));
    Log::info("first");
    Log::debug("below the minimum");
    Log::error("second");
    // Closing before reading back makes sure that everything written has reached the file.
    Log::closeFile();
    Log::info("after close");

    std::istringstream in(test::readFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // The earlier line plus the two that qualify; the debug line and the one after closing must be
    // missing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier run");
    const std::pair<std::string, std::string> expected[] = {{"info", "first"}, {"error", "second"}};
    for (int i = 0; i < 2; ++i) {
        // Offset by one to pass over the old line, which carries no stamp.
        const auto line = parseStamped(lines[i + 1]);
        ASSERT_TRUE(line) << lines[i + 1];
        EXPECT_EQ(line->level, expected[i].first);
        EXPECT_EQ(line->message, expected[i].second);
    }
}

TEST_F(LogTest, FileThatCannotBeOpenedIsReportedAndKeepsThePreviousOne) {
    test::ScratchDir dir;
    const auto good = dir / "good.log";
    ASSERT_TRUE(Log::openFile(good));
    // Started after the successful open, so the single error counted below belongs to the failed
    // one.
    LogCapture capture;
    // The parent folder does not exist and openFile() is expected not to create it.
    const auto bad = dir / "missing-folder" / "x.log";
    EXPECT_FALSE(Log::openFile(bad));
    EXPECT_TRUE(capture.containsSubstring(bad.string()));
    EXPECT_EQ(capture.countAtLevel(LogLevel::Error), 1);
    // The failed open must not have closed the earlier file, so this line has to end up in
    // good.log.
    Log::info("still here");
    Log::closeFile();
    EXPECT_NE(test::readFile(good).find("still here"), std::string::npos);
}

// The log stays bounded however long the game runs: a few files of at most the limit each.
TEST_F(LogTest, FilesRotateAtTheirSizeLimitKeepingAFewOldOnes) {
    test::ScratchDir dir;
    const auto file = dir / "game.log";
    test::writeFile(file, std::string(5000, 'o') + "\n");  // an earlier run, already too big
    // At most 4096 bytes per file and two old files beside the current one.
    const LogRotation rotation{4096, 2};
    ASSERT_TRUE(Log::openFile(file, rotation));
    EXPECT_TRUE(std::filesystem::exists(dir / "game.log.1")) << "a big file rotates at open";
    const std::string message(100, 'm');
    // A stamped line here takes up to 136 bytes, so about 30 fit in one file, and the 400 lines of
    // some 54 KB force rotation many times over.
    for (int i = 0; i < 400; ++i) {
        Log::info(message + " " + std::to_string(i));
    }
    Log::closeFile();
    namespace fs = std::filesystem;
    for (const char* name : {"game.log", "game.log.1", "game.log.2"}) {
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        // The 5001 byte file of the earlier run would fail this check, so it must have been pushed
        // out by newer ones.
        EXPECT_LE(fs::file_size(dir / name), 4096u) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "game.log.3"));
    // The newest line is in the current file, and lines are never split between files.
    const std::string current = test::readFile(file);
    // Including the newline in the search proves that the last line was written to its end.
    EXPECT_NE(current.find(message + " 399\n"), std::string::npos);
    std::istringstream in(current);
    for (std::string line; std::getline(in, line);) {
        // A line cut by a rotation would leave a piece without a stamp at the start of a file.
        EXPECT_TRUE(parseStamped(line)) << line;
    }
}

TEST(LogParseLevel, AcceptsTheFourNamesOnly) {
    // Case does not matter, but short forms, trailing spaces and an embedded NUL are refused. The
    // explicit length of 5 keeps that NUL in the view.
    const std::pair<std::string_view, std::optional<LogLevel>> cases[] = {
        {"debug", LogLevel::Debug},
        {"info", LogLevel::Info},
        {"warning", LogLevel::Warning},
        {"error", LogLevel::Error},
        {"WARNING", LogLevel::Warning},
        {"Error", LogLevel::Error},
        {"warn", std::nullopt},
        {"", std::nullopt},
        {"info ", std::nullopt},
        {"verbose", std::nullopt},
        {std::string_view("info\0", 5), std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(Log::parseLevel(name), expected);
    }
}

TEST_F(LogTest, CaptureMatchesExactLinesCountsAndClears) {
    LogCapture capture;
    Log::info("Activate");
    Log::info("Activate");
    Log::warning("in check");
    EXPECT_TRUE(capture.contains("Activate"));
    // contains() compares whole lines, so a prefix is not enough; containsSubstring() is the
    // looser check.
    EXPECT_FALSE(capture.contains("Activ"));
    EXPECT_TRUE(capture.containsSubstring("Activ"));
    EXPECT_EQ(capture.count("Activate"), 2);
    EXPECT_EQ(capture.count("in check"), 1);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "in check"));
    EXPECT_FALSE(capture.contains(LogLevel::Info, "in check"));
    // Clearing empties both lists but leaves the capture attached, so later lines are still
    // recorded.
    capture.clear();
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(capture.levels().empty());
    Log::info("after clear");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"after clear"});
}

TEST_F(LogTest, NestedCapturesEachRecordOnlyWhileAlive) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::info("both");
        // Both captures get the line; the inner one does not take it away from the outer.
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"both"});
    }
    // The inner one is gone; writing must not touch it.
    Log::info("outer only");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"both", "outer only"}));
}

TEST_F(LogTest, WritesFromSeveralThreadsAreEachDeliveredWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    // The spy adds to its list without a lock of its own, so the test relies on the log calling a
    // sink from one thread at a time.
    SinkSpy spy;
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                Log::info("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    // All writers must be done before the lists are read.
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(spy.got.size(), static_cast<std::size_t>(kThreads * kLines));
    ASSERT_EQ(capture.lines().size(), static_cast<std::size_t>(kThreads * kLines));
    // Each thread's lines arrive complete and in its own order.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : capture.lines()) {
        int t = -1;
        int i = -1;
        char rest = 0;
        // The extra %c catches anything after the second number. A result of 2 means both numbers
        // and nothing more, while 3 would show two messages run together.
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d%c", &t, &i, &rest), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++);
    }
}

}  // namespace
}  // namespace ew
