#pragma once
// A small world for the dragon's components: physics, input and the UI event system, a camera
// looking straight down, ground, enemies, the touch relay on a full-screen ground element,
// and stand-ins that record what the components send.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/CombatMessages.h"
#include "dragon/DragonController.h"
#include "dragon/EventSystemManager.h"
#include "dragon/TutorialLink.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTree.h"
#include "support/TestEngine.h"

namespace game::test {

// Every "TakeDamage" its object receives, with the game time it arrived at.
class DamageLog : public ew::Component, public ew::Receives<msg::TakeDamage> {
  public:
    std::vector<int> hits;
    std::vector<double> times;

    void receive(const msg::TakeDamage& m) override {
        hits.push_back(m.damage);
        times.push_back(engine().time().gameTime);
    }
    int total() const {
        int sum = 0;
        for (int h : hits)
            sum += h;
        return sum;
    }
};

// Stands in for the tutorial scene's script and counts what the controls tell it.
class FakeTutorial : public TutorialLink {
  public:
    int tasks = 0;
    int switches = 0;
    int nextTasks = 0;
    std::vector<double> nextTaskTimes;

    int& taskIndex() override { return tasks; }
    void switchTasks() override { ++switches; }
    void NextTask() override {
        ++nextTasks;
        nextTaskTimes.push_back(engine().time().gameTime);
        ++tasks;
        switchTasks();
    }
};

// Every parameter the two dragons set, in one idle state, so triggers stay readable.
inline std::shared_ptr<ew::AnimatorController> dragonController() {
    auto c = std::make_shared<ew::AnimatorController>("dragon");
    for (const char* trigger :
         {"React", "deathTrigger", "flyBreatheFire", "flyDive", "flyAttack", "Attack"}) {
        c->addTrigger(trigger);
    }
    for (const char* integer : {"reactionID", "death", "AttackID"})
        c->addInt(integer);
    c->addFloat("locomotion");
    c->addFloat("sideway");
    c->addState("Idle");
    return c;
}

class DragonWorld {
  public:
    static constexpr ew::Vec2 kScreenCenter{640, 360};

    DragonWorld()
        : physics(t->addSystem<ew::PhysicsWorld>()),
          input(t->addSystem<ew::InputSystem>()),
          events(t->addSystem<ew::ui::EventSystem>(t.engine())) {
        GameConstants::reset();
        DragonController::disableHitBox = false;
    }
    ~DragonWorld() { DragonController::disableHitBox = false; }

    ew::Engine& engine() { return t.engine(); }
    void step(int frames = 1, float dt = ew::test::TestEngine::kFrame) { t.step(frames, dt); }
    void runSeconds(double s, float dt = ew::test::TestEngine::kFrame) { t.runSeconds(s, dt); }
    double gameTime() { return engine().time().gameTime; }

    // The main camera, by default 20 units up looking straight down, so the screen centre
    // aims at the world origin.
    ew::Camera& addCamera(ew::Vec3 position = {0, 20, 0}, ew::Vec3 euler = {90, 0, 0}) {
        ew::Object& o = t.make("Main Camera");
        o.setTag(ew::Camera::kMainCameraTag);
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        return o.addComponent<ew::Camera>();
    }

    // A static box whose top is at height `top`.
    ew::Object& addGround(ew::Vec3 size = {200, 1, 200}, float top = 0,
                          std::string name = "Ground") {
        ew::Object& o = t.make(std::move(name));
        o.transform().setPosition({0, top - size.y * 0.5f, 0});
        o.addComponent<ew::BoxCollider>(size);
        return o;
    }

    // A static enemy box with a damage log; its first child marks the dive height.
    ew::Object& addEnemy(ew::Vec3 position, ew::Vec3 size = {1, 1, 1}, float markHeight = 0.5f,
                         std::string name = "Enemy") {
        ew::Object& o = t.make(std::move(name));
        o.setTag("Enemy");
        o.transform().setPosition(position);
        o.addComponent<ew::BoxCollider>(size);
        o.addComponent<DamageLog>();
        ew::Object& mark = t.make("Mark", &o);
        mark.transform().setPosition({position.x, markHeight, position.z});
        return o;
    }

    // The touch relay on a full-screen element of the controls canvas.
    EventSystemManager& addRelay() {
        ew::ui::Canvas& canvas = ew::ui::makeCanvas(engine(), "TDControls");
        ew::ui::UIRect& area = ew::ui::makeElement(canvas.object(), "GroundArea",
                                                   {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        area.object().addComponent<ew::ui::Image>();
        return area.object().addComponent<EventSystemManager>();
    }

    ew::Animator& addAnimator(ew::Object& o) {
        return o.addComponent<ew::Animator>(dragonController());
    }

    FakeTutorial& addTutorial() { return t.make("Tutorial").addComponent<FakeTutorial>(); }

    // The level controller with the level display's health bar (scaled (1, 0.3, 2), so a test
    // sees that only x changes).
    ew::Object& addHealthBar() {
        ew::Object& level = t.make("LevelManager");
        LevelManager& manager = level.addComponent<LevelManager>();
        ew::ui::Canvas& canvas = ew::ui::makeCanvas(engine(), "Display");
        ew::ui::UIRect& bar = ew::ui::makeElement(canvas.object(), "HealthBar");
        bar.transform().setLocalScale({1, 0.3f, 2});
        manager.HealthBar = bar.object().addComponent<ew::ui::Image>();
        return bar.object();
    }

    // The sound manager with a breath loop on its FireBreathSource.
    ew::AudioSource& addBreathSound() {
        ew::Object& o = t.make("SoundManager");
        SoundManager& sounds = o.addComponent<SoundManager>();
        ew::Object& s = t.make("FireBreathSource", &o);
        ew::AudioSource& source = s.addComponent<ew::AudioSource>();
        source.clip = std::make_shared<const ew::AudioClip>(
            "breath", std::vector<float>(ew::AudioClip::kSampleRate, 0.1f));
        source.loop = true;
        sounds.FireBreathSource = source;
        return source;
    }

    // What an attack's aim ray must pass by: a wide box on the dragon's own object, on a child
    // of it, or a trigger below it.
    enum class InTheWay { DragonBody, DragonChild, Trigger };
    static constexpr InTheWay kInTheWay[] = {InTheWay::DragonBody, InTheWay::DragonChild,
                                             InTheWay::Trigger};
    // Puts one between `dragon` (10 m up) and the ground, with a frame for physics to take it.
    ew::BoxCollider& putInTheWay(InTheWay way, ew::Object& dragon) {
        ew::Object* holder = &dragon;
        if (way == InTheWay::DragonChild)
            holder = &t.make("Wing", &dragon);
        if (way == InTheWay::Trigger) {
            holder = &t.make("Coin");
            holder->transform().setPosition({0, 5, 0});
        }
        auto& box = holder->addComponent<ew::BoxCollider>(ew::Vec3{40, 1, 40});
        box.setTrigger(way == InTheWay::Trigger);
        step();
        return box;
    }

    // Fingers: queued now, delivered at the start of the next frame.
    void press(ew::Vec2 p = kScreenCenter) { input.pointerDown(0, p); }
    void moveTo(ew::Vec2 p) { input.pointerMove(0, p); }
    void release(ew::Vec2 p = kScreenCenter) { input.pointerUp(0, p); }
    // Press and release delivered in one frame.
    void tap(ew::Vec2 p = kScreenCenter) {
        press(p);
        release(p);
        step();
    }
    // Press, a move beyond the drag threshold, release; each in its own frame.
    void dragAndRelease(ew::Vec2 from = kScreenCenter, ew::Vec2 to = {900, 360}) {
        press(from);
        step();
        moveTo(to);
        step();
        release(to);
        step();
    }

    template <class T>
    std::vector<T*> all() {
        std::vector<T*> out;
        for (const auto& root : engine().roots()) {
            if (!root->destroyRequested())
                root->getComponentsInChildren<T>(out, true);
        }
        return out;
    }

    ew::test::TestEngine t;
    ew::PhysicsWorld& physics;
    ew::InputSystem& input;
    ew::ui::EventSystem& events;
};

}  // namespace game::test
