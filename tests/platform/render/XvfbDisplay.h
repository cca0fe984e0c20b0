#pragma once
// A virtual X display for window tests: Xvfb started as a direct child of the test, killed and
// waited for at the end so it never lingers as a zombie.
#include <fcntl.h>
#include <poll.h>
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
        // Xvfb picks a free display itself and writes its number to a pipe: choosing one here
        // races with other tests starting displays at the same moment.
        int fds[2];
        if (::pipe(fds) != 0) {
            if (why != nullptr)
                *why = "pipe failed";
            return nullptr;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            if (why != nullptr)
                *why = "fork failed";
            return nullptr;
        }
        if (pid == 0) {
            ::close(fds[0]);
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            ::execl(kBinary, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
                    "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::unique_ptr<XvfbDisplay> x(new XvfbDisplay(pid, -1));
        std::string digits;
        // Generous: a loaded machine running the whole suite in parallel starts Xvfb slowly.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[16];
                const ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                digits.append(buf, static_cast<size_t>(n));
                if (digits.find('\n') != std::string::npos)
                    break;
            }
        }
        ::close(fds[0]);
        if (!digits.empty() && digits.back() == '\n') {
            x->display_ = std::atoi(digits.c_str());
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
        if (why != nullptr)
            *why = "Xvfb did not report its display";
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
    void exportDisplay() {
        ::setenv("DISPLAY", (":" + std::to_string(display_)).c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    pid_t pid_;
    int display_;
    std::optional<std::string> previous_;
};

}  // namespace ew::test
