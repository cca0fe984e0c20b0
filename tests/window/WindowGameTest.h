#pragma once
// A fixture for tests that play the real game in a window on a virtual display and read what
// the level made of it from the game's --trace record.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "GameWindow.h"
#include "platform/render/XvfbDisplay.h"

namespace ew::test {

class WindowGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed";
        if (!onPath("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        display_ = XvfbDisplay::start(&why);
        ASSERT_NE(display_, nullptr) << why;
        dir_ = makeTempDir("window");
        ASSERT_FALSE(dir_.empty());
        trace_ = dir_ + "/trace.jsonl";
        errors_ = dir_ + "/stderr.txt";
    }
    void TearDown() override {
        if (game_)
            game_->stop(5);
        if (HasFailure())
            std::cerr << "trace:\n" << readFile(trace_) << "game's stderr:\n" << readFile(errors_);
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    std::vector<nlohmann::json> traceLines() const {
        std::vector<nlohmann::json> lines;
        std::stringstream in(readFile(trace_));
        std::string line;
        while (std::getline(in, line)) {
            nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded())
                lines.push_back(std::move(j));
        }
        return lines;
    }
    std::vector<nlohmann::json> events(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (nlohmann::json& j : traceLines()) {
            if (j.value("event", "") == name)
                found.push_back(std::move(j));
        }
        return found;
    }
    // The `count`-th trace line of this event, waiting up to `timeout` seconds for it.
    std::optional<nlohmann::json> waitForEvent(const std::string& name, std::size_t count = 1,
                                               double timeout = 20) const {
        const auto deadline = after(timeout);
        do {
            std::vector<nlohmann::json> found = events(name);
            if (found.size() >= count)
                return found[count - 1];
            sleepSeconds(0.05);
        } while (Clock::now() < deadline && game_->running());
        return std::nullopt;
    }

    // Starts the game in its window with these arguments, the trace and the data folder, and
    // waits until the window is up and the first scene ran a frame.
    void startLevel(std::vector<std::string> args) {
        args.insert(args.end(), {"--trace", trace_, "--data-dir", dir_});
        game_ = GameProcess::launch(args, errors_);
        ASSERT_NE(game_, nullptr);
        window_ = findWindow();
        ASSERT_FALSE(window_.empty()) << "no window titled Emberwing";
        ASSERT_TRUE(waitForEvent("scene")) << "the level never ran a frame";
    }

    // The game's window, found by its title once it is mapped.
    std::string findWindow(double timeout = 30) const {
        const auto deadline = after(timeout);
        while (Clock::now() < deadline && game_->running()) {
            const CommandResult r = runCommand({"xdotool", "search", "--name", "^Emberwing$"});
            const std::string id = r.out.substr(0, r.out.find('\n'));
            if (r.exitCode == 0 && !id.empty())
                return id;
            sleepSeconds(0.1);
        }
        return {};
    }

    // Runs xdotool with these arguments; returns the first line it printed.
    std::string xdo(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        const CommandResult r = runCommand(args);
        EXPECT_EQ(r.exitCode, 0) << args[1];
        return r.out.substr(0, r.out.find('\n'));
    }
    void moveTo(int x, int y) const {
        xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    }

    std::unique_ptr<XvfbDisplay> display_;
    std::unique_ptr<GameProcess> game_;
    std::string dir_, trace_, errors_, window_;
};

}  // namespace ew::test
