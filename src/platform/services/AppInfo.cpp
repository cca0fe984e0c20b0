/*
 * Holds the application identifier and works out the folder for the player's data. Both settings
 * live in one static state object. The folder is worked out anew at each call, so a changed
 * setting or environment variable takes effect at the next one, and ensureDataDirectory() creates
 * whatever dataDirectory() gives at that moment.
 */
#include "platform/services/AppInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/services/Log.h"

namespace ew {
namespace {

constexpr const char* kDefaultIdentifier = "com.emberwing.dragons";
constexpr const char* kDataFolderName = "emberwing";

struct AppState {
    std::string identifier = kDefaultIdentifier;
    std::filesystem::path dataDirectory;
};

// Built on first use, so the setters also work during static initialisation of other code.
AppState& state() {
    static AppState s;
    return s;
}

std::filesystem::path absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails here as well, since its first character is the terminator. Callers read
    // the empty path as "not set".
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return value;
}

std::filesystem::path homeDirectory() {
    std::filesystem::path home = absoluteEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    // sysconf gives -1 when the system names no limit; the fixed size is used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and signals that by a null result, so
    // both are tested. pw_dir points into buffer; the returned path copies it before buffer is
    // freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return result->pw_dir;
    }
    return {};
}

}  // namespace

const std::string& AppInfo::applicationIdentifier() {
    return state().identifier;
}

void AppInfo::setApplicationIdentifier(std::string identifier) {
    state().identifier = std::move(identifier);
}

std::filesystem::path AppInfo::dataDirectory() {
    const AppState& s = state();
    if (!s.dataDirectory.empty()) {
        return s.dataDirectory;
    }
    const std::filesystem::path xdg = absoluteEnv("XDG_DATA_HOME");
    if (!xdg.empty()) {
        return xdg / kDataFolderName;
    }
    const std::filesystem::path home = homeDirectory();
    if (!home.empty()) {
        return home / ".local" / "share" / kDataFolderName;
    }
    // No home at all (a bare container): keep the data beside the working directory.
    return std::filesystem::path(".local") / "share" / kDataFolderName;
}

void AppInfo::setDataDirectory(std::filesystem::path directory) {
    state().dataDirectory = std::move(directory);
}

bool AppInfo::ensureDataDirectory() {
    const std::filesystem::path dir = dataDirectory();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories returns false for a folder that already exists, so its result is ignored
    // and the error code and the folder itself decide.
    if (!ec && std::filesystem::is_directory(dir, ec)) {
        return true;
    }
    Log::error("AppInfo: cannot create the data directory " + dir.string() + ": " +
               (ec ? ec.message() : std::string("a file of that name is in the way")));
    return false;
}

}  // namespace ew
