// The simulated ads as a player sees them, drawn by the real executable in a window on a
// virtual display: an interstitial and a rewarded video opened from the main menu by timed
// clicks, and the main menu's top banner. Checked loosely: the marked overlay is where it
// should be.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Screenshot.h"

namespace ew::test {
namespace {

struct Spot {
    const char* what;
    int x, y;
    Rgb colour;
};

struct AdShot {
    const char* name;
    const char* input;  // under tests/data/input/ads, or empty
    int frame;
    std::vector<Spot> spots;
};

void PrintTo(const AdShot& s, std::ostream* os) {
    *os << s.name;
}

const Spot kMarker{"the SIMULATED AD marker", 40, 30, {1.0f, 0.84f, 0.10f}};
const Spot kBackdrop{"the ad's dark backdrop", 640, 640, {0.06f, 0.07f, 0.10f}};
const Spot kClose{"the close button", 1230, 40, {1, 1, 1}};
const Spot kBanner{"the banner strip", 200, 70, {0.16f, 0.40f, 0.78f}};

using AdOverlayScreenshot = ScreenshotTest<AdShot>;

TEST_P(AdOverlayScreenshot, ShowsTheMarkedAdWhereItBelongs) {
    const AdShot& shot = GetParam();
    const std::string file = shotFile();
    std::vector<std::string> args{"--scene", "MainMenu"};
    if (*shot.input != '\0') {
        const auto input = std::filesystem::path(__FILE__).parent_path().parent_path() / "data" /
                           "input" / "ads" / shot.input;
        args.insert(args.end(), {"--input", input.string()});
    }
    const GameRun run = shoot(args, shot.frame);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Picture pic = Picture::load(file);
    ASSERT_EQ(pic.width, 1280) << file;
    ASSERT_EQ(pic.height, 720);
    for (const Spot& s : shot.spots) {
        const Rgb c = pic.at(s.x, s.y);
        EXPECT_LT(distance(c, s.colour), 0.12f)
            << s.what << " at " << s.x << "," << s.y << " is " << c << " in " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shots, AdOverlayScreenshot,
    ::testing::Values(AdShot{"Interstitial", "menu_interstitial.json", 200, {kMarker, kBackdrop}},
                      AdShot{
                          "RewardedVideo", "menu_rewarded.json", 400, {kMarker, kBackdrop, kClose}},
                      AdShot{"TopBanner", "", 120, {kBanner}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ew::test
