#pragma once
// The level scene "GamePlayTPS" played whole, in process, on the levels of tests/data/levels:
// they hold still while the game's own levels are tuned, so the timings of a script stay true.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "combat/EnemyStats.h"
#include "combat/PlayerStats.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "scenes/LevelScene.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace game::test {

inline std::filesystem::path testData() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
}

inline std::string testLevels() {
    return (testData() / "levels").string();
}

class Playthrough : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setLevelFolder(testLevels()); }
    static void TearDownTestSuite() { setLevelFolder(defaultLevelFolder()); }

    void SetUp() override { ew::test::setUpGame(t); }

    // What the main menu does when level `level` (1..5) is picked, then the scene load.
    void start(int level) {
        ew::test::startLevel(t, level);
        lm = LevelManager::instance();
        handler = GameHandler::instance();
        ASSERT_NE(lm, nullptr);
        ASSERT_NE(handler, nullptr);
    }

    void play(const std::string& scriptFile) {
        script = std::make_unique<app::InputScriptPlayer>(
            app::loadInputScript((testData() / scriptFile).string()));
    }

    // One frame as the app runs it: the script's due events first.
    void frame() {
        if (script) {
            std::string error;
            ASSERT_TRUE(script->feed(t.engine(), now(), error)) << error;
        }
        t.step();
        afterFrame();
    }
    // Bookkeeping a test wants after every frame.
    virtual void afterFrame() {}
    // Frames until `seconds` since the start of the run (unscaled, as the script counts).
    void runUntil(double seconds) {
        while (now() < seconds - 1e-9 && !::testing::Test::HasFatalFailure())
            frame();
    }
    template <class Pred>
    bool runUntil(double limit, Pred done) {
        while (now() < limit - 1e-9) {
            if (done())
                return true;
            frame();
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return done();
    }
    double now() { return t.engine().time().unscaledTime; }

    // A player's hands, through the input system as the app's script feeds it.
    ew::InputSystem& input() { return *ew::InputSystem::of(t.engine()); }
    // A finger down on the screen point and lifted the next frame: a tap on the ground area.
    void tap(ew::Vec2 screenPx) {
        input().pointerDown(0, screenPx);
        frame();
        input().pointerUp(0, screenPx);
        frame();
    }
    // Press and release at the centre of a UI element.
    void click(const std::string& element) {
        const auto centre = ew::ui::EventSystem::of(t.engine())->screenCenterOf(element);
        ASSERT_TRUE(centre.has_value()) << element << " is not on screen";
        input().pointerDown(9, *centre);
        input().pointerUp(9, *centre);
        frame();
    }
    void stick(float forward) { input().setAxisOverride(ew::Axis::Vertical, forward); }

    ew::Object& level() const {
        return lm->object().child(static_cast<std::size_t>(GameConstants::levelIndex));
    }
    // The enemies of the current level, in the order of its file.
    std::vector<ew::Object*> enemies() const {
        std::vector<ew::Object*> out;
        if (ew::Object* e = level().findChild("Enemies")) {
            for (std::size_t i = 0; i < e->childCount(); ++i)
                out.push_back(&e->child(i));
        }
        return out;
    }
    PlayerStats& flightStats() const { return *lm->TDPlayer->getComponent<PlayerStats>(); }
    PlayerStats& groundStats() const { return *lm->TPSPlayer->getComponent<PlayerStats>(); }
    XPManagerScript& keeper() const { return *XPManagerScript::instance(); }
    bool resultShown() const { return handler->ResultPanel->activeSelf(); }

    ew::test::TestEngine t;
    std::unique_ptr<app::InputScriptPlayer> script;
    LevelManager* lm = nullptr;
    GameHandler* handler = nullptr;
};

}  // namespace game::test
