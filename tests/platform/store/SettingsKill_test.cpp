#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "platform/services/Log.h"
#include "platform/services/ScratchDir.h"
#include "platform/store/SettingsStore.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

std::string keyOf(int i) {
    return "k" + std::to_string(i);
}

// Write i stores one value whose kind and content follow from i alone, so a writer that repeats
// an index after a kill writes the same thing again.
void writeValue(SettingsStore& store, int i) {
    switch (i % 3) {
        case 0:
            store.setInt(keyOf(i), i * 7);
            break;
        case 1:
            store.setFloat(keyOf(i), static_cast<float>(i) * 0.25f);
            break;
        default:
            store.setString(keyOf(i), "value " + std::to_string(i) + " 'quoted'");
            break;
    }
}

bool hasValue(const SettingsStore& store, int i) {
    switch (i % 3) {
        case 0:
            return store.getInt(keyOf(i), -1) == i * 7;
        case 1:
            return store.getFloat(keyOf(i), -1.0f) == static_cast<float>(i) * 0.25f;
        default:
            return store.getString(keyOf(i)) == "value " + std::to_string(i) + " 'quoted'";
    }
}

// Batch i writes kBatchKeys keys of its own, of every kind, and overwrites the same shared
// keys ("coins", "XP", "level") with values that follow from i, as one level end does.
constexpr int kBatchKeys = 4;

std::string batchKey(int i, int j) {
    return "b" + std::to_string(i) + "." + std::to_string(j);
}

void writeBatch(SettingsStore& store, int i) {
    SettingsStore::Batch batch(store);
    store.setInt(batchKey(i, 0), i);
    store.setInt("coins", i * 5);
    store.setFloat(batchKey(i, 1), static_cast<float>(i) * 0.5f);
    store.setInt("XP", i * 3);
    store.setString(batchKey(i, 2), "batch " + std::to_string(i));
    store.setString("level", "L" + std::to_string(i));
    store.setInt(batchKey(i, 3), -i);
    store.setInt("last", i);
    batch.commit();
}

int batchKeysPresent(const SettingsStore& store, int i) {
    int present = 0;
    present += store.getInt(batchKey(i, 0), -1) == i ? 1 : 0;
    present += store.getFloat(batchKey(i, 1), -1.0f) == static_cast<float>(i) * 0.5f ? 1 : 0;
    present += store.getString(batchKey(i, 2)) == "batch " + std::to_string(i) ? 1 : 0;
    present += store.getInt(batchKey(i, 3), 1) == -i ? 1 : 0;
    return present;
}

using Writer = void (*)(SettingsStore&, int);

// The child: writes from `first` on, reporting each write after it returned, until killed.
[[noreturn]] void runWriter(const fs::path& dir, Writer writer, int first, int reportFd) {
    Log::setStderrEnabled(false);
    auto store = SettingsStore::open(dir);
    if (store->inMemory()) {
        _exit(2);
    }
    for (int i = first;; ++i) {
        writer(*store, i);
        if (i % 25 == 0) {
            store->flush();  // kills also land inside checkpoints
        }
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            _exit(3);
        }
    }
}

void writeSingle(SettingsStore& store, int i) {
    writeValue(store, i);
    store.setInt("last", i);
}

// Reads one report; false on end of stream or when nothing came within the time limit.
bool readReport(int fd, int& value, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) {
        return false;
    }
    char* out = reinterpret_cast<char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = read(fd, out + got, sizeof value - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens the store after a kill: no complaint, sound, nothing moved aside.
std::unique_ptr<SettingsStore> reopenAfterKill(const fs::path& dir) {
    LogCapture capture;
    auto store = SettingsStore::open(dir);
    EXPECT_FALSE(store->inMemory());
    EXPECT_TRUE(capture.lines().empty()) << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(store->integrityCheck(), "ok");
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
            << entry.path();
    }
    return store;
}

void verifySingles(const fs::path& dir, const std::vector<int>& reported, int maxReported) {
    auto store = reopenAfterKill(dir);
    std::vector<int> missing;
    for (int i : reported) {
        if (!hasValue(*store, i)) {
            missing.push_back(i);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << reported.size()
                                 << " reported writes lost, first " << missing.front();
    EXPECT_GE(store->getInt("last", -1), maxReported);
}

// Every batch that ever began is there whole or not at all; every reported one is there; the
// shared keys all come from the same, latest batch.
void verifyBatches(const fs::path& dir, const std::vector<int>& reported, int maxReported) {
    auto store = reopenAfterKill(dir);
    std::vector<int> torn;
    for (int i = 0; i <= maxReported + 1; ++i) {
        const int present = batchKeysPresent(*store, i);
        if (present != 0 && present != kBatchKeys) {
            torn.push_back(i);
        }
    }
    EXPECT_TRUE(torn.empty()) << torn.size() << " torn batches, first " << torn.front();
    std::vector<int> missing;
    for (int i : reported) {
        if (batchKeysPresent(*store, i) != kBatchKeys) {
            missing.push_back(i);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << reported.size()
                                 << " reported batches lost, first " << missing.front();
    const int last = store->getInt("last", -1);
    EXPECT_GE(last, maxReported);
    EXPECT_EQ(store->getInt("coins", -1), last * 5);
    EXPECT_EQ(store->getInt("XP", -1), last * 3);
    EXPECT_EQ(store->getString("level"), "L" + std::to_string(last));
}

using Verifier = void (*)(const fs::path&, const std::vector<int>&, int);

// Kills a writer after a random number of returned writes plus a random bit more: sometimes
// while the store opens or recovers, mostly in the middle of a write or a checkpoint. Each round
// starts a new writer after the last reported write; every fifth round verifies.
void killWritersRepeatedly(Writer writer, Verifier verify, unsigned seed) {
    test::ScratchDir dir;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> reportsBeforeKill(0, 40);
    std::uniform_int_distribution<int> extraMicroseconds(0, 3000);
    constexpr int kRounds = 20;

    std::vector<int> reported;
    int maxReported = -1;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runWriter(dir.path(), writer, maxReported + 1, fds[1]);
        }
        close(fds[1]);

        const int want = reportsBeforeKill(rng);
        bool alive = true;
        for (int got = 0; got < want && alive; ++got) {
            int i = 0;
            alive = readReport(fds[0], i, 10000);
            if (alive) {
                reported.push_back(i);
                maxReported = std::max(maxReported, i);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicroseconds(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;
        ASSERT_TRUE(alive) << "the writer stopped reporting";
        // Reports already in the pipe were returned writes too.
        for (int i = 0; readReport(fds[0], i, 0);) {
            reported.push_back(i);
            maxReported = std::max(maxReported, i);
        }
        close(fds[0]);

        if (round % 5 == 4) {
            verify(dir.path(), reported, maxReported);
        }
    }
    EXPECT_GT(reported.size(), 100u);  // the rounds did write something
    verify(dir.path(), reported, maxReported);
}

TEST(SettingsKill, EveryReturnedWriteSurvivesSigkillAtAnyMoment) {
    killWritersRepeatedly(writeSingle, verifySingles, 20261222);
}

TEST(SettingsKill, EveryBatchIsWholeOrAbsentAfterSigkillAtAnyMoment) {
    killWritersRepeatedly(writeBatch, verifyBatches, 20261224);
}

}  // namespace
}  // namespace ew
