/*
 * Checks that SettingsStore keeps saved values when a row cannot be read or the file system
 * refuses to cooperate. Bad rows are planted through a raw SQLite connection, then read and
 * overwritten through the store, and the original must survive under an aside key. Folder faults
 * are applied before the store opens and undone after it closes; in between it has to carry on in
 * memory. As root these tests work on a small tmpfs. The last test fills the disk while a store is
 * open.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/services/Log.h"
#include "platform/services/ScratchDir.h"
#include "platform/store/RawDb.h"
#include "platform/store/SettingsStore.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

// Looks for "damaged" anywhere in a file name, the word that marks a file the store has moved
// aside. A folder that cannot be listed gives false, because with an error code the failed
// iterator equals the end.
bool anythingMovedAside(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string().find("damaged") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// ---- values that cannot be read as what the game asks for ----

struct BadValue {
    const char* name;
    const char* sql;       // the stored row for "coins", as SQL values
    const char* mentions;  // what the warning says it held
};

// The first five rows carry the expected kind but a value that does not fit an int: 1099511627776
// is 2 to the power 40. The last has a different kind, and is refused although its text 500 looks
// like a number.
const BadValue kBadValues[] = {
    {"Text", "'coins', 'int', 'lots'", "text 'lots'"},
    {"Real", "'coins', 'int', 12.5", "number 12.5"},
    {"Null", "'coins', 'int', NULL", "NULL"},
    {"Blob", "'coins', 'int', x'0102'", "blob of 2 bytes"},
    {"TooLarge", "'coins', 'int', 1099511627776", "whole number 1099511627776"},
    {"AnotherKind", "'coins', 'text', '500'", "text (text '500')"},
};

class UnreadableValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(UnreadableValue, IsLoggedOnceAndKeptAsideBeforeItIsWrittenOver) {
    test::ScratchDir dir;
    // Opening once creates the settings table that the raw INSERT needs; reset() closes the store
    // again first.
    SettingsStore::open(dir.path()).reset();
    {
        test::RawDb raw(dir / "settings.db");
        raw.exec(std::string("INSERT INTO settings VALUES(") + GetParam().sql + ")");
    }
    // quote() renders the value as an SQL literal, so its type shows as well as its bytes: for the
    // Text case the row is int|'lots'. The temporary connection closes at the end of this
    // statement.
    const std::vector<std::string> before = test::RawDb(dir / "settings.db")
                                                .rows(
                                                    "SELECT kind, quote(value) FROM settings "
                                                    "WHERE key = 'coins'");
    ASSERT_EQ(before.size(), 1u);

    LogCapture capture;
    auto store = SettingsStore::open(dir.path());
    EXPECT_EQ(store->getInt("coins", 0), 0) << "an unreadable value reads as the default";
    EXPECT_EQ(store->getInt("coins", 0), 0);
    ASSERT_EQ(capture.countAtLevel(LogLevel::Warning), 1) << "one warning, not one per read";
    EXPECT_TRUE(capture.containsSubstring("\"coins\" holds"));
    EXPECT_TRUE(capture.containsSubstring(GetParam().mentions))
        << ::testing::PrintToString(capture.lines());

    // Cleared so that the warning brought by the overwrite, which says where the old value went,
    // is counted by itself.
    capture.clear();
    store->setInt("coins", 50);
    EXPECT_EQ(store->getInt("coins"), 50);
    EXPECT_EQ(capture.countAtLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.containsSubstring("kept as \"coins.unreadable\""));
    store.reset();

    test::RawDb raw(dir / "settings.db");
    EXPECT_EQ(raw.rows("SELECT kind, quote(value) FROM settings WHERE key = 'coins.unreadable'"),
              before)
        << "the value that could not be read is kept exactly";
    // A value that reads fine is written over quietly.
    LogCapture quiet;
    auto again = SettingsStore::open(dir.path());
    again->setInt("coins", 60);
    EXPECT_TRUE(quiet.lines().empty()) << ::testing::PrintToString(quiet.lines());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableValue, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnreadableValue, ASecondBadValueWithTheAsideKeyTakenStaysInTheLog) {
    auto store = SettingsStore::openInMemory();
    store->setString("coins", "first");
    LogCapture capture;
    // 'first' takes the aside key here. When 'second' is overwritten in its turn the key is
    // occupied, so the older value stays there and the newer one goes to the log.
    store->setInt("coins", 1);
    store->setString("coins", "second");
    store->setInt("coins", 2);
    EXPECT_EQ(store->getString("coins.unreadable"), "first");
    EXPECT_TRUE(capture.containsSubstring("text 'second'"));
    EXPECT_TRUE(capture.containsSubstring("only in this log"));
}

// ---- faults of the file system ----

// A small tmpfs of our own, so a test can fill it or make it read-only. Needs root.
class TmpfsMount {
  public:
    explicit TmpfsMount(const fs::path& where, const char* size = "size=256k")
        : where_(where), options_(size) {
        // Failure to mount does not throw: mounted() gives false and why() the reason, so a test
        // can skip itself.
        mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
        if (!mounted_) {
            why_ = std::strerror(errno);
        }
    }
    ~TmpfsMount() {
        if (mounted_) {
            // MNT_DETACH takes the mount away even if a file in it is still open, so that the
            // folder beneath can be deleted.
            umount2(where_.c_str(), MNT_DETACH);
        }
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    bool setReadOnly(bool on) {
        // MS_REMOUNT changes the existing mount and keeps its files. Turning it read-only fails
        // while a file is open for writing, so close the store first.
        const unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
        return mount("tmpfs", where_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
    }

  private:
    fs::path where_;
    std::string options_;
    bool mounted_ = false;
    std::string why_;
};

// Fills the file system that holds `dir` with one file, until a write fails.
void fill(const fs::path& dir) {
    std::FILE* f = std::fopen((dir / "filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string block(4096, 'x');
    // fwrite may leave data in the stream's buffer, so a full disk may show up at fflush. At most
    // 64 blocks of 4096 bytes fit in 256k; on an ordinary disk this loop would use up the free
    // space, so call it on a TmpfsMount.
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    // The last partial block too.
    while (true) {
        std::FILE* g = std::fopen((dir / "filler").c_str(), "ab");
        if (g == nullptr) {
            break;
        }
        const bool ok = std::fputc('x', g) != EOF && std::fflush(g) == 0;
        std::fclose(g);
        if (!ok) {
            break;
        }
    }
}

// One way to spoil the data folder, with the way back. breakIt and heal get a null mount when not
// running as root, so a fault with needsRoot false has to work without one.
struct FolderFault {
    const char* name;
    bool needsRoot;
    bool savedBefore;  // a good store exists before the fault
    // Applies the fault to the data folder `dir` (which `mount` holds when root).
    std::function<void(const fs::path& dir, TmpfsMount* mount)> breakIt;
    std::function<void(const fs::path& dir, TmpfsMount* mount)> heal;
    const char* notice;
};

const FolderFault kFolderFaults[] = {
    {"ReadOnlyFolder", false, true,
     [](const fs::path& dir, TmpfsMount* m) {
         // Root ignores permission bits, so as root the whole mount is made read-only; for other
         // users the bits do the job. The folder keeps its execute bit because without it
         // settings.db could not be opened even for reading.
         if (m != nullptr) {
             ASSERT_TRUE(m->setReadOnly(true));
         } else {
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
             fs::permissions(dir / "settings.db", fs::perms::owner_read);
         }
     },
     [](const fs::path& dir, TmpfsMount* m) {
         if (m != nullptr) {
             ASSERT_TRUE(m->setReadOnly(false));
         } else {
             fs::permissions(dir, fs::perms::owner_all);
             fs::permissions(dir / "settings.db", fs::perms::owner_read | fs::perms::owner_write);
         }
     },
     "read-only"},
    {"FullDisk", true, true, [](const fs::path& dir, TmpfsMount*) { fill(dir); },
     [](const fs::path& dir, TmpfsMount*) { fs::remove(dir / "filler"); }, "the disk is full"},
    {"SettingsFileIsAFolder", false, false,
     [](const fs::path& dir, TmpfsMount*) {
         // A folder of this name cannot be opened as a database. The file inside shows later that
         // the store neither deleted nor emptied it.
         fs::create_directory(dir / "settings.db");
         test::writeFile(dir / "settings.db" / "keep.txt", "someone's file");
     },
     [](const fs::path& dir, TmpfsMount*) {
         EXPECT_EQ(test::readFile(dir / "settings.db" / "keep.txt"), "someone's file");
         fs::remove_all(dir / "settings.db");
     },
     "cannot be used"},
};

class FolderFaults : public ::testing::TestWithParam<FolderFault> {};

// The store says so once, plays on from memory with what was saved, moves nothing aside, and
// once the fault is gone the saved values are all there.
TEST_P(FolderFaults, PlayOnFromMemoryAndLoseNothing) {
    const FolderFault& fault = GetParam();
    test::ScratchDir scratch;
    const fs::path dir = scratch / "data";
    fs::create_directory(dir);
    // Declared after scratch so that it is unmounted before scratch deletes the folder.
    std::unique_ptr<TmpfsMount> mount;
    if (geteuid() == 0) {
        mount = std::make_unique<TmpfsMount>(dir);
        if (!mount->mounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << mount->why() << ")";
        }
    } else if (fault.needsRoot) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    if (fault.savedBefore) {
        auto store = SettingsStore::open(dir);
        ASSERT_FALSE(store->inMemory());
        store->setInt("coins", 120);
        store->setString("israted", "yes");
    }
    fault.breakIt(dir, mount.get());

    {
        LogCapture capture;
        auto store = SettingsStore::open(dir);
        if (fault.savedBefore) {
            EXPECT_EQ(store->getInt("coins"), 120);
            EXPECT_EQ(store->getString("israted"), "yes");
        }
        // A write the disk refuses falls back to memory; one that goes through is fine too.
        store->setInt("coins", 130);
        store->setInt("XP", 7);
        EXPECT_EQ(store->getInt("coins"), 130);
        EXPECT_EQ(store->getInt("XP"), 7);
        EXPECT_TRUE(store->inMemory());
        EXPECT_NE(store->notice().find(fault.notice), std::string::npos)
            << store->notice() << ::testing::PrintToString(capture.lines());
        // One error has to cover the opening, the reads and both writes.
        EXPECT_EQ(capture.countAtLevel(LogLevel::Error), 1)
            << ::testing::PrintToString(capture.lines());
        EXPECT_EQ(capture.countAtLevel(LogLevel::Warning), 0)
            << ::testing::PrintToString(capture.lines());
        EXPECT_FALSE(anythingMovedAside(dir));
    }

    fault.heal(dir, mount.get());
    LogCapture capture;
    auto store = SettingsStore::open(dir);
    EXPECT_FALSE(store->inMemory());
    EXPECT_TRUE(store->notice().empty());
    EXPECT_TRUE(capture.lines().empty()) << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(store->integrityCheck(), "ok");
    // The 130 written during the fault was held in memory and went with that store, so the file
    // gives back 120, or the default 0 where nothing had been saved.
    EXPECT_EQ(store->getInt("coins"), fault.savedBefore ? 120 : 0);
    EXPECT_FALSE(anythingMovedAside(dir));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderFaults, ::testing::ValuesIn(kFolderFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter chooses how the values are written: true in one batch, false one at a time.
class DiskFilling : public ::testing::TestWithParam<bool> {};

TEST_P(DiskFilling, DuringPlayKeepsEveryValueInMemory) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    test::ScratchDir scratch;
    const fs::path dir = scratch / "data";
    fs::create_directory(dir);
    TmpfsMount mount(dir);
    if (!mount.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.why() << ")";
    }
    auto store = SettingsStore::open(dir);
    store->setInt("coins", 120);
    // The store stays open while the disk fills, unlike in the folder tests, so the fault strikes
    // in the middle of its work.
    fill(dir);

    LogCapture capture;
    // Big values, so the log has to grow past what the disk has left; in a batch or alone.
    if (GetParam()) {
        SettingsStore::Batch batch(*store);
        for (int i = 0; i < 20; ++i) {
            store->setString("note" + std::to_string(i), std::string(8000, 'n'));
        }
        store->setInt("coins", 150);
        // The commit succeeds even though the disk has no room, because the batch ends up in
        // memory.
        EXPECT_TRUE(batch.commit());
    } else {
        for (int i = 0; i < 20; ++i) {
            store->setString("note" + std::to_string(i), std::string(8000, 'n'));
        }
        store->setInt("coins", 150);
    }
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->getInt("coins"), 150);
    EXPECT_EQ(store->getString("note19").size(), 8000u);
    EXPECT_EQ(capture.countAtLevel(LogLevel::Error), 1)
        << ::testing::PrintToString(capture.lines());
    EXPECT_NE(store->notice().find("the disk is full"), std::string::npos) << store->notice();
    store.reset();

    fs::remove(dir / "filler");
    auto again = SettingsStore::open(dir);
    EXPECT_FALSE(again->inMemory());
    EXPECT_EQ(again->integrityCheck(), "ok");
    // In both variants 150 was held in memory alone, so the file still has the 120.
    EXPECT_EQ(again->getInt("coins"), 120) << "what was saved before the disk filled";
    EXPECT_FALSE(anythingMovedAside(dir));
}

INSTANTIATE_TEST_SUITE_P(BatchOrNot, DiskFilling, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InABatch" : "OneByOne"; });

}  // namespace
}  // namespace ew
