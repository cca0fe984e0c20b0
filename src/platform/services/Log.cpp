/*
 * Sends each log line to captures, stderr, a size-limited file and registered sinks, in that
 * order. One process-wide state object holds them all, and write() keeps its recursive lock from
 * the first capture to the last sink, so lines from different threads do not mix. Captures see a
 * message before the level filter; the other outputs come after it. Sinks may log, or add and
 * remove sinks, while they run: a thread-local flag stops recursion and removals are put off until
 * the dispatch ends.
 */
#include "platform/services/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

namespace ew {
namespace {

struct LogState {
    // Recursive so that a sink may log or remove sinks; the guard below keeps it from recursing.
    std::recursive_mutex mutex;
    // Atomic because setMinLevel() and minLevel() use it without taking the lock.
    std::atomic<LogLevel> minLevel{LogLevel::Info};
    bool stderrEnabled = true;
    std::FILE* file = nullptr;
    std::filesystem::path filePath;
    Log::Rotation rotation;
    // A running size, so that write() need not ask the file system before each line.
    std::uintmax_t fileBytes = 0;
    // A map keeps iterators valid while a sink adds another one during dispatch.
    std::map<Log::SinkId, std::function<void(LogLevel, std::string_view)>> sinks;
    std::vector<Log::SinkId> removedDuringDispatch;
    int dispatchDepth = 0;
    Log::SinkId nextSinkId = 1;
    // Not owned: a LogCapture enters itself on construction and leaves on destruction.
    std::vector<LogCapture*> captures;
};

// Never destroyed, so that code running during static destruction can still log.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

// Set while this thread runs sinks. A line logged by a sink still reaches captures, stderr and the
// file, but is not dispatched again, which would never end.
thread_local bool tInsideSink = false;

std::filesystem::path numbered(const std::filesystem::path& file, int n) {
    return std::filesystem::path(file.string() + "." + std::to_string(n));
}

// emberwing.log.2 -> .3, .1 -> .2, emberwing.log -> .1; the oldest beyond `keep` goes.
void shiftOldFiles(const std::filesystem::path& file, int keep) {
    // Errors are collected here and ignored, since gaps in the numbering are normal while few old
    // files exist.
    std::error_code ec;
    if (keep <= 0) {
        std::filesystem::remove(file, ec);
        return;
    }
    // Works from the oldest down, so no file lands on one not yet moved. With keep 3: .3 is
    // removed, .2 becomes .3, .1 becomes .2 and the current file .1.
    std::filesystem::remove(numbered(file, keep), ec);
    for (int n = keep - 1; n >= 1; --n) {
        std::filesystem::rename(numbered(file, n), numbered(file, n + 1), ec);
    }
    std::filesystem::rename(file, numbered(file, 1), ec);
}

// Called under the lock when the next line would pass the size limit.
void rotate(LogState& s) {
    // Closed before the renaming, because an open stream would follow the file to its new name.
    std::fclose(s.file);
    s.file = nullptr;
    shiftOldFiles(s.filePath, s.rotation.keep);
    // May fail and leave file null; write() then carries on without the file.
    s.file = std::fopen(s.filePath.c_str(), "ae");
    s.fileBytes = 0;
}

// Stamps are for people reading the log, not for game logic, so they read the real clock
// directly; that also keeps writes from other threads away from the injectable clock.
std::string linePrefix(LogLevel level) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d [", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    std::string prefix(buf);
    prefix += logLevelName(level);
    prefix += "] ";
    return prefix;
}

bool isAtLeast(LogLevel level, LogLevel min) {
    return static_cast<int>(level) >= static_cast<int>(min);
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached just for a value outside the four levels.
    return "info";
}

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);

    // Ahead of the level test, so a capture also records debug lines that the minimum level hides.
    for (LogCapture* capture : s.captures) {
        capture->record(level, message);
    }
    if (!isAtLeast(level, s.minLevel.load())) {
        return;
    }

    if (s.stderrEnabled || s.file != nullptr) {
        std::string line = linePrefix(level);
        line.append(message);
        line.push_back('\n');
        if (s.stderrEnabled) {
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        if (s.file != nullptr) {
            // The line that would pass the limit starts a new file: with maxBytes 100 and 90
            // written, a 20-byte line rotates, a 10-byte one does not. An empty file is not
            // rotated, so a line longer than the limit is still written whole.
            if (s.fileBytes > 0 && s.fileBytes + line.size() > s.rotation.maxBytes) {
                rotate(s);
            }
            // Tested again because rotate() may have failed to reopen the file.
            if (s.file != nullptr) {
                std::fwrite(line.data(), 1, line.size(), s.file);
                // A crash right after a line should not lose it.
                std::fflush(s.file);
                s.fileBytes += line.size();
            }
        }
    }

    if (tInsideSink || s.sinks.empty()) {
        return;
    }
    tInsideSink = true;
    ++s.dispatchDepth;
    // Ids rise, so a sink added during this loop lands at the end of the map and receives the
    // current message too.
    for (auto& [id, sink] : s.sinks) {
        // A sink removed earlier in this dispatch is still in the map and must be skipped.
        if (std::find(s.removedDuringDispatch.begin(), s.removedDuringDispatch.end(), id) !=
            s.removedDuringDispatch.end()) {
            continue;
        }
        sink(level, message);
    }
    --s.dispatchDepth;
    tInsideSink = false;
    if (s.dispatchDepth == 0) {
        for (SinkId id : s.removedDuringDispatch) {
            s.sinks.erase(id);
        }
        s.removedDuringDispatch.clear();
    }
}

void Log::setMinLevel(LogLevel level) {
    state().minLevel.store(level);
}

LogLevel Log::minLevel() {
    return state().minLevel.load();
}

void Log::setStderrEnabled(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = on;
}

bool Log::stderrEnabled() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.stderrEnabled;
}

bool Log::openFile(const std::filesystem::path& file, Rotation rotation) {
    // With a limit of 1 each non-empty file counts as full, so every line gets a file of its own.
    if (rotation.maxBytes == 0) {
        rotation.maxBytes = 1;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A missing file sets ec, and there is nothing to shift.
    if (!ec && size >= rotation.maxBytes) {
        shiftOldFiles(file, rotation.keep);
    }
    // "e": close-on-exec, so spawned helpers do not inherit the log.
    std::FILE* f = std::fopen(file.c_str(), "ae");
    if (f == nullptr) {
        // Saved at once, since building the message and logging it may change errno. The log file
        // in use before, if there was one, stays open.
        const int err = errno;
        error("Log: cannot open log file " + file.string() + ": " + std::strerror(err));
        return false;
    }
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) {
        std::fclose(s.file);
    }
    s.file = f;
    s.filePath = file;
    s.rotation = rotation;
    // ftell reports failure as -1, which would turn into a huge unsigned size without the clamp.
    s.fileBytes = static_cast<std::uintmax_t>(std::max(0L, std::ftell(f)));
    return true;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
}

Log::SinkId Log::addSink(std::function<void(LogLevel, std::string_view)> sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused, so removing with an old id cannot hit a newer sink.
    const SinkId id = s.nextSinkId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(SinkId id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sinks.find(id) == s.sinks.end()) {
        return;
    }
    // Dispatch holds the lock, so a depth above 0 here means the call comes from a sink on this
    // same thread.
    if (s.dispatchDepth > 0) {
        // The sink may be running right now; erase it once dispatch is over.
        s.removedDuringDispatch.push_back(id);
    } else {
        s.sinks.erase(id);
    }
}

// Ignores case but wants the full name: "WARNING" matches, "warn" does not.
std::optional<LogLevel> Log::parseLevel(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (lower == logLevelName(level)) {
            return level;
        }
    }
    return std::nullopt;
}

// Registers the object's address, which write() uses from then on, so a capture must not move.
LogCapture::LogCapture() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

// Waits for a write in progress on another thread, so no message is recorded into a destroyed
// capture.
LogCapture::~LogCapture() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

// write() calls this under the lock. Both vectors grow together, as contains() pairs them by
// index.
void LogCapture::record(LogLevel level, std::string_view message) {
    lines_.emplace_back(message);
    levels_.push_back(level);
}

bool LogCapture::contains(LogLevel level, std::string_view exactLine) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (levels_[i] == level && lines_[i] == exactLine) {
            return true;
        }
    }
    return false;
}

// Counts whole-line matches at whatever level they were logged.
int LogCapture::count(std::string_view exactLine) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), exactLine));
}

bool LogCapture::containsSubstring(std::string_view part) const {
    return std::any_of(lines_.begin(), lines_.end(), [part](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

int LogCapture::countAtLevel(LogLevel level) const {
    return static_cast<int>(std::count(levels_.begin(), levels_.end(), level));
}

// Takes the lock because another thread may be recording; both vectors are emptied so their
// indexes still match.
void LogCapture::clear() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    lines_.clear();
    levels_.clear();
}

}  // namespace ew
