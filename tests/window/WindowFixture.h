#pragma once
// A test that plays the real game in a window on a virtual display: the display and a scratch
// folder per test, the game's --trace record read back, and xdotool for the player's hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameWindow.h"

namespace ew::test {

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!VirtualDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed";
        if (!onPath("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        display_ = VirtualDisplay::start(&why);
        ASSERT_NE(display_, nullptr) << why;
        dir_ = makeTempDir("input");
        ASSERT_FALSE(dir_.empty());
        trace_ = dir_ + "/trace.jsonl";
        errors_ = dir_ + "/stderr.txt";
    }
    void TearDown() override {
        if (game_)
            game_->stop(5);
        if (HasFailure()) {
            std::cerr << "trace:\n" << readFile(trace_) << "game's stderr:\n" << readFile(errors_);
        }
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    // Starts the game with a trace into this test's folder and waits for its window and its
    // first frame.
    void launch(std::vector<std::string> args) {
        args.insert(args.end(), {"--trace", trace_, "--data-dir", dir_});
        game_ = GameProcess::launch(args, errors_);
        ASSERT_NE(game_, nullptr);
        window_ = findWindow();
        ASSERT_FALSE(window_.empty()) << "no window titled Emberwing";
        ASSERT_TRUE(waitForEvent("scene")) << "the level never ran a frame";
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

    // How many trace lines carry this event so far.
    int countEvents(const std::string& name) const {
        int n = 0;
        for (const nlohmann::json& j : traceLines())
            n += j.value("event", "") == name ? 1 : 0;
        return n;
    }

    // The `nth` (1-based) trace line of this event, waiting up to `timeout` seconds for it.
    std::optional<nlohmann::json> waitForEvent(const std::string& name, double timeout = 20,
                                               int nth = 1) const {
        const auto deadline = after(timeout);
        do {
            int seen = 0;
            for (nlohmann::json& j : traceLines()) {
                if (j.value("event", "") == name && ++seen == nth)
                    return j;
            }
            sleepSeconds(0.05);
        } while (Clock::now() < deadline && game_->running());
        return std::nullopt;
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

    void xdo(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        const CommandResult r = runCommand(args);
        ASSERT_EQ(r.exitCode, 0) << args[1];
    }
    void moveTo(int x, int y) const {
        xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    }
    void clickAt(int x, int y) const {
        moveTo(x, y);
        xdo({"click", "1"});
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<GameProcess> game_;
    std::string dir_, trace_, errors_, window_;
};

}  // namespace ew::test
