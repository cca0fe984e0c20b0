/*
 * Loads the dragon scene and presses its buttons through their click method, without pointer
 * positions. Each dragon button must leave one dragon active and make it the camera's target. The
 * fire and restart buttons follow, restart last because it replaces the scene that the manager
 * pointer belongs to.
 */
#include <gtest/gtest.h>

#include "dragon/manager.h"
#include "platform/core/Engine.h"
#include "platform/motion/FollowCamera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace game {
namespace {

TEST(DragonTestScene, ButtonsShowOneDragonAndPointTheCameraAtIt) {
    ew::test::TestEngine t;
    addGameSystems(t.engine(), false);
    registerGameScenes(t.engine());
    ASSERT_TRUE(t->scenes().loadSceneNow("GamePlay"));
    t.step();
    manager* m = t->findFirst<manager>();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Dragons.size(), 3u);
    auto* ui = ew::ui::EventSystem::of(t.engine());
    ASSERT_NE(ui, nullptr);
    const struct {
        const char* button;
        int shown;
    } cases[] = {{"Dragon2Button", 1}, {"Dragon3Button", 2}, {"Dragon1Button", 0}};
    for (const auto& c : cases) {
        ew::ui::UIRect* rect = ui->findElement(c.button);
        ASSERT_NE(rect, nullptr) << c.button;
        rect->object().getComponent<ew::ui::Button>()->click();
        t.step();
        // Checks the hidden dragons too, so a button that shows its dragon without hiding the
        // previous one fails.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m->Dragons[static_cast<std::size_t>(i)]->activeSelf(), i == c.shown)
                << c.button << " dragon " << i;
        }
        EXPECT_EQ(m->smoothFollow->target(), m->Dragons[static_cast<std::size_t>(c.shown)].get());
    }
    ui->findElement("FireButton")->object().getComponent<ew::ui::Button>()->click();
    // No frame is stepped first: the click itself must switch the fire off.
    EXPECT_FALSE(m->isFireOn);
    EXPECT_FALSE(m->FireBreath[0]->activeSelf());
    ui->findElement("RestartButton")->object().getComponent<ew::ui::Button>()->click();
    t.step();
    // One load from the start of the test plus one from the button.
    EXPECT_EQ(t->scenes().loadCount(), 2u) << "the scene was loaded again";
}

}  // namespace
}  // namespace game
