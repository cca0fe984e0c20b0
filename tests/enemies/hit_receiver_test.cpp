// Every damage source reaches a character through a solid collider on a child of it, once per
// hit; a trigger on a character (sensor, hit box) or a child with a body of its own (a loose
// part) is not the character.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "EnemyFixture.h"
#include "dragon/DragonFireScript.h"
#include "dragon/PlayerHitBoxTrigger.h"
#include "enemies/AmmoTriggerScript.h"
#include "enemies/EnemyArrowControl.h"
#include "enemies/MinesTriggerScript.h"
#include "enemies/RampCartEnemyScript.h"
#include "enemies/RampHitTrigger.h"
#include "platform/physics/Collision.h"

namespace game {
namespace {

using ew::Vec3;

enum class Part { Body, Child, Grandchild, ChildTrigger, ChildWithBody };

const char* partName(Part p) {
    switch (p) {
        case Part::Body:
            return "body";
        case Part::Child:
            return "child";
        case Part::Grandchild:
            return "grandchild";
        case Part::ChildTrigger:
            return "child trigger";
        case Part::ChildWithBody:
            return "child with its own body";
    }
    return "?";
}

class HitReceiverTest : public test::EnemyTest {
  protected:
    // A character tagged `tag` with stats of 100 and the collider `part` to be hit; children
    // are untagged, like model parts.
    ew::Collider& character(const std::string& tag, Part part, Vec3 at) {
        ew::Object& root = t.make(tag + "Root");
        root.setTag(tag);
        root.transform().setPosition(at);
        Stats* stats = nullptr;
        if (tag == "Player") {
            stats = &root.addComponent<PlayerStats>();
        } else {
            stats = &root.addComponent<EnemyStats>();
        }
        stats->CurrentHealth = 100;
        stats->MaxHealth = 100;
        stats_ = stats;
        if (tag == "Player")  // the dragons fly on kinematic bodies; enemies stand without one
            root.addComponent<ew::RigidBody>().setKinematic(true);
        if (part == Part::Body)
            return root.addComponent<ew::BoxCollider>(Vec3{1, 1, 1});
        ew::Object& child = t.make("Wing", &root);
        child.transform().setLocalPosition({0, 0, 1});
        ew::Object* holder = &child;
        if (part == Part::Grandchild)
            holder = &t.make("Tip", &child);
        if (part == Part::ChildWithBody) {
            child.setTag(tag);  // as the loose parts of the buildings are
            child.addComponent<ew::RigidBody>().setKinematic(true);
        }
        auto& box = holder->addComponent<ew::BoxCollider>(Vec3{1, 1, 1});
        box.setTrigger(part == Part::ChildTrigger);
        return box;
    }
    int taken() const { return 100 - stats_->CurrentHealth; }

    Stats* stats_ = nullptr;
};

struct Row {
    Part part;
    bool reaches;
};
const Row kRows[] = {
    {Part::Body, true},          {Part::Child, true},          {Part::Grandchild, true},
    {Part::ChildTrigger, false}, {Part::ChildWithBody, false},
};

// Each source hits the part twice as it would in play; a hit that reaches deals its damage once.
struct Source {
    const char* name;
    const char* victim;  // tag of the character it damages
    int damage;
    std::function<void(ew::test::TestEngine&, ew::Collider&)> hitTwice;
};

const Source kSources[] = {
    {"arrow", "Player", 15,
     [](ew::test::TestEngine& t, ew::Collider& c) {
         auto& arrow = t.make("Arrow").addComponent<EnemyArrowControl>();
         arrow.damage = 15;
         arrow.onTriggerEnter(c);
         arrow.onTriggerEnter(c);
     }},
    {"ammo", "Player", 12,
     [](ew::test::TestEngine& t, ew::Collider& c) {
         auto& ammo = t.make("Ammo").addComponent<AmmoTriggerScript>();
         ammo.damage = 12;
         ammo.onTriggerEnter(c);
         ammo.onTriggerEnter(c);
     }},
    {"mine", "Player", 20,
     [](ew::test::TestEngine& t, ew::Collider& c) {
         auto& mine = t.make("Mine").addComponent<MinesTriggerScript>();
         mine.damage = 20;
         mine.onTriggerEnter(c);
         t.runSeconds(mine.timeToBlast + 0.05);
         mine.onTriggerStay(c);
         mine.onTriggerStay(c);
     }},
    {"ramp cart", "Player", 9,
     [](ew::test::TestEngine& t, ew::Collider& c) {
         t->beginBuild();
         ew::Object& cart = t.make("Cart");
         cart.addComponent<RampCartEnemyScript>().Damage = 9;
         auto& trigger = t.make("HitTrigger", &cart).addComponent<RampHitTrigger>();
         t->endBuild();
         t.step();
         trigger.onTriggerEnter(c);  // two colliders of one body entering in one step
         trigger.onTriggerEnter(c);
     }},
    {"bite", "Enemy", 6,
     [](ew::test::TestEngine& t, ew::Collider& c) {
         auto& bite = t.make("BiteHitbox").addComponent<PlayerHitBoxTrigger>();
         bite.Damage = 6;
         t.step();
         bite.onTriggerStay(c);
         bite.onTriggerStay(c);
         t.runSeconds(0.25);
     }},
    {"fireball", "Enemy", 10,
     [](ew::test::TestEngine& t, ew::Collider& c) {
         t.step();  // the colliders join the world
         auto& fire = t.make("FireBall").addComponent<DragonFireScript>();
         ew::Collision hit;
         hit.contacts.push_back({c.object().transform().position() - Vec3{0, 0, 3}, {}});
         fire.onCollisionEnter(hit);
         fire.onCollisionEnter(hit);
     }},
};

class HitReceiver : public HitReceiverTest,
                    public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {};

TEST_P(HitReceiver, ReachesTheCharacterThroughItsSolidChildCollidersOncePerHit) {
    const Source& source = kSources[std::get<0>(GetParam())];
    const Row& row = kRows[std::get<1>(GetParam())];
    ew::Collider& target = character(source.victim, row.part, {0, 0, 0});
    source.hitTwice(t, target);
    EXPECT_EQ(taken(), row.reaches ? source.damage : 0);
}

INSTANTIATE_TEST_SUITE_P(SourcesAndParts, HitReceiver,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kSources)),
                                            ::testing::Range<std::size_t>(0, std::size(kRows))),
                         [](const auto& info) {
                             std::string name =
                                 std::string(kSources[std::get<0>(info.param)].name) + "_on_" +
                                 partName(kRows[std::get<1>(info.param)].part);
                             for (char& c : name) {
                                 if (c == ' ')
                                     c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace game
