#pragma once

// The saved-settings store: typed values under text keys, kept in one SQLite file.
//
// Every set, or every batch of sets, is its own committed transaction in a write-ahead log, so a
// process killed at any moment keeps every write that had returned, and a batch whole or not at
// all. A getter for a missing key, or for a key saved with another kind, returns the caller's
// default (and logs a value it cannot read). Keys are never deleted. When the disk stops taking
// writes (full, read-only, I/O errors) the store says so once and plays on with its values in
// memory; the file keeps what it had. Main loop only.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ew {

class SettingsStore {
  public:
    // Opens or creates dir/"settings.db". A damaged or unreadable file is moved aside to
    // "settings.db.damaged-YYYYMMDD-HHMMSS" (with its -wal and -shm) and a fresh store is made,
    // with a warning in the log. Never null: when not even a fresh file can be made, the store
    // lives in memory and an error is logged.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dir);
    static std::unique_ptr<SettingsStore> openInMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool hasKey(std::string_view key) const;
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    // A set replaces the key's value and kind; a stored value that could not be read as the new
    // kind is first kept as key + ".unreadable". Failures are logged.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);  // NaN and infinities round-trip
    void setString(std::string_view key, std::string_view value);

    // A batch: the sets between begin() and commit() reach the file as one transaction, so a
    // process killed at any moment keeps all of them or none. Batches nest; only the outermost
    // commit writes. Reads inside a batch see its sets. Once a set of the batch fails, its later
    // sets are dropped and commit() rolls the whole batch back and returns false.
    void begin();
    bool commit();
    bool inBatch() const { return batchDepth_ > 0; }

    // Begins a batch and commits it at the end of the scope unless commit() came first.
    class Batch {
      public:
        explicit Batch(SettingsStore& store) : store_(&store) { store_->begin(); }
        ~Batch() { commit(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        bool commit() {
            SettingsStore* store = std::exchange(store_, nullptr);
            return store == nullptr || store->commit();
        }

      private:
        SettingsStore* store_;
    };

    // The explicit flush request: checkpoints the write-ahead log into the main file.
    void flush();

    const std::filesystem::path& filePath() const { return file_; }  // empty in memory
    bool inMemory() const { return file_.empty(); }

    // "ok" when SQLite's integrity check finds nothing wrong, else its findings, one a line.
    std::string integrityCheck() const;

    // Every saved key with the kind it was saved as ("int", "float" or "text"), in key order:
    // what a snapshot reads with the getters.
    struct Entry {
        std::string key;
        std::string kind;
    };
    std::vector<Entry> entries() const;

    // Empty while settings are saved; otherwise a short line for the player, such as
    // "Progress is not being saved: the disk is full. Playing on."
    const std::string& notice() const { return notice_; }

  private:
    struct Value {
        enum class Type { Int, Float, Text } type = Type::Int;
        long long whole = 0;
        double real = 0;
        std::string_view text;
    };

    SettingsStore(sqlite3* db, std::filesystem::path file);
    static std::unique_ptr<SettingsStore> inMemoryAfterError(const std::string& message, int rc,
                                                             const std::filesystem::path& file);

    // Finds the key and returns the statement positioned on its row when its kind matches;
    // nullptr otherwise. The caller reads column 0 and then resets the statement.
    // An empty kind matches any.
    sqlite3_stmt* findRow(std::string_view key, std::string_view kind) const;
    void resetFind() const;
    // Logs, once per key, a stored value that cannot be read as `kind`.
    void warnUnreadable(std::string_view key, std::string_view kind) const;
    // Copies a stored value that cannot be read as `kind` to key + ".unreadable" before a write
    // of that kind replaces it.
    void keepAside(std::string_view key, std::string_view kind);
    // On a disk that refuses writes, moves every value to memory and writes there.
    bool write(std::string_view key, std::string_view kind, const Value& value);
    int upsert(std::string_view key, std::string_view kind, const Value& value);
    void moveToMemory(const std::string& why, int rc);
    void replayBatch();
    bool prepareStatements();
    bool execute(const char* sql);  // logs a failure

    sqlite3* db_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path file_;
    std::string notice_;
    mutable std::set<std::string, std::less<>> warned_;
    int batchDepth_ = 0;
    bool batchFailed_ = false;
    // The sets of the open batch, written again in memory when the disk refuses the batch.
    struct Pending {
        std::string key;
        std::string_view kind;
        Value value;
        std::string text;
    };
    std::vector<Pending> batchWrites_;
};

// The process-wide store used by the game. Does not take ownership; nullptr returns to the
// fallback. When none was set, settings() makes an in-memory store on first use, so tests and
// tools never crash.
SettingsStore& settings();
void setSettings(SettingsStore* store);

// For tests: installs a store for its lifetime and restores the previous one. The default
// constructor makes and owns a fresh in-memory store.
class ScopedSettings {
  public:
    ScopedSettings();
    explicit ScopedSettings(SettingsStore& store);
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    SettingsStore& store() { return *store_; }

  private:
    std::unique_ptr<SettingsStore> owned_;
    SettingsStore* store_;
    SettingsStore* previous_;
};

}  // namespace ew
