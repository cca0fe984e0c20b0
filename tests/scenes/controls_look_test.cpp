// The top-down controls explain themselves: the fire button shows off, on and empty, the meter
// starts green, and the first play of a level (only that) shows what the controls mean.
#include <gtest/gtest.h>

#include "dragon/DragToBreatheFireScript.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "scenes/ControlsLook.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace game {
namespace {

// Loads a level into a fresh engine for each test and keeps pointers to the two objects under
// test. The engine, and with it the settings, lasts for the whole test, so a second load sees what
// the first one saved.
class Controls : public ::testing::Test {
  protected:
    void SetUp() override {
        GameConstants::reset();
        addGameSystems(t.engine(), false);
        registerGameScenes(t.engine());
        t.make("XPManager").addComponent<XPManagerScript>().CurrentLevel = 2;
        load(1);
    }
    // Sets levelIndex before the load, since the scene takes its level from it. The pointers are
    // looked up again each time because a load builds new scene objects; ones kept from an earlier
    // load must not be used.
    void load(int levelIndex) {
        GameConstants::levelIndex = levelIndex;
        t->scenes().loadSceneNow("GamePlayTPS");
        t.step();
        look = t->findFirst<FireButtonLook>();
        hint = t->findFirst<ControlsHint>();
        ASSERT_NE(look, nullptr);
        ASSERT_NE(hint, nullptr);
    }
    // A hidden panel reads as an empty string, whatever its text still holds, so one comparison
    // covers both visibility and wording.
    std::string hintShown() const {
        return hint->panel->activeSelf() ? hint->text->text : std::string();
    }
    ew::test::TestEngine t;
    FireButtonLook* look = nullptr;
    ControlsHint* hint = nullptr;
};

// Writes the two flags of the fire script directly and lets one frame pass, so that the look picks
// up the change as it would in play.
TEST_F(Controls, FireButtonShowsOffOnAndEmpty) {
    DragToBreatheFireScript* breath = look->breath.get();
    ASSERT_NE(breath, nullptr);
    EXPECT_EQ(breath->FireMeter->color, ew::Color::green()) << "the meter starts as ready";
    struct Case {
        bool enabled, canShoot;
        FireButtonLook::State state;
        const char* label;
    };
    // Disabled wins over empty: the last case has no fire left either, yet must read as Off. Empty
    // needs the button enabled and canShoot false.
    const Case cases[] = {{false, true, FireButtonLook::State::Off, FireButtonLook::kOffLabel},
                          {true, true, FireButtonLook::State::On, FireButtonLook::kOnLabel},
                          {true, false, FireButtonLook::State::Empty, FireButtonLook::kEmptyLabel},
                          {false, false, FireButtonLook::State::Off, FireButtonLook::kOffLabel}};
    ew::Color lastBacking;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        breath->breathFireEnabled = c.enabled;
        breath->canShoot = c.canShoot;
        t.step();
        EXPECT_EQ(look->state(), c.state);
        EXPECT_EQ(look->label->text, c.label);
        if (i > 0) {  // each case is another state than the one before it
            EXPECT_NE(look->backing->color, lastBacking) << c.label << " looks like the last state";
        }
        lastBacking = look->backing->color;
    }
}

TEST_F(Controls, HintOnALevelsFirstPlayOnlyForBothParts) {
    EXPECT_EQ(hintShown(), ControlsHint::kFlightHint);
    // The level is marked as seen while its hint is still up, not when the hint ends.
    EXPECT_EQ(t.settings().getInt(ControlsHint::seenKey(1), 0), 1);
    t.runSeconds(ControlsHint::kShowSeconds + 0.5);
    EXPECT_EQ(hintShown(), "");
    // The mark is already 1 here, so the ground hint must depend on this still being the first
    // play, not on the saved value alone.
    LevelManager::instance()->ChangeMode();
    t.step();
    EXPECT_EQ(hintShown(), ControlsHint::kGroundHint);

    // The same level again: no hint, in either part. Another level: its own first play.
    GameConstants::reset();
    // The reset clears the game constants but not the settings, so level 1 is still marked as
    // seen.
    load(1);
    EXPECT_EQ(hintShown(), "");
    LevelManager::instance()->ChangeMode();
    t.step();
    EXPECT_EQ(hintShown(), "");
    GameConstants::reset();
    // The mark is kept per level: level 2 has its own key, which nothing has set yet.
    load(2);
    EXPECT_EQ(hintShown(), ControlsHint::kFlightHint);
}

}  // namespace
}  // namespace game
