// A kill at every write: the game runs one operation under strace, which kills it at its N-th
// file write, for every N from 1 to the number of writes that run makes. After each kill what
// was saved must be sound: the file passes its check, nothing was moved aside, the operation's
// keys are all there or none, and no value stands anywhere but before or after the operation.
//
// The settings store is killed at each pwrite64 and ftruncate (SQLite writes through those
// alone); the remote-config cache at each write, fsync and rename of its file and its temporary
// file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/remote/ConfigServer.h"
#include "platform/remote/RemoteConfig.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/RunGame.h"

namespace {

namespace fs = std::filesystem;

bool haveStrace() {
    return ew::test::runProgram({"strace", "-V"}, 10).exitCode == 0;
}

fs::path sourceDir() {
    return fs::path(__FILE__).parent_path().parent_path();
}

// strace itself, with the leak check of a sanitizer build turned off: it cannot run under
// ptrace. `filter` narrows what is traced and counted (-e trace=..., -P path).
std::vector<std::string> strace(const std::vector<std::string>& filter, const std::string& out) {
    std::vector<std::string> cmd = {
        "env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", out};
    cmd.insert(cmd.end(), filter.begin(), filter.end());
    return cmd;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// How often each of `calls` appears in an strace output file.
std::map<std::string, int> countCalls(const fs::path& traceFile,
                                      const std::vector<std::string>& calls) {
    std::map<std::string, int> n;
    std::ifstream in(traceFile);
    for (std::string line; std::getline(in, line);) {
        for (const std::string& call : calls) {
            const auto at = line.find(call + "(");
            // After the pid and a space: "1234 write(...".
            if (at != std::string::npos && (at == 0 || line[at - 1] == ' '))
                ++n[call];
        }
    }
    return n;
}

// A kill point: the n-th call of one system call.
struct Point {
    std::string call;
    int n;
    std::string name() const { return call + " " + std::to_string(n); }
    std::vector<std::string> inject() const {
        return {"-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(n)};
    }
};

std::vector<Point> pointsOf(const std::map<std::string, int>& counts) {
    std::vector<Point> points;
    for (const auto& [call, n] : counts) {
        for (int i = 1; i <= n; ++i)
            points.push_back({call, i});
    }
    return points;
}

// Runs job(point, k) for every point (k counts from 1), a few at a time; returns the non-empty
// answers, each with its point.
std::vector<std::string> killAtEach(const std::vector<Point>& points,
                                    const std::function<std::string(const Point&, int)>& job) {
    const unsigned parallel = std::max(2u, std::min(6u, std::thread::hardware_concurrency() / 2));
    std::vector<std::future<std::string>> pending;
    std::vector<std::string> failures;
    for (std::size_t k = 0; k < points.size(); ++k) {
        pending.push_back(std::async(std::launch::async, [&, k] {
            const std::string why = job(points[k], static_cast<int>(k + 1));
            return why.empty() ? why : "kill at " + points[k].name() + ": " + why;
        }));
        if (pending.size() >= parallel || k + 1 == points.size()) {
            for (auto& f : pending) {
                std::string why = f.get();
                if (!why.empty())
                    failures.push_back(std::move(why));
            }
            pending.clear();
        }
    }
    return failures;
}

// ---- The settings store ----

// Every saved key with its kind and value, as text.
using Snapshot = std::map<std::string, std::string>;
using SeedValue = std::variant<int, std::string>;

struct StoreOperation {
    const char* name;
    std::vector<std::pair<std::string, SeedValue>> seed;  // empty: a first launch, no file
    std::vector<std::string> args;                        // besides --headless --data-dir
    std::vector<std::string> keys;                        // the operation's batch
    const char* referenceOutput;                          // the reference run prints it
    // Commits an earlier run left in the write-ahead log, past the point where the next commit
    // copies the log into the file and the next after it cuts the log short.
    int logCommits = 0;
};

std::string input(const char* name) {
    return (sourceDir() / "data" / "input" / "menus" / name).string();
}

std::vector<StoreOperation> storeOperations() {
    // The menus' timings leave no room for ads: none fills, so none covers the buttons.
    const std::string noAds = (sourceDir() / "data" / "ads" / "no_fill.json").string();
    const std::vector<std::pair<std::string, SeedValue>> returning = {
        {"TermsShown", 1},
        {"userConsent", 0},
        {"FirstTimeLogin", 1},
        {"coins", 500},
        {"XP", 1000},
        {"currentXP", 1000},
        {"currentLevel", 1},
        {"MaxLevelCap", 100},
        {"unlockedlevels", 1},
        // Today, so no daily gift joins the run.
        {"LastDateTime", std::string("2026-03-06T09:00:00")}};
    const std::vector<std::pair<std::string, SeedValue>> levelEndSeed = {
        {"coins", 30},     {"XP", 10},          {"unlockedlevels", 1},
        {"currentXP", 10}, {"currentLevel", 1}, {"MaxLevelCap", 100}};
    return {
        {"a level end",
         levelEndSeed,
         {"--level", "1", "--autoplay"},
         {"coins", "XP", "unlockedlevels", "currentXP", "currentLevel", "MaxLevelCap"},
         "\"outcome\": \"complete\""},
        {"a level end after a long log",
         levelEndSeed,
         {"--level", "1", "--autoplay"},
         {"coins", "XP", "unlockedlevels", "currentXP", "currentLevel", "MaxLevelCap"},
         "\"outcome\": \"complete\"",
         100},
        {"a purchase",
         returning,
         {"--ads-sim", noAds, "--local-time", "2026-03-06T10:00:00", "--input",
          input("buy_first_card.json"), "--seconds", "17.5"},
         {"upgraded0", "coins"},
         nullptr},
        {"a consent answer",
         {},
         {"--ads-sim", noAds, "--input", input("consent_yes.json"), "--seconds", "3"},
         {"userConsent", "TermsShown"},
         nullptr},
    };
}

// Each commit changes "MaxLevelCap" and the next changes it back, so the values stay the seed's.
void leaveLongLog(const fs::path& dir, int commits) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    // As a run killed after many saves leaves it: nothing copied into the file yet.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 0; i < commits; ++i) {
        const std::string sql = std::string("UPDATE settings SET value = value ") +
                                (i % 2 == 0 ? "+ 1" : "- 1") + " WHERE key = 'MaxLevelCap'";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);
}

void seed(const fs::path& dir, const StoreOperation& op) {
    fs::create_directories(dir);
    if (op.seed.empty())
        return;
    {
        auto store = ew::SettingsStore::open(dir);
        ew::SettingsStore::Batch batch(*store);
        for (const auto& [key, value] : op.seed) {
            if (const int* i = std::get_if<int>(&value))
                store->setInt(key, *i);
            else
                store->setString(key, std::get<std::string>(value));
        }
    }
    if (op.logCommits > 0)
        leaveLongLog(dir, op.logCommits);
}

// What the folder holds, or a reason why it is not sound.
Snapshot read(const fs::path& dir, std::string& problem) {
    Snapshot v;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find("damaged") != std::string::npos)
            problem = "moved aside: " + entry.path().filename().string();
    }
    if (!fs::exists(dir / "settings.db"))
        return v;  // never made: the run died before its first commit
    ew::LogCapture capture;
    auto store = ew::SettingsStore::open(dir);
    for (const auto& e : store->entries()) {
        v[e.key] = e.kind + ":" +
                   (e.kind == "int"     ? std::to_string(store->getInt(e.key))
                    : e.kind == "float" ? std::to_string(store->getFloat(e.key))
                                        : store->getString(e.key));
    }
    if (store->inMemory())
        problem += "the store could not open the file; ";
    else if (store->integrityCheck() != "ok")
        problem += "integrity check: " + store->integrityCheck() + "; ";
    else if (!capture.lines().empty())
        problem += "opening logged: " + capture.lines().front() + "; ";
    return v;
}

std::string valueOf(const Snapshot& s, const std::string& key) {
    auto it = s.find(key);
    return it == s.end() ? "(none)" : it->second;
}

// Why `seen` is no state before or after the operation, or empty.
std::string judge(const Snapshot& seen, const Snapshot& before, const Snapshot& after,
                  const std::vector<std::string>& keys) {
    std::string why;
    int asBefore = 0;
    int asAfter = 0;
    for (const std::string& key : keys) {
        asBefore += valueOf(seen, key) == valueOf(before, key) ? 1 : 0;
        asAfter += valueOf(seen, key) == valueOf(after, key) ? 1 : 0;
    }
    const int n = static_cast<int>(keys.size());
    if (asBefore != n && asAfter != n) {
        why += "half the operation:";
        for (const std::string& key : keys)
            why += " " + key + "=" + valueOf(seen, key);
        why += "; ";
    }
    Snapshot all = before;
    all.insert(after.begin(), after.end());
    all.insert(seen.begin(), seen.end());
    for (const auto& [key, ignored] : all) {
        const std::string v = valueOf(seen, key);
        if (v != valueOf(before, key) && v != valueOf(after, key)) {
            why += key + " is " + v + ", neither " + valueOf(before, key) + " nor " +
                   valueOf(after, key) + "; ";
        }
    }
    return why;
}

void PrintTo(const StoreOperation& op, std::ostream* out) {
    *out << op.name;
}

class KillAtEveryWrite : public ::testing::TestWithParam<StoreOperation> {};

TEST_P(KillAtEveryWrite, SavesTheOperationWholeOrNotAtAll) {
    if (!haveStrace())
        GTEST_SKIP() << "strace is not installed";
    const StoreOperation& op = GetParam();
    const fs::path root = ew::test::makeTempDir("kill");
    auto gameRun = [&](const fs::path& dir) {
        return joined({ew::test::gameBinary(), "--headless", "--data-dir", dir.string()}, op.args);
    };

    // The reference run counts the writes and gives the state after the operation.
    // Reading opens the store, which copies the log into the file: the state before is read
    // from a folder of its own.
    std::string problem;
    seed(root / "before", op);
    const Snapshot before = read(root / "before", problem);
    ASSERT_TRUE(problem.empty()) << problem;
    const fs::path reference = root / "reference";
    seed(reference, op);
    const fs::path traceFile = root / "writes.txt";
    const std::vector<std::string> onStore = {"-e", "trace=pwrite64,ftruncate"};
    const auto run =
        ew::test::runProgram(joined(strace(onStore, traceFile.string()), gameRun(reference)), 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (op.referenceOutput != nullptr) {
        ASSERT_NE(run.out.find(op.referenceOutput), std::string::npos) << run.out;
    }
    const std::vector<Point> points = pointsOf(countCalls(traceFile, {"pwrite64", "ftruncate"}));
    ASSERT_FALSE(points.empty());
    const Snapshot after = read(reference, problem);
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_TRUE(std::any_of(op.keys.begin(), op.keys.end(), [&](const auto& key) {
        return valueOf(after, key) != valueOf(before, key);
    })) << "the operation changed nothing";

    const auto failures = killAtEach(points, [&](const Point& point, int k) {
        const fs::path dir = root / ("kill-" + std::to_string(k));
        seed(dir, op);
        const auto r = ew::test::runProgram(
            joined(strace(joined(onStore, point.inject()), "/dev/null"), gameRun(dir)), 120);
        std::string why;
        if (r.exitCode != 128 + 9)
            why = "not killed (exit " + std::to_string(r.exitCode) + "); ";
        std::string p;
        const Snapshot seen = read(dir, p);
        why += p + judge(seen, before, after, op.keys);
        fs::remove_all(dir);
        return why;
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    RecordProperty("points", static_cast<int>(points.size()));
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Operations, KillAtEveryWrite, ::testing::ValuesIn(storeOperations()),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != 0; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

// ---- The remote-config cache ----

struct CacheState {
    std::int64_t fetchTime = 0;
    std::map<std::string, std::string> values;
    std::string problem;
};

const std::vector<ew::remote::KeySpec> kCacheKeys = {
    {"OpenAd", true},
    {"AdDelay", 60.0, 0, 24 * 3600, true},
};

// The cache as the next run reads it, with the client's own check.
CacheState readCache(const fs::path& file) {
    CacheState s;
    if (!fs::exists(file)) {
        s.problem = "the cache is gone; ";
        return s;
    }
    ew::LogCapture capture;
    {
        ew::remote::RemoteConfig client({.cacheFile = file});
        client.SetDefaults(kCacheKeys);
        s.fetchTime = client.Info().fetchTime;
        for (const auto& k : kCacheKeys)
            s.values[k.key] = client.GetValue(k.key).StringValue();
    }
    if (capture.containsSubstring("damaged"))
        s.problem = "read as damaged; ";
    return s;
}

TEST(KillAtEveryCacheWrite, TheFetchedValuesReplaceTheOldOnesWholeOrNotAtAll) {
    if (!haveStrace())
        GTEST_SKIP() << "strace is not installed";
    ew::test::ConfigServer server;
    server.reply(200, R"({"OpenAd": false, "AdDelay": 5})");
    const fs::path root = ew::test::makeTempDir("kill-cache");
    const std::string oldCache = R"({"fetch_time": 1000, "values": {"OpenAd": "true", )"
                                 R"("AdDelay": "30"}})";
    auto seedCache = [&](const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(dir / "remote_config.json") << oldCache;
        return dir / "remote_config.json";
    };
    // A level's frames for two seconds or so of wall time: the fetch, sent at start-up from
    // this machine to itself, ends long before.
    auto gameRun = [&](const fs::path& dir) {
        return std::vector<std::string>{ew::test::gameBinary(),
                                        "--headless",
                                        "--level",
                                        "1",
                                        "--seconds",
                                        "600",
                                        "--data-dir",
                                        dir.string(),
                                        "--remote-config-url",
                                        server.url()};
    };
    auto onCache = [](const fs::path& file) {
        return std::vector<std::string>{"-e", "trace=write,fsync,rename,renameat,renameat2",
                                        "-P", file.string(),
                                        "-P", file.string() + ".tmp"};
    };
    const std::vector<std::string> calls = {"write", "fsync", "rename", "renameat", "renameat2"};

    const fs::path reference = root / "reference";
    const fs::path referenceFile = seedCache(reference);
    const CacheState before = readCache(referenceFile);
    ASSERT_TRUE(before.problem.empty()) << before.problem;
    const fs::path traceFile = root / "writes.txt";
    const auto run = ew::test::runProgram(
        joined(strace(onCache(referenceFile), traceFile.string()), gameRun(reference)), 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const CacheState after = readCache(referenceFile);
    ASSERT_TRUE(after.problem.empty()) << after.problem;
    ASSERT_GT(after.fetchTime, before.fetchTime) << "the run saved no fetched values";
    ASSERT_NE(after.values, before.values);
    const std::map<std::string, int> counts = countCalls(traceFile, calls);
    ASSERT_GT(counts.count("write"), 0u);

    const std::vector<Point> points = pointsOf(counts);
    const auto failures = killAtEach(points, [&](const Point& point, int k) {
        const fs::path dir = root / ("kill-" + std::to_string(k));
        fs::path file = seedCache(dir);
        auto r = ew::test::runProgram(
            joined(strace(joined(onCache(file), point.inject()), "/dev/null"), gameRun(dir)), 120);
        // On a crowded machine the fetch, which runs below the frames' priority, may not end
        // before the run does: then nothing was saved and the run is tried again.
        for (int again = 0;
             again < 2 && r.exitCode == 0 && readCache(file).fetchTime == before.fetchTime;
             ++again) {
            file = seedCache(dir);
            r = ew::test::runProgram(
                joined(strace(joined(onCache(file), point.inject()), "/dev/null"), gameRun(dir)),
                120);
        }
        std::string why;
        if (r.exitCode != 128 + 9)
            why = "not killed (exit " + std::to_string(r.exitCode) + "); ";
        const CacheState seen = readCache(file);
        why += seen.problem;
        if (seen.values != before.values && seen.values != after.values)
            why += "a mix of old and new values; ";
        if (seen.fetchTime < before.fetchTime)
            why += "the fetch time went back to " + std::to_string(seen.fetchTime) + "; ";
        if ((seen.values == before.values) != (seen.fetchTime == before.fetchTime))
            why += "the fetch time does not belong to the values; ";
        fs::remove_all(dir);
        return why;
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    RecordProperty("points", static_cast<int>(points.size()));
    fs::remove_all(root);
}

}  // namespace
