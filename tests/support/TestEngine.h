#pragma once
// A small engine for tests: quiet log, in-memory settings, and frame stepping with a chosen
// frame time, so a test reads like the behaviour it checks.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/Spy.h"

namespace ew::test {

class TestEngine {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    TestEngine();
    ~TestEngine();

    Engine& engine() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    SettingsStore& settings() { return *settings_; }
    LogCapture& log() { return log_; }

    void step(int frames = 1, float dt = kFrame);
    // Steps whole frames until at least `seconds` of unscaled time have passed.
    void runSeconds(double seconds, float dt = kFrame);

    Object& make(std::string name, Object* parent = nullptr) {
        return engine_->createObject(std::move(name), parent);
    }

  private:
    LogCapture log_;
    std::unique_ptr<SettingsStore> settings_;
    ScopedSettings scopedSettings_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace ew::test
