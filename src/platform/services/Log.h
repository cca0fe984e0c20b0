#pragma once

// The engine log. Game code writes its debug lines here; they go to stderr and an optional file
// (with level and time) and to registered sinks (bare message). Writes are serialised by a mutex
// because a remote-configuration completion may log from outside the main loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

enum class LogLevel { Debug, Info, Warning, Error };

// Lower-case name of a level, as parseLevel accepts it ("debug", "info", "warning", "error").
std::string_view logLevelName(LogLevel level);

// Size-bounded log files: once the file would pass maxBytes it becomes file.1 (file.1 becomes
// file.2, and so on) and a new one starts; more than `keep` old files are removed.
struct LogRotation {
    std::uintmax_t maxBytes = 1 << 20;
    int keep = 3;
};

class Log {
  public:
    // Messages below minLevel() reach neither stderr, the file nor the sinks. LogCapture records
    // every level regardless.
    static void write(LogLevel level, std::string_view message);
    static void debug(std::string_view m) { write(LogLevel::Debug, m); }
    static void info(std::string_view m) { write(LogLevel::Info, m); }
    static void warning(std::string_view m) { write(LogLevel::Warning, m); }
    static void error(std::string_view m) { write(LogLevel::Error, m); }

    static void setMinLevel(LogLevel level);  // Info by default
    static LogLevel minLevel();

    static void setStderrEnabled(bool on);  // on by default; tests keep stderr quiet
    static bool stderrEnabled();

    using Rotation = LogRotation;

    // Appends to the file; the previous file (if any) stays in use when this one cannot be opened.
    static bool openFile(const std::filesystem::path& file, Rotation rotation = {});
    static void closeFile();

    // A sink is called with the bare message, under the log's lock: it must not block. A sink that
    // logs does not see its own lines (they still go to stderr, the file and captures). Removing a
    // sink, even from inside a sink, takes effect at once.
    using SinkId = int;
    static SinkId addSink(std::function<void(LogLevel, std::string_view)> sink);
    static void removeSink(SinkId id);

    // Case-insensitive: "debug", "info", "warning", "error".
    static std::optional<LogLevel> parseLevel(std::string_view name);
};

// RAII, for tests: records every line written while alive, at every level. Read it on the thread
// that owns it once other threads have stopped logging.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<LogLevel>& levels() const { return levels_; }  // parallel to lines()
    bool contains(std::string_view exactLine) const { return count(exactLine) > 0; }
    bool contains(LogLevel level, std::string_view exactLine) const;
    int count(std::string_view exactLine) const;
    bool containsSubstring(std::string_view part) const;
    int countAtLevel(LogLevel level) const;
    void clear();

  private:
    friend class Log;
    void record(LogLevel level, std::string_view message);

    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
};

}  // namespace ew
