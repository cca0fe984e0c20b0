#pragma once
// Level 1 loaded headless, for tests of what reaches the level's controls.
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace app {

class LevelControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::GameConstants::reset();
        game::addGameSystems(t.engine(), false);
        game::registerGameScenes(t.engine());
        game::GameConstants::levelIndex = 0;
        t.make("XPManager").addComponent<game::XPManagerScript>().CurrentLevel = 1;
        t->scenes().loadSceneNow("GamePlayTPS");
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
