#pragma once
// Level 1 loaded headless, for tests of what reaches the level's controls.
#include <gtest/gtest.h>

#include "game_state/LevelManager.h"
#include "scenes/LevelScene.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace app {

class LevelControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ew::test::setUpGame(t);
        ew::test::startLevel(t, 1);
        t.step(2);
        lm = game::LevelManager::instance();
        ASSERT_NE(lm, nullptr);
    }
    template <class T>
    T& onFlyer() {
        return *lm->TDPlayer->getComponentInChildren<T>(true);
    }

    ew::test::TestEngine t;
    game::LevelManager* lm = nullptr;
};

}  // namespace app
