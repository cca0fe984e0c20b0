#pragma once
// Tests that have the real executable take one screenshot in a window on a virtual display: the
// display and a scratch folder per test (kept when the test fails, for a look at the picture),
// the game run with its screenshot flags, and the picture read back.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "GameWindow.h"

namespace ew::test {

struct Rgb {
    float r, g, b;
};

// Largest difference of one channel, 0..1.
inline float distance(Rgb a, Rgb b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << std::lround(c.r * 255) << ", " << std::lround(c.g * 255) << ", "
              << std::lround(c.b * 255) << ")";
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    static Picture load(const std::string& file) {
        Picture p;
        int channels = 0;
        stbi_uc* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
        if (data != nullptr) {
            p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
            stbi_image_free(data);
        }
        return p;
    }
    Rgb at(int x, int y) const {
        const std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f};
    }
    std::size_t distinctColours() const {
        std::set<std::uint32_t> seen;
        for (std::size_t i = 0; i + 2 < rgba.size(); i += 4 * 7)
            seen.insert(rgba[i] | (rgba[i + 1] << 8) | (rgba[i + 2] << 16));
        return seen.size();
    }
    // Per-channel median of a grid of samples: the colour most of the area has.
    Rgb medianOf(int x0, int y0, int x1, int y1, int step) const {
        std::vector<float> r, g, b;
        for (int y = y0; y <= y1; y += step) {
            for (int x = x0; x <= x1; x += step) {
                const Rgb c = at(x, y);
                r.push_back(c.r);
                g.push_back(c.g);
                b.push_back(c.b);
            }
        }
        auto median = [](std::vector<float>& v) {
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        return {median(r), median(g), median(b)};
    }
    // Pixels in the box that are the dragon's strong red (no light or fog makes grass,
    // sky or path look like that).
    int dragonRedPixels(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Rgb c = at(x, y);
                n += c.r > 0.55f && c.g < 0.3f && c.b < 0.3f ? 1 : 0;
            }
        }
        return n;
    }
};

template <class Shot>
class ScreenshotTest : public ::testing::TestWithParam<Shot> {
  protected:
    void SetUp() override {
        if (!VirtualDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed";
        std::string why;
        display_ = VirtualDisplay::start(&why);
        ASSERT_NE(display_, nullptr) << why;
        dir_ = makeTempDir("shot");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (!dir_.empty() && !this->HasFailure())
            std::filesystem::remove_all(dir_);
    }

    std::string shotFile() const { return dir_ + "/shot.png"; }
    // Runs the game with `args`, at a fixed frame time, until its screenshot at `frame`.
    GameRun shoot(std::vector<std::string> args, int frame) const {
        args.insert(args.end(), {"--dt", "0.0166667", "--data-dir", dir_, "--screenshot",
                                 shotFile(), "--at-frame", std::to_string(frame)});
        return runGame(args);
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::string dir_;
};

}  // namespace ew::test
