#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game_state/GameConstants.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/services/WebOpener.h"
#include "platform/ui/EventSystem.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace game {

// The game's own scenes, driven by clicks on named elements as a player would.
class SceneDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        GameConstants::reset();
        addGameSystems(t.engine(), false);
        registerGameScenes(t.engine());
        ew::WebOpener::setRecordOnly(true);
        ew::WebOpener::clearRecorded();
    }
    void TearDown() override {
        ew::WebOpener::clearRecorded();
        ew::WebOpener::setRecordOnly(false);
        GameConstants::reset();
    }
    // Clicks the centre of a named element that is on screen; fails when it is not.
    void click(const std::string& name) {
        auto* ui = ew::ui::EventSystem::of(t.engine());
        const auto centre = ui->screenCenterOf(name);
        ASSERT_TRUE(centre.has_value())
            << name << " is not on screen in " << t->scenes().activeSceneName();
        auto* input = ew::InputSystem::of(t.engine());
        input->pointerDown(9, *centre);
        input->pointerUp(9, *centre);
        t.step();
    }
    // A finger's tap at a screen point (a tap on the ground area shoots).
    void tap(ew::Vec2 at) {
        auto* input = ew::InputSystem::of(t.engine());
        input->pointerDown(0, at);
        t.step();
        input->pointerUp(0, at);
        t.step();
    }
    void key(ew::Key k) {
        auto* input = ew::InputSystem::of(t.engine());
        input->keyDown(k);
        t.step();
        input->keyUp(k);
        t.step();
    }
    bool shown(const std::string& name) {
        return ew::ui::EventSystem::of(t.engine())->screenCenterOf(name).has_value();
    }
    void openMenu() {
        t->scenes().loadSceneNow("MainMenu");
        t.step();
    }
    int saved(const char* k, int fallback = -99) { return t.settings().getInt(k, fallback); }
    ew::test::TestEngine t;
};

}  // namespace game
