/*
 * Hands an address to the desktop by spawning xdg-open, after checking its scheme and bytes. A
 * call to open first collects finished helper processes, then validates the address, then either
 * records it or starts a helper whose pid is remembered. The record flag, the recorded addresses
 * and the pids live in one process-wide state without a lock, so calls must not overlap.
 * Percent-encoding stands apart from that state, for callers building an address from free text.
 */
#include "platform/services/WebOpener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/services/Log.h"

extern char** environ;

namespace ew {
namespace {

struct OpenerState {
    bool recordOnly = false;
    std::vector<std::string> recorded;
    std::vector<pid_t> helpers;  // started and not yet reaped
};

OpenerState& state() {
    static OpenerState s;
    return s;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The rejected address goes into the log, so it must not be able to break the line.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (isControl(c)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// With WNOHANG, waitpid returns 0 for a child still running, which keeps its pid in the list. An
// interrupted call keeps it too, for the next pass. Finished children stay zombies until this
// runs.
void reapFinished(OpenerState& s) {
    auto& helpers = s.helpers;
    helpers.erase(std::remove_if(helpers.begin(), helpers.end(),
                                 [](pid_t pid) {
                                     int status = 0;
                                     const pid_t r = waitpid(pid, &status, WNOHANG);
                                     // -1 with ECHILD: someone else reaped it.
                                     return r == pid || (r == -1 && errno != EINTR);
                                 }),
                  helpers.end());
}

}  // namespace

bool WebOpener::isAcceptableUrl(const std::string& url) {
    std::size_t schemeLength = 0;
    for (std::string_view scheme : {"https://", "http://", "market://", "itms-apps://"}) {
        if (startsWithNoCase(url, scheme)) {
            schemeLength = scheme.size();
            break;
        }
    }
    if (schemeLength == 0) {
        return false;
    }
    if (url.size() == schemeLength) {
        return false;
    }
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

bool WebOpener::open(const std::string& url) {
    OpenerState& s = state();
    reapFinished(s);
    if (!isAcceptableUrl(url)) {
        Log::warning("WebOpener: refusing to open \"" + printable(url) +
                     "\": only http://, https://, market:// and itms-apps:// addresses are opened");
        return false;
    }
    if (s.recordOnly) {
        s.recorded.push_back(url);
        return true;
    }

    // An argument vector, never a shell: the address cannot inject anything.
    std::string program = "xdg-open";
    // argv needs writable char pointers, hence local copies instead of the const url.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so strerror takes rc, not errno. The helper's
    // exit status is not examined; true means that it was started.
    if (rc != 0) {
        Log::warning("WebOpener: cannot start xdg-open for \"" + url + "\": " + std::strerror(rc));
        return false;
    }
    s.helpers.push_back(pid);
    return true;
}

std::string WebOpener::percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // isalnum depends on the locale, so the bound keeps bytes from 0x80 up encoded.
        if (std::isalnum(c) != 0 && c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High four bits first: a space, 0x20, becomes %20, and 0xC3 becomes %C3.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xf]);
        }
    }
    return out;
}

void WebOpener::setRecordOnly(bool on) {
    state().recordOnly = on;
}

bool WebOpener::recordOnly() {
    return state().recordOnly;
}

// The reference is to the live list, which a later open or clearRecorded changes.
const std::vector<std::string>& WebOpener::recorded() {
    return state().recorded;
}

void WebOpener::clearRecorded() {
    state().recorded.clear();
}

std::size_t WebOpener::runningHelpers() {
    OpenerState& s = state();
    reapFinished(s);
    return s.helpers.size();
}

}  // namespace ew
