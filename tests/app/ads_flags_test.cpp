// The ads and remote-values flags of the executable, run as a player would start it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/CommandLine.h"
#include "platform/remote/ConfigServer.h"
#include "support/RunGame.h"

namespace app {
namespace {

using ew::test::runGame;

TEST(AdsFlags, UsageErrorsNameTheFlag) {
    struct Case {
        std::vector<const char*> args;
        const char* named;
    };
    // A flag with its value left out, a flag with an empty value, and two URLs whose schemes, ftp
    // and file, are refused.
    const Case cases[] = {
        {{"emberwing", "--ads-sim"}, "--ads-sim"},
        {{"emberwing", "--ads-trace", ""}, "--ads-trace"},
        {{"emberwing", "--remote-config-url", "ftp://x/y"}, "--remote-config-url"},
        {{"emberwing", "--remote-config-url", "file:///etc/passwd"}, "--remote-config-url"},
    };
    for (const Case& c : cases) {
        auto r = parseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        ASSERT_TRUE(std::holds_alternative<UsageError>(r)) << c.named;
        EXPECT_NE(std::get<UsageError>(r).message.find(c.named), std::string::npos);
    }
    const char* ok[] = {"emberwing",
                        "--ads-sim",
                        "a.json",
                        "--ads-trace",
                        "t.jsonl",
                        "--remote-config-url",
                        "https://config.example/values"};
    // 7 is the number of entries in `ok`: the program name and three flags with a value each. It
    // has to change along with the array.
    auto r = parseCommandLine(7, ok);
    ASSERT_TRUE(std::holds_alternative<Options>(r));
    EXPECT_EQ(std::get<Options>(r).remoteConfigUrl, "https://config.example/values");
}

// Runs the game's executable in a temporary folder made for each test. The folder holds the input
// files and also serves as the data folder, so no saved state passes from one test to the next.
class AdsRun : public ::testing::Test {
  protected:
    void SetUp() override { dir = ew::test::makeTempDir("ads_run"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const char* name, const std::string& text) {
        const std::string path = dir + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the game is started on it.
        std::ofstream(path) << text;
        return path;
    }
    std::string dir;
};

TEST_F(AdsRun, ABadSimulationEntryExitsTwoNamingIt) {
    const std::string sim = file("ads.json", R"({"fill_rate": 3})");
    const auto r = runGame({"--headless", "--frames", "10", "--data-dir", dir, "--ads-sim", sim});
    // The run must stop over the entry rather than go on with a default, and the message must name
    // both the entry and the file.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("fill_rate"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ads.json"), std::string::npos) << r.err;
}

TEST_F(AdsRun, TheTraceRecordsTheStartUpLoadsAndFailingIds) {
    const std::string sim =
        file("ads.json", R"({"failing_ids": ["emberwing-interstitial-1"], "seed": 3})");
    const std::string trace = dir + "/ads.jsonl";
    // 240 frames are 4 s of game time at 1/60 s each, which covers the failed load and the one
    // after it.
    const auto r = runGame({"--headless", "--level", "1", "--frames", "240", "--data-dir", dir,
                            "--ads-sim", sim, "--ads-trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(trace);
    std::vector<std::string> tried;
    std::string line;
    // The trace holds one JSON object per line, so each line is parsed by itself.
    while (std::getline(in, line)) {
        const auto e = nlohmann::json::parse(line);
        if (e["event"] == "load" && e["format"] == "interstitial")
            tried.push_back(e["id"]);
    }
    // The first id fails, so the second is tried; that one loads, and the search ends there.
    EXPECT_EQ(tried,
              (std::vector<std::string>{"emberwing-interstitial-1", "emberwing-interstitial-2"}));
}

// The worker thread never holds the game up: quitting mid-fetch ends the run at once. The run
// is long enough (a fraction of a second) for the worker to open libcurl and send its request,
// so the quit mostly comes while the reply is awaited; on a starved machine it may come while
// libcurl is still opening, which must not hold the exit up either.
TEST_F(AdsRun, QuittingDuringASlowFetchExitsAtOnce) {
    ew::test::ConfigServer server;
    server.reply(200, R"({"AdDelay": 5})", 20.0);
    const auto start = std::chrono::steady_clock::now();
    const auto r = runGame({"--headless", "--level", "1", "--frames", "30000", "--data-dir", dir,
                            "--remote-config-url", server.url()});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(seconds, 5.0);
    // A busy server may read the request only after the game has gone.
    int seen = server.requests();
    for (int i = 0; i < 20 && seen == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = server.requests();
    }
    EXPECT_LE(seen, 1);
}

}  // namespace
}  // namespace app
