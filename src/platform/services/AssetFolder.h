#pragma once
// Where a program's read-only data lives, found from the program's own location at run time, so
// an installed or moved copy works and no build machine's path is compiled in.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ew {

// The running executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path executablePath();

struct AssetSearch {
    std::optional<std::filesystem::path> folder;  // the first candidate holding `marker`
    std::vector<std::filesystem::path> tried;     // every candidate, in order, for messages
};

// The data folder of `appName`, for an executable at `executable`. In order:
//  1. $`envVar`, when set (an explicit choice beats every guess, and is the only one tried);
//  2. <exe dir>/../share/<appName>, an installed layout;
//  3. <source tree>/assets, when the executable sits in a CMake build tree (a CMakeCache.txt in
//     its folder or a parent names the source tree).
// A candidate counts only when `marker` (a path inside it, e.g. "levels") exists.
AssetSearch findAssetFolder(const std::filesystem::path& executable, const std::string& appName,
                            const char* envVar, const std::filesystem::path& marker);

}  // namespace ew
