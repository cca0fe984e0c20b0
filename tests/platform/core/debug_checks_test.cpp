// Faults that would stay quiet: in debug and sanitizer builds they stop the program with a
// message that names the object or the scene. Release builds keep going as before.
#include "CoreFixture.h"

namespace ew::test {
namespace {

struct Marker : Component {
    int value = 7;
};

class DebugChecks : public CoreTest {
  protected:
    // The threadsafe style runs each death test in a freshly started copy of the program instead
    // of a bare fork, which matters if other threads exist.
    DebugChecks() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

#ifndef NDEBUG

TEST_F(DebugChecks, ArrowOnAHandleToADestroyedObjectNamesIt) {
    Ref<Object> ref = engine.createObject("Archer 3");
    engine.destroy(*ref);
    // Destruction waits for the end of the frame, so without this step the handle would still be
    // live and the arrow allowed.
    step();
    ASSERT_FALSE(ref);
    EXPECT_DEATH((void)ref->name(), "handle to object 'Archer 3', which was destroyed");
}

TEST_F(DebugChecks, StarOnAHandleToADestroyedComponentNamesItsTypeAndObject) {
    Object& o = engine.createObject("Gate");
    Ref<Marker> marker = o.addComponent<Marker>();
    engine.destroy(*marker);
    step();
    // The pattern leaves room for whatever the compiler prints for the unnamed namespace around
    // Marker.
    EXPECT_DEATH((void)(*marker).value, "component ew::test::.*Marker of 'Gate'");
    Ref<Marker> other = o.addComponent<Marker>();
    // This time the owner is destroyed, not the component. The handle must report its component as
    // gone all the same.
    engine.destroy(o);
    step();
    EXPECT_DEATH((void)other->value, "Marker of 'Gate', which was destroyed");
}

TEST_F(DebugChecks, ArrowOnAHandleNeverSetSaysSo) {
    Ref<Object> never;
    EXPECT_DEATH((void)never->name(), "never set");
}

TEST_F(DebugChecks, LoadSceneNowInsideAFrameNamesTheScene) {
    // The scene is registered, so an unknown name cannot be what stops the program.
    engine.scenes().registerScene("Arena", 1, [](Engine&) {});
    struct LoadsNow : Component {
        void update() override { engine().scenes().loadSceneNow("Arena"); }
    };
    engine.createObject("Loader").addComponent<LoadsNow>();
    EXPECT_DEATH(step(), "loadSceneNow\\(\"Arena\"\\) inside a frame");
}

#endif

TEST_F(DebugChecks, LiveHandlesAndLoadsOutsideFramesStayAllowed) {
    Ref<Object> ref = engine.createObject("Keep");
    EXPECT_EQ(ref->name(), "Keep");
    EXPECT_EQ((*ref).name(), "Keep");
    engine.scenes().registerScene("Arena", 1, [](Engine& e) { e.createObject("Floor"); });
    EXPECT_FALSE(engine.inFrame());
    // The same call that stops the program inside a frame works between frames, and the scene's
    // objects exist as soon as it returns.
    EXPECT_TRUE(engine.scenes().loadSceneNow("Arena"));
    EXPECT_NE(engine.findObject("Floor"), nullptr);
    step();
    EXPECT_FALSE(engine.inFrame()) << "the flag ends with the frame";
}

}  // namespace
}  // namespace ew::test
