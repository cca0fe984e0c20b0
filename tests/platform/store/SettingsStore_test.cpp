/*
 * Checks a key-value store kept in SQLite from two sides: through its own calls, and from outside
 * through raw queries, a second connection, copies of the database file and the commits counted in
 * its write-ahead log. The parameterized tests write through one handle and read back through
 * another accessor, so the same body covers memory, an open file and a reopened file. The plain
 * tests then fix the file layout, when a write becomes visible to others, how batches nest, commit
 * and roll back, and what happens when the folder cannot be used. The last test covers the
 * process-wide current store, whose pointer is shared state and has to be put back before the test
 * ends.
 */
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/services/Log.h"
#include "platform/services/ScratchDir.h"
#include "platform/store/RawDb.h"

namespace ew {
namespace {

// The store logs on purpose in many tests here; keep stderr quiet for the whole program.
class QuietLog : public ::testing::Environment {
  public:
    void SetUp() override { Log::setStderrEnabled(false); }
};
// Initializing this variable registers the environment before main can start the tests, which is
// when GoogleTest calls SetUp. GoogleTest takes ownership of the object, so nothing here may
// delete it.
const auto* const kQuietLog = ::testing::AddGlobalTestEnvironment(new QuietLog);

using namespace std::string_literals;
namespace fs = std::filesystem;

// Keys that would break a store that pasted them into SQL.
const std::string kAwkwardKeys[] = {
    "coins", "it's",  "\"quoted\"", "Robert'); DROP TABLE settings;--", "ключ-🐉", "with space",
    "%",     "a\0b"s, "",
};

enum class Backend { Memory, File, Reopened };

// GoogleTest accepts only letters, digits and underscores in these suffixes and needs them to be
// unique. They give names such as Backends/SettingsRoundTrip.Ints/Reopened.
std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    switch (info.param) {
        case Backend::Memory:
            return "Memory";
        case Backend::File:
            return "File";
        case Backend::Reopened:
            return "Reopened";
    }
    // Reached only if an enumerator is added without a case; "?" is not a valid test name, so it
    // cannot pass unnoticed as a suffix.
    return "?";
}

// Writes go to store(); reads go through reader(), which for Reopened first closes the file and
// opens it again, so that every value must have reached the disk.
class SettingsRoundTrip : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        store_ = GetParam() == Backend::Memory ? SettingsStore::openInMemory()
                                               : SettingsStore::open(dir_.path());
    }
    SettingsStore& store() { return *store_; }
    // Finish all writes before calling this, and keep the result: for Reopened it destroys the
    // current store, so a reference taken earlier from store() dangles, and each further call
    // reopens the file again.
    SettingsStore& reader() {
        if (GetParam() == Backend::Reopened) {
            // Without the reset, the assignment would open the new store first and destroy the old
            // one afterwards, so the file would be read while its writer was still connected.
            store_.reset();
            store_ = SettingsStore::open(dir_.path());
        }
        return *store_;
    }

    // Declared before store_ because members are destroyed in reverse order: the store closes its
    // file before the directory object goes away.
    test::ScratchDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Backends, SettingsRoundTrip,
                         ::testing::Values(Backend::Memory, Backend::File, Backend::Reopened),
                         backendName);

TEST_P(SettingsRoundTrip, Ints) {
    const std::pair<std::string, int> cases[] = {
        {"zero", 0},      {"one", 1},       {"minus", -1},    {"coins", 50},
        {"min", INT_MIN}, {"max", INT_MAX}, {"upgraded0", 1}, {"LevelCompleted", 4},
    };
    for (const auto& [key, value] : cases) {
        store().setInt(key, value);
    }
    // Called once, after the last write, so that the Reopened run has a single close and open
    // between writing and reading.
    SettingsStore& r = reader();
    for (const auto& [key, value] : cases) {
        // The default 12345 is none of the stored values, so a lost key cannot pass as a match,
        // not even for the key that stores 0.
        EXPECT_EQ(r.getInt(key, 12345), value) << key;
    }
}

TEST_P(SettingsRoundTrip, FloatsIncludingSpecialValues) {
    const std::pair<std::string, float> cases[] = {
        {"zero", 0.0f},
        {"negative zero", -0.0f},
        {"tenth", 0.1f},
        {"ratio", 0.74f},
        {"negative", -123.456f},
        {"max", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"min normal", std::numeric_limits<float>::min()},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& [key, value] : cases) {
        store().setFloat(key, value);
    }
    SettingsStore& r = reader();
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        // A default of 99 makes a lost value visible. It matters most for NaN, which SQLite turns
        // into NULL when it is bound as a double: the store has to give NaN back and not fall to
        // the default.
        const float got = r.getFloat(key, 99.0f);
        // NaN compares unequal to itself, so EXPECT_EQ would fail even on a perfect round trip.
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_EQ(got, value);
            // -0.0f == 0.0f holds, so only the sign bit shows whether negative zero kept its sign.
            EXPECT_EQ(std::signbit(got), std::signbit(value));
        }
    }
}

// The s suffix on the value with a nul keeps the bytes behind it, which a plain literal would lose
// on conversion. The empty string is read with the default "default", so it must come back as a
// stored value and not as a missing one.
TEST_P(SettingsRoundTrip, StringsWithQuotesUnicodeAndNulBytes) {
    const std::string values[] = {
        "no",
        "yes",
        "",
        "'; DROP TABLE settings; --",
        "\"double\" and 'single' quotes",
        "Drache 🐉 ドラゴン ﷽",
        "line\nbreak\ttab",
        "nul\0inside"s,
        "%s %d ?1 :name @x $y",
        std::string(20000, 'x'),
        "12/22/2026 20:18:00",
    };
    int i = 0;
    for (const std::string& value : values) {
        store().setString("text" + std::to_string(i++), value);
    }
    SettingsStore& r = reader();
    i = 0;
    for (const std::string& value : values) {
        EXPECT_EQ(r.getString("text" + std::to_string(i++), "default"), value);
    }
}

TEST_P(SettingsRoundTrip, AwkwardKeysAreKeptApart) {
    int i = 0;
    for (const std::string& key : kAwkwardKeys) {
        // Every key gets its own number, from 100 for "coins" to 108 for the empty key, so two
        // keys folded into one row would show up as a wrong value for the earlier one.
        store().setInt(key, 100 + i++);
    }
    // A default-constructed view has no data pointer at all; it is the empty key.
    store().setString("empty value", std::string_view());
    SettingsStore& r = reader();
    i = 0;
    for (const std::string& key : kAwkwardKeys) {
        EXPECT_TRUE(r.hasKey(key)) << key;
        EXPECT_EQ(r.getInt(key), 100 + i++) << key;
    }
    // The loop above has already shown that the empty key holds 108, so this cannot pass merely
    // because both reads gave the default 0.
    EXPECT_EQ(r.getInt(std::string_view()), r.getInt(""));
    EXPECT_TRUE(r.hasKey("empty value"));
    EXPECT_EQ(r.getString("empty value", "default"), "");
    // Only exact keys match: no case folding, prefixes or patterns.
    for (const char* other : {"Coins", "coin", "coins ", "c%", "_oins", "a", "it"}) {
        // "a" would be found if the key with the nul byte were cut at the nul, and "c%" and
        // "_oins" would match "coins" if the lookup used LIKE.
        EXPECT_FALSE(r.hasKey(other)) << other;
    }
}

// A key has one row and one kind, that of its last write. After 1.5f and then the int 2 under "f",
// the float read gives its default -1 and the int read gives 2; the old float must not linger
// beside it.
TEST_P(SettingsRoundTrip, LaterWriteReplacesValueAndKind) {
    store().setInt("coins", 10);
    store().setInt("coins", 60);
    store().setInt("k", 5);
    store().setString("k", "five");
    store().setFloat("f", 1.5f);
    store().setInt("f", 2);
    SettingsStore& r = reader();
    EXPECT_EQ(r.getInt("coins"), 60);
    EXPECT_EQ(r.getInt("k", -1), -1);
    EXPECT_EQ(r.getString("k"), "five");
    EXPECT_EQ(r.getFloat("f", -1.0f), -1.0f);
    EXPECT_EQ(r.getInt("f"), 2);
}

TEST(SettingsDefaults, MissingKeysGiveTheDefaults) {
    auto store = SettingsStore::openInMemory();
    EXPECT_FALSE(store->hasKey("FirstTimeLogin"));
    EXPECT_EQ(store->getInt("unlockedlevels"), 0);
    EXPECT_EQ(store->getInt("MaxLevelCap", 100), 100);
    EXPECT_EQ(store->getFloat("volume"), 0.0f);
    EXPECT_EQ(store->getFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(store->getString("israted"), "");
    EXPECT_EQ(store->getString("israted", "no"), "no");
    EXPECT_FALSE(store->hasKey("israted"));  // reading does not create
}

// Reads never convert between kinds: the text "5" is not parsed as an int, and the int 7 is not
// widened to a float. The keys still count as present, so hasKey being true does not promise that
// a given getter finds a value.
TEST(SettingsDefaults, AKeyOfAnotherKindGivesTheDefault) {
    auto store = SettingsStore::openInMemory();
    store->setInt("int", 7);
    store->setFloat("float", 2.5f);
    store->setString("text", "5");
    store->setString("float text", "2.5");
    for (const char* key : {"int", "float", "text", "float text"}) {
        EXPECT_TRUE(store->hasKey(key)) << key;
    }
    EXPECT_EQ(store->getFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store->getString("int", "d"), "d");
    EXPECT_EQ(store->getInt("float", -1), -1);
    EXPECT_EQ(store->getString("float", "d"), "d");
    EXPECT_EQ(store->getInt("text", -1), -1);
    EXPECT_EQ(store->getFloat("float text", -1.0f), -1.0f);
}

TEST(SettingsFile, LayoutIsOneWalFileWithTheSettingsTable) {
    test::ScratchDir dir;
    auto store = SettingsStore::open(dir.path());
    EXPECT_EQ(store->filePath(), dir / "settings.db");
    EXPECT_FALSE(store->inMemory());
    store->setInt("coins", 50);
    store->setFloat("ratio", 0.5f);
    store->setString("israted", "no");
    for (const std::string& key : kAwkwardKeys) {
        store->setInt(key, 1);
    }

    test::RawDb raw(dir / "settings.db");
    EXPECT_EQ(raw.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // The schema is compared as exact text, because SQLite keeps the CREATE statement as it was
    // written. Even a change of spacing in the store's statement fails here.
    EXPECT_EQ(
        raw.rows("SELECT sql FROM sqlite_master WHERE type = 'table'"),
        std::vector<std::string>{"CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, value)"});
    // Ordered by key, "israted" comes before "ratio", hence the text row first.
    EXPECT_EQ(raw.rows("SELECT kind, typeof(value) FROM settings WHERE key IN "
                       "('ratio', 'israted') ORDER BY key"),
              (std::vector<std::string>{"text|text", "float|real"}));
    // "coins" is among the awkward keys: rewritten, not duplicated. Every key is one row.
    const std::size_t keyCount = std::size(kAwkwardKeys) + 2;
    // Nine awkward keys plus "ratio" and "israted" make 11 rows.
    EXPECT_EQ(raw.rows("SELECT count(*) FROM settings"),
              std::vector<std::string>{std::to_string(keyCount)});
    EXPECT_EQ(raw.rows("SELECT kind, value FROM settings WHERE key = 'coins'"),
              std::vector<std::string>{"int|1"});
    EXPECT_EQ(store->integrityCheck(), "ok");
}

TEST(SettingsFile, EveryWriteIsCommittedWhenItReturns) {
    test::ScratchDir dir;
    auto writer = SettingsStore::open(dir.path());
    auto other = SettingsStore::open(dir.path());  // a second connection sees only commits
    writer->setInt("coins", 150);
    EXPECT_EQ(other->getInt("coins"), 150);
    writer->setString("LastDateTime", "12/22/2026 20:18:00");
    // This also needs the other store to have finished its earlier read: in WAL mode a read left
    // open keeps its old snapshot and would hide the second commit.
    EXPECT_EQ(other->getString("LastDateTime"), "12/22/2026 20:18:00");
}

TEST(SettingsFile, FlushCheckpointsTheLogIntoTheMainFile) {
    test::ScratchDir dir;
    auto store = SettingsStore::open(dir.path());
    store->setInt("unlockedlevels", 3);
    store->setString("israted", "yes");
    const fs::path wal = dir / "settings.db-wal";
    ASSERT_TRUE(fs::exists(wal));
    EXPECT_GT(fs::file_size(wal), 0u);

    // Before the flush the values live only in the log: the main file alone lacks them.
    test::ScratchDir before;
    // The copy leaves the -wal file behind on purpose. SQLite would otherwise replay the log on
    // opening, and the copy would show the values.
    fs::copy_file(dir / "settings.db", before / "settings.db");
    EXPECT_FALSE(SettingsStore::open(before.path())->hasKey("unlockedlevels"));

    store->flush();
    // An ordinary checkpoint copies the pages but leaves the log at its size; only a truncating
    // one brings it to zero bytes.
    EXPECT_EQ(fs::file_size(wal), 0u);
    test::ScratchDir after;
    fs::copy_file(dir / "settings.db", after / "settings.db");
    auto copy = SettingsStore::open(after.path());
    EXPECT_EQ(copy->getInt("unlockedlevels"), 3);
    EXPECT_EQ(copy->getString("israted"), "yes");

    // The store goes on working after a flush.
    store->setInt("unlockedlevels", 4);
    EXPECT_EQ(store->getInt("unlockedlevels"), 4);
}

TEST(SettingsFile, TheLogStaysSmallOverAThousandWritesWithoutAFlush) {
    // A long session writes at every level end, notice and purchase; SQLite's own limits would
    // let the log reach 4 MB.
    test::ScratchDir dir;
    auto store = SettingsStore::open(dir.path());
    const fs::path wal = dir / "settings.db-wal";
    std::uintmax_t largest = 0;
    for (int i = 0; i < 1000; ++i) {
        store->setInt("coins", i);
        store->setString("LastDateTime", "12/22/2026 20:18:" + std::to_string(i % 60));
        // The peak is tracked after each pair of writes, since the size at the end alone could be
        // small just after a checkpoint.
        largest = std::max(largest, fs::file_size(wal));
    }
    EXPECT_LE(largest, 300u * 1024) << "the write-ahead log grew to " << largest << " bytes";
    EXPECT_EQ(store->integrityCheck(), "ok");
    // Closes the store first, so the last value is read by a new connection and not beside the old
    // one.
    store.reset();
    EXPECT_EQ(SettingsStore::open(dir.path())->getInt("coins"), 999);
}
TEST(SettingsBatch, ABatchIsOneCommitThatOthersSeeOnlyWhole) {
    test::ScratchDir dir;
    auto store = SettingsStore::open(dir.path());
    auto other = SettingsStore::open(dir.path());
    store->setInt("coins", 10);
    // Empties the log so that the commit counts below start from zero; the write of 10 would
    // otherwise be counted too.
    store->flush();
    {
        SettingsStore::Batch batch(*store);
        EXPECT_TRUE(store->inBatch());
        // Reads inside the batch see its pending sets and the values before it, so 10 + 12 gives
        // 22 here while the other connection still reads 10.
        store->setInt("coins", store->getInt("coins") + 12);
        store->setInt("XP", 40);
        store->setString("israted", "no");
        store->setFloat("ratio", 0.25f);
        // The batch reads its own sets; the other connection sees none of them yet.
        EXPECT_EQ(store->getInt("coins"), 22);
        EXPECT_EQ(other->getInt("coins"), 10);
        EXPECT_FALSE(other->hasKey("XP"));
        EXPECT_EQ(test::walCommits(dir / "settings.db"), 0);
    }
    EXPECT_FALSE(store->inBatch());
    // Nothing called commit() on the batch, so its destructor did, and four sets made one commit.
    EXPECT_EQ(test::walCommits(dir / "settings.db"), 1);
    EXPECT_EQ(other->getInt("coins"), 22);
    EXPECT_EQ(other->getInt("XP"), 40);
    EXPECT_EQ(other->getString("israted"), "no");
    EXPECT_EQ(other->getFloat("ratio"), 0.25f);

    // Without a batch every set is a commit of its own.
    store->setInt("a", 1);
    store->setInt("b", 2);
    // The count runs on from the batch: 1 for it plus one for each of the two single sets.
    EXPECT_EQ(test::walCommits(dir / "settings.db"), 3);
}

TEST(SettingsBatch, BatchesNestAndOnlyTheOutermostCommits) {
    test::ScratchDir dir;
    auto store = SettingsStore::open(dir.path());
    auto other = SettingsStore::open(dir.path());
    store->begin();
    store->setInt("outer", 1);
    {
        SettingsStore::Batch inner(*store);
        store->setInt("inner", 2);
        EXPECT_TRUE(inner.commit());
        EXPECT_TRUE(inner.commit()) << "a second commit of the same batch does nothing";
    }
    // The inner batch was committed twice and then destroyed, yet it may close only its own level.
    // If the second call or the destructor counted again, the outer batch would already have ended
    // here.
    EXPECT_TRUE(store->inBatch());
    EXPECT_FALSE(other->hasKey("inner"));
    store->setInt("after", 3);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(other->getInt("outer"), 1);
    EXPECT_EQ(other->getInt("inner"), 2);
    EXPECT_EQ(other->getInt("after"), 3);
    // There was no flush before this, so a count of 1 also requires that opening the store leaves
    // no commit of its own in the log.
    EXPECT_EQ(test::walCommits(dir / "settings.db"), 1);

    LogCapture capture;
    EXPECT_FALSE(store->commit()) << "a commit without a batch";
    EXPECT_EQ(capture.countAtLevel(LogLevel::Error), 1);
    // The stray commit must not disturb the nesting count: this set has to commit by itself at
    // once, as the other connection shows.
    store->setInt("plain", 4);
    EXPECT_EQ(other->getInt("plain"), 4);
}

// A set refused by the database spoils its batch: nothing of it is kept, also not the sets
// after the refused one, and the store works on for later sets.
TEST(SettingsBatch, AFailedSetRollsTheWholeBatchBack) {
    test::ScratchDir dir;
    auto store = SettingsStore::open(dir.path());
    store->setInt("coins", 5);
    {
        test::RawDb raw(dir / "settings.db");
        // The trigger is part of the database file, so it also applies to the store's connection
        // after the raw one is gone. RAISE(ABORT) undoes only the failing statement and leaves the
        // transaction open, so the store itself has to remember the failure and roll back.
        raw.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'refused' "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    }
    LogCapture capture;
    store->begin();
    store->setInt("coins", 17);
    store->setInt("refused", 1);
    store->setInt("XP", 40);
    // The refused set is reported only here, at the commit. By then coins was set to 17 before it
    // and XP to 40 after it; both must vanish, leaving coins at 5 and XP missing.
    EXPECT_FALSE(store->commit());
    EXPECT_FALSE(store->inBatch());
    EXPECT_GE(capture.countAtLevel(LogLevel::Error), 1);
    EXPECT_TRUE(capture.containsSubstring("refused"));
    EXPECT_EQ(store->getInt("coins"), 5);
    EXPECT_FALSE(store->hasKey("XP"));

    store->setInt("XP", 41);
    EXPECT_EQ(store->getInt("XP"), 41);
}

TEST(SettingsBatch, InMemoryStoresBatchToo) {
    auto store = SettingsStore::openInMemory();
    {
        SettingsStore::Batch batch(*store);
        store->setInt("coins", 3);
        store->setString("israted", "yes");
    }
    EXPECT_EQ(store->getInt("coins"), 3);
    EXPECT_EQ(store->getString("israted"), "yes");
}

TEST(SettingsFile, OpenMakesMissingFoldersAndReopenKeepsValuesQuietly) {
    test::ScratchDir dir;
    const fs::path nested = dir / "a" / "b";
    {
        auto store = SettingsStore::open(nested);
        store->setInt("tc", 1);
    }
    // Starts after the first store is closed, so only the reopening has to be silent; creating the
    // folders and the file may log.
    LogCapture capture;
    auto store = SettingsStore::open(nested);
    EXPECT_EQ(store->getInt("tc"), 1);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(fs::exists(nested / "settings.db.new"));
}

TEST(SettingsFile, UnusableFolderFallsBackToMemoryWithAnError) {
    test::ScratchDir dir;
    // A regular file stands where the folder should be, so neither the folder nor a database
    // inside it can be created.
    test::writeFile(dir / "file", "in the way");
    LogCapture capture;
    auto store = SettingsStore::open(dir / "file");
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->inMemory());
    EXPECT_TRUE(store->filePath().empty());
    // Exactly one error, naming the path, and the caller still gets a working store and not a null
    // pointer.
    EXPECT_EQ(capture.countAtLevel(LogLevel::Error), 1);
    EXPECT_TRUE(capture.containsSubstring((dir / "file").string()));
    store->setInt("coins", 5);
    EXPECT_EQ(store->getInt("coins"), 5);
    store->flush();  // nothing to checkpoint, nothing to fail
}

TEST(SettingsAccess, FallbackIsMadeOnFirstUseAndScopesRestoreInOrder) {
    // The reference stays valid through the whole test; the later address checks rely on the
    // fallback being kept while other stores are installed, not made anew.
    SettingsStore& fallback = settings();
    EXPECT_TRUE(fallback.inMemory());
    EXPECT_EQ(&settings(), &fallback);
    fallback.setInt("coins", 1);
    EXPECT_EQ(settings().getInt("coins"), 1);
    {
        ScopedSettings outer;
        EXPECT_EQ(&settings(), &outer.store());
        EXPECT_FALSE(settings().hasKey("coins"));  // a fresh store
        // Declared before the inner scope, so it outlives the ScopedSettings that only refers to
        // it.
        auto mine = SettingsStore::openInMemory();
        {
            ScopedSettings inner(*mine);
            EXPECT_EQ(&settings(), mine.get());
        }
        EXPECT_EQ(&settings(), &outer.store());
    }
    EXPECT_EQ(&settings(), &fallback);

    auto installed = SettingsStore::openInMemory();
    // Only a raw pointer is passed and the unique_ptr keeps ownership, so the store must be
    // uninstalled before it is destroyed; otherwise settings() would refer to a dead object.
    setSettings(installed.get());
    EXPECT_EQ(&settings(), installed.get());
    // Null does not leave the program without a store: it selects the same fallback as before.
    setSettings(nullptr);
    EXPECT_EQ(&settings(), &fallback);
}

}  // namespace
}  // namespace ew
