/*
 * Runs a scripted HTTP server as a child process and steers it over two pipes. Each message to it
 * is one line of JSON, and each gets one line back, "ok" or a number, which is read before the
 * call returns. Requests and answers therefore never overlap, and a reply set here is in force
 * once the call is over. The object owns the process and both streams, so it cannot be copied.
 */
#pragma once
// Starts tests/platform/remote/config_server.py for one test: it listens on 127.0.0.1 at a port
// the system picks (its first line), takes its replies from JSON lines on its stdin and exits
// when stdin closes. Stopped by its pid at teardown.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

extern char** environ;

namespace ew::test {

class ConfigServer {
  public:
    ConfigServer() {
        // Beside this header; the build passes absolute source paths.
        const std::string script =
            (std::filesystem::path(__FILE__).parent_path() / "config_server.py").string();
        // Named from the server's side: it reads from in[0] and writes to out[1], and this process
        // keeps the other two ends.
        int in[2];
        int out[2];
        // Close-on-exec keeps the raw pipe ends out of the child. If it inherited in[1], its own
        // stdin would never reach end of file. The copies made by dup2 on 0 and 1 do not have the
        // flag and stay open.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        const char* argv[] = {"python3", script.c_str(), nullptr};
        if (posix_spawnp(&pid_, "python3", &fa, nullptr, const_cast<char**>(argv), environ) != 0)
            throw std::runtime_error("cannot start " + script);
        // The child's ends are closed here next. While this process held out[1], readLine could
        // not see end of file if the server died.
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        toServer_ = ::fdopen(in[1], "w");
        fromServer_ = ::fdopen(out[0], "r");
        // Blocks until the server has printed its port, so the address can be used as soon as the
        // constructor returns.
        port_ = std::stoi(readLine());
    }
    ~ConfigServer() {
        if (toServer_ != nullptr)
            std::fclose(toServer_);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (fromServer_ != nullptr)
            std::fclose(fromServer_);
    }
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

    // The reply of the next requests.
    void reply(int status, const std::string& body, double delaySeconds = 0,
               const nlohmann::json& headers = nlohmann::json::object()) {
        command(
            {{"status", status}, {"body", body}, {"delay", delaySeconds}, {"headers", headers}});
    }
    void replyBytes(int status, const std::string& bytes) {
        // Sent as hex digits because JSON text must be valid UTF-8 and dump() throws on other
        // bytes. The byte 0xC0 goes out as "c0". Reading through unsigned char keeps bytes above
        // 127 from giving a negative index.
        static const char* hex = "0123456789abcdef";
        std::string h;
        for (unsigned char c : bytes) {
            h += hex[c >> 4];
            h += hex[c & 15];
        }
        command({{"status", status}, {"body_hex", h}});
    }
    int requests() {
        // Goes through send, not command, because the answer is the number of requests and not
        // "ok".
        send(nlohmann::json{{"count", true}});
        return std::stoi(readLine());
    }
    // Stops the server now (a later fetch finds nothing listening).
    void stop() {
        ::kill(pid_, SIGTERM);
        // Waiting for the process to end ensures that its port is closed when this returns.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

  private:
    void command(const nlohmann::json& c) {
        send(c);
        if (readLine() != "ok")
            throw std::runtime_error("config server refused a command");
    }
    void send(const nlohmann::json& c) {
        // Without an indent dump() gives a single line, since line breaks inside strings are
        // escaped; the newline then marks the end of the command.
        const std::string line = c.dump() + "\n";
        std::fputs(line.c_str(), toServer_);
        // A stream on a pipe is fully buffered. Without the flush the command could stay here
        // while readLine waits for its answer forever.
        std::fflush(toServer_);
    }
    std::string readLine() {
        // Holds a line of up to 255 characters, newline included; a longer one would be returned
        // in pieces.
        char buf[256];
        if (std::fgets(buf, sizeof buf, fromServer_) == nullptr)
            throw std::runtime_error("config server ended");
        std::string s(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    std::FILE* toServer_ = nullptr;
    std::FILE* fromServer_ = nullptr;
};

}  // namespace ew::test
