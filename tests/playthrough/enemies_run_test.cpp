// The enemies in play: level 2 of the test levels holds one enemy of every kind and a mine,
// played at player level 2 by taps in the flight and bites on the ground; level 3 shoots the
// dragon down, and the revive offer puts it back on its path.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "enemies/DissolveOnDeath.h"
#include "enemies/EnemyBuildingsScript.h"
#include "game_state/RewardVideoManager.h"
#include "game_state/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/motion/PathFollower.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "playthrough/Playthrough.h"

namespace game::test {
namespace {

using ew::Object;
using ew::Vec3;

// Each kill at player level 2 and what it must bring: the reward scaled by the enemy's rank
// (Minion 0.2, MiniBoss 0.5, Boss 1.0) as xp + truncate(multiplier * xp * 2), and a coin where
// the level file hides one.
struct Kill {
    const char* kind;
    int health;  // scaled
    int xp;      // scaled
    bool coin;
};
constexpr Kill kKills[] = {
    {"archer", 9, 7, false},              // Minion 7 hp, 5 xp
    {"enemy_building", 10, 20, false},    // MiniBoss 5 hp, 10 xp
    {"shooting_building", 5, 14, true},   // Minion 4 hp, 10 xp
    {"wall", 5, 8, false},                // Minion 4 hp, 6 xp
    {"mechanical_shooter", 6, 16, true},  // MiniBoss 3 hp, 8 xp
    {"ramp_cart", 6, 9, true},            // Boss 2 hp, 3 xp
};
constexpr int kMineDamage = 15;
constexpr float kBiteReach = 3.4f;  // m from the dragon's centre to where a bite lands well

class EveryKind : public Playthrough {
  protected:
    struct Watch {
        Object* enemy = nullptr;
        double diedAt = -1;
        double offAt = -1;
        int xpGained = 0;
        float heightAtDeath = 0;
        float heightWhenOff = 0;
    };

    void SetUp() override {
        Playthrough::SetUp();
        start(2);
        ASSERT_FALSE(HasFatalFailure());
        frame();
        for (Object* e : enemies()) {
            if (e->name() == "mine")
                mine = e;
            else
                watches[e->name()].enemy = e;
        }
        ASSERT_NE(mine, nullptr);
        ASSERT_EQ(watches.size(), std::size(kKills));
        lastXP = keeper().currentXP;
    }

    void afterFrame() override {
        const int xp = keeper().currentXP;
        for (auto& [kind, w] : watches) {
            const EnemyStats* stats = w.enemy->getComponent<EnemyStats>();
            if (w.diedAt < 0 && stats->CurrentHealth <= 0) {
                w.diedAt = now();
                w.xpGained = xp - lastXP;
                w.heightAtDeath = w.enemy->transform().position().y;
            }
            if (w.diedAt >= 0 && w.offAt < 0 && !w.enemy->activeSelf()) {
                w.offAt = now();
                w.heightWhenOff = w.enemy->transform().position().y;
            }
        }
        lastXP = xp;
    }

    EnemyStats& stats(const char* kind) { return *watches[kind].enemy->getComponent<EnemyStats>(); }
    bool dead(const char* kind) { return stats(kind).CurrentHealth <= 0; }
    Vec3 where(const char* kind) { return watches[kind].enemy->transform().position(); }
    ew::Object& dragon() { return *lm->TPSPlayer; }

    // Taps the enemy where the top-down camera shows it, as it comes into view ahead, until it
    // falls; the launcher's cool-down decides how soon a miss is tried again.
    void shootDown(const char* kind) {
        for (int attempt = 0; attempt < 4 && !dead(kind); ++attempt) {
            Vec3 screen;
            const bool inView = runUntil(now() + 20, [&] {
                ew::Camera* cam = ew::Camera::main();
                if (cam == nullptr)
                    return false;
                screen = cam->worldToScreenPoint(where(kind) + Vec3{0, 1, 0});
                return screen.z > 0 && screen.z < 80 && screen.x > 200 && screen.x < 1080 &&
                       screen.y > 150 && screen.y < 560;
            });
            ASSERT_TRUE(inView) << kind << " never came into view";
            tap({screen.x, screen.y});
            runUntil(now() + 2.2, [&] { return dead(kind); });
        }
        ASSERT_TRUE(dead(kind)) << kind << " survived the fireballs";
    }

    // Walks the ground dragon on along +z until `left()` (metres still to go) is used up. Walls,
    // enemies and their wrecks stop the walk; a wreck in the way is gone after its dissolve.
    template <class Left>
    void walkUntil(Left left) {
        stick(1);
        const bool there = runUntil(now() + 25, [&] { return left() <= 0; });
        stick(0);
        ASSERT_TRUE(there) << "the walk never got there, " << left() << " m short";
        runUntil(now() + 0.8);  // the stick's smoothing brings it to a stand
    }
    void walkTo(float z) {
        walkUntil([&] { return z - dragon().transform().position().z; });
    }

    void biteDown(const char* kind, float halfDepth) {
        walkUntil([&] {
            return where(kind).z - dragon().transform().position().z - kBiteReach - halfDepth;
        });
        for (int attempt = 0; attempt < 3 && !dead(kind); ++attempt) {
            click("BiteButton");
            runUntil(now() + 2.1, [&] { return dead(kind); });  // the attack cool-down is 2 s
        }
        ASSERT_TRUE(dead(kind)) << kind << " survived the bites";
    }

    std::map<std::string, Watch> watches;
    Object* mine = nullptr;
    int lastXP = 0;
};

TEST_F(EveryKind, EachKillPaysItsScaledRewardAndEveryCorpseIsSwitchedOff) {
    for (const Kill& k : kKills) {
        EXPECT_EQ(stats(k.kind).CurrentHealth, k.health) << k.kind;
        EXPECT_EQ(stats(k.kind).XP_RewardForPlayer, k.xp) << k.kind;
    }
    const float dissolveSeconds = [&] {
        const auto* d = watches["archer"].enemy->getComponent<DissolveOnDeath>();
        return d->waitBeforeStart + d->DesolveTime;
    }();

    // The flight: a fireball each for the archer and the enemy building.
    shootDown("archer");
    shootDown("enemy_building");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil(now() + 20, [&] { return GameConstants::levelPart == 1; }));
    runUntil(now() + 0.5);

    // The ground: bite by bite along the way to the gem, over the mine.
    biteDown("shooting_building", 1.5f);
    ASSERT_FALSE(HasFatalFailure());
    const int beforeMine = groundStats().CurrentHealth;
    walkTo(mine->transform().position().z);
    ASSERT_FALSE(HasFatalFailure());
    // Standing on it, the dragon is blasted once the mine's second is up.
    ASSERT_TRUE(runUntil(now() + 3, [&] { return !mine->activeSelf(); }));
    EXPECT_EQ(beforeMine - groundStats().CurrentHealth, kMineDamage);
    EXPECT_EQ(lm->CurrentCoinsCollected, 1) << "the shooting building's coin was walked over";

    biteDown("wall", 0.5f);
    biteDown("mechanical_shooter", 1.5f);
    biteDown("ramp_cart", 1.5f);
    ASSERT_FALSE(HasFatalFailure());
    walkTo(level().findChild("GoalGem")->transform().position().z);
    ASSERT_TRUE(runUntil(now() + 5, [&] { return handler->outcomePendingOrShown(); }));
    EXPECT_EQ(handler->outcome(), GameHandler::Outcome::Completed);
    runUntil(now() + 10);  // the last dissolves end

    int totalXP = 0;
    int coins = 0;
    for (const Kill& k : kKills) {
        const Watch& w = watches[k.kind];
        SCOPED_TRACE(k.kind);
        ASSERT_GE(w.diedAt, 0);
        EXPECT_EQ(w.xpGained, k.xp);
        totalXP += k.xp;
        coins += k.coin ? 1 : 0;
        ASSERT_GE(w.offAt, 0) << "still standing " << now() - w.diedAt << " s after its death";
        if (std::string(k.kind) == "enemy_building") {
            // It falls, collider off, then goes.
            EXPECT_NEAR(w.offAt - w.diedAt, EnemyBuildingsScript::kFallSeconds, 0.1);
            EXPECT_LT(w.heightWhenOff, w.heightAtDeath - 1);
        } else {
            EXPECT_NEAR(w.offAt - w.diedAt, dissolveSeconds, 0.25);
        }
    }
    EXPECT_EQ(keeper().currentXP, totalXP);
    EXPECT_EQ(lm->XPText->text, std::to_string(totalXP));
    EXPECT_EQ(lm->CurrentCoinsCollected, coins);
    EXPECT_EQ(lm->CoinText->text, std::to_string(coins));
    EXPECT_EQ(t.settings().getInt("coins", -1), coins);
    EXPECT_EQ(t.settings().getInt("XP", -1), totalXP);
}

// ---- shot down and revived ----

class ShotDown : public Playthrough {
  protected:
    void SetUp() override {
        Playthrough::SetUp();
        t.settings().setInt("coins", 7);
        t.settings().setInt("unlockedlevels", 3);
        start(3);
        ASSERT_FALSE(HasFatalFailure());
        frame();
        follower = lm->TDPlayer->getComponent<ew::PathFollower>();
        ASSERT_NE(follower, nullptr);
    }
    Vec3 flightAt() { return lm->TDPlayer->transform().position(); }
    ew::PathFollower* follower = nullptr;
};

TEST_F(ShotDown, GameOverThenReviveFliesOnFromWhereItFell) {
    const int full = GameConstants::PlayerMaxHealth;
    EXPECT_EQ(full, 250);  // 100 scaled at player level 3

    // The enemy building's one shell kills.
    ASSERT_TRUE(runUntil(12, [&] { return flightStats().CurrentHealth <= 0; }));
    const double diedAt = now();
    const Vec3 fellAt = flightAt();
    EXPECT_TRUE(t.log().contains("Dragon is dead"));
    frame();
    EXPECT_EQ(handler->outcome(), GameHandler::Outcome::Failed);
    EXPECT_EQ(t.settings().getInt("coins", -1), 7) << "a death banks no coins";
    EXPECT_EQ(t.settings().getInt("currentLevel", -1), 3);

    // The path follower holds the dragon where it fell; the result screen comes 2 s later.
    ASSERT_TRUE(runUntil(diedAt + 3, [&] { return resultShown(); }));
    EXPECT_NEAR(now() - diedAt, GameHandler::kResultDelaySeconds, 2 * ew::test::TestEngine::kFrame);
    EXPECT_EQ(handler->Header->sprite, handler->GOText);
    EXPECT_EQ(GameConstants::MenuPanelNo, 0);
    EXPECT_TRUE(follower->isPaused());
    EXPECT_LT(ew::distance(flightAt(), fellAt), 1e-3f);

    // The revive offer opens from the result screen; its video's reward revives.
    click("ReviveButton");
    ASSERT_TRUE(handler->RewardedVideoPanel->activeSelf());
    RewardVideoManager* offer = RewardVideoManager::instance();
    ASSERT_NE(offer, nullptr);
    offer->CompleteReward();
    frame();
    EXPECT_TRUE(t.log().contains("Complete Reward Complete"));
    EXPECT_EQ(flightStats().CurrentHealth, full);
    EXPECT_FALSE(resultShown());
    EXPECT_FALSE(handler->RewardedVideoPanel->activeSelf());
    EXPECT_EQ(handler->outcome(), GameHandler::Outcome::None);
    SoundManager* sound = SoundManager::instance();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->BG->clip, sound->BackGroundMusic);
    EXPECT_TRUE(sound->BG->isPlaying());

    // On from the very point of the fall, at the path's speed.
    EXPECT_FALSE(follower->isPaused());
    EXPECT_LT(ew::distance(flightAt(), fellAt), 0.2f);
    runUntil(now() + 1);
    EXPECT_NEAR(flightAt().z - fellAt.z, 8.0f, 0.5f);
    EXPECT_NEAR(flightAt().x, fellAt.x, 1e-3f);

    // The rest of the level plays as if nothing happened: the ground part gets the full health,
    // and the completion now counts.
    ASSERT_TRUE(runUntil(now() + 20, [&] { return GameConstants::levelPart == 1; }));
    EXPECT_EQ(groundStats().CurrentHealth, full);
    runUntil(now() + 0.5);
    stick(1);
    ASSERT_TRUE(runUntil(now() + 10, [&] { return handler->outcomePendingOrShown(); }));
    stick(0);
    EXPECT_EQ(handler->outcome(), GameHandler::Outcome::Completed);
    EXPECT_EQ(t.settings().getInt("unlockedlevels", -1), 4);
    EXPECT_EQ(t.settings().getInt("coins", -1), 7);
    ASSERT_TRUE(runUntil(now() + 3, [&] { return resultShown(); }));
    EXPECT_EQ(handler->Header->sprite, handler->LCText);
}

}  // namespace
}  // namespace game::test
