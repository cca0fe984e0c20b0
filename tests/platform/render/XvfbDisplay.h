#pragma once
// A virtual X display for window tests: Xvfb started as a direct child of the test, killed and
// waited for at the end so it never lingers as a zombie.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ew::test {

class XvfbDisplay {
  public:
    static constexpr const char* kBinary = "/usr/bin/Xvfb";

    static bool available() { return ::access(kBinary, X_OK) == 0; }

    // Null (and why) when Xvfb is missing or does not come up.
    static std::unique_ptr<XvfbDisplay> start(std::string* why = nullptr) {
        if (!available()) {
            if (why != nullptr)
                *why = "Xvfb is not installed";
            return nullptr;
        }
        // A display number from the pid, stepping past ones in use.
        int display = 200 + static_cast<int>(::getpid() % 500);
        for (int tries = 0; tries < 50 && inUse(display); ++tries)
            ++display;
        const pid_t pid = ::fork();
        if (pid < 0) {
            if (why != nullptr)
                *why = "fork failed";
            return nullptr;
        }
        if (pid == 0) {
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            const std::string name = ":" + std::to_string(display);
            ::execl(kBinary, "Xvfb", name.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
                    "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::unique_ptr<XvfbDisplay> x(new XvfbDisplay(pid, display));
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        for (int i = 0; i < 100; ++i) {
            struct stat st {};
            if (::stat(socket.c_str(), &st) == 0) {
                x->exportDisplay();
                return x;
            }
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                x->pid_ = -1;
                if (why != nullptr)
                    *why = "Xvfb exited at start";
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (why != nullptr)
            *why = "Xvfb did not open its socket";
        return nullptr;
    }

    ~XvfbDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (previous_) {
            ::setenv("DISPLAY", previous_->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }

    int number() const { return display_; }

  private:
    XvfbDisplay(pid_t pid, int display) : pid_(pid), display_(display) {
        if (const char* d = std::getenv("DISPLAY"))
            previous_ = d;
    }
    static bool inUse(int display) {
        const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
        return ::access(lock.c_str(), F_OK) == 0;
    }
    void exportDisplay() {
        ::setenv("DISPLAY", (":" + std::to_string(display_)).c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    pid_t pid_;
    int display_;
    std::optional<std::string> previous_;
};

}  // namespace ew::test
