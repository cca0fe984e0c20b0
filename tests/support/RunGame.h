#pragma once
// Runs the built emberwing executable as a child process and collects its output.
#include <string>
#include <vector>

namespace ew::test {

struct GameRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string gameBinary();
// A fresh, empty folder under the system temp folder, removed by the caller when wanted.
std::string makeTempDir(const std::string& tag);
GameRun runGame(const std::vector<std::string>& args, double timeoutSeconds = 120);
// Any program, found on PATH when the name has no slash: command[0] and its arguments.
GameRun runProgram(const std::vector<std::string>& command, double timeoutSeconds = 120);

}  // namespace ew::test
