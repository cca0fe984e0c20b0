#include <cstdio>
#include <variant>

#include "app/App.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    auto parsed = app::parseCommandLine(argc, argv);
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
