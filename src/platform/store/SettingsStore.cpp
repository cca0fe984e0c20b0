#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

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
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindFloat = "float";
constexpr std::string_view kKindText = "text";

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
};

// Busy or out of memory says nothing about the file, which must then stay where it is.
Verdict classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
            return Verdict::Failed;
        default:
            return Verdict::Damaged;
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

OpenResult rejectRc(sqlite3* db, int rc, const std::string& what) {
    std::string reason = what + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return reject(db, classify(rc), std::move(reason));
}

// Opens an existing settings file and checks that it is sound and has our table.
OpenResult openExisting(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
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

    // Checks first, changes after: a file found damaged is moved aside exactly as it was.
    std::vector<std::string> rows;
    rc = queryRows(db, "PRAGMA quick_check", rows);
    if (rc != SQLITE_OK) {
        return rejectRc(db, rc, "PRAGMA quick_check failed");
    }
    if (rows.size() != 1 || rows[0] != "ok") {
        return reject(db, Verdict::Damaged,
                      "PRAGMA quick_check failed: " + (rows.empty() ? std::string() : rows[0]));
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
    if (rc != SQLITE_OK) {
        return rejectRc(db, rc, "it cannot be configured");
    }
    return {Verdict::Ok, db, {}};
}

// Builds the new store beside its final name and renames it into place, so that settings.db is
// never seen half made, even when the process dies while making it.
bool createFresh(const fs::path& path, std::string& why) {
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
        sqlite3_close(db);
        fs::remove(staging, ec);
        return false;
    }
    // The last connection's close checkpoints and removes the log, so the file stands alone.
    rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        why = sqlite3_errstr(rc);
        return false;
    }
    fs::rename(staging, path, ec);
    if (ec) {
        why = ec.message();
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

std::unique_ptr<SettingsStore> inMemoryAfterError(const std::string& message) {
    Log::error("SettingsStore: " + message +
               "; settings are kept in memory for this session and will not be saved");
    return SettingsStore::openInMemory();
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

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        return inMemoryAfterError("cannot create the directory " + dir.string());
    }
    const fs::path path = dir / kFileName;

    // Two rounds: the second opens the fresh store made after moving a damaged one aside.
    for (int round = 0; round < 2; ++round) {
        std::string why;
        if (!pathExists(path)) {
            if (hasSideFiles(path)) {
                fs::path destination;
                if (!moveAside(path, destination, why)) {
                    return inMemoryAfterError("cannot move journal files without " + path.string() +
                                              " aside: " + why);
                }
                Log::warning("SettingsStore: journal files without " + path.string() +
                             " were moved to " + destination.string() + "-*");
            }
            if (!createFresh(path, why)) {
                return inMemoryAfterError("cannot create " + path.string() + ": " + why);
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
            return inMemoryAfterError("cannot open " + path.string() + " (" + result.reason + ")");
        }

        fs::path destination;
        if (!moveAside(path, destination, why)) {
            return inMemoryAfterError(path.string() + " is damaged (" + result.reason +
                                      ") and cannot be moved aside: " + why);
        }
        Log::warning("SettingsStore: " + path.string() + " was damaged (" + result.reason +
                     "); moved it to " + destination.string() + " and started from defaults");
    }
    return inMemoryAfterError("a freshly made " + path.string() + " is unusable");
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        Log::error(std::string("SettingsStore: cannot make an in-memory store: ") +
                   sqlite3_errstr(rc));
        sqlite3_close(db);
        db = nullptr;
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore(db, {}));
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
    if (sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(row, 1);
        if (value >= INT_MIN && value <= INT_MAX) {
            result = static_cast<int>(value);
        }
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
    }
    resetFind();
    return result;
}

sqlite3_stmt* SettingsStore::beginWrite(std::string_view key, std::string_view kind) {
    if (upsert_ == nullptr) {
        Log::error("SettingsStore: no database; " + quoted(key) + " is not saved");
        return nullptr;
    }
    if (batchFailed_) {
        // Written alone, the rest of a failed batch would leave a part of it behind.
        Log::error("SettingsStore: " + quoted(key) + " is not saved: its batch failed");
        return nullptr;
    }
    bindText(upsert_, 1, key);
    bindText(upsert_, 2, kind);
    return upsert_;
}

void SettingsStore::endWrite(std::string_view key) {
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
        Log::error("SettingsStore: cannot save " + quoted(key) + ": " + sqlite3_errmsg(db_));
        batchFailed_ = batchDepth_ > 0;
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

void SettingsStore::setInt(std::string_view key, int value) {
    if (sqlite3_stmt* statement = beginWrite(key, kKindInt)) {
        sqlite3_bind_int64(statement, 3, value);
        endWrite(key);
    }
}

void SettingsStore::setFloat(std::string_view key, float value) {
    if (sqlite3_stmt* statement = beginWrite(key, kKindFloat)) {
        if (std::isnan(value)) {
            sqlite3_bind_null(statement, 3);
        } else {
            sqlite3_bind_double(statement, 3, static_cast<double>(value));
        }
        endWrite(key);
    }
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    if (sqlite3_stmt* statement = beginWrite(key, kKindText)) {
        bindText(statement, 3, value);
        endWrite(key);
    }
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
    if (!execute("COMMIT")) {
        if (sqlite3_get_autocommit(db_) == 0) {
            execute("ROLLBACK");
        }
        return false;
    }
    return true;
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
