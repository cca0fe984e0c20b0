#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Message.h"
#include "platform/services/Log.h"
#include "support/Spy.h"

namespace ew::test {

class CoreTest : public ::testing::Test {
  protected:
    CoreTest() { Log::setStderrEnabled(false); }
    void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i)
            engine.frame(dt);
    }
    std::vector<std::string> journal;  // before the engine: components write to it as they go
    Engine engine;
};

}  // namespace ew::test
