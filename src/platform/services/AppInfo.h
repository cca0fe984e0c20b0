#pragma once

// Who the app is and where it keeps the player's data. Main loop only.

#include <filesystem>
#include <string>

namespace ew {

class AppInfo {
  public:
    // "com.emberwing.dragons" unless set.
    static const std::string& applicationIdentifier();
    static void setApplicationIdentifier(std::string identifier);

    // The directory set (from --data-dir); else $XDG_DATA_HOME/emberwing when XDG_DATA_HOME is
    // absolute; else $HOME/.local/share/emberwing (HOME from the password database when unset or
    // relative). An empty path clears what was set.
    static std::filesystem::path dataDirectory();
    static void setDataDirectory(std::filesystem::path directory);

    // Creates dataDirectory() with its parents; false, with an error logged, when it cannot.
    static bool ensureDataDirectory();
};

}  // namespace ew
