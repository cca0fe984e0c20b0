/*
 * Turns the command line into a run: valid options go to app::run, whose result becomes the exit
 * code, while a usage error, help or version ends the program before that.
 */
#include <cstdio>
#include <variant>

#include "app/App.h"
#include "app/CommandLine.h"
#include "scenes/LevelData.h"

int main(int argc, char** argv) {
    // The range of --level follows the level files present.
    std::optional<int> levelCount;
    // Without a level folder the count stays empty, which differs from zero.
    if (const std::optional<std::string> folder = game::findLevelFolder())
        levelCount = game::countLevelFiles(*folder);
    auto parsed = app::parseCommandLine(argc, argv, levelCount);
    if (auto* error = std::get_if<app::UsageError>(&parsed)) {
        std::fprintf(stderr, "emberwing: %s\n", error->message.c_str());
        return 2;
    }
    const auto& options = std::get<app::Options>(parsed);
    if (options.help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("emberwing %s\n", EW_VERSION);
        return 0;
    }
    return app::run(options);
}
