#include "platform/store/SettingsStore.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/services/Clock.h"
#include "platform/services/Log.h"

namespace ew {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.db";
constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, value)";
constexpr const char* kFindSql = "SELECT kind, value FROM settings WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// Process death never loses a WAL commit even with NORMAL; FULL also keeps it through a power
// cut. Settings are written seldom, so one fsync per write is cheap.
constexpr const char* kSynchronous = "PRAGMA synchronous=FULL";
// The log is copied into the file every 64 pages (256 KiB) and cut back to that size when it
// starts over, instead of growing to SQLite's 4 MB. A checkpoint is as safe to die in as a commit:
// the log stays valid until the file has every page.
constexpr const char* kBoundedLog =
    "PRAGMA wal_autocheckpoint=64; PRAGMA journal_size_limit=262144";
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindFloat = "float";
constexpr std::string_view kKindText = "text";
// Where a value that could not be read is kept when something is written over it.
constexpr const char* kAsideSuffix = ".unreadable";
constexpr const char* kAsideSql =
    "INSERT INTO settings(key, kind, value) SELECT ?2, kind, value FROM settings WHERE key = ?1 "
    "AND NOT EXISTS (SELECT 1 FROM settings WHERE key = ?2)";

// A default-constructed string_view has a null data pointer, which SQLite would bind as NULL.
const char* nonNull(std::string_view s) {
    return s.data() != nullptr ? s.data() : "";
}

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, nonNull(text), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string quoted(std::string_view key) {
    std::string out = "\"";
    out.append(key);
    out += "\"";
    return out;
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.string() + std::string(suffix));
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Runs a statement whose rows are one text column.
int queryRows(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    rows.clear();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return rc;
    }
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        rows.emplace_back(text != nullptr ? text : "");
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Verdict { Ok, Damaged, Failed };

struct OpenResult {
    Verdict verdict = Verdict::Failed;
    sqlite3* db = nullptr;
    std::string reason;
    int rc = SQLITE_OK;
};

// Only what SQLite reports as a damaged file is damage. A full disk, an I/O or permission error,
// a busy lock or a lack of memory says nothing about the file, which must then stay where it is.
Verdict classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
        case SQLITE_EMPTY:
            return Verdict::Damaged;
        default:
            return Verdict::Failed;
    }
}

// Failures that mean the disk cannot take our writes now (full, read-only, gone), after which
// the store keeps its values in memory.
bool diskUnusable(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

OpenResult reject(sqlite3* db, Verdict verdict, std::string reason) {
    if (db != nullptr) {
        // Leave a damaged file exactly as found for whoever inspects it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
    return {verdict, nullptr, std::move(reason)};
}

// SQLite's code with the system's errno behind it, so "disk full" is told from other I/O errors.
int failureOf(sqlite3* db, int rc) {
    const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (err == ENOSPC || err == EDQUOT) {
        return SQLITE_FULL;
    }
    if (err == EROFS || err == EACCES || err == EPERM) {
        return SQLITE_READONLY;
    }
    return rc;
}

OpenResult rejectRc(sqlite3* db, int rc, const std::string& what) {
    std::string reason = what + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const int failure = failureOf(db, rc);
    OpenResult result = reject(db, classify(rc), std::move(reason));
    result.rc = failure;
    return result;
}

// Opens an existing settings file and checks that it is sound and has our table.
OpenResult openExisting(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        // Someone's folder: nothing of ours to move aside.
        return {Verdict::Failed, nullptr, "it is a folder, not a file"};
    }
    if (!fs::is_regular_file(status)) {
        return {Verdict::Damaged, nullptr, "it is not a regular file"};
    }
    // Stores are created whole (see createFresh), so an empty file is never one of ours.
    if (fs::file_size(path, ec) == 0 && !ec) {
        return {Verdict::Damaged, nullptr, "the file is empty"};
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        return rejectRc(db, rc, "it cannot be opened");
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Checks first, changes after: a file found damaged is moved aside exactly as it was. The
    // file is small, so the full check (which also compares indexes with their tables) is cheap.
    std::vector<std::string> rows;
    rc = queryRows(db, "PRAGMA integrity_check", rows);
    if (rc != SQLITE_OK) {
        return rejectRc(db, rc, "PRAGMA integrity_check failed");
    }
    if (rows.size() != 1 || rows[0] != "ok") {
        return reject(db, Verdict::Damaged,
                      "PRAGMA integrity_check failed: " + (rows.empty() ? std::string() : rows[0]));
    }

    rc = queryRows(db, "SELECT type || ' ' || name FROM sqlite_master ORDER BY 1", rows);
    if (rc != SQLITE_OK) {
        return rejectRc(db, rc, "its schema cannot be read");
    }
    if (rows.empty()) {
        // A sound database without tables: nothing to lose, so make ours in it.
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return rejectRc(db, rc, "the settings table cannot be created");
        }
    } else {
        const std::vector<std::string> expected = {"index sqlite_autoindex_settings_1",
                                                   "table settings"};
        if (rows != expected) {
            return reject(db, Verdict::Damaged, "it holds other tables than the settings table");
        }
        rc = queryRows(db,
                       "SELECT name || '|' || upper(type) || '|' || pk "
                       "FROM pragma_table_info('settings') ORDER BY cid",
                       rows);
        if (rc != SQLITE_OK) {
            return rejectRc(db, rc, "its settings table cannot be read");
        }
        const std::vector<std::string> columns = {"key|TEXT|1", "kind|TEXT|0", "value||0"};
        if (rows != columns) {
            return reject(db, Verdict::Damaged, "its settings table has the wrong columns");
        }
    }

    rc = queryRows(db, "PRAGMA journal_mode=WAL", rows);
    if (rc != SQLITE_OK) {
        return rejectRc(db, rc, "it cannot be written");
    }
    if (rows.empty() || rows[0] != "wal") {
        Log::warning("SettingsStore: " + path.string() + " cannot use a write-ahead log (mode " +
                     (rows.empty() ? std::string("unknown") : rows[0]) + ")");
    }
    rc = sqlite3_exec(db, kSynchronous, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, kBoundedLog, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        return rejectRc(db, rc, "it cannot be configured");
    }
    return {Verdict::Ok, db, {}};
}

// Builds the new store beside its final name and renames it into place, so that settings.db is
// never seen half made, even when the process dies while making it.
bool createFresh(const fs::path& path, std::string& why, int& failure) {
    const fs::path staging = withSuffix(path, ".new");
    std::error_code ec;
    fs::remove(staging, ec);
    for (const char* suffix : kSideSuffixes) {
        fs::remove(withSuffix(staging, suffix), ec);
    }

    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(staging.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, kSynchronous, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        failure = failureOf(db, rc);
        sqlite3_close(db);
        fs::remove(staging, ec);
        return false;
    }
    // The last connection's close checkpoints and removes the log, so the file stands alone.
    rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        why = sqlite3_errstr(rc);
        failure = rc;
        return false;
    }
    fs::rename(staging, path, ec);
    if (ec) {
        why = ec.message();
        failure = ec == std::errc::no_space_on_device ? SQLITE_FULL : SQLITE_CANTOPEN;
        fs::remove(staging, ec);
        return false;
    }
    return true;
}

std::string damagedStamp() {
    const DateTime t = clock().localNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

bool nameTaken(const fs::path& base) {
    if (pathExists(base)) {
        return true;
    }
    for (const char* suffix : kSideSuffixes) {
        if (pathExists(withSuffix(base, suffix))) {
            return true;
        }
    }
    return false;
}

// Moves the file and whatever journal files it has to a free "damaged" name. A journal left next
// to a fresh store would be replayed into it, so failing to move one is failing altogether.
bool moveAside(const fs::path& path, fs::path& destination, std::string& why) {
    const std::string base = path.string() + ".damaged-" + damagedStamp();
    destination = base;
    for (int n = 1; nameTaken(destination); ++n) {
        if (n > 1000) {
            why = "no free name for the damaged file";
            return false;
        }
        destination = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    if (pathExists(path)) {
        fs::rename(path, destination, ec);
        if (ec) {
            why = "cannot rename it: " + ec.message();
            return false;
        }
    }
    for (const char* suffix : kSideSuffixes) {
        const fs::path side = withSuffix(path, suffix);
        if (!pathExists(side)) {
            continue;
        }
        fs::rename(side, withSuffix(destination, suffix), ec);
        if (ec) {
            why = "cannot rename " + side.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool hasSideFiles(const fs::path& path) {
    for (const char* suffix : kSideSuffixes) {
        if (pathExists(withSuffix(path, suffix))) {
            return true;
        }
    }
    return false;
}

sqlite3* openMemoryDb() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        Log::error(std::string("SettingsStore: cannot make an in-memory store: ") +
                   sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Copies every row of `from`'s settings table that can be read into `to`; returns the count.
int copyRows(sqlite3* from, sqlite3* to) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* insert = nullptr;
    int copied = 0;
    if (sqlite3_prepare_v2(from, "SELECT key, kind, value FROM settings", -1, &read, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(to, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1,?2,?3)",
                           -1, &insert, nullptr) == SQLITE_OK) {
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < 3; ++c) {
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(read, c));
            }
            if (sqlite3_step(insert) == SQLITE_DONE) {
                ++copied;
            }
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    return copied;
}

// A file name as an SQLite URI, for opening a file whose folder cannot take a lock file.
std::string immutableUri(const fs::path& path) {
    std::string uri = "file:";
    for (char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// What the settings file holds, read without writing anything beside it; 0 rows when it cannot
// be read at all.
int copyRowsFromFile(const fs::path& path, sqlite3* to) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return 0;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        const int rc = attempt == 0
                           ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
                           : sqlite3_open_v2(immutableUri(path).c_str(), &db,
                                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        int copied = -1;
        if (rc == SQLITE_OK) {
            sqlite3_stmt* probe = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &probe, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(probe) == SQLITE_ROW) {
                copied = copyRows(db, to);
            }
            sqlite3_finalize(probe);
        }
        sqlite3_close(db);
        if (copied >= 0) {
            return copied;
        }
    }
    return 0;
}

// SQLite does not always pass the system's reason on; the folder itself tells.
int refineByFolder(int rc, const fs::path& dir) {
    if ((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_READONLY || dir.empty()) {
        return rc;
    }
    struct statvfs fsInfo {};
    if (statvfs(dir.c_str(), &fsInfo) == 0) {
        if ((fsInfo.f_flag & ST_RDONLY) != 0) {
            return SQLITE_READONLY;
        }
        if (fsInfo.f_bavail == 0) {
            return SQLITE_FULL;
        }
    }
    if (access(dir.c_str(), W_OK) != 0 && errno == EACCES) {
        return SQLITE_READONLY;
    }
    return rc;
}

// The words the player sees for a failure of the disk.
std::string noticeFor(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return "the data folder is read-only";
        default:
            return "the settings file cannot be used";
    }
}

}  // namespace

SettingsStore::SettingsStore(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

SettingsStore::~SettingsStore() {
    if (batchDepth_ > 0) {
        Log::error("SettingsStore: closed inside a batch; its settings are not saved");
    }
    sqlite3_finalize(find_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

bool SettingsStore::prepareStatements() {
    if (db_ == nullptr) {
        return false;
    }
    return sqlite3_prepare_v3(db_, kFindSql, -1, SQLITE_PREPARE_PERSISTENT, &find_, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v3(db_, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) ==
               SQLITE_OK;
}

std::unique_ptr<SettingsStore> SettingsStore::inMemoryAfterError(const std::string& message, int rc,
                                                                 const fs::path& file) {
    std::unique_ptr<SettingsStore> store(new SettingsStore(openMemoryDb(), {}));
    store->prepareStatements();
    const int copied = store->db_ != nullptr ? copyRowsFromFile(file, store->db_) : 0;
    const fs::path dir = file.empty() ? fs::path() : file.parent_path();
    store->notice_ =
        "Progress is not being saved: " + noticeFor(refineByFolder(rc, dir)) + ". Playing on.";
    std::string line = "SettingsStore: " + message + "; playing on from memory";
    if (copied > 0) {
        line += " with the " + std::to_string(copied) + " values read from " + file.string() +
                ", which is left as it was";
    }
    Log::error(line + "; what changes now will not be saved");
    return store;
}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        return inMemoryAfterError("cannot create the directory " + dir.string(), SQLITE_CANTOPEN,
                                  {});
    }
    const fs::path path = dir / kFileName;

    // Two rounds: the second opens the fresh store made after moving a damaged one aside.
    for (int round = 0; round < 2; ++round) {
        std::string why;
        if (!pathExists(path)) {
            if (hasSideFiles(path)) {
                fs::path destination;
                if (!moveAside(path, destination, why)) {
                    return inMemoryAfterError(
                        "cannot move journal files without " + path.string() + " aside: " + why,
                        SQLITE_CANTOPEN, {});
                }
                Log::warning("SettingsStore: journal files without " + path.string() +
                             " were moved to " + destination.string() + "-*");
            }
            int failure = SQLITE_CANTOPEN;
            if (!createFresh(path, why, failure)) {
                return inMemoryAfterError("cannot create " + path.string() + ": " + why, failure,
                                          path);
            }
        }

        OpenResult result = openExisting(path);
        if (result.verdict == Verdict::Ok) {
            std::unique_ptr<SettingsStore> store(new SettingsStore(result.db, path));
            if (store->prepareStatements()) {
                return store;
            }
            result.reason =
                std::string("its statements cannot be prepared: ") + sqlite3_errmsg(result.db);
            sqlite3_db_config(result.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            store.reset();
            result.verdict = Verdict::Damaged;
        }
        if (result.verdict == Verdict::Failed) {
            return inMemoryAfterError("cannot open " + path.string() + " (" + result.reason + ")",
                                      result.rc, path);
        }

        fs::path destination;
        if (!moveAside(path, destination, why)) {
            return inMemoryAfterError(path.string() + " is damaged (" + result.reason +
                                          ") and cannot be moved aside: " + why,
                                      SQLITE_CANTOPEN, path);
        }
        Log::warning("SettingsStore: " + path.string() + " was damaged (" + result.reason +
                     "); moved it to " + destination.string() + " and started from defaults");
    }
    return inMemoryAfterError("a freshly made " + path.string() + " is unusable", SQLITE_CANTOPEN,
                              {});
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    std::unique_ptr<SettingsStore> store(new SettingsStore(openMemoryDb(), {}));
    // Without statements every getter answers its default and every set is dropped.
    store->prepareStatements();
    return store;
}

sqlite3_stmt* SettingsStore::findRow(std::string_view key, std::string_view kind) const {
    if (find_ == nullptr) {
        return nullptr;
    }
    bindText(find_, 1, key);
    const int rc = sqlite3_step(find_);
    if (rc == SQLITE_ROW) {
        const auto* storedKind = reinterpret_cast<const char*>(sqlite3_column_text(find_, 0));
        const int length = sqlite3_column_bytes(find_, 0);
        if (kind.empty() ||
            (storedKind != nullptr && std::string_view(storedKind, length) == kind)) {
            return find_;
        }
        warnUnreadable(key, kind);
    } else if (rc != SQLITE_DONE) {
        Log::error("SettingsStore: cannot read " + quoted(key) + ": " + sqlite3_errmsg(db_));
    }
    resetFind();
    return nullptr;
}

void SettingsStore::resetFind() const {
    // Resetting also ends the read transaction, which a checkpoint would otherwise wait for.
    sqlite3_reset(find_);
    sqlite3_clear_bindings(find_);
}

namespace {

// The stored row under find_, in words for the log: "text 'abc'", "int 1099511627776".
std::string describeRow(sqlite3_stmt* row) {
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    std::string out = kind != nullptr ? std::string(kind) : std::string("no kind");
    out += " (";
    switch (sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER:
            out += "whole number " + std::to_string(sqlite3_column_int64(row, 1));
            break;
        case SQLITE_FLOAT: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(row, 1));
            out += std::string("number ") + buf;
            break;
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
            std::string t(text != nullptr ? text : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(row, 1)));
            if (t.size() > 200) {
                t = t.substr(0, 200) + "...";
            }
            out += "text '" + t + "'";
            break;
        }
        case SQLITE_BLOB:
            out += "blob of " + std::to_string(sqlite3_column_bytes(row, 1)) + " bytes";
            break;
        default:
            out += "NULL";
            break;
    }
    return out + ")";
}

// Whether the row under the statement holds a value its own kind can be read as.
bool rowReadableAs(sqlite3_stmt* row, std::string_view kind) {
    const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    if (stored == nullptr ||
        std::string_view(stored, static_cast<std::size_t>(sqlite3_column_bytes(row, 0))) != kind) {
        return false;
    }
    const int type = sqlite3_column_type(row, 1);
    if (kind == kKindInt) {
        const sqlite3_int64 v = sqlite3_column_int64(row, 1);
        return type == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX;
    }
    if (kind == kKindFloat) {
        return type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL;
    }
    return type == SQLITE_TEXT;
}

}  // namespace

void SettingsStore::warnUnreadable(std::string_view key, std::string_view kind) const {
    // Once per key: a screen may read its value every frame.
    std::string name(key);
    if (!warned_.insert(name).second) {
        return;
    }
    Log::warning("SettingsStore: " + quoted(key) + " holds " + describeRow(find_) + ", not " +
                 std::string(kind == kKindInt     ? "an int"
                             : kind == kKindFloat ? "a float"
                                                  : "a text") +
                 "; the default is used, and the stored value is kept as " +
                 quoted(std::string_view(name + kAsideSuffix)) +
                 " before anything is written over it");
}

bool SettingsStore::hasKey(std::string_view key) const {
    if (findRow(key, {}) == nullptr) {
        return false;
    }
    resetFind();
    return true;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    sqlite3_stmt* row = findRow(key, kKindInt);
    if (row == nullptr) {
        return defaultValue;
    }
    int result = defaultValue;
    if (rowReadableAs(row, kKindInt)) {
        result = static_cast<int>(sqlite3_column_int64(row, 1));
    } else {
        warnUnreadable(key, kKindInt);
    }
    resetFind();
    return result;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    sqlite3_stmt* row = findRow(key, kKindFloat);
    if (row == nullptr) {
        return defaultValue;
    }
    float result = defaultValue;
    switch (sqlite3_column_type(row, 1)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            result = static_cast<float>(sqlite3_column_double(row, 1));
            break;
        case SQLITE_NULL:
            // SQLite stores a NaN as NULL; setFloat writes NULL for nothing else.
            result = std::numeric_limits<float>::quiet_NaN();
            break;
        default:
            warnUnreadable(key, kKindFloat);
            break;
    }
    resetFind();
    return result;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    sqlite3_stmt* row = findRow(key, kKindText);
    if (row == nullptr) {
        return std::string(defaultValue);
    }
    std::string result(defaultValue);
    if (sqlite3_column_type(row, 1) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
        const int length = sqlite3_column_bytes(row, 1);
        result.assign(text != nullptr ? text : "", static_cast<std::size_t>(length));
    } else {
        warnUnreadable(key, kKindText);
    }
    resetFind();
    return result;
}

void SettingsStore::keepAside(std::string_view key, std::string_view kind) {
    // Only a value that could not be read as what is now written over it is kept.
    sqlite3_stmt* row = findRow(key, {});
    if (row == nullptr) {
        return;
    }
    const bool readable = rowReadableAs(row, kind);
    const std::string was = readable ? std::string() : describeRow(row);
    resetFind();
    if (readable) {
        return;
    }
    const std::string aside = std::string(key) + kAsideSuffix;
    sqlite3_stmt* copy = nullptr;
    int rc = sqlite3_prepare_v2(db_, kAsideSql, -1, &copy, nullptr);
    if (rc == SQLITE_OK) {
        bindText(copy, 1, key);
        bindText(copy, 2, aside);
        rc = sqlite3_step(copy) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    sqlite3_finalize(copy);
    const bool kept = rc == SQLITE_OK && sqlite3_changes(db_) == 1;
    Log::warning(
        "SettingsStore: " + quoted(key) + " held " + was + ", which is written over; " +
        (kept ? "it is kept as " + quoted(std::string_view(aside))
              : "it is only in this log, since " + quoted(std::string_view(aside)) + " is taken"));
}

int SettingsStore::upsert(std::string_view key, std::string_view kind, const Value& value) {
    keepAside(key, kind);
    bindText(upsert_, 1, key);
    bindText(upsert_, 2, kind);
    switch (value.type) {
        case Value::Type::Int:
            sqlite3_bind_int64(upsert_, 3, value.whole);
            break;
        case Value::Type::Float:
            if (std::isnan(value.real)) {
                sqlite3_bind_null(upsert_, 3);
            } else {
                sqlite3_bind_double(upsert_, 3, value.real);
            }
            break;
        case Value::Type::Text:
            bindText(upsert_, 3, value.text);
            break;
    }
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc;
}

bool SettingsStore::write(std::string_view key, std::string_view kind, const Value& value) {
    if (upsert_ == nullptr) {
        Log::error("SettingsStore: no database; " + quoted(key) + " is not saved");
        return false;
    }
    if (batchFailed_) {
        // Written alone, the rest of a failed batch would leave a part of it behind.
        Log::error("SettingsStore: " + quoted(key) + " is not saved: its batch failed");
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int rc = upsert(key, kind, value);
        if (rc == SQLITE_DONE) {
            if (batchDepth_ > 0) {
                Pending p{std::string(key), kind, value, std::string(value.text)};
                batchWrites_.push_back(std::move(p));
            }
            return true;
        }
        const std::string message = sqlite3_errmsg(db_);
        if (attempt == 0 && !inMemory() && diskUnusable(rc)) {
            // The disk refuses writes: play on with every value in memory, and say so once.
            moveToMemory(
                "cannot save " + quoted(key) + " to " + file_.string() + " (" + message + ")",
                failureOf(db_, rc));
            if (batchDepth_ > 0) {
                execute("BEGIN");
                replayBatch();
            }
            continue;
        }
        Log::error("SettingsStore: cannot save " + quoted(key) + ": " + message);
        batchFailed_ = batchDepth_ > 0;
        return false;
    }
    return false;
}

void SettingsStore::replayBatch() {
    for (Pending& p : batchWrites_) {
        p.value.text = p.text;
        upsert(p.key, p.kind, p.value);
    }
}

void SettingsStore::moveToMemory(const std::string& why, int rc) {
    sqlite3* memory = openMemoryDb();
    if (memory == nullptr) {
        return;
    }
    const int copied = copyRows(db_, memory);
    sqlite3_finalize(find_);
    sqlite3_finalize(upsert_);
    find_ = nullptr;
    upsert_ = nullptr;
    // The file keeps what it had; nothing more is tried on it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db_);
    db_ = memory;
    const fs::path file = file_;
    file_.clear();
    prepareStatements();
    notice_ = "Progress is not being saved: " + noticeFor(refineByFolder(rc, file.parent_path())) +
              ". Playing on.";
    Log::error("SettingsStore: " + why + "; playing on from memory with the " +
               std::to_string(copied) + " values saved so far, which stay in " + file.string() +
               "; what changes now will not be saved");
}

void SettingsStore::setInt(std::string_view key, int value) {
    Value v;
    v.type = Value::Type::Int;
    v.whole = value;
    write(key, kKindInt, v);
}

void SettingsStore::setFloat(std::string_view key, float value) {
    Value v;
    v.type = Value::Type::Float;
    v.real = static_cast<double>(value);
    write(key, kKindFloat, v);
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    Value v;
    v.type = Value::Type::Text;
    v.text = value;
    write(key, kKindText, v);
}

bool SettingsStore::execute(const char* sql) {
    if (db_ == nullptr) {
        return false;
    }
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::error(std::string("SettingsStore: ") + sql + " failed: " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

void SettingsStore::begin() {
    if (batchDepth_++ > 0) {
        return;
    }
    // IMMEDIATE takes the write lock now, so a batch never fails half way for want of it.
    batchFailed_ = !execute("BEGIN IMMEDIATE");
}

bool SettingsStore::commit() {
    if (batchDepth_ == 0) {
        Log::error("SettingsStore: commit without a batch");
        return false;
    }
    if (--batchDepth_ > 0) {
        return !batchFailed_;
    }
    const bool failed = std::exchange(batchFailed_, false);
    std::vector<Pending> writes = std::exchange(batchWrites_, {});
    // SQLite ends the transaction by itself after some errors; then there is nothing to end.
    const bool open = db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
    if (failed) {
        if (open) {
            execute("ROLLBACK");
        }
        Log::error("SettingsStore: a batch of settings was not saved");
        return false;
    }
    if (!open) {
        return false;
    }
    // A write-ahead log takes the batch's pages at the commit, so that is where a full disk shows.
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        return true;
    }
    const std::string message = sqlite3_errmsg(db_);
    const int failure = failureOf(db_, rc);
    if (sqlite3_get_autocommit(db_) == 0) {
        execute("ROLLBACK");
    }
    if (!inMemory() && diskUnusable(rc)) {
        moveToMemory("cannot save a batch of settings to " + file_.string() + " (" + message + ")",
                     failure);
        batchWrites_ = std::move(writes);
        replayBatch();
        batchWrites_.clear();
        return true;
    }
    Log::error("SettingsStore: COMMIT failed: " + message);
    return false;
}

void SettingsStore::flush() {
    if (db_ == nullptr || inMemory()) {
        return;
    }
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::error("SettingsStore: cannot write " + file_.string() + ": " + sqlite3_errmsg(db_));
    }
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
    std::vector<Entry> out;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind FROM settings ORDER BY key", -1, &rows,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const auto* key = sqlite3_column_text(rows, 0);
            const auto* kind = sqlite3_column_text(rows, 1);
            if (key != nullptr && kind != nullptr) {
                out.push_back(
                    {reinterpret_cast<const char*>(key), reinterpret_cast<const char*>(kind)});
            }
        }
    }
    sqlite3_finalize(rows);
    return out;
}

std::string SettingsStore::integrityCheck() const {
    if (db_ == nullptr) {
        return "no database";
    }
    std::vector<std::string> rows;
    const int rc = queryRows(db_, "PRAGMA integrity_check", rows);
    if (rc != SQLITE_OK) {
        return sqlite3_errmsg(db_);
    }
    std::string out;
    for (const std::string& row : rows) {
        if (!out.empty()) {
            out += '\n';
        }
        out += row;
    }
    return out;
}

namespace {

SettingsStore* gCurrent = nullptr;

std::unique_ptr<SettingsStore>& fallbackStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

}  // namespace

SettingsStore& settings() {
    if (gCurrent != nullptr) {
        return *gCurrent;
    }
    std::unique_ptr<SettingsStore>& fallback = fallbackStore();
    if (!fallback) {
        fallback = SettingsStore::openInMemory();
    }
    return *fallback;
}

void setSettings(SettingsStore* store) {
    gCurrent = store;
}

ScopedSettings::ScopedSettings()
    : owned_(SettingsStore::openInMemory()), store_(owned_.get()), previous_(gCurrent) {
    setSettings(store_);
}

ScopedSettings::ScopedSettings(SettingsStore& store) : store_(&store), previous_(gCurrent) {
    setSettings(store_);
}

ScopedSettings::~ScopedSettings() {
    setSettings(previous_);
}

}  // namespace ew
