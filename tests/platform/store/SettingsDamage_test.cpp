/*
 * Checks what SettingsStore does on opening a folder whose settings.db is damaged or belongs to
 * something else. Each table entry builds one kind of bad file; the fixture then opens the store
 * and expects the file to be renamed with a timestamp suffix, one warning, and an empty store that
 * works and reopens quietly. A manual clock fixes the timestamp, so the new name is known
 * beforehand. Further tests cover journals, names already taken, the clock's offset, and a sound
 * database without tables, which stays in place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "platform/services/Clock.h"
#include "platform/services/Log.h"
#include "platform/services/ScratchDir.h"
#include "platform/store/RawDb.h"
#include "platform/store/SettingsStore.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

// The same seed gives the same bytes on each run, since the C++ standard fixes mt19937's sequence,
// so a failing case can be repeated.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng() & 0xff);
    }
    return bytes;
}

// A real store with enough rows to span many pages, closed cleanly.
void makeRealStore(const fs::path& dir) {
    auto store = SettingsStore::open(dir);
    for (int i = 0; i < 300; ++i) {
        store->setString("key" + std::to_string(i), std::string(200, 'v'));
    }
    store->setInt("coins", 500);
}

void makeDatabase(const fs::path& file, const std::string& sql) {
    test::RawDb raw(file);
    raw.exec(sql);
}

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // leaves a bad dir/settings.db
};

const DamageCase kDamageCases[] = {
    {"RandomBytes",
     [](const fs::path& dir) { test::writeFile(dir / "settings.db", randomBytes(8192, 7)); }},
    {"GarbageAfterAValidHeader",
     [](const fs::path& dir) {
         // The length 16 takes in the NUL that ends SQLite's header string; with 8176 random bytes
         // the file is 8192 bytes long, like the case above.
         test::writeFile(dir / "settings.db",
                         std::string("SQLite format 3\0", 16) + randomBytes(8176, 11));
     }},
    {"TruncatedDatabase",
     [](const fs::path& dir) {
         makeRealStore(dir);
         const std::string whole = test::readFile(dir / "settings.db");
         // Half of the file is then more than 8192 bytes, so the header survives and the damage
         // lies in the missing pages.
         ASSERT_GT(whole.size(), 16384u);
         test::writeFile(dir / "settings.db", whole.substr(0, whole.size() / 2));
     }},
    {"EmptyFile", [](const fs::path& dir) { test::writeFile(dir / "settings.db", ""); }},
    {"WrongTable",
     [](const fs::path& dir) {
         makeDatabase(dir / "settings.db",
                      "CREATE TABLE settings(a, b); INSERT INTO settings VALUES('coins', 5)");
     }},
    {"ForeignTable",
     [](const fs::path& dir) {
         makeDatabase(dir / "settings.db", "CREATE TABLE scores(name TEXT, points INT)");
     }},
    {"ExtraTableBesideOurs",
     [](const fs::path& dir) {
         // The settings table here is the right one; the second table alone makes the file count
         // as foreign.
         makeDatabase(dir / "settings.db",
                      "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, value);"
                      "CREATE TABLE other(x)");
     }},
    {"ExtraColumn",
     [](const fs::path& dir) {
         makeDatabase(dir / "settings.db",
                      "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, value, extra)");
     }},
    {"KeyNotPrimary",
     [](const fs::path& dir) {
         makeDatabase(dir / "settings.db", "CREATE TABLE settings(key TEXT, kind TEXT, value)");
     }},
    {"CorruptPage",
     [](const fs::path& dir) {
         makeRealStore(dir);
         std::string bytes = test::readFile(dir / "settings.db");
         // Scribble over the middle of the file, past the header page.
         const std::string noise = randomBytes(4096, 3);
         // Noise replaces an equal number of bytes, so the file keeps its size and the damage is
         // in the content alone.
         bytes.replace(bytes.size() / 2, noise.size(), noise);
         test::writeFile(dir / "settings.db", bytes);
     }},
    // Passes a quick check; the full check finds the index missing a row.
    {"CutShortByOneByte",
     [](const fs::path& dir) {
         {
             // The inner scope closes the store before the file is read, so that the rows are in
             // settings.db and not just in the log.
             auto store = SettingsStore::open(dir);
             store->setInt("coins", 500);
             store->setInt("XP", 70);
         }
         const std::string whole = test::readFile(dir / "settings.db");
         test::writeFile(dir / "settings.db", whole.substr(0, whole.size() - 1));
     }},
};

class SettingsDamage : public ::testing::TestWithParam<DamageCase> {
  protected:
    // Must be the date and time of clock_ below, with the digits run together and a hyphen between
    // date and time.
    static constexpr const char* kStamp = "20261222-201805";

    fs::path file() const { return dir_ / "settings.db"; }
    fs::path damaged(const std::string& suffix = "") const {
        return dir_ / ("settings.db.damaged-" + std::string(kStamp) + suffix);
    }
    static std::string contentOf(const fs::path& p) {
        return fs::is_directory(p) ? std::string("<folder>") : test::readFile(p);
    }

    // Opens the store and checks the common outcome: the damaged file moved aside unchanged to
    // `expectedDamaged`, one warning naming both places, and a fresh, empty, working store.
    void expectMovedAsideAndFresh(const fs::path& expectedDamaged) {
        const std::string original = contentOf(file());
        LogCapture capture;
        auto store = SettingsStore::open(dir_.path());
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->inMemory());
        EXPECT_EQ(store->filePath(), file());

        ASSERT_TRUE(fs::exists(expectedDamaged));
        // Compared with == so that a failure does not print kilobytes of binary data.
        EXPECT_TRUE(contentOf(expectedDamaged) == original) << "the damaged file was changed";
        ASSERT_EQ(capture.lines().size(), 1u) << ::testing::PrintToString(capture.lines());
        EXPECT_EQ(capture.levels()[0], LogLevel::Warning);
        // The trailing space matters: the new name begins with the old path, so without the space
        // the new name alone would satisfy this check.
        EXPECT_TRUE(capture.containsSubstring(file().string() + " "));
        EXPECT_TRUE(capture.containsSubstring(expectedDamaged.string()));

        EXPECT_FALSE(store->hasKey("coins"));
        EXPECT_FALSE(store->hasKey("key1"));
        store->setInt("coins", 50);
        // Closed here so that the second open has to find coins in the file.
        store.reset();

        capture.clear();
        auto again = SettingsStore::open(dir_.path());
        EXPECT_EQ(again->getInt("coins"), 50);
        EXPECT_EQ(again->integrityCheck(), "ok");
        EXPECT_TRUE(capture.lines().empty());
    }

    test::ScratchDir dir_;
    ManualClock clock_{DateTime{2026, 12, 22, 20, 18, 5}};
    ScopedClock useClock_{clock_};
};

TEST_P(SettingsDamage, IsMovedAsideWithTimestampAndStoreStartsFromDefaults) {
    GetParam().make(dir_.path());
    expectMovedAsideAndFresh(damaged());
    // Nothing else was moved or left over.
    const std::set<std::string> allowed = {
        "settings.db",        "settings.db-wal",          "settings.db-shm",
        damaged().filename(), damaged("-wal").filename(), damaged("-shm").filename()};
    // A listed name may be missing, as not every case has journals, but an unlisted one fails the
    // test.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(allowed.count(entry.path().filename()), 1u) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives the tests below a suite of their own with the same helpers. They run without a parameter,
// so they must not call GetParam().
class SettingsDamageDetails : public SettingsDamage {};

TEST_F(SettingsDamageDetails, JournalFilesMoveWithTheDamagedFile) {
    test::writeFile(file(), randomBytes(4096, 1));
    const std::string wal = randomBytes(5000, 2);
    const std::string shm = randomBytes(32768, 3);
    test::writeFile(dir_ / "settings.db-wal", wal);
    test::writeFile(dir_ / "settings.db-shm", shm);
    expectMovedAsideAndFresh(damaged());
    EXPECT_TRUE(test::readFile(damaged("-wal")) == wal);
    // The -shm is only an index SQLite rebuilds from the log; reading may rewrite it.
    EXPECT_TRUE(fs::exists(damaged("-shm")));
}

TEST_F(SettingsDamageDetails, ATakenNameGetsACounter) {
    // The plain name is taken by the first file and -1 by the second, so the store has to settle
    // on -2.
    test::writeFile(damaged(), "an older damaged file");
    test::writeFile(damaged("-1-wal"), "its journal");  // a journal alone also takes the name

    test::writeFile(file(), randomBytes(4096, 4));
    expectMovedAsideAndFresh(damaged("-2"));
    EXPECT_EQ(test::readFile(damaged()), "an older damaged file");

    // Damaged again within the same second: the next counter.
    test::writeFile(file(), "");
    // The previous store's journals could otherwise lie beside the new empty file and be moved
    // with it; fs::remove accepts a missing file.
    fs::remove(dir_ / "settings.db-wal");
    fs::remove(dir_ / "settings.db-shm");
    expectMovedAsideAndFresh(damaged("-3"));
}

TEST_F(SettingsDamageDetails, StampIsTheLocalTimeOfTheClock) {
    // The offset is -28,800 seconds. The stamp must show the set time as it is, 030405, and not
    // UTC, which would be 110405.
    clock_.set({2027, 1, 2, 3, 4, 5}, -8 * 3600);
    test::writeFile(file(), "");
    expectMovedAsideAndFresh(dir_ / "settings.db.damaged-20270102-030405");
}

TEST_F(SettingsDamageDetails, ALeftoverJournalIsNotReplayedIntoAFreshStore) {
    // A live store's log holds rows that its main file does not have yet.
    test::ScratchDir elsewhere;
    // Stays open during the copy, because closing the last connection would move the log's rows
    // into the main file and delete the log.
    auto live = SettingsStore::open(elsewhere.path());
    for (int i = 0; i < 50; ++i) {
        live->setInt("key" + std::to_string(i), i);
    }
    live->setInt("coins", 999);
    fs::copy_file(elsewhere / "settings.db-wal", dir_ / "settings.db-wal");
    const std::string wal = test::readFile(dir_ / "settings.db-wal");

    LogCapture capture;
    auto store = SettingsStore::open(dir_.path());
    EXPECT_FALSE(store->inMemory());
    EXPECT_FALSE(store->hasKey("coins"));
    EXPECT_EQ(store->integrityCheck(), "ok");
    EXPECT_EQ(capture.countAtLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(test::readFile(damaged("-wal")) == wal);
}

TEST_F(SettingsDamageDetails, ASoundDatabaseWithoutTablesIsAdoptedQuietly) {
    // Setting user_version makes SQLite write a real header page, so this file is valid though it
    // has no tables, unlike the zero-byte EmptyFile case, which is moved aside.
    makeDatabase(file(), "PRAGMA user_version = 3");
    LogCapture capture;
    auto store = SettingsStore::open(dir_.path());
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(fs::exists(damaged()));
    store->setInt("tc", 1);
    EXPECT_EQ(store->getInt("tc"), 1);
}

}  // namespace
}  // namespace ew
