// The level scene drawn by the real executable in a window on a virtual display: a screenshot
// of the flight and one of the ground part, checked for a drawn world and for the level
// display's elements in the corners where the player looks for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Screenshot.h"

// The one place of the window tests that builds the image reader.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace ew::test {
namespace {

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

using LevelScreenshot = ScreenshotTest<PartShot>;

TEST_P(LevelScreenshot, DrawsTheWorldAndTheDisplayCorners) {
    const PartShot& part = GetParam();
    const std::string file = shotFile();
    std::vector<std::string> args{"--level", "1"};
    args.insert(args.end(), part.extraArgs.begin(), part.extraArgs.end());
    const GameRun run = shoot(args, part.frame);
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
