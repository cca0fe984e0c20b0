/*
 * Base for the model tests: gtest creates a new fixture for each test, so every test builds into
 * its own engine and no objects carry over through it. The measurements walk all renderers below a
 * given root.
 */
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/math/MathTestUtil.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/models/ModelKit.h"
#include "support/TestEngine.h"

namespace game::models::test {

// A headless engine and a few measurements of built models.
class ModelTest : public ::testing::Test {
  protected:
    ew::Object& make(const char* name = "prefab") { return engine.make(name); }
    void step(int frames = 1, float dt = ew::test::TestEngine::kFrame) { engine.step(frames, dt); }

    static std::vector<ew::MeshRenderer*> renderersOf(const ew::Object& root) {
        std::vector<ew::MeshRenderer*> out;
        root.getComponentsInChildren<ew::MeshRenderer>(out, true);
        return out;
    }
    // World box around every renderer below root.
    static ew::Bounds worldBounds(const ew::Object& root) {
        // A root without renderers gives back this default box unchanged, so callers should know
        // that something was built.
        ew::Bounds b;
        for (ew::MeshRenderer* r : renderersOf(root))
            b.encapsulate(r->worldBounds());
        return b;
    }

    ew::test::TestEngine engine;
};

}  // namespace game::models::test
