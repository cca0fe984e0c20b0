// The OpenGL backend in a real window, on a virtual display started by the test itself.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "RenderFixture.h"
#include "XvfbDisplay.h"
#include "platform/input/InputSystem.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/UiPainter.h"
#include "platform/render/Window.h"
#include "platform/render/WindowEvents.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTree.h"

// SDL's video start-up opens a D-Bus connection whose buffers D-Bus never frees; that is theirs,
// not ours, so the leak checker is told to pass over stacks through libdbus only.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this function by its exact name, hence the C linkage.
    return "leak:libdbus-1.so\n";
}

namespace ew::test {
namespace {

// Cameras in these tests clear to this colour, so a pixel near it means nothing was drawn there.
constexpr Color kSky{0.2f, 0.3f, 0.6f, 1};

// A screenshot read back as four bytes per pixel, row by row from the top. It stays without pixels
// when the file can't be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    static Picture load(const std::filesystem::path& file) {
        Picture p;
        int n = 0;
        // Asking for 4 channels makes the layout the same whatever the file holds, which the
        // offsets in the methods below depend on.
        stbi_uc* data = stbi_load(file.string().c_str(), &p.width, &p.height, &n, 4);
        if (data != nullptr) {
            p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
            stbi_image_free(data);
        }
        return p;
    }
    // The point must lie inside the picture; nothing here checks it. Alpha is reported as 1
    // whatever was stored.
    Color at(int x, int y) const {
        const std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1};
    }
    // Channels that differ from another picture of the same size.
    std::size_t differingChannels(const Picture& other) const {
        // Counting stops at the end of the shorter picture, so callers first assert that the sizes
        // match. Otherwise an empty picture would seem to have no differences.
        std::size_t n = 0;
        for (std::size_t i = 0; i < rgba.size() && i < other.rgba.size(); ++i)
            n += rgba[i] != other.rgba[i];
        return n;
    }
    std::size_t distinctColours() const {
        std::set<std::uint32_t> seen;
        // Steps 28 bytes, which is every seventh pixel, so the result is a lower bound on the
        // colours present. Alpha is left out.
        for (std::size_t i = 0; i < rgba.size(); i += 4 * 7) {
            seen.insert(rgba[i] | (rgba[i + 1] << 8) | (rgba[i + 2] << 16));
        }
        return seen.size();
    }
};

::testing::AssertionResult close(Color actual, Color expected, float eps = 0.08f) {
    // Each channel is compared on its own and alpha is ignored. The default tolerance of 0.08 is
    // about 20 steps of 255.
    if (std::fabs(actual.r - expected.r) <= eps && std::fabs(actual.g - expected.g) <= eps &&
        std::fabs(actual.b - expected.b) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not near ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// One virtual display serves the whole suite, while each test gets a fresh window, engine and
// renderer. The helpers build small scenes, and shoot() turns a frame into pixels to look at.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest() { Log::setStderrEnabled(false); }
    static void SetUpTestSuite() {
        // Returning quietly is enough, because SetUp makes the same check and skips each test.
        if (!XvfbDisplay::available())
            return;
        std::string why;
        // The reason for a failed start is kept so that SetUp can show it in every test that fails
        // for lack of a display.
        display() = XvfbDisplay::start(&why);
        startError() = why;
    }
    static void TearDownTestSuite() { display().reset(); }
    static std::unique_ptr<XvfbDisplay>& display() {
        static std::unique_ptr<XvfbDisplay> d;
        return d;
    }
    static std::string& startError() {
        static std::string e;
        return e;
    }

    void SetUp() override {
        if (!XvfbDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(display(), nullptr) << startError();
        std::string error;
        window = Window::open({}, &error);
        ASSERT_NE(window, nullptr) << error;
        // The engine owns its systems; input and renderer only point into it.
        input = &engine.addSystem<InputSystem>();
        renderer = &engine.addSystem<GLRenderer>(*window);
        ASSERT_TRUE(renderer->ok());
        // Frames are not presented by default. The test of requested screenshots turns this on.
        renderer->presentOnDraw = false;
        // The process id keeps test programs running at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("ew_render_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when dir may still be empty. With an
        // error code the removal reports trouble there instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    Object& make(const char* name) { return engine.createObject(name); }

    // The tag marks the camera as the main one. Fog is off so that the sky and unlit colours can
    // be compared directly; a test that wants fog turns it on through the returned reference.
    Camera& addCamera(Vec3 at, Vec3 lookAt) {
        Object& o = make("camera");
        o.setTag("MainCamera");
        auto& cam = o.addComponent<Camera>();
        cam.clearColor = kSky;
        cam.fog = false;
        o.transform().setPosition(at);
        o.transform().lookAt(lookAt);
        return cam;
    }
    // The boxes share one mesh but each gets a material of its own, so changing one box's colour
    // leaves the others alone.
    MeshRenderer& addBox(Vec3 at, Color color, ShaderKind shader = ShaderKind::Lit) {
        Object& o = make("box");
        o.transform().setPosition(at);
        auto& r = o.addComponent<MeshRenderer>(box, makeMaterial(shader, color));
        r.castShadows = true;
        return r;
    }
    // Places the image in screen pixels from the top left: {100, 100} with size {200, 100} covers
    // x 100 to 300 and y 100 to 200. The pixel positions checked in the tests are worked out from
    // this.
    ui::Image& addImage(ui::Canvas& canvas, Vec2 topLeft, Vec2 size, Color color) {
        ui::UIRect& e =
            ui::makeElement(canvas.object(), "image", {{0, 0}, {0, 0}, {0, 0}, topLeft, size});
        auto& img = e.object().addComponent<ui::Image>();
        img.color = color;
        return img;
    }
    // Advances the engine by one frame before saving, so anything animated moves between two
    // shots. An existing file of the same name is replaced.
    Picture shoot(const char* name) {
        engine.frame(1.0f / 60);
        const auto file = dir / name;
        // EXPECT, because ASSERT can't be used in a function that returns a value. After a failure
        // the caller gets a picture without pixels.
        EXPECT_TRUE(renderer->saveScreenshot(file));
        return Picture::load(file);
    }

    // The window is declared first so it goes last: components and the renderer first.
    std::unique_ptr<Window> window;
    Engine engine;
    InputSystem* input = nullptr;
    GLRenderer* renderer = nullptr;
    std::filesystem::path dir;
    MeshPtr box = share(Mesh::box({1, 1, 1}));
};

TEST_F(WindowTest, DrawsTheSceneAndTheInterfaceIntoTheScreenshot) {
    addCamera({0, 4, -10}, {0, 0, 0});
    Object& sun = make("sun");
    sun.addComponent<Light>();
    sun.transform().setEulerAngles({50, 30, 0});
    Object& ground = make("ground");
    ground.addComponent<MeshRenderer>(share(Mesh::plane({40, 40})),
                                      makeMaterial(ShaderKind::Lit, Color{0.4f, 0.6f, 0.3f, 1}));
    // Five boxes at x = -4, -2, 0, 2 and 4, standing on the ground.
    for (int i = 0; i < 5; ++i)
        addBox({-4.0f + 2 * i, 0.5f, 0}, Color{0.9f, 0.8f, 0.2f, 1});
    addBox({0, 2.0f, -4}, Color{0.9f, 0.8f, 0.2f, 1}).transform().setLocalScale({2, 2, 2});
    ui::Canvas& canvas = ui::makeCanvas(engine, "hud");
    addImage(canvas, {100, 100}, {200, 100}, Color::red());

    const Picture p = shoot("scene.png");
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    EXPECT_GT(p.distinctColours(), 20u) << "not one colour";
    EXPECT_TRUE(close(p.at(200, 150), Color::red())) << "the image, top-left of the screen";
    EXPECT_TRUE(close(p.at(90, 150), kSky)) << "just left of the image is sky";
    EXPECT_TRUE(close(p.at(200, 90), kSky)) << "just above the image is sky";
    EXPECT_FALSE(close(p.at(640, 600), kSky)) << "the ground fills the bottom";
    const Color middle = p.at(640, 380);  // the big box in front of the camera
    EXPECT_GT(middle.r, 0.3f);
    EXPECT_LT(middle.b, middle.r) << "yellow box, lit";

    const RenderStats& s = renderer->stats();
    // The ground, five small boxes and one large one.
    EXPECT_EQ(s.objectsDrawn, 7);
    // One for each box; the ground adds none.
    EXPECT_EQ(s.shadows, 6);
    EXPECT_EQ(s.uiQuads, 1);
    // Six boxes of 12 triangles, the ground's 2, six shadows of 2 and one interface quad of 2: 72
    // + 2 + 12 + 2 = 88.
    EXPECT_EQ(s.triangles, 6 * 12 + 2 + 6 * 2 + 2);
    // A lower bound: one call for each of the 7 objects, and at least one each for the shadows and
    // the interface.
    EXPECT_GE(s.drawCalls, 7 + 1 + 1);
}

TEST_F(WindowTest, CullsWhatTheCameraCannotSee) {
    // The camera looks along +z, so boxes at z = 10 are in front of it and those at z = -10
    // behind.
    addCamera({0, 0, 0}, {0, 0, 10});
    for (int i = 0; i < 10; ++i)
        addBox({-5.0f + i, 0, 10}, Color::white());
    for (int i = 0; i < 8; ++i)
        addBox({-5.0f + i, 0, -10}, Color::white());
    addBox({0, 0, 2000}, Color::white());  // beyond the far plane
    engine.frame(1.0f / 60);
    EXPECT_EQ(renderer->stats().objectsDrawn, 10);
    // Eight boxes behind the camera and one too far away.
    EXPECT_EQ(renderer->stats().objectsCulled, 9);
}

TEST_F(WindowTest, FarRenderersDrawTheirSimplerMesh) {
    addCamera({0, 0, 0}, {0, 0, 10});
    MeshRenderer& near = addBox({0, 0, 10}, Color::white());
    MeshRenderer& far = addBox({0, 0, 60}, Color::white());
    const MeshPtr detailed = share(Mesh::sphere(0.5f, 16, 12));
    for (MeshRenderer* r : {&near, &far}) {
        // Shadows would add triangles of their own and spoil the sum below.
        r->castShadows = false;
        r->setMesh(detailed);
        r->farMesh = box;
        r->farDistance = 30;
    }
    engine.frame(1.0f / 60);
    // The renderer at distance 10 is within its farDistance of 30 and draws the sphere; the one at
    // 60 is past it and draws the 12-triangle box.
    EXPECT_EQ(renderer->stats().triangles,
              static_cast<int>(detailed->triangleCount() + box->triangleCount()));
}

TEST_F(WindowTest, DissolveCutsTheObjectAwayAsTheSliceRises) {
    addCamera({0, 0, -3}, {0, 0, 0});
    MeshRenderer& r = addBox({0, 0, 0}, Color::white(), ShaderKind::Dissolve);
    r.castShadows = false;
    r.transform().setLocalScale({3, 3, 3});
    // The cases run from an uncut box, through one with holes, to a slice just past 1 where
    // nothing may remain.
    const struct {
        float slice;
        bool covered;
    } cases[] = {{0, true}, {0.3f, true}, {1.05f, false}};
    for (const auto& c : cases) {
        // The first call gives the renderer its own material, and later calls change that same
        // one.
        r.material().setFloat("_SliceAmount", c.slice);
        const Picture p = shoot("dissolve.png");
        int covered = 0;
        // Looks at 20 by 20 = 400 points around the middle of the screen, all in front of the box
        // while it is whole. The narrow tolerance of 0.02 keeps a surface that merely resembles
        // the sky from being taken for it.
        for (int y = 260; y < 460; y += 10) {
            for (int x = 540; x < 740; x += 10)
                covered += !close(p.at(x, y), kSky, 0.02f);
        }
        if (c.covered) {
            EXPECT_GT(covered, 200) << "slice " << c.slice << ": most of the box remains";
            if (c.slice > 0) {
                EXPECT_LT(covered, 400) << "slice " << c.slice << ": holes";
            }
        } else {
            EXPECT_EQ(covered, 0) << "slice " << c.slice << ": all gone";
        }
    }
}

// Surface programs are built when a frame first draws with them: that first frame must
// already draw the new kind as every later frame does (placed, lit and fogged alike).
TEST_F(WindowTest, ASurfaceKindFirstDrawnLateLooksAsInTheFramesAfter) {
    Camera& cam = addCamera({0, 1, -6}, {0, 0, 0});
    cam.fog = true;
    cam.fogStart = 2;
    cam.fogEnd = 30;
    Object& sun = make("sun");
    sun.addComponent<Light>();
    sun.transform().setEulerAngles({50, 30, 0});
    addBox({-1.5f, 0, 0}, Color{0.9f, 0.8f, 0.2f, 1}).castShadows = false;
    // Up to here only the plain lit kind has been drawn, so each case below brings in a kind this
    // renderer has not used yet. The picture also serves as the one without the second box.
    const Picture litOnly = shoot("lit only.png");
    const struct {
        const char* name;
        ShaderKind shader;
        TextureId texture;
    } cases[] = {
        {"unlit", ShaderKind::Unlit, textures::kWhite},
        {"lit textured", ShaderKind::Lit, textures::kChecker},
        {"dissolve", ShaderKind::Dissolve, textures::kWhite},
        {"unlit textured", ShaderKind::Unlit, textures::kChecker},
    };
    for (const auto& c : cases) {
        MeshRenderer& r = addBox({1.5f, 0, 0}, Color{0.3f, 0.8f, 0.9f, 1}, c.shader);
        r.castShadows = false;
        r.material().setMainTexture(c.texture);
        // The scene does not change between these two shots, so any difference in bytes would come
        // from the first use of the kind.
        const Picture first = shoot("first.png");
        const Picture next = shoot("next.png");
        EXPECT_FALSE(first.rgba == litOnly.rgba) << c.name << ": drawn at once";
        EXPECT_TRUE(first.rgba == next.rgba) << c.name << ": the same in the frame after";
        engine.destroy(r.object());
        // Runs a frame so that the destroyed box is gone before the next case puts another in the
        // same place. The picture itself is not used.
        shoot("gone.png");
    }
}

TEST_F(WindowTest, InterfaceFillsGroupsAndTexts) {
    ui::Canvas& canvas = ui::makeCanvas(engine, "hud");
    ui::Image& bar = addImage(canvas, {100, 100}, {400, 40}, Color::green());
    bar.fillMethod = ui::FillMethod::Horizontal;
    // A quarter of 400 pixels fills x 100 to 200, so the check at 150 is inside the fill and the
    // one at 300 outside.
    bar.setFillAmount(0.25f);
    ui::Image& hidden = addImage(canvas, {100, 300}, {100, 100}, Color::red());
    hidden.object().addComponent<ui::CanvasGroup>().alpha = 0;
    ui::Image& half = addImage(canvas, {300, 300}, {100, 100}, Color::white());
    // There is no camera here and the background is black, so white at half alpha must come out as
    // 0.5 grey.
    half.object().addComponent<ui::CanvasGroup>().alpha = 0.5f;
    ui::Image& panel = addImage(canvas, {600, 100}, {400, 100}, Color::black());
    ui::UIRect& label = ui::makeElement(panel.object(), "label");
    label.stretchToParent();
    auto& text = label.object().addComponent<ui::Text>();
    text.text = "SCORE 1234";
    text.fontSize = 40;
    text.color = Color::white();
    text.alignment = ui::TextAlignment::MiddleCenter;

    Picture p = shoot("ui.png");
    EXPECT_TRUE(close(p.at(150, 120), Color::green())) << "the filled quarter";
    EXPECT_TRUE(close(p.at(300, 120), Color::black())) << "the rest is not drawn";
    EXPECT_TRUE(close(p.at(150, 350), Color::black())) << "a group at alpha 0 hides";
    EXPECT_TRUE(close(p.at(350, 350), Color{0.5f, 0.5f, 0.5f, 1}, 0.03f)) << "half alpha";
    // Counts light samples over the black panel. A grid step of 2 gives 200 by 50 = 10000 samples,
    // and more than 100 of them must belong to the letters.
    int bright = 0;
    for (int y = 100; y < 200; y += 2) {
        for (int x = 600; x < 1000; x += 2)
            bright += p.at(x, y).r > 0.8f;
    }
    EXPECT_GT(bright, 100) << "the text is drawn";
    EXPECT_EQ(renderer->stats().texts, 1);
    // This figure adds up over frames rather than starting again, so the checks below compare it
    // with the value after the first frame.
    const int rasterized = renderer->stats().textRasterizations;
    EXPECT_EQ(rasterized, 1);

    engine.frame(1.0f / 60);
    engine.frame(1.0f / 60);
    EXPECT_EQ(renderer->stats().textRasterizations, rasterized) << "unchanged text is kept";
    // One changed character is enough to need the text drawn anew, and exactly once.
    text.text = "SCORE 1235";
    engine.frame(1.0f / 60);
    EXPECT_EQ(renderer->stats().textRasterizations, rasterized + 1);
}

TEST_F(WindowTest, ButtonLooksAndRadialFills) {
    ui::Canvas& canvas = ui::makeCanvas(engine, "hud");
    ui::Image& face = addImage(canvas, {100, 100}, {100, 100}, Color::white());
    auto& button = face.object().addComponent<ui::Button>();
    // A disabled button shows its disabled colour through the white image, so the pixel checked
    // below is that grey itself.
    button.interactable = false;
    button.colors.disabled = Color{0.5f, 0.5f, 0.5f, 1};
    // A quarter pie from the bottom, clockwise on screen: the lower left quarter.
    ui::Image& pie = addImage(canvas, {400, 100}, {200, 200}, Color::white());
    pie.fillMethod = ui::FillMethod::Radial360;
    pie.fillOrigin = 0;
    // The pie covers x 400 to 600 and y 100 to 300 with its centre at (500, 200). The four points
    // checked below each lie in a different quarter.
    pie.setFillAmount(0.25f);

    const Picture p = shoot("looks.png");
    EXPECT_TRUE(close(p.at(150, 150), Color{0.5f, 0.5f, 0.5f, 1}, 0.03f)) << "disabled tint";
    EXPECT_TRUE(close(p.at(450, 250), Color::white())) << "lower left is filled";
    EXPECT_TRUE(close(p.at(550, 250), Color::black())) << "lower right is not";
    EXPECT_TRUE(close(p.at(450, 150), Color::black())) << "upper left is not";
    EXPECT_TRUE(close(p.at(550, 150), Color::black())) << "upper right is not";

    button.interactable = true;
    const Picture q = shoot("looks2.png");
    EXPECT_TRUE(close(q.at(150, 150), Color::white())) << "normal look";
}

// Atlas quads drawn no smaller than their sprite sample the top level without the mip chain;
// the picture must be the mipmapped sampler's to the byte, for sprites from well above to
// below their size (where the mip chain is needed), plain and in nine slices.
TEST_F(WindowTest, MagnifiedInterfaceSpritesSampleTheTopLevelToTheByte) {
    ui::Canvas& canvas = ui::makeCanvas(engine, "hud");
    const char* const sprites[] = {"circle", "knob", "ring", "panel"};
    const float sizes[] = {300, 140, 131, 129, 127, 120, 100, 60};
    float y = 10;
    for (float h : sizes) {
        float x = 10;
        for (const char* name : sprites) {
            // Only the panel's name starts with p. It is drawn 1.7 times as wide as high, so its
            // nine slices are stretched unevenly.
            const Vec2 size{name[0] == 'p' ? h * 1.7f : h, h};
            ui::Image& img = addImage(canvas, {x, y}, size, Color{0.9f, 0.6f, 0.3f, 0.8f});
            img.sprite = name;
            // The fractional gap puts later sprites off whole pixels, so the samplers are also
            // compared at uneven positions.
            x += size.x + 7.3f;
        }
        y += h * 0.35f;  // overlapping rows: blended over each other
    }
    // Draws the same interface with one sampler choice or the other and also reports the draw
    // calls, which show whether the choice had any effect.
    const auto drawn = [&](bool topLevel, const char* name, int& drawCalls) {
        // The switch is static and outlives this test, so it is set back to true after both
        // pictures are taken.
        UiPainter::topLevelWhenMagnified = topLevel;
        const Picture p = shoot(name);
        drawCalls = renderer->stats().drawCalls;
        return p;
    };
    int topCalls = 0, mipCalls = 0;
    const Picture top = drawn(true, "top_level.png", topCalls);
    const Picture mip = drawn(false, "mipmapped.png", mipCalls);
    UiPainter::topLevelWhenMagnified = true;
    // Changing sampler splits a batch, so extra calls show that both ways of sampling were in use.
    // Without this the pictures could match simply because the same path drew both.
    EXPECT_GT(topCalls, mipCalls) << "both samplers in the picture";
    ASSERT_EQ(top.rgba.size(), mip.rgba.size());
    EXPECT_EQ(top.differingChannels(mip), 0u);
    // Two blank pictures would also be equal; many colours show that there was something to
    // compare.
    EXPECT_GT(mip.distinctColours(), 50u) << "sprites blended over each other";
}

TEST_F(WindowTest, FullscreenTogglesAndBack) {
    EXPECT_FALSE(window->fullscreen());
    window->toggleFullscreen();
    EXPECT_TRUE(window->fullscreen());
    // Draws once while fullscreen, so the way back is tested after the renderer has worked at that
    // size.
    engine.frame(1.0f / 60);
    window->toggleFullscreen();
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(window->size(), (Vec2{1280, 720}));
}

TEST_F(WindowTest, ScreenshotsRequestedFromDraw) {
    addCamera({0, 0, -3}, {0, 0, 0});
    renderer->presentOnDraw = true;
    // SetUp makes only dir, so saving must create the folder sub itself.
    const auto file = dir / "sub" / "frame.png";
    // The request only notes the file. The picture is written during the next frame, which is why
    // it is pending until then.
    renderer->requestScreenshot(file);
    EXPECT_TRUE(renderer->screenshotPending());
    engine.frame(1.0f / 60);
    EXPECT_FALSE(renderer->screenshotPending());
    EXPECT_TRUE(renderer->lastScreenshotOk());
    const Picture p = Picture::load(file);
    ASSERT_EQ(p.width, 1280);
    EXPECT_TRUE(close(p.at(10, 10), kSky));

    LogCapture log;
    // Nothing can be created at this place under /proc, so writing fails whatever rights the test
    // runs with.
    EXPECT_FALSE(renderer->saveScreenshot("/proc/no/such/place.png"));
    EXPECT_TRUE(log.containsSubstring("screenshot: cannot write"));
}

TEST_F(WindowTest, ParticlesAreSimulatedAndDrawnWithARenderer) {
    addCamera({0, 0, -10}, {0, 0, 0});
    Object& o = make("sparks");
    auto& ps = o.addComponent<ParticleSystem>();
    ps.emissionRate = 100;
    ps.startLifetime = 1;
    ps.startSize = 1;
    ps.startColor = Color{1, 0.5f, 0.1f, 1};
    // Ten frames are a sixth of a second, enough for about 16 particles at 100 a second. With a
    // lifetime of 1 none has expired yet.
    for (int i = 0; i < 10; ++i)
        engine.frame(1.0f / 60);
    EXPECT_FALSE(ps.particles().empty());
    const RenderStats& s = renderer->stats();
    EXPECT_EQ(s.particles, static_cast<int>(ps.particles().size()));
    EXPECT_EQ(s.drawCalls, 1) << "one additive batch";
    // Each particle is a quad of two triangles, and nothing else is in the scene.
    EXPECT_EQ(s.triangles, s.particles * 2);
}

// The soft dot worked out in the shader must give the sampled texture's pixels exactly, for
// sprites from far below to far above the size where the program is chosen, smoke and fire,
// over a backdrop that is not flat.
TEST_F(WindowTest, WorkedOutParticleSpritesMatchTheSampledTexture) {
    addCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer& wall = addBox({0, 0, 4}, Color{0.3f, 0.7f, 0.4f, 1});
    // Wide but low, so it leaves sky above and below and the sprites are blended over both.
    wall.transform().setLocalScale({30, 4, 1});
    const struct {
        BlendMode blend;
        Color colour;
    } effects[] = {{BlendMode::Alpha, Color{0.2f, 0.2f, 0.25f, 0.8f}},
                   {BlendMode::Additive, Color{1, 0.5f, 0.1f, 0.9f}}};
    for (const auto& e : effects) {
        Object& o = make("effect");
        auto& ps = o.addComponent<ParticleSystem>();
        ps.blend = e.blend;
        ps.emissionRate = 60;
        ps.startLifetime = 2;
        ps.startSpeed = FloatRange{1, 4};
        // The wide range puts sprites on both sides of the size where the renderer changes method,
        // which the draw call check below relies on.
        ps.startSize = FloatRange{0.2f, 9};
        ps.startColor = e.colour;
        ps.coneAngle = 60;
        // Different seeds keep the two effects from being scattered alike.
        ps.seed = e.blend == BlendMode::Alpha ? 3 : 4;
    }
    // About two thirds of a second, some 40 particles for each effect, with none old enough to
    // expire.
    for (int i = 0; i < 40; ++i)
        engine.frame(1.0f / 60);

    const auto drawn = [&](bool workOut, const char* name, int& drawCalls) {
        renderer->workOutSprites = workOut;
        // Renders directly instead of running a frame. The particles would move in a frame, and
        // the two pictures could then not be equal.
        renderer->render(engine);
        drawCalls = renderer->stats().drawCalls;
        const auto file = dir / name;
        EXPECT_TRUE(renderer->saveScreenshot(file));
        return Picture::load(file);
    };
    int workedOutCalls = 0, sampledCalls = 0;
    const Picture workedOut = drawn(true, "worked_out.png", workedOutCalls);
    const Picture sampled = drawn(false, "sampled.png", sampledCalls);
    // Sprites worked out in the shader and sampled ones need separate calls. More calls than with
    // sampling alone show that the first picture used both.
    EXPECT_GT(workedOutCalls, sampledCalls) << "both small and large sprites in the picture";
    ASSERT_EQ(workedOut.rgba.size(), sampled.rgba.size());
    EXPECT_EQ(workedOut.differingChannels(sampled), 0u);
    EXPECT_GT(sampled.distinctColours(), 50u) << "sprites blended over the wall and the sky";
}

TEST_F(WindowTest, WindowEventsFeedTheInputSystemAndAskToQuit) {
    // An engine whose pump comes before its input system, as the app adds them.
    Engine app;
    // Systems run in the order they are added, so events pumped here reach the input system within
    // the same frame.
    auto& events = app.addSystem<WindowEvents>(*window);
    InputSystem& in = app.addSystem<InputSystem>();
    // Deliberately wrong, so that the 1280 by 720 checked below can only have come from the
    // window.
    in.setScreenSize({1, 1});

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // The event must carry this window's id to count as its own.
    e.button.windowID = window->windowId();
    e.button.x = 321;
    e.button.y = 123;
    // SDL returns 1 only when the event was queued; 0 means a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    app.frame(1.0f / 60);
    EXPECT_EQ(in.screenSize(), (Vec2{1280, 720})) << "told the window's size";
    ASSERT_EQ(in.pointers().size(), 1u) << "applied in the same frame";
    // The real pointer may move in after the pushed press; the press position is ours.
    EXPECT_EQ(in.pointers()[0].pressPosition, (Vec2{321, 123}));
    ASSERT_NE(events.translator(), nullptr);
    // No release was pushed, so the button still counts as held after the frame.
    EXPECT_TRUE(events.translator()->mouseHeld());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app.frame(1.0f / 60);
    EXPECT_TRUE(app.quitRequested());
}

}  // namespace
}  // namespace ew::test

namespace ew::test {
namespace {

TEST(WindowOpen, FailsCleanlyWithoutADisplay) {
    // SDL's video stays on the display it first opened, so changing DISPLAY would prove nothing
    // once another test has started it.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "video already started in this process";
    Log::setStderrEnabled(false);
    const char* old = std::getenv("DISPLAY");
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("DISPLAY", ":9876", 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // Made before the attempt, so that the failure's log line is caught.
    LogCapture log;
    std::string error;
    EXPECT_EQ(Window::open({}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log.containsSubstring("window: "));
    // A variable that was not set is removed again, since an empty DISPLAY is not the same as
    // none.
    if (old != nullptr) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

// Without a display SDL would fall back to its show-nothing driver; the window refuses it.
TEST(WindowOpen, RefusesToDrawNowhereWithoutADisplay) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "video already started in this process";
    Log::setStderrEnabled(false);
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // The optional keeps a variable that was unset apart from one that was set to an empty value.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        saved.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
        ::unsetenv(name);
    }
    std::string error;
    EXPECT_EQ(Window::open({}, &error), nullptr);
    // The message has to name the variable, so that whoever reads it knows what is lacking.
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    // A refused open must also shut video down again; left running, it would make later checks of
    // SDL_WasInit skip their tests.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    for (const auto& [name, value] : saved) {
        // Variables that had no value need nothing here, as the loop above already removed them.
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
    }
}

}  // namespace
}  // namespace ew::test
