/*
 * Runs component tests on a bare engine at a fixed 1280x720 screen, and lets Bounds print in
 * failed expectations.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/math/MathTestUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Log.h"

namespace ew::test {

// An engine with no renderer system: the headless case every component must handle.
class RenderTest : public ::testing::Test {
  protected:
    RenderTest() {
        Log::setStderrEnabled(false);
        Camera::setScreenSize({1280, 720});
    }
    // The screen size is static and outlives the fixture, so a test that changed it must not leave
    // it behind.
    ~RenderTest() override { Camera::setScreenSize({1280, 720}); }
    void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i)
            engine.frame(dt);
    }
    Object& make(const char* name) { return engine.createObject(name); }

    Engine engine;
};

}  // namespace ew::test

namespace ew {
// Sits in ew, outside the test namespace, where argument-dependent lookup can find it.
inline std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    return os << "[" << b.min << " .. " << b.max << "]";
}
}  // namespace ew
