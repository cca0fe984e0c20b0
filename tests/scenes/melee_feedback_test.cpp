// Bite and tail whip show what they do, on the first level's ground part: a swing every time,
// and on an enemy hit a flash, a knock of its drawn model that comes back, and the damage it
// lost rising from it. None of it changes what the hit does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/EnemyStats.h"
#include "dragon/DragonController.h"
#include "enemies/ArcherEnemyController.h"
#include "enemies/EnemyWallScript.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Graphic.h"
#include "scenes/LevelScene.h"
#include "scenes/MeleeFeedback.h"
#include "scenes/SceneRegistry.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace game {
namespace {

// Plays on the ground part of level one with real enemies. Tests place the dragon, call the attack
// directly and then watch the feedback objects step by step.
class Melee : public ::testing::Test {
  protected:
    void SetUp() override {
        ew::test::setUpGame(t);
        ew::test::startLevel(t, 1);
        t.step();
        lm = LevelManager::instance();
        ASSERT_NE(lm, nullptr);
        // Levels start in flight, and bite and tail whip belong to the ground dragon, so the
        // switch comes before its parts are looked up.
        lm->ChangeMode();
        t.step();
        dragon = lm->TPSPlayer.get();
        controller = dragon->getComponent<DragonController>();
        numbers = t->findFirst<DamageNumbers>();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(numbers, nullptr);
        // Collects from active objects only. The order found matters: the bite comes first and the
        // tail second, as bite() and feedback[1] rely on.
        for (const auto& root : t->roots()) {
            root->getComponentsInChildren<MeleeFeedback>(feedback, false);
        }
        ASSERT_EQ(feedback.size(), 2u) << "bite and tail";
    }

    // The component of type T nearest to the dragon, on an active object.
    template <class T>
    T* nearest() {
        // Gives null when there is no such component; on equal distances the first one found wins.
        std::vector<T*> all;
        for (const auto& root : t->roots())
            root->getComponentsInChildren<T>(all, false);
        T* best = nullptr;
        float bestD = 1e9f;
        for (T* c : all) {
            const float d = (c->transform().position() - dragon->transform().position()).length();
            if (d < bestD) {
                bestD = d;
                best = c;
            }
        }
        return best;
    }

    // Puts the dragon `gap` m before the enemy, facing it.
    void standBefore(const ew::Object& enemy, float gap) {
        ew::Vec3 e = enemy.transform().position();
        ew::Vec3 d = dragon->transform().position();
        // The height is left out, so the dragon turns only about the vertical axis. The two must
        // not stand at the same flat position, or the division below has a zero length.
        ew::Vec3 toward{e.x - d.x, 0, e.z - d.z};
        toward = toward * (1.0f / toward.length());
        // Yaw is measured from the z axis, hence x before z: a direction of {1, 0, 0} gives 90
        // degrees. The factor turns radians into degrees.
        const float yaw = std::atan2(toward.x, toward.z) * 57.29578f;
        dragon->transform().setPosition(e - toward * gap);
        dragon->transform().setRotation(ew::Quat::euler(0, yaw, 0));
        t.step();
    }

    MeleeFeedback& bite() const { return *feedback[0]; }

    // Declared first and so destroyed last. The pointers below refer to objects in its scene and
    // own nothing.
    ew::test::TestEngine t;
    LevelManager* lm = nullptr;
    ew::Object* dragon = nullptr;
    DragonController* controller = nullptr;
    DamageNumbers* numbers = nullptr;
    std::vector<MeleeFeedback*> feedback;
};

TEST_F(Melee, AMissShowsTheSwingAndNoNumber) {
    // Without this distance a hit could happen and the checks for no number would mean nothing.
    ASSERT_GT(
        (nearest<ArcherEnemyController>()->transform().position() - dragon->transform().position())
            .length(),
        8.0f)
        << "nothing within reach of the start";
    controller->Bite();
    t.runSeconds(1.0);
    EXPECT_EQ(bite().swings(), 1);
    EXPECT_EQ(numbers->shownCount(), 0);
    t.runSeconds(2.5);  // past the cool-down
    controller->TailWhip();
    t.runSeconds(1.0);
    EXPECT_EQ(feedback[1]->swings(), 1) << "the tail sweeps too";
    EXPECT_EQ(numbers->shownCount(), 0);
}

// Follows one bite for 60 steps, recording the farthest knock, the strongest lean and each new
// number, and then compares the sum with the health really lost.
TEST_F(Melee, AHitShowsTheDamageTheEnemyLost) {
    ArcherEnemyController* archer = nearest<ArcherEnemyController>();
    ASSERT_NE(archer, nullptr);
    auto* stats = archer->object().getComponent<EnemyStats>();
    const ew::Object* model = archer->object().findChild("Model");
    ASSERT_NE(model, nullptr);
    standBefore(archer->object(), 2.4f);
    // The archer's post and its model's resting pose are taken before the bite, as the references
    // for every later check.
    const ew::Vec3 post = archer->transform().position();
    const ew::Vec3 home = model->transform().localPosition();
    const ew::Quat upright = model->transform().localRotation();
    ew::Vec3 away = post - dragon->transform().position();
    // Made flat and of length 1, so that the dot product below measures the lean alone.
    away = ew::Vec3{away.x, 0, away.z} * (1.0f / ew::Vec3{away.x, 0, away.z}.length());
    const int before = stats->CurrentHealth;
    controller->Bite();
    float farthest = 0;
    float lean = 0;
    int shown = 0;
    int sum = 0;
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) {
        t.step();
        farthest = std::fmax(farthest, (model->transform().localPosition() - home).length());
        // The model's up axis along this direction is the sine of its lean: 0 when upright, and
        // 0.15 at about 9 degrees.
        lean = std::fmax(lean, ew::dot(model->transform().up(), away));
        // The count is looked at after every step, so two numbers appearing for one hit would show
        // as a jump of 2.
        if (numbers->shownCount() != shown) {
            ASSERT_EQ(numbers->shownCount(), shown + 1) << "one number per hit";
            shown = numbers->shownCount();
            texts.push_back(numbers->latest()->text);
            sum += std::stoi(texts.back());
        }
    }
    // Read from the health itself, independent of what the numbers claim.
    const int lost = before - stats->CurrentHealth;
    ASSERT_GT(lost, 0) << "the bite reached the archer";
    EXPECT_EQ(sum, lost) << "the numbers add up to what the archer lost";
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "6") << "the bite's damage, unchanged";
    for (const std::string& text : texts)
        EXPECT_LE(std::stoi(text), 6) << "the last may show only what was left to lose";
    EXPECT_EQ(bite().hitsShown(), shown);
    EXPECT_GT(farthest, 0.3f) << "knocked back";
    EXPECT_GT(lean, 0.15f) << "leaning back, away from the dragon";
    // The small extra allows for float rounding at the full 0.6.
    EXPECT_LE(farthest, 0.6f + 1e-4f) << "by a presentation-sized step";
    // Only the child model is moved for show; the object that carries the archer's position must
    // not be.
    EXPECT_EQ(archer->transform().position(), post) << "the archer stays at its post";
    t.runSeconds(1);
    EXPECT_EQ(model->transform().localPosition(), home) << "and its model comes back";
    EXPECT_EQ(model->transform().localRotation(), upright);
    // Null once no model is being knocked any more.
    EXPECT_EQ(bite().knocking(), nullptr);
}

TEST_F(Melee, AKnockStopsShortOfAWall) {
    ArcherEnemyController* archer = nearest<ArcherEnemyController>();
    ASSERT_NE(archer, nullptr);
    standBefore(archer->object(), 2.4f);
    // A wall 0.9 m behind the archer, across the way it would be knocked.
    const ew::Vec3 a = archer->transform().position();
    const ew::Vec3 away = (a - dragon->transform().position()) *
                          (1.0f / (a - dragon->transform().position()).length());
    ew::Object& wall = t.make("Wall");
    // The box is 0.2 deep and its centre lies 1.0 behind the archer, which puts the near face at
    // 0.9. It is raised by 1 to stand in the model's way.
    wall.transform().setPosition(a + ew::Vec3{away.x, 0, away.z} * 1.0f + ew::Vec3{0, 1, 0});
    // The dragon faces the archer, so taking over its rotation turns the wall's broad side across
    // the knock.
    wall.transform().setRotation(dragon->transform().rotation());
    wall.addComponent<ew::BoxCollider>(ew::Vec3{6, 3, 0.2f});
    t.step(2);
    const ew::Object* model = archer->object().findChild("Model");
    const ew::Vec3 home = model->transform().localPosition();
    controller->Bite();
    float farthest = 0;
    for (int i = 0; i < 60; ++i) {
        t.step();
        farthest = std::fmax(farthest, (model->transform().localPosition() - home).length());
    }
    // The bite must land first, or a model that never moved would pass the upper limit below.
    EXPECT_GT(bite().hitsShown(), 0);
    EXPECT_GT(farthest, 0.2f) << "knocked as far as there is room";
    // The room is 0.9 - 0.6 = 0.3, so the farthest point must lie between 0.2 and 0.35, short of
    // the 0.6 allowed on open ground.
    EXPECT_LT(farthest, 0.35f) << "never into the wall: 0.9 m to its face less the model's 0.6";
}

TEST_F(Melee, HeavyEnemiesStandFirm) {
    // The breakable wall's blocks are loose parts with colliders of their own: its model is
    // never moved, whatever the bite does.
    EnemyWallScript* wallScript = nearest<EnemyWallScript>();
    ASSERT_NE(wallScript, nullptr);
    const ew::Object* model = wallScript->object().findChild("Model");
    ASSERT_NE(model, nullptr);
    standBefore(wallScript->object(), 2.2f);
    const ew::Vec3 home = model->transform().localPosition();
    controller->Bite();
    for (int i = 0; i < 60; ++i) {
        t.step();
        // Checked after each step, because a model that moved and came back would look untouched
        // at the end.
        ASSERT_EQ(model->transform().localPosition(), home);
    }
    // Shows that the bite did take place, so the still model is not just the result of no attack.
    EXPECT_EQ(bite().swings(), 1);
}

}  // namespace
}  // namespace game
