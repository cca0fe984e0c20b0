// The simulated ads as a player sees them, drawn by the real executable in a window on a
// virtual display: an interstitial and a rewarded video opened from the main menu by timed
// clicks, and the main menu's top banner. Checked loosely: the marked overlay is where it
// should be.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "GameWindow.h"

namespace ew::test {
namespace {

struct Spot {
    const char* what;
    int x, y;
    float r, g, b;  // 0..1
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

const Spot kMarker{"the SIMULATED AD marker", 40, 30, 1.0f, 0.84f, 0.10f};
const Spot kBackdrop{"the ad's dark backdrop", 640, 640, 0.06f, 0.07f, 0.10f};
const Spot kClose{"the close button", 1230, 40, 1, 1, 1};
const Spot kBanner{"the banner strip", 200, 70, 0.16f, 0.40f, 0.78f};

class AdOverlayScreenshot : public ::testing::TestWithParam<AdShot> {
  protected:
    void SetUp() override {
        if (!VirtualDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed";
        std::string why;
        display_ = VirtualDisplay::start(&why);
        ASSERT_NE(display_, nullptr) << why;
        dir_ = makeTempDir("adshot");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (!dir_.empty() && !HasFailure())
            std::filesystem::remove_all(dir_);
    }
    std::unique_ptr<VirtualDisplay> display_;
    std::string dir_;
};

TEST_P(AdOverlayScreenshot, ShowsTheMarkedAdWhereItBelongs) {
    const AdShot& shot = GetParam();
    const std::string file = dir_ + "/shot.png";
    std::vector<std::string> args{
        "--scene", "MainMenu",     "--dt", "0.0166667",  "--data-dir",
        dir_,      "--screenshot", file,   "--at-frame", std::to_string(shot.frame)};
    if (*shot.input != '\0') {
        const auto input = std::filesystem::path(__FILE__).parent_path().parent_path() / "data" /
                           "input" / "ads" / shot.input;
        args.insert(args.end(), {"--input", input.string()});
    }
    const GameRun run = runGame(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(data, nullptr) << file;
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    for (const Spot& s : shot.spots) {
        const stbi_uc* p = data + (static_cast<std::size_t>(s.y) * w + s.x) * 3;
        const float d = std::max({std::fabs(p[0] / 255.0f - s.r), std::fabs(p[1] / 255.0f - s.g),
                                  std::fabs(p[2] / 255.0f - s.b)});
        EXPECT_LT(d, 0.12f) << s.what << " at " << s.x << "," << s.y << " is (" << int(p[0]) << ", "
                            << int(p[1]) << ", " << int(p[2]) << ") in " << file;
    }
    stbi_image_free(data);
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
