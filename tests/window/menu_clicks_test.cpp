// Real mouse clicks through xdotool from the consent prompt of a first launch into a level and
// back to the menu, which still answers clicks and Escape, follows a resize of its window, and
// quits when the window is closed. Positions are those of the 1280x720 window, where one
// reference pixel is one screen pixel, until the resize.
#include <X11/Xlib.h>

#include <fstream>
#include <sstream>

namespace {

// What a window manager does when the player presses the window's close button: ask the
// window's owner, through WM_DELETE_WINDOW, to close it.
bool askToClose(const std::string& windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(windowId);
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, e.xclient.window, False, NoEventMask, &e) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

}  // namespace

// Xlib's short macro names would clash with the code below.
#undef None
#undef Bool
#undef Status
#undef True
#undef False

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
    // Full-screen ads shown so far.
    int shownAds() const {
        std::stringstream in(readFile(adsTrace_));
        int shows = 0;
        for (std::string line; std::getline(in, line);)
            shows += line.find("\"event\":\"show\"") != std::string::npos ? 1 : 0;
        return shows;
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
    clickAt(200, 350);  // level 1: the interstitial first, over the loading screen
    ASSERT_EQ(sceneNumber(3), "Tutorial");
    sleepSeconds(0.5);
    clickAt(640, 660);  // "Skip"
    ASSERT_EQ(sceneNumber(4), "GamePlayTPS");
    sleepSeconds(1.0);
    clickAt(640, 400);  // a tap on the ground: the level answers with a fireball
    ASSERT_TRUE(waitForEvent("fireball")) << "the level does not take clicks";
    clickAt(1230, 141);  // the pause button, below the menu's banner that is still up
    ASSERT_TRUE(waitForEvent("pause_shown")) << "the pause button did not pause the level";
    sleepSeconds(0.3);
    clickAt(640, 500);  // "Main menu"
    ASSERT_EQ(sceneNumber(5), "MainMenu");
    sleepSeconds(0.8);
    waitForAdsToClose();

    // The menu still answers: Escape asks, "No" closes, Escape again and "Yes" ends the run
    // (TheWindowsCloseButtonQuitsLikeYes closes it instead).
    key("Escape");
    sleepSeconds(0.4);
    clickAt(770, 430);  // "No"
    sleepSeconds(0.4);

    // A 4:3 window: the whole layout shrinks to fit (by 0.75), its buttons where they are drawn.
    xdo({"windowsize", window_, "960", "720"});
    sleepSeconds(0.8);
    const int adsBefore = shownAds();
    clickAt(772, 227);  // "Play", whose interstitial shows before the level selection
    const auto deadline = after(10);
    while (shownAds() == adsBefore && Clock::now() < deadline)
        sleepSeconds(0.1);
    ASSERT_GT(shownAds(), adsBefore) << "Play in the resized window did not answer";
    waitForAdsToClose();
    clickAt(60, 105);  // the level selection's back button
    sleepSeconds(0.4);
    key("Escape");
    sleepSeconds(0.4);
    clickAt(383, 413);  // "Yes"
    const auto quit = after(10);
    while (game_->running() && Clock::now() < quit)
        sleepSeconds(0.1);
    ASSERT_FALSE(game_->running()) << "Yes did not end the game";
    EXPECT_EQ(game_->stop(1), 0);
}

TEST_F(MenuClicks, TheWindowsCloseButtonQuitsLikeYes) {
    launch({"--scene", "MainMenu", "--dt", "0.05"});
    ASSERT_TRUE(askToClose(window_));
    const auto deadline = after(10);
    while (game_->running() && Clock::now() < deadline)
        sleepSeconds(0.1);
    ASSERT_FALSE(game_->running()) << "closing the window did not end the game";
    EXPECT_EQ(game_->stop(1), 0);
}

}  // namespace
}  // namespace ew::test
