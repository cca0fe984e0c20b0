/*
 * Turns the program's arguments into an Options value, or into a UsageError with a message for the
 * user. The arguments are read once from left to right, and each value is checked as it is taken,
 * so the first bad one ends the parse. Rules that involve several options wait until the loop is
 * over, which makes them independent of the order on the command line. Those later rules tell a
 * given option from an absent one by its value, so the defaults in Options matter to them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/remote/RemoteConfig.h"

namespace app {

namespace {

// True only if the whole text is one number that fits T: "12x", an empty text, a leading space or
// plus sign and an overflowing value all fail. `out` may already be changed on failure, as with
// the 12 of "12x", so callers must not use it then.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// This text is separate from the parser below, so an option added or changed there has to be
// changed here by hand too.
const char* usageText() {
    return "Usage: emberwing [options]\n"
           "  --help                 show this text\n"
           "  --version              print the version and exit\n"
           "  --headless             run without a window (tests, bots, benchmarks)\n"
           "  --scene NAME           start in scene NAME (default: the start-up scene;\n"
           "                         with --level: GamePlayTPS)\n"
           "  --level N              play dragon level N (from 1) as if picked in the menu\n"
           "  --frames N             stop after N frames\n"
           "  --seconds S            stop after S seconds of frame time\n"
           "  --dt SECONDS           fixed frame time (default 1/60; headless always fixed)\n"
           "  --input FILE           timed pointer, click, key and axis events (JSON)\n"
           "  --autoplay             let the bot play the level; prints a JSON summary\n"
           "  --data-dir DIR         folder of the saved settings and the log file\n"
           "  --screenshot FILE      write a PNG of frame --at-frame N (default 60), then exit\n"
           "  --at-frame N           frame of the screenshot (default 60)\n"
           "  --log-level LEVEL      debug, info, warning or error (default info)\n"
           "  --start-part PART      debugging: begin the level in its flight (default) or\n"
           "                         ground part; ground switches parts after frame 1\n"
           "  --local-time TIME      the local clock stands at TIME, e.g. 2025-03-06T09:00:00\n"
           "  --record FILE          write every input and frame time of this run to FILE\n"
           "  --replay FILE          replay a --record file headless; prints the summary\n"
           "  --trace FILE           debugging: write notable events and a closing summary\n"
           "                         as JSON lines (fireballs, breath, back key, pause)\n"
           "  --ads-sim FILE         settings of the simulated ads: load time, fill rate,\n"
           "                         failing ids, seed, the viewer (JSON; see the README)\n"
           "  --ads-trace FILE       write every ad call and answer as JSON lines\n"
           "  --remote-config-url URL  fetch the remote values from URL (http or https)\n";
}

// Starts at 1 because argv[0] is the program's name. An option given twice keeps its last value.
// Without a levelCount, --level has no upper bound here.
std::variant<Options, UsageError> parseCommandLine(int argc, const char* const* argv,
                                                   std::optional<int> levelCount) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // Takes the next argument as the value and moves `i` past it, so the loop doesn't read it
        // as an option. It is taken whatever it looks like: "--scene --headless" asks for a scene
        // named "--headless". At the end of the arguments it returns false and leaves `out` alone.
        auto value = [&](std::string_view& out) -> bool {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        auto missing = [&] { return UsageError{std::string(flag) + " needs a value"}; };
        // `want` completes the sentence after "expected", for example: bad value 'x' for
        // --start-part: expected flight or ground.
        auto bad = [&](std::string_view v, const char* want) {
            return UsageError{"bad value '" + std::string(v) + "' for " + std::string(flag) +
                              ": expected " + want};
        };
        std::string_view v;
        if (flag == "--help" || flag == "-h") {
            // Only noted, as with --version: parsing goes on, so a bad option further along still
            // returns an error.
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--autoplay") {
            o.autoplay = true;
        } else if (flag == "--scene") {
            if (!value(v))
                return missing();
            // An empty argument can come from quotes in the shell. It is refused because an empty
            // string stands for "not given" in the checks after the loop.
            if (v.empty())
                return bad(v, "a scene name");
            o.scene = v;
        } else if (flag == "--level") {
            if (!value(v))
                return missing();
            // The number is parsed straight into the options; that does no harm on failure, since
            // the error is returned in their place.
            if (!parseNumber(v, o.level) || o.level < 1 || (levelCount && o.level > *levelCount)) {
                // Kept in a named string because bad() takes a plain pointer, which has to stay
                // valid until the message is built.
                const std::string range =
                    levelCount ? "a level number from 1 to " + std::to_string(*levelCount)
                               : std::string("a level number from 1");
                return bad(v, range.c_str());
            }
        } else if (flag == "--frames") {
            long n = 0;
            if (!value(v))
                return missing();
            // Reading a whole number stops at the point of "2.5", so fractions are refused. 0 is
            // accepted and still counts as given, because `frames` then holds a value.
            if (!parseNumber(v, n) || n < 0)
                return bad(v, "a whole number of frames, 0 or more");
            o.frames = n;
        } else if (flag == "--seconds") {
            double s = 0;
            if (!value(v))
                return missing();
            // from_chars also reads "inf" and "nan". NaN would slip past the comparison with 0, so
            // isfinite has to catch it.
            if (!parseNumber(v, s) || !std::isfinite(s) || s < 0) {
                return bad(v, "a number of seconds, 0 or more");
            }
            o.seconds = s;
        } else if (flag == "--dt") {
            float dt = 0;
            if (!value(v))
                return missing();
            if (!parseNumber(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1) {
                return bad(v, "a frame time in seconds above 0 and at most 1");
            }
            o.dt = dt;
            // The frame time alone can't show whether it was typed or is the default, and the
            // --replay check needs to know.
            o.dtGiven = true;
        } else if (flag == "--data-dir") {
            if (!value(v))
                return missing();
            if (v.empty())
                return bad(v, "a folder");
            o.dataDir = v;
        } else if (flag == "--input") {
            if (!value(v))
                return missing();
            if (v.empty())
                return bad(v, "a file");
            o.inputFile = v;
        } else if (flag == "--screenshot") {
            if (!value(v))
                return missing();
            if (v.empty())
                return bad(v, "a file");
            o.screenshot = v;
        } else if (flag == "--at-frame") {
            if (!value(v))
                return missing();
            // Frames count from 1, which leaves 0 or less free to mean that no frame was given;
            // the screenshot checks below rely on that.
            if (!parseNumber(v, o.atFrame) || o.atFrame < 1)
                return bad(v, "a frame number, 1 or more");
        } else if (flag == "--start-part") {
            if (!value(v))
                return missing();
            if (v == "flight") {
                // The same value as the default, so an explicit "--start-part flight" passes the
                // --replay check while "ground" does not.
                o.startPart = StartPart::Flight;
            } else if (v == "ground") {
                o.startPart = StartPart::Ground;
            } else {
                return bad(v, "flight or ground");
            }
        } else if (flag == "--record" || flag == "--replay") {
            if (!value(v))
                return missing();
            if (v.empty())
                return bad(v, "a file");
            (flag == "--record" ? o.recordFile : o.replayFile) = v;
        } else if (flag == "--trace") {
            if (!value(v))
                return missing();
            if (v.empty())
                return bad(v, "a file");
            o.traceFile = v;
        } else if (flag == "--local-time") {
            if (!value(v))
                return missing();
            // Stored before the test: a text that can't be read leaves the optional empty, and
            // that is the sign of failure.
            o.localTime = ew::parseIsoDateTime(v);
            if (!o.localTime)
                return bad(v, "a local date and time like 2025-03-06T09:00:00");
        } else if (flag == "--ads-sim" || flag == "--ads-trace") {
            if (!value(v))
                return missing();
            if (v.empty())
                return bad(v, "a file");
            (flag == "--ads-sim" ? o.adsSimFile : o.adsTraceFile) = v;
        } else if (flag == "--remote-config-url") {
            if (!value(v))
                return missing();
            // Checked here so that a wrong address shows up as a usage error at the start and not
            // as a failed fetch during the run.
            if (!ew::remote::isFetchableUrl(v))
                return bad(v, "an http:// or https:// address");
            o.remoteConfigUrl = v;
        } else if (flag == "--log-level") {
            if (!value(v))
                return missing();
            auto level = ew::Log::parseLevel(v);
            if (!level)
                return bad(v, "debug, info, warning or error");
            // Assigned after the test, so the default stays in place until a valid level has been
            // read.
            o.logLevel = *level;
        } else {
            // Options must match exactly and take their value as a separate argument, so
            // "--level=3" ends up here, as does a stray word.
            return UsageError{"unknown option '" + std::string(flag) + "' (see --help)"};
        }
    }
    // Tests whether each was given, not its size, so "--frames 0 --seconds 5" is refused too.
    if (o.frames && o.seconds)
        return UsageError{"give --frames or --seconds, not both"};
    if (!o.replayFile.empty()) {
        // The recording says what to play and for how long.
        const struct {
            // Worked out from the parsed values, so each test must match that option's default. A
            // new option that changes what is played needs its own row; those without one, such as
            // --trace, can be combined with --replay.
            bool given;
            const char* flag;
        } taken[] = {{!o.recordFile.empty(), "--record"},
                     {!o.inputFile.empty(), "--input"},
                     {o.autoplay, "--autoplay"},
                     {o.level > 0, "--level"},
                     {!o.scene.empty(), "--scene"},
                     {o.frames.has_value(), "--frames"},
                     {o.seconds.has_value(), "--seconds"},
                     {o.dtGiven, "--dt"},
                     {!o.screenshot.empty(), "--screenshot"},
                     {o.startPart != StartPart::Flight, "--start-part"}};
        // The first conflict in table order is reported, not the first one typed: with "--dt 0.02
        // --level 2" the message names --level.
        for (const auto& t : taken) {
            if (t.given) {
                return UsageError{std::string("--replay takes the level, the frames and their "
                                              "steps from the recording: drop ") +
                                  t.flag};
            }
        }
        // A replay runs without a window even if --headless wasn't given.
        o.headless = true;
    }
    if (o.atFrame > 0 && o.screenshot.empty())
        return UsageError{"--at-frame needs --screenshot"};
    // Compared with --frames alone; a limit in seconds is not checked against the picture's frame.
    if (!o.screenshot.empty() && o.frames) {
        // This 60 must stay equal to the default named in the usage text. With --frames 30 and no
        // --at-frame, 60 is more than 30 and the message adds "(the default)"; --at-frame 30 with
        // --frames 30 is accepted, since the last frame can still be pictured.
        const long at = o.atFrame > 0 ? o.atFrame : 60;
        if (at > *o.frames) {
            return UsageError{"--at-frame " + std::to_string(at) +
                              (o.atFrame > 0 ? "" : " (the default)") + " comes after --frames " +
                              std::to_string(*o.frames) + ": the run would end before the picture"};
        }
    }
    return o;
}

}  // namespace app
