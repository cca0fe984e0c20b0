/*
 * Finds a program's data folder by testing a few candidates against a marker path and recording
 * each one tried. An environment setting ends the search at once; otherwise candidates are derived
 * from where the executable sits.
 */
#include "platform/services/AssetFolder.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace ew {

namespace fs = std::filesystem;

namespace {

// The source tree named by the CMake cache of the build tree holding `dir`, if any.
std::optional<fs::path> sourceTreeOf(fs::path dir) {
    std::error_code ec;
    // Looks in dir and up to seven parents. From /src/build/bin it tries that folder, then
    // /src/build, and so on; the root is its own parent, which ends the walk.
    for (int depth = 0; depth < 8 && !dir.empty(); ++depth) {
        const fs::path cache = dir / "CMakeCache.txt";
        if (fs::is_regular_file(cache, ec)) {
            std::ifstream in(cache);
            std::string line;
            constexpr std::string_view kKey = "CMAKE_HOME_DIRECTORY:INTERNAL=";
            while (std::getline(in, line)) {
                if (line.starts_with(kKey))
                    return fs::path(line.substr(kKey.size()));
            }
            // The nearest cache decides: without the key in it, folders further up are not
            // searched.
            return std::nullopt;
        }
        const fs::path parent = dir.parent_path();
        if (parent == dir)
            break;
        dir = parent;
    }
    return std::nullopt;
}

}  // namespace

fs::path executablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

AssetSearch findAssetFolder(const fs::path& executable, const std::string& appName,
                            const char* envVar, const fs::path& marker) {
    AssetSearch s;
    std::error_code ec;
    // The first match is kept, with any ".." folded away; later candidates are still listed in
    // tried.
    auto consider = [&](const fs::path& candidate) {
        s.tried.push_back(candidate);
        if (!s.folder && fs::exists(candidate / marker, ec))
            s.folder = candidate.lexically_normal();
    };
    // A variable set to an empty string counts as unset.
    if (const char* env = envVar != nullptr ? std::getenv(envVar) : nullptr; env && *env) {
        consider(env);
        return s;  // a wrong setting is reported, not passed over
    }
    if (!executable.empty()) {
        const fs::path dir = executable.parent_path();
        // For /opt/game/bin/app and the name "app" this is /opt/game/share/app.
        consider(dir.parent_path() / "share" / appName);
        if (auto source = sourceTreeOf(dir))
            consider(*source / "assets");
    }
    return s;
}

}  // namespace ew
