// A big mesh (a level's ground) is drawn in pieces: only the pieces the camera can see cost
// triangles, and together the pieces are the whole mesh. A program of its own: SDL's video
// stays bound to the first display a process opens.
#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>

#include "../XvfbDisplay.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "platform/services/Log.h"

// SDL's video start-up opens a D-Bus connection whose buffers D-Bus never frees; that is theirs,
// not ours, so the leak checker is told to pass over stacks through libdbus only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace ew::test {
namespace {

constexpr Color kSky{0.2f, 0.3f, 0.6f, 1};
constexpr Color kGround{0.4f, 0.7f, 0.3f, 1};

struct View {
    const char* name;
    int cells;  // per side of the height field, 2 m each, centred on the origin
    Vec3 eye;
    Vec3 lookAt;
    bool wholeMesh;  // every triangle drawn
    int drawCalls;   // 0: not checked
};

const View kViews[] = {
    // Near a corner, low, looking out of the field: only the pieces by the corner are in view.
    {"NearACornerLookingOut", 200, {-190, 3, -190}, {-220, 0, -220}, false, 0},
    // High above the middle, the whole ground in view: every piece, in one call.
    {"AllFromAbove", 200, {0, 600, -1}, {0, 0, 0}, true, 1},
    // A mesh too small to be split is drawn whole even when half of it is out of view.
    {"SmallMeshStaysWhole", 20, {0, 3, 0}, {0, 0, 20}, true, 1},
};

void PrintTo(const View& v, std::ostream* os) {
    *os << v.name;
}

class BigMeshTest : public ::testing::TestWithParam<View> {
  protected:
    static void SetUpTestSuite() {
        if (XvfbDisplay::available())
            display() = XvfbDisplay::start();
    }
    static void TearDownTestSuite() { display().reset(); }
    static std::unique_ptr<XvfbDisplay>& display() {
        static std::unique_ptr<XvfbDisplay> d;
        return d;
    }

    void SetUp() override {
        Log::setStderrEnabled(false);
        if (!XvfbDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(display(), nullptr);
        window = Window::open({});
        ASSERT_NE(window, nullptr);
        renderer = &engine.addSystem<GLRenderer>(*window);
        ASSERT_TRUE(renderer->ok());
        renderer->presentOnDraw = false;
        renderer->drawInterface = false;
    }

    std::unique_ptr<Window> window;
    Engine engine;
    GLRenderer* renderer = nullptr;
};

TEST_P(BigMeshTest, DrawsOnlyThePiecesInView) {
    const View& v = GetParam();
    Object& cam = engine.createObject("camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<Camera>();
    c.clearColor = kSky;
    c.fog = false;
    c.farClip = 2000;
    cam.transform().setPosition(v.eye);
    cam.transform().lookAt(v.lookAt);

    const MeshPtr field = share(Mesh::heightField(
        v.cells + 1, v.cells + 1, {2, 2}, [](int x, int z) { return 0.3f * ((x + z) % 3); },
        [](Vec3, Vec3) { return kGround; }));
    Object& ground = engine.createObject("ground");
    ground.addComponent<MeshRenderer>(field, makeMaterial(ShaderKind::Unlit, Color::white()))
        .castShadows = false;

    engine.frame(1.0f / 60);
    const RenderStats& s = renderer->stats();
    const int total = static_cast<int>(field->triangleCount());
    EXPECT_EQ(s.objectsDrawn, 1);
    if (v.wholeMesh) {
        EXPECT_EQ(s.triangles, total);
    } else {
        EXPECT_GT(s.triangles, 0);
        EXPECT_LT(s.triangles, total / 10) << "pieces out of view were drawn";
    }
    if (v.drawCalls > 0) {
        EXPECT_EQ(s.drawCalls, v.drawCalls);
    }

    // What is drawn is the ground in view: the lower middle of the screen is not sky.
    const auto file = std::filesystem::temp_directory_path() /
                      ("ew_big_mesh_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderer->saveScreenshot(file));
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    std::filesystem::remove(file);
    ASSERT_NE(px, nullptr);
    const stbi_uc* p = px + (static_cast<std::size_t>(h) * 3 / 4 * w + w / 2) * 3;
    EXPECT_NEAR(p[0] / 255.0, kGround.r, 0.05);
    EXPECT_NEAR(p[1] / 255.0, kGround.g, 0.05);
    EXPECT_NEAR(p[2] / 255.0, kGround.b, 0.05);
    stbi_image_free(px);
}

INSTANTIATE_TEST_SUITE_P(Views, BigMeshTest, ::testing::ValuesIn(kViews),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ew::test
