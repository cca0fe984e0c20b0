// --record and --replay of the real executable, headless: a bot's play recorded and replayed to
// the same end, and damaged or outdated recordings refused with a message and status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Recording.h"
#include "platform/store/SettingsStore.h"
#include "support/RunGame.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the whole file in binary mode, so no byte changes on the way. A file that can't be opened
// gives an empty string, not an error.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the text is written out before a
// caller starts the game on the file. Older content is dropped, not appended to.
void spill(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The last line of the output that holds a JSON object.
json lastJson(const std::string& out) {
    std::istringstream lines(out);
    std::string line, last;
    while (std::getline(lines, line)) {
        // Lines that do not begin with a brace are passed over, so the object must stand on one
        // line of its own.
        if (!line.empty() && line.front() == '{')
            last = line;
    }
    // Output without such a line gives a null value, which SetUp takes as "no recording". Parsing
    // runs with exceptions off, so a malformed line does not throw here.
    return last.empty() ? json() : json::parse(last, nullptr, false);
}

// One recording of the bot's play is made for the whole suite, since it takes a full run of the
// game. The tests share it through the static members, so they must only read bot.json and do
// their damage in copies.
class Recordings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = ew::test::makeTempDir("record");
        // A failed assertion in here ends only this function. botSummary_ then stays null and
        // SetUp skips each test of the suite.
        ASSERT_FALSE(dir_.empty());
        {
            // A player with progress: the recording carries it, and the replay starts from it.
            auto store = ew::SettingsStore::open(dir_ / "d");
            // One setting of each kind: whole number, text and float. The store goes out of scope
            // with this block, before the game starts on the same directory.
            store->setInt("coins", 123);
            store->setString("israted", "yes");
            store->setFloat("musicVolume", 0.25f);
        }
        // The bot plays level 2 to its end, recorded.
        const auto run = ew::test::runGame({"--headless", "--autoplay", "--level", "2", "--record",
                                            recording(), "--data-dir", dir_ / "d"},
                                           240);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        botSummary_ = lastJson(run.out);
    }
    static void TearDownTestSuite() {
        // If no directory was made, dir_ is empty and there is nothing to remove.
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    void SetUp() override {
        if (botSummary_.is_null())
            GTEST_SKIP() << "no recording";
    }
    static std::string recording() { return (dir_ / "bot.json").string(); }
    // Runs on the data directory "r", not the "d" of the recorded play, so coins and settings can
    // reach the replay only through the recording.
    static ew::test::GameRun replay(const std::string& file) {
        return ew::test::runGame({"--replay", file, "--data-dir", (dir_ / "r").string()}, 240);
    }

    static inline fs::path dir_;
    static inline json botSummary_;
};

TEST_F(Recordings, AReplayEndsAsTheRecordedPlay) {
    const json doc = json::parse(slurp(recording()));
    EXPECT_EQ(doc["emberwing_recording"], 1);
    EXPECT_EQ(doc["level"], 2);
    // The recording holds one step entry for each frame.
    EXPECT_EQ(doc["frames"].get<std::size_t>(), doc["steps"].size());
    ASSERT_FALSE(doc["events"].empty()) << "the bot's fingers were not recorded";
    EXPECT_EQ(doc["events"][0]["type"], "screen");
    const json settings = doc["settings"];
    // Compares whole entries, so one with an extra or missing field does not match. The place in
    // the list does not matter.
    auto has = [&](const json& entry) {
        return std::find(settings.begin(), settings.end(), entry) != settings.end();
    };
    EXPECT_TRUE(has({{"key", "coins"}, {"int", 123}})) << settings;
    EXPECT_TRUE(has({{"key", "israted"}, {"text", "yes"}})) << settings;
    // 0.25 has an exact binary form, so the float written by the store equals the double compared
    // here.
    EXPECT_TRUE(has({{"key", "musicVolume"}, {"float", 0.25}})) << settings;
    EXPECT_EQ(doc["summary"]["outcome"], "complete") << doc["summary"];
    // The summary in the file is held against the one the bot's run printed, which ties the
    // recording to that run before it is replayed.
    EXPECT_EQ(doc["summary"]["coins"], botSummary_["coins"]);
    EXPECT_EQ(doc["summary"]["xp"], botSummary_["xp"]);

    const auto replayed = replay(recording());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const json summary = lastJson(replayed.out);
    // The whole object must match, not just single fields, so any drift during the replay that
    // reaches the summary shows up.
    EXPECT_EQ(summary, doc["summary"]);
    // The replay left the player's saved progress alone.
    EXPECT_FALSE(fs::exists(dir_ / "r" / "settings.db"));
}

TEST_F(Recordings, DamagedRecordingsAreRefusedNamingTheProblem) {
    const std::string good = slurp(recording());
    const json doc = json::parse(good);
    // Changes a fresh copy of the parsed recording and returns it as text. Each such case
    // therefore differs from a good recording in one point only, and the refusal can be put down
    // to that point.
    auto edited = [&](auto change) {
        json d = doc;
        change(d);
        return d.dump();
    };
    const struct {
        const char* name;
        std::string text;
        // A part of the error output that must appear. The first two cases expect just the file's
        // name.
        const char* mentions;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "bad.json"},
        {"empty", "", "bad.json"},
        {"steps cut short", edited([](json& d) { d["steps"].erase(d["steps"].size() - 1); }),
         "truncated"},
        {"wrong version", edited([](json& d) { d["emberwing_recording"] = 7; }),
         "version 7 is not one this build reads"},
        {"not a recording", "[]", "not a recording"},
        {"level hash mismatch", edited([](json& d) { d["levels_hash"] = "0123456789abcdef"; }),
         "recorded with other level data"},
        {"frames out of order", edited([](json& d) {
             // Repeats the last event with frame 0, which puts it behind events of later frames.
             json& ev = d["events"];
             ev.push_back(ev.back());
             ev.back()["frame"] = 0;
         }),
         "events must be in frame order"},
        {"frame past the end",
         edited([](json& d) { d["events"].back()["frame"] = d["frames"].get<long>() + 5; }),
         "past the last frame"},
        {"a step that is no frame time", edited([](json& d) { d["steps"][3] = -1; }), "steps[3]"},
        {"an unknown event", edited([](json& d) { d["events"].back()["type"] = "teleport"; }),
         "unknown type 'teleport'"},
        {"a setting of no kind", edited([](json& d) {
             // The entry has a key but no value under any of the three kinds.
             d["settings"].push_back({{"key", "x"}});
         }),
         "expected one of int, float or text"},
    };
    // Each case overwrites this same file.
    const fs::path bad = dir_ / "bad.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spill(bad, c.text);
        const auto run = replay(bad.string());
        // EXPECT rather than ASSERT, so one failing case does not hide those after it; the trace
        // gives its name.
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    }
}

// A recording made before a level file changed is refused, not replayed into another play.
TEST_F(Recordings, ARecordingOfOlderLevelDataIsRefused) {
    // The test works on a copy of the assets, so the edit below never touches the source tree.
    const char* source = std::getenv("EW_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path assets = dir_ / "assets";
    fs::copy(fs::path(source) / "assets", assets, fs::copy_options::recursive);
    // The game processes started below inherit this variable. From here to unsetenv the test
    // itself uses only EXPECT, so a failed check does not return early and leave the variable set
    // for later tests.
    ASSERT_EQ(setenv("EW_ASSETS", assets.c_str(), 1), 0);
    const std::string file = (dir_ / "old.json").string();
    const auto recorded =
        ew::test::runGame({"--headless", "--level", "3", "--frames", "30", "--record", file,
                           "--data-dir", (dir_ / "d3").string()});
    EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
    // The control run: with the data unchanged the recording is accepted, so the refusal below
    // comes from the edit.
    EXPECT_EQ(replay(file).exitCode, 0) << "the same data replays";

    // The level file is edited afterwards (a tuning change).
    const fs::path level = assets / "levels" / "level3.json";
    // A newline at the end leaves the meaning of the JSON as it was, yet the recording must be
    // refused. The comparison therefore has to go by the file's contents, not by its parsed
    // values.
    spill(level, slurp(level) + "\n");
    const auto refused = replay(file);
    unsetenv("EW_ASSETS");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("recorded with other level data"), std::string::npos) << refused.err;
}

TEST(RecordedSettings, ASnapshotRestoresEveryKindIntoAFreshStore) {
    auto from = ew::SettingsStore::openInMemory();
    from->setInt("coins", -7);
    from->setFloat("volume", 0.3f);
    from->setString("name", "a \"quoted\" name");
    // The snapshot must hold exactly the three settings written above, one of each kind.
    const std::vector<SavedSetting> snapshot = snapshotSettings(*from);
    ASSERT_EQ(snapshot.size(), 3u);
    auto to = ew::SettingsStore::openInMemory();
    restoreSettings(snapshot, *to);
    EXPECT_EQ(to->getInt("coins"), -7);
    // 0.3 has no exact binary form, so plain equality demands that the very same float comes back,
    // not one rounded through text.
    EXPECT_EQ(to->getFloat("volume"), 0.3f);
    EXPECT_EQ(to->getString("name"), "a \"quoted\" name");
}

}  // namespace
}  // namespace app
