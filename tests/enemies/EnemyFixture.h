#pragma once
// Small scenes for the enemy tests: a dragon with stats, a level outcome watcher with its
// result screen, and projectile templates that record every copy made of them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/EnemyStats.h"
#include "combat/PlayerStats.h"
#include "enemies/DissolveOnDeath.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefab.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestEngine.h"

namespace game::test {

// Copies made from a template, in order; a copy that is gone reads as empty.
struct Spawned {
    std::vector<ew::Ref<ew::Object>> copies;
    int count() const { return static_cast<int>(copies.size()); }
    int alive() const {
        int n = 0;
        for (const auto& c : copies)
            n += c ? 1 : 0;
        return n;
    }
    ew::Object* last() const { return copies.empty() ? nullptr : copies.back().get(); }
};

// The pieces of a flashing, blow-apart enemy built by EnemyTest::makeBlowApart.
struct EnemyParts {
    ew::Object* root = nullptr;
    ew::BoxCollider* collider = nullptr;
    ew::MeshRenderer* body = nullptr;
    ew::MeshRenderer* arm = nullptr;
    EnemyStats* stats = nullptr;
    ew::Object* explosion = nullptr;
    ew::Object* coin = nullptr;
    std::vector<ew::Object*> loose;
    ew::Object* muzzle = nullptr;
    std::shared_ptr<ew::Material> flat;
};

class EnemyTest : public ::testing::Test {
  protected:
    EnemyTest() {
        GameConstants::reset();
        t->addSystem<ew::PhysicsWorld>();
    }

    // The dragon: tagged "Player", with its stats and, optionally, a trigger-free body collider.
    ew::Object& makeDragon(ew::Vec3 position, int health = 100) {
        ew::Object& d = t.make("Dragon");
        d.setTag("Player");
        d.transform().setPosition(position);
        auto& stats = d.addComponent<PlayerStats>();
        stats.character = Character::Player;
        stats.CurrentHealth = health;
        stats.MaxHealth = health;
        return d;
    }
    static int health(ew::Object& dragon) {
        return dragon.getComponent<PlayerStats>()->CurrentHealth;
    }

    // GameHandler with an inactive result screen; shown with showResult(true).
    void makeOutcomeWatcher() {
        ew::Object& gh = t.make("GameHandler");
        resultPanel_ = &t.make("ResultPanel", &gh);
        resultPanel_->setActive(false);
        gh.addComponent<GameHandler>().ResultPanel = resultPanel_;
    }
    void showResult(bool shown) { resultPanel_->setActive(shown); }

    // A sound manager with its Misc and CannonSource sources and one-second enemy clips.
    SoundManager& makeSounds() {
        t->beginBuild();
        ew::Object& o = t.make("SoundManager");
        auto& sm = o.addComponent<SoundManager>();
        sm.Misc = &t.make("Misc", &o).addComponent<ew::AudioSource>();
        sm.CannonSource = &t.make("Cannon", &o).addComponent<ew::AudioSource>();
        auto clip = [](const char* name) {
            return std::make_shared<ew::AudioClip>(name, std::vector<float>(44100, 0.1f));
        };
        sm.EnemyDeathSound = clip("EnemyDeathSound");
        sm.BuildingDestruction = clip("BuildingDestruction");
        sm.RampDestroy = clip("RampDestroy");
        sm.cannonShooting = clip("cannonShooting");
        t->endBuild();
        return sm;
    }
    // Names of the clips sounding on a source, one entry per voice.
    static std::vector<std::string> sounding(const ew::Ref<ew::AudioSource>& source) {
        std::vector<std::string> names;
        source->forEachVoice([&](const ew::AudioSource::VoiceState& v) {
            names.push_back(v.clip != nullptr && *v.clip ? (*v.clip)->name() : "?");
        });
        return names;
    }

    // A template for projectiles and effects that records its copies; `build` adds the rest.
    ew::Prefab recordingPrefab(std::string name, Spawned& into,
                               std::function<void(ew::Object&)> build = {}) {
        return ew::Prefab{std::move(name), [&into, build](ew::Object& root) {
                              into.copies.emplace_back(&root);
                              if (build)
                                  build(root);
                          }};
    }
    // A projectile body without gravity, so tests see it fly straight.
    static void addBody(ew::Object& o, bool gravity = false) {
        o.addComponent<ew::RigidBody>().setUseGravity(gravity);
    }

    // An enemy of kind T at `position`: a box collider, two renderers, stats with `hp`, a
    // dissolve, an explosion, an inactive coin, two kinematic loose parts and a muzzle.
    template <class T>
    T& makeBlowApart(EnemyParts& p, ew::Vec3 position = {}, int hp = 50) {
        t->beginBuild();
        p.root = &t.make("Enemy");
        p.root->setTag("Enemy");
        p.root->transform().setPosition(position);
        p.collider = &p.root->addComponent<ew::BoxCollider>(ew::Vec3{2, 2, 2});
        p.body = &p.root->addComponent<ew::MeshRenderer>(nullptr, ew::makeMaterial());
        p.arm = &t.make("Arm", p.root).addComponent<ew::MeshRenderer>(nullptr, ew::makeMaterial());
        p.stats = &p.root->addComponent<EnemyStats>();
        p.stats->CurrentHealth = hp;
        p.stats->MaxHealth = hp;
        p.root->addComponent<DissolveOnDeath>().disolveMaterial =
            ew::makeMaterial(ew::ShaderKind::Dissolve);
        p.explosion = &t.make("Explosion", p.root);
        p.coin = &t.make("Coin", p.root);
        p.coin->setActive(false);
        p.loose.clear();
        for (float x : {-4.0f, 4.0f}) {
            ew::Object& part = t.make("Loose", p.root);
            part.transform().setLocalPosition({x, 0, 0});
            part.addComponent<ew::RigidBody>().setKinematic(true);
            part.addComponent<ew::BoxCollider>(ew::Vec3{0.5f, 0.5f, 0.5f});
            p.loose.push_back(&part);
        }
        p.muzzle = &t.make("Muzzle", p.root);
        p.muzzle->transform().setLocalPosition({0, 2, 0});
        p.flat = ew::makeMaterial(ew::ShaderKind::Unlit);
        T& e = p.root->addComponent<T>();
        for (ew::Object* part : p.loose)
            e.ObjectsToBlow.emplace_back(part);
        e.ExplosionParticles = p.explosion;
        e.FlatMaterial = p.flat;
        if constexpr (requires { e.Coin; })
            e.Coin = p.coin;
        if constexpr (requires { e.ShootingPoint; })
            e.ShootingPoint = p.muzzle;
        t->endBuild();
        return e;
    }

    ew::test::TestEngine t;

  private:
    ew::Object* resultPanel_ = nullptr;
};

}  // namespace game::test
