// Real mouse clicks through xdotool from the consent prompt of a first launch into a level and
// back to the menu, which still answers clicks and Escape. Positions are those of the 1280x720
// window, where one reference pixel is one screen pixel.
#include <fstream>
#include <sstream>

#include "WindowFixture.h"

namespace ew::test {
namespace {

class MenuClicks : public WindowFixture {
  protected:
    // Waits for the `nth` scene load and returns its name.
    std::string sceneNumber(int nth, double timeout = 30) {
        const auto line = waitForEvent("scene", timeout, nth);
        return line ? line->value("name", "") : std::string("(none)");
    }
    void key(const char* name) const {
        xdo({"windowfocus", window_});  // keys go to the focused window
        xdo({"key", name});
    }
    // Waits until every full-screen ad shown so far has closed (the ads trace has as many
    // "closed" lines as "show" lines), so that the next click reaches the game.
    void waitForAdsToClose(double timeout = 30) const {
        const auto deadline = after(timeout);
        while (Clock::now() < deadline && game_->running()) {
            std::stringstream in(readFile(adsTrace_));
            int shows = 0, closes = 0;
            for (std::string line; std::getline(in, line);) {
                shows += line.find("\"event\":\"show\"") != std::string::npos ? 1 : 0;
                closes += line.find("\"event\":\"closed\"") != std::string::npos ? 1 : 0;
            }
            if (shows == closes)
                return;
            sleepSeconds(0.1);
        }
    }
    std::string adsTrace_;
};

TEST_F(MenuClicks, FromThePromptToALevelAndBack) {
    // A fixed frame time: the prompt's 15 seconds pass in fewer real ones. The simulated ads
    // (the app-open ad, the interstitials before the level selection and the level) are
    // closed by the simulated viewer as soon as they let it; the clicks wait for that.
    const std::string ads = dir_ + "/ads.json";
    std::ofstream(ads) << R"({"viewer": {"close_after": 0}})";
    adsTrace_ = dir_ + "/ads-trace.jsonl";
    launch({"--dt", "0.05", "--ads-sim", ads, "--ads-trace", adsTrace_});
    ASSERT_EQ(sceneNumber(1), "Startup");
    sleepSeconds(0.5);
    clickAt(490, 500);  // "Yes"
    ASSERT_EQ(sceneNumber(2), "MainMenu");
    sleepSeconds(0.8);
    waitForAdsToClose();
    clickAt(640, 460);  // the first-start notice's "Thanks!"
    sleepSeconds(0.4);
    clickAt(1030, 182);  // "Play"
    sleepSeconds(0.4);
    waitForAdsToClose();
    clickAt(200, 350);  // level 1
    ASSERT_EQ(sceneNumber(3), "Tutorial");
    sleepSeconds(1.0);  // the interstitial before a level shows a frame after the pick
    waitForAdsToClose();
    clickAt(90, 146);  // "Skip"
    ASSERT_EQ(sceneNumber(4), "GamePlayTPS");
    sleepSeconds(1.0);
    waitForAdsToClose();
    clickAt(640, 400);  // a tap on the ground: the level answers with a fireball
    ASSERT_TRUE(waitForEvent("fireball")) << "the level does not take clicks";
    key("Escape");  // the pause menu (the pause button lies under the menu's top banner)
    ASSERT_TRUE(waitForEvent("pause_shown")) << "Escape did not pause the level";
    sleepSeconds(0.3);
    clickAt(640, 500);  // "Main menu"
    ASSERT_EQ(sceneNumber(5), "MainMenu");
    sleepSeconds(0.8);
    waitForAdsToClose();

    // The menu still answers: Escape asks, "No" closes, Escape again and "Yes" quits with 0.
    key("Escape");
    sleepSeconds(0.4);
    clickAt(770, 430);  // "No"
    sleepSeconds(0.4);
    key("Escape");
    sleepSeconds(0.4);
    clickAt(510, 430);  // "Yes"
    const auto deadline = after(10);
    while (game_->running() && Clock::now() < deadline)
        sleepSeconds(0.1);
    ASSERT_FALSE(game_->running()) << "Yes did not end the game";
    EXPECT_EQ(game_->stop(1), 0);
}

}  // namespace
}  // namespace ew::test
