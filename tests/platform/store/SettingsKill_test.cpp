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

// The child: writes from `first` on, reporting each write after it returned, until killed.
[[noreturn]] void runWriter(const fs::path& dir, int first, int reportFd) {
    Log::setStderrEnabled(false);
    auto store = SettingsStore::open(dir);
    if (store->inMemory()) {
        _exit(2);
    }
    for (int i = first;; ++i) {
        writeValue(*store, i);
        store->setInt("last", i);
        if (i % 25 == 0) {
            store->flush();  // kills also land inside checkpoints
        }
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            _exit(3);
        }
    }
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

void verifyStore(const fs::path& dir, const std::vector<int>& reported, int maxReported) {
    LogCapture capture;
    auto store = SettingsStore::open(dir);
    ASSERT_FALSE(store->inMemory());
    EXPECT_TRUE(capture.lines().empty()) << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(store->integrityCheck(), "ok");
    std::vector<int> missing;
    for (int i : reported) {
        if (!hasValue(*store, i)) {
            missing.push_back(i);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << reported.size()
                                 << " reported writes lost, first " << missing.front();
    EXPECT_GE(store->getInt("last", -1), maxReported);
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
            << entry.path();
    }
}

TEST(SettingsKill, EveryReturnedWriteSurvivesSigkillAtAnyMoment) {
    test::ScratchDir dir;
    std::mt19937 rng(20261222);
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
            runWriter(dir.path(), maxReported + 1, fds[1]);
        }
        close(fds[1]);

        // Kill after a random number of returned writes plus a random bit more: sometimes while
        // the store opens or recovers, mostly in the middle of a write or a checkpoint.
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
            verifyStore(dir.path(), reported, maxReported);
        }
    }
    EXPECT_GT(reported.size(), 100u);  // the rounds did write something
    verifyStore(dir.path(), reported, maxReported);
}

}  // namespace
}  // namespace ew
