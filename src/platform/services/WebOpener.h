#pragma once

// Opens a web address in the desktop's browser. Main loop only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

class WebOpener {
  public:
    // Only web (http://, https://) and app-store (market://, itms-apps://) addresses without
    // control characters are opened; anything else logs a warning and returns false. In
    // record-only mode an accepted address is recorded and nothing starts. Otherwise xdg-open is
    // started without waiting for it; returns false (with a warning) when it cannot be started.
    static bool open(const std::string& url);

    // For headless runs and tests. Off by default.
    static void setRecordOnly(bool on);
    static bool recordOnly();
    static const std::vector<std::string>& recorded();
    static void clearRecorded();

    // Reaps helpers that have finished (open does this too) and returns how many still run.
    static std::size_t runningHelpers();

    static bool isAcceptableUrl(const std::string& url);

    // Every byte but the unreserved ones (letters, digits, "-._~") as %XX, so that the text is
    // one query value or path segment whatever it holds.
    static std::string percentEncode(std::string_view text);
};

}  // namespace ew
