/*
 * Builds small physics scenes in a few calls and records the contacts in them. PhysicsScene owns
 * the engine, the physics world in it and one journal; its builders make named objects with
 * colliders, to which a test adds bodies, logs or movers before it calls step. Logs made through
 * the scene share its journal, so calls on different objects stay in the order in which they came.
 * PhysicsTest offers the same scene as a fixture, new for each test.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/services/Log.h"

namespace ew::test {

// Moves its object by a fixed velocity every physics step, as the path follower does.
class Mover : public Component {
  public:
    explicit Mover(Vec3 velocity) : velocity_(velocity) {}
    void fixedUpdate() override {
        // Writes the transform directly, so the movement doesn't depend on the object having a
        // RigidBody.
        transform().setPosition(transform().position() + velocity_ * time().deltaTime());
    }

  private:
    Vec3 velocity_;
};

// Records contact calls as "label:kind:otherObjectName", in order, and the step of each.
class ContactLog : public Component {
  public:
    ContactLog(std::vector<std::string>* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    void onTriggerEnter(Collider& other) override { note("enter", other); }
    void onTriggerStay(Collider& other) override { note("stay", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    void onCollisionEnter(const Collision& c) override {
        journal_->push_back(label_ + ":collide:" + c.otherCollider->object().name());
        // The copy lets a test look at the contact after the step is over. Collisions get no entry
        // in steps, which holds trigger calls only.
        collisions.push_back(c);
    }
    std::vector<Collision> collisions;

  private:
    void note(const char* kind, Collider& other) {
        journal_->push_back(label_ + ":" + kind + ":" + other.object().name());
        steps.push_back({kind, time().physicsStepCount});
    }

  public:
    struct Call {
        std::string kind;
        std::uint64_t step;
    };
    std::vector<Call> steps;

  private:
    // Borrowed from the caller, not owned, so that several logs can write into one list.
    std::vector<std::string>* journal_;
    std::string label_;
};

// An engine with a physics world and builders for small scenes. Table cases make one each.
class PhysicsScene {
  public:
    PhysicsScene() : world(engine.addSystem<PhysicsWorld>()) { Log::setStderrEnabled(false); }
    // A copy's world reference would still point into the first scene's engine.
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // One frame of exactly one physics step.
    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            engine.frame(Time::kFixedDeltaTime);
    }

    Object& make(const std::string& name, const Vec3& position, Object* parent = nullptr) {
        Object& o = engine.createObject(name, parent);
        // The position is in world space even when there is a parent.
        o.transform().setPosition(position);
        return o;
    }
    Object& box(const std::string& name, const Vec3& position, const Vec3& size = {1, 1, 1},
                bool trigger = false) {
        Object& o = make(name, position);
        o.addComponent<BoxCollider>(size).setTrigger(trigger);
        return o;
    }
    Object& sphere(const std::string& name, const Vec3& position, float radius = 0.5f,
                   bool trigger = false) {
        Object& o = make(name, position);
        o.addComponent<SphereCollider>(radius).setTrigger(trigger);
        return o;
    }
    // A static slab whose top face is at y = 0.
    Object& ground(float halfWidth = 50) {
        // A box 1 high and centred at y = -0.5 reaches from -1 to 0. The default half width of 50
        // makes it 100 wide.
        return box("ground", {0, -0.5f, 0}, {2 * halfWidth, 1, 2 * halfWidth});
    }
    RigidBody& body(Object& o, float mass = 1, bool kinematic = false) {
        auto& rb = o.addComponent<RigidBody>(mass);
        rb.setKinematic(kinematic);
        return rb;
    }
    ContactLog& log(Object& o, const std::string& label) {
        return o.addComponent<ContactLog>(&journal, label);
    }
    int count(const std::string& entry) const {
        // Compares whole entries such as "a:enter:b", so a label alone finds nothing.
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }

    // Has to stay above world: members are initialised in the order they are declared, and world
    // comes from a call on engine.
    Engine engine;
    PhysicsWorld& world;
    std::vector<std::string> journal;
};

class PhysicsTest : public ::testing::Test, public PhysicsScene {};

}  // namespace ew::test
