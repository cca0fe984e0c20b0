// Where hits come from: a hit whose dealer told where it came from shows an arrow at the edge
// of the screen on that side, in both parts; it fades out after a moment.
#include <gtest/gtest.h>

#include "combat/PlayerStats.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"
#include "scenes/HitMarkers.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace game {
namespace {

class Markers : public ::testing::Test {
  protected:
    void SetUp() override {
        GameConstants::reset();
        addGameSystems(t.engine(), false);
        registerGameScenes(t.engine());
        GameConstants::levelIndex = 0;
        t.make("XPManager").addComponent<XPManagerScript>().CurrentLevel = 1;
        t->scenes().loadSceneNow("GamePlayTPS");
        t.step();
        lm = LevelManager::instance();
        markers = t->findFirst<HitMarkers>();
        ASSERT_NE(markers, nullptr);
    }
    ew::Object& dragon() const {
        return GameConstants::levelPart != 0 ? *lm->TPSPlayer : *lm->TDPlayer;
    }
    // A hit of 1 from a point `local` in the dragon's own axes.
    void hitFrom(ew::Vec3 local, bool tell = true) {
        ew::Object& d = dragon();
        if (tell)
            ew::sendMessage(d, msg::HitFrom{d.transform().transformPoint(local)});
        ew::sendMessage(d, msg::TakeDamage{1});
        t.step();
    }
    bool shown() const { return markers->marker->object().activeSelf(); }
    ew::Vec2 at() const {
        return markers->marker->object().getComponent<ew::ui::UIRect>()->anchoredPosition;
    }
    ew::test::TestEngine t;
    LevelManager* lm = nullptr;
    HitMarkers* markers = nullptr;
};

TEST_F(Markers, FlightHitsPointToTheirSide) {
    EXPECT_FALSE(shown());
    hitFrom({30, -15, 0});
    ASSERT_TRUE(shown());
    EXPECT_GT(at().x, 300) << "a hit from the right shows on the right";
    t.runSeconds(HitMarkers::kShowSeconds + 0.2);
    EXPECT_FALSE(shown()) << "the marker stays only a moment";
    hitFrom({-30, -15, 0});
    EXPECT_LT(at().x, -300);
}

TEST_F(Markers, GroundHitsFromBehindShowAtTheBottom) {
    lm->ChangeMode();
    t.step();
    hitFrom({0, 1, -15});
    ASSERT_TRUE(shown());
    EXPECT_GT(at().y, 200) << "behind the dragon is the bottom of the screen";
    t.runSeconds(HitMarkers::kShowSeconds + 0.2);
    hitFrom({0, 1, 25});
    ASSERT_TRUE(shown());
    EXPECT_LT(at().y, 0) << "ahead of the dragon is up the screen";
}

TEST_F(Markers, AHitThatDoesNotSayWhereShowsNoMarker) {
    hitFrom({30, 0, 0}, false);
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace game
