// Drawn frames at 1280x720 with Mesa's software renderer: a scene of about 300 objects (a hilly
// ground, primitives and small models, shadows, two particle effects and an interface).
// Starts its own Xvfb when no display is set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "../tests/platform/render/XvfbDisplay.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Window.h"
#include "platform/services/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTree.h"

namespace ew {
namespace {

// Members are destroyed in reverse order, so the window goes before the xvfb handle of the display
// it was opened on. Keep the window declared last.
struct Display {
    std::unique_ptr<test::XvfbDisplay> xvfb;
    std::unique_ptr<Window> window;

    // Built on the first call and then shared by the drawing benchmarks. A failed open is kept
    // too: window stays null and each later drawing benchmark ends with the same error. The
    // headless benchmark never calls this, so it opens no window.
    static Display& get() {
        static Display d = [] {
            Display out;
            Log::setStderrEnabled(false);
            const char* existing = std::getenv("DISPLAY");
            if (existing == nullptr || *existing == '\0')
                out.xvfb = test::XvfbDisplay::start();
            WindowOptions o;
            o.vsync = false;  // measure the work, not the pacing
            out.window = Window::open(o);
            return out;
        }();
        return d;
    }
};

// The amplitudes add up to 2.6, so heights stay within -2.6 to 2.6. Both the ground mesh and the
// props take their height from here, which keeps the props on the hills.
float groundHeight(float x, float z) {
    return 2.0f * std::sin(x * 0.08f) * std::cos(z * 0.06f) + 0.6f * std::sin(x * 0.31f + z * 0.2f);
}

// A small model from parts, like the game's towers.
MeshPtr towerModel() {
    Mesh m = Mesh::cylinder(0.8f, 3, 12, Color{0.6f, 0.58f, 0.55f, 1});
    m.append(Mesh::cone(1.1f, 1.2f, 12, Color{0.7f, 0.2f, 0.15f, 1}),
             Mat4::translation({0, 2.1f, 0}));
    m.append(Mesh::box({0.3f, 0.3f, 1.4f}, Color{0.2f, 0.2f, 0.22f, 1}),
             Mat4::translation({0, 1.2f, 0.9f}));
    return share(std::move(m));
}

// Needs no renderer or window, so the drawn and headless benchmarks can build the same objects.
void buildScene(Engine& engine, bool withUi) {
    Object& cam = engine.createObject("camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<Camera>();
    c.farClip = 300;
    cam.transform().setPosition({0, 14, -30});
    cam.transform().lookAt({0, 0, 10});

    Object& sun = engine.createObject("sun");
    sun.addComponent<Light>();
    sun.transform().setEulerAngles({50, 30, 0});

    constexpr int kCells = 48;
    constexpr float kCell = 3;
    auto groundMat = makeMaterial(ShaderKind::Lit);
    groundMat->setMainTexture(textures::kGrass);
    groundMat->setTextureScale(props::kMainTex, {12, 12});
    Object& ground = engine.createObject("ground");
    ground.addComponent<MeshRenderer>(
        share(Mesh::heightField(
            kCells + 1, kCells + 1, {kCell, kCell},
            [&](int x, int z) {
                // Vertex indices run from 0 to 48 and are centred before scaling: index 0 gives (0
                // - 24) * 3 = -72, and index 48 gives 72.
                return groundHeight((static_cast<float>(x) - kCells / 2.0f) * kCell,
                                    (static_cast<float>(z) - kCells / 2.0f) * kCell);
            },
            [](Vec3, Vec3 n) {
                // For a unit normal, y above 0.95 means a slope under about 18 degrees, which is
                // coloured green; steeper ground turns brown.
                return n.y > 0.95f ? Color{0.45f, 0.7f, 0.35f, 1} : Color{0.55f, 0.5f, 0.4f, 1};
            })),
        groundMat);

    // The 300 props share these five meshes and the four materials below. As 5 and 4 have no
    // common factor, i % 5 with i % 4 yields all 20 pairings, 15 props each.
    const MeshPtr parts[] = {share(Mesh::box()), share(Mesh::sphere(0.5f, 12, 8)),
                             share(Mesh::cylinder(0.4f, 1.5f, 12)), share(Mesh::cone(0.5f, 1, 10)),
                             towerModel()};
    MaterialPtr mats[4];
    for (int i = 0; i < 4; ++i) {
        mats[i] = makeMaterial(ShaderKind::Lit, Color{0.3f + 0.2f * i, 0.5f, 0.8f - 0.15f * i, 1});
    }
    for (int i = 0; i < 300; ++i) {
        Object& o = engine.createObject("prop");
        // 20 columns by 15 rows, x from -57 to 57 and z from -40 to 72. Prop 45 is column 5, row
        // 2: x = -27, z = -24. Rows 0 and 1 (z = -40 and -32) lie behind the camera at z = -30.
        const float x = static_cast<float>(i % 20) * 6.0f - 57.0f;
        const float z = static_cast<float>(i / 20) * 8.0f - 40.0f;  // some behind the camera
        o.transform().setPosition({x, groundHeight(x, z) + 0.8f, z});
        // 37 and 360 share no factor, so the 300 props get 300 different headings; prop 10 gets
        // 370 % 360 = 10 degrees.
        o.transform().setEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
        auto& r = o.addComponent<MeshRenderer>(parts[i % 5], mats[i % 4]);
        // Indices 0, 3, 6 and so on, 100 of the 300 props.
        r.castShadows = i % 3 == 0;
    }
    for (int i = 0; i < 2; ++i) {
        Object& fx = engine.createObject("fire");
        fx.transform().setPosition({-6.0f + 12 * i, 3, 5});
        fx.transform().setEulerAngles({-90, 0, 0});
        auto& ps = fx.addComponent<ParticleSystem>();
        ps.emissionRate = 120;
        ps.startLifetime = {0.5f, 1.0f};
        ps.startSize = {0.6f, 1.4f};
        ps.startSpeed = {2, 4};
        ps.startColor = {Color{1, 0.8f, 0.2f, 1}, Color{1, 0.3f, 0.05f, 1}};
    }
    // Everything above is the same with or without the interface, so the difference between the
    // two scene benchmarks is the interface's cost.
    if (!withUi)
        return;
    ui::Canvas& canvas = ui::makeCanvas(engine, "hud");
    for (int i = 0; i < 8; ++i) {
        // Icons start at x = 20, 90, up to 510; a step of 70 with a width of 60 leaves gaps of 10.
        ui::UIRect& e = ui::makeElement(canvas.object(), "icon",
                                        {{0, 0}, {0, 0}, {0, 0}, {20.0f + 70 * i, 20}, {60, 60}});
        e.object().addComponent<ui::Image>().sprite = i % 2 == 0 ? "coin" : "heart";
    }
    for (int i = 0; i < 3; ++i) {
        ui::UIRect& e = ui::makeElement(canvas.object(), "label",
                                        {{1, 0}, {1, 0}, {1, 0}, {-20, 20.0f + 50 * i}, {300, 40}});
        auto& t = e.object().addComponent<ui::Text>();
        t.text = "Counter " + std::to_string(i * 1234);
        t.fontSize = 30;
        t.color = Color::white();
    }
    ui::UIRect& stick =
        ui::makeElement(canvas.object(), "stick", {{0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 200}});
    auto& s = stick.object().addComponent<ui::Image>();
    s.sprite = "circle";
    s.color = Color{1, 1, 1, 0.3f};
}

// Each call builds a fresh engine on the shared window. Setup and warm-up stand before the state
// loop and so are not timed. withUi has no effect unless scene is true.
void drawnFrames(benchmark::State& state, bool scene, bool withUi) {
    Display& d = Display::get();
    if (!d.window) {
        state.SkipWithError("no display (Xvfb missing?)");
        return;
    }
    Engine engine;
    engine.addSystem<InputSystem>();
    auto& renderer = engine.addSystem<GLRenderer>(*d.window);
    if (scene)
        buildScene(engine, withUi);
    // Half a second of simulated time, so the fires are already emitting when timing starts.
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0f / 60);  // uploads and warm caches
    for (auto _ : state)
        engine.frame(1.0f / 60);
    // Read once after the loop: the counters below show the renderer's figures as the last frame
    // left them, not an average. Only fps covers the whole run, as iterations over elapsed time;
    // 600 frames in 5 s give 120.
    const RenderStats& s = renderer.stats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = s.triangles;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["drawn"] = s.objectsDrawn;
    state.counters["culled"] = s.objectsCulled;
    state.counters["particles"] = s.particles;
}

// An engine with no scene, the baseline cost of a frame to compare the scene benchmarks with.
void BM_ClearAndSwap(benchmark::State& state) {
    drawnFrames(state, false, false);
}
void BM_Scene300(benchmark::State& state) {
    drawnFrames(state, true, false);
}
void BM_Scene300WithInterface(benchmark::State& state) {
    drawnFrames(state, true, true);
}

// The same scene with no renderer: what headless runs pay for the drawable components.
void BM_Scene300Headless(benchmark::State& state) {
    // Display::get(), which silences the log for the drawn runs, is not called here. There is no
    // warm-up either, so the first frames are timed.
    Log::setStderrEnabled(false);
    Engine engine;
    buildScene(engine, true);
    for (auto _ : state)
        engine.frame(1.0f / 60);
}

// Wall time, because the software renderer also works on threads of its own, which the benchmark
// thread's CPU time would leave out.
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scene300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scene300WithInterface)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scene300Headless)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew

BENCHMARK_MAIN();
