// The command line: arguments separated by NUL bytes, parsed as main() parses them.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"emberwing"};
    std::string current;
    for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty())
        args.push_back(current);
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const auto parsed = app::parseCommandLine(static_cast<int>(args.size()), argv.data());
    if (const auto* error = std::get_if<app::UsageError>(&parsed)) {
        if (error->message.empty())
            __builtin_trap();  // a usage error always says what is wrong
    }
    return 0;
}
