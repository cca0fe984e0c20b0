// A kill at every write: the game plays a level under strace, which kills it at its N-th file
// write (pwrite64), for every N from 1 to the number of writes that run makes. After each kill
// the settings file must be sound and must hold, for the level's end, all of its keys or none:
// no key goes backwards and no half of a level end is ever seen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/RunGame.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int>;

// The keys a level end writes, in one batch.
const char* const kLevelEndKeys[] = {"coins",     "XP",           "unlockedlevels",
                                     "currentXP", "currentLevel", "MaxLevelCap"};

const Values kBefore = {{"coins", 30},     {"XP", 10},          {"unlockedlevels", 1},
                        {"currentXP", 10}, {"currentLevel", 1}, {"MaxLevelCap", 100}};

bool haveStrace() {
    return ew::test::runProgram({"strace", "-V"}, 10).exitCode == 0;
}

void seed(const fs::path& dir) {
    fs::create_directories(dir);
    auto store = ew::SettingsStore::open(dir);
    for (const auto& [key, value] : kBefore)
        store->setInt(key, value);
}

std::vector<std::string> levelRun(const fs::path& dir) {
    return {ew::test::gameBinary(), "--headless", "--level",   "1",
            "--autoplay",           "--data-dir", dir.string()};
}

Values read(const fs::path& dir, std::string& problem) {
    ew::LogCapture capture;
    auto store = ew::SettingsStore::open(dir);
    Values v;
    for (const char* key : kLevelEndKeys)
        v[key] = store->getInt(key, -1);
    if (store->inMemory())
        problem = "the store could not open the file";
    else if (store->integrityCheck() != "ok")
        problem = "integrity check: " + store->integrityCheck();
    else if (!capture.lines().empty())
        problem = "opening logged: " + capture.lines().front();
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find("damaged") != std::string::npos)
            problem = "moved aside: " + entry.path().filename().string();
    }
    return v;
}

std::string describe(const Values& v) {
    std::ostringstream s;
    for (const auto& [key, value] : v)
        s << key << "=" << value << " ";
    return s.str();
}

TEST(KillAtEveryWrite, ALevelEndIsSavedWholeOrNotAtAll) {
    if (!haveStrace())
        GTEST_SKIP() << "strace is not installed";
    const fs::path root = ew::test::makeTempDir("kill");

    // The reference run counts the writes and gives the state after the level end.
    const fs::path reference = root / "reference";
    seed(reference);
    const fs::path traceFile = root / "writes.txt";
    std::vector<std::string> count = {"strace",          "-f", "-qq", "-e", "trace=pwrite64", "-o",
                                      traceFile.string()};
    for (const auto& a : levelRun(reference))
        count.push_back(a);
    const auto run = ew::test::runProgram(count, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_NE(run.out.find("\"outcome\": \"complete\""), std::string::npos) << run.out;
    int writes = 0;
    {
        std::ifstream in(traceFile);
        for (std::string line; std::getline(in, line);)
            writes += line.find("pwrite64(") != std::string::npos ? 1 : 0;
    }
    ASSERT_GT(writes, 0);
    std::string problem;
    const Values after = read(reference, problem);
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_NE(after, kBefore) << "the level end changed nothing";

    // One killed run per write, a few at a time.
    const unsigned parallel = std::max(2u, std::min(6u, std::thread::hardware_concurrency() / 2));
    std::vector<std::future<std::string>> pending;
    std::vector<std::string> failures;
    auto killedAt = [&](int n) -> std::string {
        const fs::path dir = root / ("kill-" + std::to_string(n));
        seed(dir);
        std::vector<std::string> cmd = {"strace",
                                        "-f",
                                        "-qq",
                                        "-o",
                                        "/dev/null",
                                        "-e",
                                        "trace=pwrite64",
                                        "-e",
                                        "inject=pwrite64:signal=KILL:when=" + std::to_string(n)};
        for (const auto& a : levelRun(dir))
            cmd.push_back(a);
        const auto r = ew::test::runProgram(cmd, 120);
        std::string why;
        if (r.exitCode != 128 + 9)
            why = "not killed (exit " + std::to_string(r.exitCode) + ")";
        std::string p;
        const Values v = read(dir, p);
        if (!p.empty())
            why += p;
        // All the level end's keys, or none of them.
        if (v != kBefore && v != after)
            why += "half a level end: " + describe(v);
        for (const auto& [key, value] : v) {
            if (value < kBefore.at(key))
                why += key + " went back to " + std::to_string(value) + " ";
        }
        fs::remove_all(dir);
        return why.empty() ? std::string() : "kill at write " + std::to_string(n) + ": " + why;
    };
    for (int n = 1; n <= writes; ++n) {
        pending.push_back(std::async(std::launch::async, killedAt, n));
        if (pending.size() >= parallel || n == writes) {
            for (auto& f : pending) {
                const std::string why = f.get();
                if (!why.empty())
                    failures.push_back(why);
            }
            pending.clear();
        }
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    RecordProperty("writes", writes);
    fs::remove_all(root);
}

}  // namespace
