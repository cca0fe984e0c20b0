/*
 * Starts a program with its standard output and standard error on two pipes, and gathers both
 * along with the exit code. runGame puts the game's path in front of the arguments and hands over
 * to runProgram, which spawns the child, polls the pipes until both end or the deadline passes,
 * then reaps it. A run that could not start keeps the exit code -1.
 */
#include "support/RunGame.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace ew::test {

std::string gameBinary() {
    const char* dir = std::getenv("EW_BUILD_DIR");
    // Without EW_BUILD_DIR the executable is looked for in the current folder.
    return std::string(dir != nullptr ? dir : ".") + "/emberwing";
}

std::string makeTempDir(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("emberwing-" + tag + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards. Failure gives an empty string, which callers can test for.
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

GameRun runGame(const std::vector<std::string>& args, double timeoutSeconds) {
    std::vector<std::string> command{gameBinary()};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram(command, timeoutSeconds);
}

GameRun runProgram(const std::vector<std::string>& command, double timeoutSeconds) {
    GameRun run;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    const std::string& binary = command.at(0);
    std::vector<char*> argv;
    for (const auto& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the reads below would never see end of file after
    // the child exits.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        run.err = "cannot start " + binary;
        return run;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Both pipes are watched together, so a child filling one of them does not block while the
    // parent waits on the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            run.err += "\n[killed after timeout]";
            break;
        }
        // Waking at least every 200 ms lets a silent child still meet the deadline check above.
        if (poll(fds, 2, 200) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, and the clean-up after the loop does too.
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? run.out : run.err).append(buf, static_cast<std::size_t>(n));
        }
    }
    for (auto& f : fds) {
        if (f.fd >= 0)
            close(f.fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus its number, so the SIGKILL after a timeout gives
    // 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace ew::test
