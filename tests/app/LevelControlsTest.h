#pragma once
// Level 1 loaded headless, for tests of what reaches the level's controls.
#include <gtest/gtest.h>

#include "game_state/LevelManager.h"
#include "scenes/LevelScene.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace app {

class LevelControlsTest : public ew::test::LevelOneTest {
  protected:
    void SetUp() override {
        LevelOneTest::SetUp();
        if (HasFatalFailure())
            return;
        t.step();
    }
    template <class T>
    T& onFlyer() {
        return *lm->TDPlayer->getComponentInChildren<T>(true);
    }
};

}  // namespace app
