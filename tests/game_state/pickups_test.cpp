/*
 * Exercises the things a dragon can touch in a level: coins, the gem, the game-over zone and
 * checkpoints. The tests call onTriggerEnter directly with a chosen collider, so no real overlap
 * is needed, and then run frames where something has to move or time out. A coin reacts over many
 * frames and ends in the level's coin count. The gem and the zone raise a GameConstants signal at
 * once, which the outcome handler later turns into a result screen.
 */
#include <gtest/gtest.h>

#include "game_state/Checkpoint.h"
#include "game_state/CoinScript.h"
#include "game_state/GameConstants.h"
#include "game_state/GameOverTrigger.h"
#include "game_state/LevelFixture.h"
#include "game_state/PickGemScript.h"
#include "platform/services/Log.h"

namespace game {
namespace {

using test::LevelScene;

class PickupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameConstants::reset();
        s.build();
    }

    // A coin sitting inactive inside an enemy at `enemyAt`, as the scenes place them.
    CoinScript& coinInEnemy(const ew::Vec3& enemyAt) {
        ew::Object& enemy = s.t.make("Enemy", s.levelObjects[0]);
        enemy.transform().setPosition(enemyAt);
        s.t->beginBuild();
        ew::Object& coinObject = s.t.make("Coin", &enemy);
        // Switched off before the script is added, so the script does not start until a test
        // activates the coin. This is what keeps its five-second clock from running early.
        coinObject.setActive(false);
        auto& coin = coinObject.addComponent<CoinScript>();
        s.t->endBuild();
        coin_ = &coinObject;
        return coin;
    }
    // A "Player" object at a place, standing for the dragon that touches the coin.
    ew::Object& dragonAt(const ew::Vec3& at) {
        s.tdDragon->transform().setPosition(at);
        return *s.tdDragon;
    }

    LevelScene s;
    // Turns false once the coin object is destroyed, so tests can ask whether it still exists. The
    // CoinScript reference gives no such sign and must not be used after that.
    ew::Ref<ew::Object> coin_;
};

TEST_F(PickupTest, ACoinStaysWhereItsEnemyDied) {
    CoinScript& coin = coinInEnemy({10, 0, 0});
    coin_->setActive(true);
    // Activation detaches the coin from its enemy but keeps its world position, so it no longer
    // depends on the enemy's object.
    EXPECT_EQ(coin_->parent(), nullptr);
    EXPECT_EQ(coin_->transform().position(), ew::Vec3(10, 0, 0));
    EXPECT_FALSE(coin.startMoving);
}

TEST_F(PickupTest, ACoinIsGoneFiveSecondsAfterItAppeared) {
    CoinScript& coin = coinInEnemy({0, 0, 0});
    s.follower->setPath(nullptr);  // keep the dragon where the test puts it
    s.t.runSeconds(1);             // the coin waits inside the enemy: the clock has not started
    coin_->setActive(true);
    s.t.runSeconds(4);
    // Five seconds after the build but only four after activation. A clock that started with the
    // build would have removed the coin by now.
    ASSERT_TRUE(coin_);
    // The dragon touches it 4 s after it appeared, from 100 units: 2 s of flight needed.
    coin.onTriggerEnter(s.colliderOn(dragonAt({0, 0, 100})));
    EXPECT_TRUE(coin.startMoving);
    // 4 + 0.9 = 4.9 seconds of life, just short of five; the next 0.15 makes 5.05. The coin has
    // then flown for only 1.05 of the 2 seconds it needs, so it vanishes uncounted.
    s.t.runSeconds(0.9);
    EXPECT_TRUE(coin_) << "still flying";
    s.t.runSeconds(0.15);
    EXPECT_FALSE(coin_) << "gone 5 s after its activation, in flight";
    EXPECT_EQ(s.level->CurrentCoinsCollected, 0);
}

TEST_F(PickupTest, ACoinFliesToTheDragonAndCountsOnce) {
    CoinScript& coin = coinInEnemy({0, 0, 0});
    s.follower->setPath(nullptr);
    coin_->setActive(true);
    coin.onTriggerEnter(s.colliderOn(dragonAt({0, 0, 20})));
    EXPECT_EQ(coin.Target.get(), s.tdDragon);
    s.t.step();
    EXPECT_GT(coin_->transform().position().z, 0.5f) << "50 units per second toward the dragon";
    // 20 units at 50 per second take 0.4 seconds, so the coin has arrived by now.
    s.t.runSeconds(0.5);
    EXPECT_FALSE(coin_->activeSelf());
    // The coin is inactive but not yet destroyed, so its script can still be read.
    EXPECT_FALSE(coin.startMoving);
    EXPECT_EQ(s.level->CurrentCoinsCollected, 1);
    EXPECT_EQ(s.coinText->text, "1");
    EXPECT_EQ(LevelScene::sounding(s.Misc()), (std::vector<std::string>{"CoinSound"}));
    s.t.runSeconds(1);
    EXPECT_EQ(s.level->CurrentCoinsCollected, 1);
    // This brings its life to over 5.5 seconds. The removal still happens although collecting has
    // switched the coin off.
    s.t.runSeconds(4);
    EXPECT_FALSE(coin_) << "a collected coin goes at the same moment";
}

// One long frame must not carry the coin through the pickup radius and past the dragon.
TEST(CoinScript, ALongFrameDoesNotOvershootTheDragon) {
    struct Row {
        float distance;
        float frame;  // s
    } rows[] = {{6, 0.25f}, {30, 1.0f}, {2.5f, 0.1f}};
    // In each row one frame's travel is longer than the distance: 50 x 0.25 = 12.5 against 6, 50
    // against 30, and 5 against 2.5. An unlimited step would land beyond the dragon, yet the coin
    // must count within this single frame.
    for (const Row& row : rows) {
        GameConstants::reset();
        LevelScene scene;
        scene.build();
        scene.follower->setPath(nullptr);
        ew::Object& coinObject = scene.t.make("Coin");
        auto& coin = coinObject.addComponent<CoinScript>();
        scene.tdDragon->transform().setPosition({0, 0, row.distance});
        coin.onTriggerEnter(scene.colliderOn(*scene.tdDragon));
        scene.t.step(1, row.frame);
        EXPECT_EQ(scene.level->CurrentCoinsCollected, 1) << row.distance << " in " << row.frame;
        EXPECT_FALSE(coinObject.activeSelf());
    }
}

TEST_F(PickupTest, OnlyThePlayerAttractsACoin) {
    CoinScript& coin = coinInEnemy({0, 0, 0});
    coin_->setActive(true);
    coin.onTriggerEnter(s.otherCollider("Enemy"));
    EXPECT_FALSE(coin.startMoving);
    // The target must stay empty too, or the coin would hold on to an object it should not chase.
    EXPECT_FALSE(coin.Target);
}

TEST_F(PickupTest, TheGemCompletesTheLevelOnce) {
    ew::Object& gemObject = s.t.make("Gem", s.levelObjects[0]);
    auto& gem = gemObject.addComponent<PickGemScript>();
    ew::Object& particle = s.t.make("GemParticle", s.levelObjects[0]);
    particle.setActive(false);
    gem.pickParticle = &particle;

    // A touch by something other than the player must leave both the gem and the signal alone.
    gem.onTriggerEnter(s.otherCollider("Enemy"));
    EXPECT_FALSE(GameConstants::LevelComplete);
    EXPECT_TRUE(gemObject.activeSelf());

    gem.onTriggerEnter(s.colliderOn(*s.tdDragon));
    EXPECT_TRUE(s.t.log().contains("in trigger"));
    EXPECT_TRUE(GameConstants::LevelComplete);
    EXPECT_TRUE(particle.activeSelf());
    EXPECT_FALSE(gemObject.activeSelf());
}

// A dead dragon that slides onto the gem does not turn its failure into a completion.
TEST_F(PickupTest, TheGemIgnoresADeadDragon) {
    auto& gem = s.t.make("Gem", s.levelObjects[0]).addComponent<PickGemScript>();
    s.tdStats->TakeDamage(1000);
    s.t.step();
    gem.onTriggerEnter(s.colliderOn(*s.tdDragon));
    EXPECT_FALSE(GameConstants::LevelComplete);
    EXPECT_TRUE(gem.object().activeSelf());
    // The gem writes this line when it accepts a touch, so its absence shows that the dead dragon
    // was turned away before that.
    EXPECT_FALSE(s.t.log().contains("in trigger"));
    s.t.runSeconds(2.5);
    EXPECT_EQ(s.header->sprite, "GameOver");
}

TEST_F(PickupTest, TheGameOverZoneActsInTheGroundPartOnly) {
    auto& zone = s.t.make("GameOverZone", s.levelObjects[0]).addComponent<GameOverTrigger>();
    // The same kind of touch that ends the ground part does nothing here, because levelPart is
    // still 0.
    zone.onTriggerEnter(s.colliderOn(*s.tdDragon));
    EXPECT_FALSE(GameConstants::GameOver) << "top-down part";

    s.level->ChangeMode();
    s.t.step();
    zone.onTriggerEnter(s.otherCollider("Enemy"));
    EXPECT_FALSE(GameConstants::GameOver);
    const int health = s.groundStats->CurrentHealth;
    for (int entry = 0; entry < 3; ++entry) {
        zone.onTriggerEnter(s.colliderOn(*s.groundDragon));
        EXPECT_TRUE(GameConstants::GameOver) << "entry " << entry;
        // Lowered by hand with no frame in between, so every entry has to raise the signal anew. A
        // zone that worked only once would fail on the second pass.
        GameConstants::GameOver = false;
    }
    // The zone ends the play through the signal alone and does not damage the dragon.
    EXPECT_EQ(s.groundStats->CurrentHealth, health);
}

TEST_F(PickupTest, CheckpointAnnouncesAnyPass) {
    auto& checkpoint = s.t.make("Checkpoint").addComponent<Checkpoint>();
    checkpoint.onTriggerEnter(s.otherCollider("Enemy"));  // nothing attached: only the line
    EXPECT_EQ(s.t.log().count("Activate"), 1);
    int calls = 0;
    checkpoint.CheckpointActivated = [&calls] { ++calls; };
    checkpoint.onTriggerEnter(s.colliderOn(*s.tdDragon));
    EXPECT_EQ(s.t.log().count("Activate"), 2);
    // Two passes but one call, as the callback was attached after the first.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace game
