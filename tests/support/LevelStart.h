#pragma once
// The level scene as the tests start it: the game in a fresh engine, then a dragon level picked
// as the main menu picks it and the level scene loaded.
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/SceneNames.h"
#include "platform/core/Engine.h"
#include "scenes/LevelPick.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace ew::test {

// The game's constants at their start, its systems and its scenes.
inline void setUpGame(TestEngine& t) {
    game::GameConstants::reset();
    game::addGameSystems(t.engine(), false);
    game::registerGameScenes(t.engine());
}

// Dragon level `level` (from 1) picked, then the level scene loaded; no frame runs yet.
inline void startLevel(TestEngine& t, int level) {
    game::pickLevel(t.engine(), level);
    t->scenes().loadSceneNow(game::scene_names::kLevels);
}

// Dragon level 1 in a fresh game after the level scene's first frame, for the tests of what the
// level shows and takes as it starts.
class LevelOneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setUpGame(t);
        startLevel(t, 1);
        t.step();
        lm = game::LevelManager::instance();
        ASSERT_NE(lm, nullptr);
    }

    TestEngine t;
    game::LevelManager* lm = nullptr;
};

}  // namespace ew::test
