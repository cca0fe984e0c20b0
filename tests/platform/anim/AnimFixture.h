/*
 * Steps an engine by hand in fixed frames so that animation tests can state exact times and
 * positions. A test builds a controller, attaches it through animator(), calls step(), then reads
 * the current state or the journal that Recorder behaviours write to.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/math/MathTestUtil.h"
#include "platform/services/Log.h"

namespace ew::test {

// Frames of 1/8 s, so state times add up exactly.
constexpr float kDt = 0.125f;

// Writes "enter X", "exit X" to a journal; counts updates.
class Recorder : public StateBehaviour {
  public:
    explicit Recorder(std::vector<std::string>* journal) : journal_(journal) {}
    void onStateEnter(Animator&, const StateInfo& s) override {
        journal_->push_back("enter " + std::string(s.name));
    }
    void onStateUpdate(Animator&, const StateInfo&) override { ++updates; }
    void onStateExit(Animator&, const StateInfo& s) override {
        journal_->push_back("exit " + std::string(s.name));
    }
    int updates = 0;

  private:
    // Not owned: the vector has to outlive every callback made to this behaviour.
    std::vector<std::string>* journal_;
};

class AnimTest : public ::testing::Test {
  protected:
    AnimTest() { Log::setStderrEnabled(false); }
    void step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i)
            engine.frame(dt);
    }
    // Each call makes a new object, and the engine keeps it. Tests of log messages rely on the
    // name "dragon".
    Animator& animator(std::shared_ptr<const AnimatorController> c) {
        return engine.createObject("dragon").addComponent<Animator>(std::move(c));
    }
    std::string current(const Animator& a) const { return std::string(a.currentState().name); }

    Engine engine;
    std::vector<std::string> journal;
};

}  // namespace ew::test
