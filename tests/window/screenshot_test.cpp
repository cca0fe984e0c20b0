// The level scene drawn by the real executable in a window on a virtual display: a screenshot
// of the flight and one of the ground part, checked for a drawn world and for the level
// display's elements in the corners where the player looks for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "GameWindow.h"

namespace ew::test {
namespace {

struct Rgb {
    float r, g, b;
};

// Largest difference of one channel, 0..1.
float distance(Rgb a, Rgb b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

std::ostream& operator<<(std::ostream& os, Rgb c) {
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

// The level display's colours, as the scene's interface paints them.
constexpr Rgb kRed{0.85f, 0.22f, 0.16f};
constexpr Rgb kBlue{0.25f, 0.48f, 0.85f};
constexpr Rgb kGrey{0.45f, 0.45f, 0.50f};
constexpr Rgb kOrange{0.95f, 0.5f, 0.1f};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kMeterGreen{0, 1, 0};
constexpr Rgb kGreyFlame{0.45f, 0.41f, 0.18f};  // the flame icon under its off tint

// The top bar lies below the strip kept free for the menu's banner.
constexpr int kTopBar = 96;

// A point inside an element (off its label), in 1280x720 window pixels.
struct Spot {
    const char* element;
    int x, y;
    Rgb colour;
    float tolerance;
    bool shown;  // false: the other part's control, which must not be drawn here
};

struct PartShot {
    const char* name;
    std::vector<std::string> extraArgs;
    int frame;
    std::vector<Spot> spots;
};

const PartShot kShots[] = {
    {"Flight",
     {},
     150,
     {
         {"HealthBar (top left)", 180, kTopBar + 40, kRed, 0.06f, true},
         {"LeaveButton (top right)", 1075, kTopBar + 30, kBlue, 0.06f, true},
         {"PauseButton (top right)", 1210, kTopBar + 60, kGrey, 0.06f, true},
         {"DiveButton (bottom left)", 60, 610, kBlue, 0.06f, true},
         {"FireButton flame, greyed while off", 1170, 625, kGreyFlame, 0.1f, true},
         {"FireMeter, green while ready", 1170, 690, kMeterGreen, 0.06f, true},
         {"Joystick knob", 170, 550, kWhite, 0.25f, false},
         {"BiteButton", 1160, 650, kRed, 0.1f, false},
     }},
    {"Ground",
     {"--start-part", "ground"},
     120,
     {
         {"HealthBar (top left)", 180, kTopBar + 40, kRed, 0.06f, true},
         {"LeaveButton (top right)", 1075, kTopBar + 30, kBlue, 0.06f, true},
         {"PauseButton (top right)", 1210, kTopBar + 60, kGrey, 0.06f, true},
         // The knob is see-through over the see-through base: whitish over any ground.
         {"Joystick knob (bottom left)", 170, 550, kWhite, 0.25f, true},
         {"BiteButton (bottom right)", 1160, 650, kRed, 0.06f, true},
         {"BreathButton (bottom right)", 1150, 460, kOrange, 0.06f, true},
         {"DiveButton", 60, 610, kBlue, 0.1f, false},
         {"FireMeter", 1170, 690, kMeterGreen, 0.1f, false},
     }},
};

void PrintTo(const PartShot& p, std::ostream* os) {
    *os << p.name;
}

class LevelScreenshot : public ::testing::TestWithParam<PartShot> {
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
        // A failed picture stays for a look.
        if (!dir_.empty() && !HasFailure())
            std::filesystem::remove_all(dir_);
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::string dir_;
};

TEST_P(LevelScreenshot, DrawsTheWorldAndTheDisplayCorners) {
    const PartShot& part = GetParam();
    const std::string file = dir_ + "/shot.png";
    std::vector<std::string> args{"--level",      "1",
                                  "--dt",         "0.0166667",
                                  "--data-dir",   dir_,
                                  "--screenshot", file,
                                  "--at-frame",   std::to_string(part.frame)};
    args.insert(args.end(), part.extraArgs.begin(), part.extraArgs.end());
    const GameRun run = runGame(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Picture pic = Picture::load(file);
    ASSERT_EQ(pic.width, 1280) << file;
    ASSERT_EQ(pic.height, 720);
    EXPECT_GT(pic.distinctColours(), 200u) << "a nearly flat picture: " << file;

    // The dragon flies or walks in the middle of the view.
    EXPECT_GT(pic.dragonRedPixels(540, 300, 740, 560), 20) << "no dragon in the middle: " << file;

    // The open ground: most of the band between the top bar and the controls.
    const Rgb ground = pic.medianOf(320, 200, 960, 520, 16);
    for (const Spot& s : part.spots) {
        SCOPED_TRACE(s.element);
        const Rgb c = pic.at(s.x, s.y);
        if (s.shown) {
            EXPECT_LE(distance(c, s.colour), s.tolerance)
                << c << " at " << s.x << "," << s.y << ", want " << s.colour << " in " << file;
            EXPECT_GT(distance(c, ground), 0.15f)
                << c << " does not stand out from the ground " << ground;
        } else {
            EXPECT_GT(distance(c, s.colour), s.tolerance)
                << "the other part's control is drawn at " << s.x << "," << s.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, LevelScreenshot, ::testing::ValuesIn(kShots),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ew::test
