#pragma once
// The emberwing command line. Usage errors name the offending flag or value.
#include <optional>
#include <string>
#include <variant>

#include "platform/services/Clock.h"
#include "platform/services/Log.h"

namespace app {

// Which part of the level a run begins in; the ground part is a debugging shortcut that skips
// the flight.
enum class StartPart { Flight, Ground };

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool autoplay = false;
    std::string scene;  // empty: the game's own start scene
    int level = 0;      // 1 to the number of levels; 0 when not given
    std::optional<long> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60.0f;  // fixed frame time of headless runs
    bool dtGiven = false;
    std::string dataDir;
    std::string inputFile;
    std::string screenshot;
    long atFrame = -1;
    StartPart startPart = StartPart::Flight;
    std::string traceFile;   // diagnostic record of the run (see RunTrace.h); empty: none
    std::string recordFile;  // the run's inputs and steps (see Recording.h); empty: none
    std::string replayFile;  // a recording to replay headless; empty: none
    ew::LogLevel logLevel = ew::LogLevel::Info;
    std::string adsSimFile;       // settings of the simulated ad provider (JSON); empty: defaults
    std::string adsTraceFile;     // every ad call and answer as JSON lines; empty: none
    std::string remoteConfigUrl;  // http(s) address of the remote values; empty: no fetch
    std::optional<ew::DateTime>
        localTime;  // the local clock stands at this time; else the system's
};

struct UsageError {
    std::string message;
};

// `levelCount`: the dragon levels there are (the level files present), for the range of
// --level; unknown when the game's data is missing, which the run then reports itself.
std::variant<Options, UsageError> parseCommandLine(int argc, const char* const* argv,
                                                   std::optional<int> levelCount = std::nullopt);
const char* usageText();

}  // namespace app
