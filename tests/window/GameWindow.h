#pragma once
// Helpers for tests that run the real emberwing executable in a window: a virtual X display
// started as a direct child of the test, the game started in the background, and short
// commands (xdotool) run to completion.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/XvfbDisplay.h"
#include "support/RunGame.h"

extern char** environ;

namespace ew::test {

using Clock = std::chrono::steady_clock;

inline Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

inline void sleepSeconds(double s) {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

// Whether `program` is an executable in PATH.
inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// A child with its standard output in a pipe (when wanted) and standard error in `errFile`
// (or /dev/null).
inline pid_t spawn(const std::vector<std::string>& args, int* outRead, const std::string& errFile) {
    int outPipe[2] = {-1, -1};
    if (outRead != nullptr && ::pipe(outPipe) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outRead != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    const std::string err = errFile.empty() ? "/dev/null" : errFile;
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (outRead != nullptr) {
        ::close(outPipe[1]);
        if (rc != 0) {
            ::close(outPipe[0]);
        } else {
            *outRead = outPipe[0];
        }
    }
    return rc == 0 ? pid : -1;
}

// Waits for `pid` until the deadline; SIGKILLs it after that. Returns the exit code
// (128 + signal when killed by one).
inline int reap(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        sleepSeconds(0.02);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct CommandResult {
    int exitCode = -1;
    std::string out;
};

// Runs a short command to its end (killed after `timeout` seconds).
inline CommandResult runCommand(const std::vector<std::string>& args, double timeout = 10) {
    CommandResult r;
    int out = -1;
    const pid_t pid = spawn(args, &out, {});
    if (pid < 0)
        return r;
    const auto deadline = after(timeout);
    pollfd fd{out, POLLIN, 0};
    char buf[1024];
    while (Clock::now() < deadline) {
        if (::poll(&fd, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n <= 0)
            break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out);
    r.exitCode = reap(pid, deadline);
    return r;
}

// Xvfb on a display of its own (Xvfb picks the number), 1280x720, as a direct child of the
// test; DISPLAY points at it while it lives. Sanitizer builds of the game it starts are told to
// pass over libdbus's leaks.
class VirtualDisplay {
  public:
    static bool available() { return XvfbDisplay::available(); }

    // Null (and why) when Xvfb is missing or does not come up.
    static std::unique_ptr<VirtualDisplay> start(std::string* why) {
        std::unique_ptr<XvfbDisplay> x = XvfbDisplay::start(why);
        if (!x)
            return nullptr;
        return std::unique_ptr<VirtualDisplay>(new VirtualDisplay(std::move(x)));
    }

    ~VirtualDisplay() {
        restore("LSAN_OPTIONS", previousLsan_);
        ::unlink(suppressions_.c_str());
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    std::string name() const { return ":" + std::to_string(x_->number()); }

  private:
    explicit VirtualDisplay(std::unique_ptr<XvfbDisplay> x) : x_(std::move(x)) {
        // SDL's video start-up opens a D-Bus connection whose buffers D-Bus never frees; a
        // sanitizer build of the game is told to pass over stacks through libdbus only.
        if (const char* l = std::getenv("LSAN_OPTIONS"))
            previousLsan_ = l;
        suppressions_ = "/tmp/emberwing-lsan-" + std::to_string(::getpid()) + ".supp";
        std::ofstream(suppressions_) << "leak:libdbus-1.so\n";
        const std::string lsan = (previousLsan_ ? *previousLsan_ + ":" : std::string()) +
                                 "suppressions=" + suppressions_;
        ::setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    }

    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::unique_ptr<XvfbDisplay> x_;
    std::optional<std::string> previousLsan_;
    std::string suppressions_;
};

// The game running in the background in window mode; its standard error goes to a file.
class GameProcess {
  public:
    static std::unique_ptr<GameProcess> launch(const std::vector<std::string>& args,
                                               const std::string& errFile) {
        std::vector<std::string> argv{gameBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = spawn(argv, nullptr, errFile);
        if (pid < 0)
            return nullptr;
        return std::unique_ptr<GameProcess>(new GameProcess(pid));
    }

    ~GameProcess() { stop(2); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool running() {
        if (pid_ < 0)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        pid_ = -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

    // Asks the game to quit (SIGTERM, which SDL turns into a quit request, so the run ends as
    // after a closed window); kills it after `graceSeconds`. Returns the exit code.
    int stop(double graceSeconds) {
        if (running()) {
            ::kill(pid_, SIGTERM);
            code_ = reap(pid_, after(graceSeconds));
            pid_ = -1;
        }
        return code_;
    }

  private:
    explicit GameProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
    int code_ = -1;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace ew::test
