/*
 * Checks how raw pointer and key events become the state that a frame sees. Fed events wait in
 * order until the next frame begins; that frame applies them and exposes the held state, the edges
 * (went down, went up) and the list of pointer events. Axis values come from an override, a source
 * or the keyboard, in that order of precedence. The tests feed events, call step() and compare,
 * and the last ones cover the lookup of keys and axes by name.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Log.h"

namespace ew {
namespace {

class InputTest : public ::testing::Test {
  protected:
    // The engine member must stay declared before the input reference: members are initialised in
    // declaration order, and the reference comes from a system added to that engine.
    InputTest() : input(engine.addSystem<InputSystem>()) { Log::setStderrEnabled(false); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.frame(1.0f / 60.0f);
    }
    // Writes the frame's pointer events as text, such as "down0@10,20": phase, pointer id, then
    // the position cut to whole numbers. One string comparison thus checks order, count and
    // content together.
    std::string events() const {
        std::string out;
        for (const PointerEvent& e : input.frameEvents()) {
            const char* phase = e.phase == PointerPhase::Down   ? "down"
                                : e.phase == PointerPhase::Move ? "move"
                                                                : "up";
            out += std::string(out.empty() ? "" : " ") + phase + std::to_string(e.pointerId) + "@" +
                   std::to_string(static_cast<int>(e.position.x)) + "," +
                   std::to_string(static_cast<int>(e.position.y));
        }
        return out;
    }
    Engine engine;
    InputSystem& input;
};

TEST_F(InputTest, FoundThroughTheEngineWithDefaultScreen) {
    EXPECT_EQ(InputSystem::of(engine), &input);
    EXPECT_EQ(input.screenSize(), Vec2(1280, 720));
    input.setScreenSize({1920, 1080});
    EXPECT_EQ(input.screenSize(), Vec2(1920, 1080));
    input.setScreenSize({0, 0});  // a minimised window must not break layout divisions
    EXPECT_GT(input.screenSize().x, 0);
    EXPECT_GT(input.screenSize().y, 0);
}

TEST_F(InputTest, FedEventsWaitForTheNextFrameAndApplyInOrder) {
    input.pointerDown(0, {10, 20});
    input.keyDown(Key::Space);
    EXPECT_TRUE(input.pointers().empty());
    EXPECT_FALSE(input.getKey(Key::Space));

    step();
    EXPECT_EQ(events(), "down0@10,20");
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_TRUE(input.getKeyDown(Key::Space));

    input.pointerMove(0, {30, 40});
    input.pointerMove(0, {50, 60});
    input.pointerUp(0, {55, 65});
    input.pointerDown(0, {100, 100});
    step();
    EXPECT_EQ(events(), "move0@30,40 move0@50,60 up0@55,65 down0@100,100");
    ASSERT_EQ(input.pointers().size(), 1u);
    // The press position belongs to the latest press, not to the first one at (10, 20).
    EXPECT_EQ(input.pointers()[0].pressPosition, Vec2(100, 100));

    step();
    EXPECT_EQ(events(), "") << "a frame's events are gone the next frame";
}

TEST_F(InputTest, PressAndReleaseInOneFrameBothHappen) {
    input.pointerDown(3, {5, 5});
    input.pointerUp(3, {6, 6});
    input.keyDown(Key::Escape);
    input.keyUp(Key::Escape);
    step();
    EXPECT_EQ(events(), "down3@5,5 up3@6,6");
    EXPECT_TRUE(input.pointers().empty());
    // Edges are kept apart from the held state, so a tap shorter than a frame still shows both
    // while the key reads as up.
    EXPECT_TRUE(input.getKeyDown(Key::Escape));
    EXPECT_TRUE(input.getKeyUp(Key::Escape));
    EXPECT_FALSE(input.getKey(Key::Escape));
    EXPECT_TRUE(input.backPressed());
}

TEST_F(InputTest, StrayPointerEventsAreDroppedAndADoublePressReleasesFirst) {
    input.pointerMove(7, {1, 1});  // never pressed
    input.pointerUp(7, {1, 1});
    input.pointerDown(1, {10, 10});
    input.pointerDown(1, {20, 20});  // the release was lost
    step();
    // The missing release is made up at the position of the new press, so every down in the list
    // is matched before the next one with the same id.
    EXPECT_EQ(events(), "down1@10,10 up1@20,20 down1@20,20");
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_EQ(input.pointers()[0].position, Vec2(20, 20));
}

TEST_F(InputTest, TwoFingersAreTrackedApart) {
    input.pointerDown(0, {10, 10});
    input.pointerDown(1, {500, 300});
    step();
    input.pointerMove(1, {520, 310});
    step();
    ASSERT_EQ(input.pointers().size(), 2u);
    ASSERT_NE(input.pointer(0), nullptr);
    ASSERT_NE(input.pointer(1), nullptr);
    EXPECT_EQ(input.pointer(0)->position, Vec2(10, 10));
    EXPECT_EQ(input.pointer(1)->position, Vec2(520, 310));
    // Moving changes the current position only; the press position stays where the finger landed.
    EXPECT_EQ(input.pointer(1)->pressPosition, Vec2(500, 300));

    input.pointerUp(0, {10, 10});
    step();
    EXPECT_EQ(input.pointer(0), nullptr);
    ASSERT_NE(input.pointer(1), nullptr);
}

// Per frame: keys fed before it, and the expected state of Key::A after it.
struct KeyFrame {
    // Applied from left to right, so the order within one frame decides the held state at its end.
    std::vector<std::pair<bool, Key>> fed;  // true = down
    bool held, down, up;
};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    // The rows build on one another, since the held state carries over. The last row starts with
    // the key held from the row before: the release and the new press give both edges and leave it
    // held.
    const std::vector<KeyFrame> frames = {
        {{{true, Key::A}}, true, true, false},
        {{}, true, false, false},
        {{{true, Key::A}}, true, false, false},  // a repeat while held is no new edge
        {{{false, Key::A}}, false, false, true},
        {{}, false, false, false},
        {{{false, Key::A}}, false, false, false},  // releasing a key that is up is nothing
        {{{true, Key::A}, {false, Key::A}}, false, true, true},
        {{{true, Key::A}}, true, true, false},
        {{{false, Key::A}, {true, Key::A}}, true, true, true},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (auto [isDown, key] : frames[i].fed)
            isDown ? input.keyDown(key) : input.keyUp(key);
        step();
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(input.getKey(Key::A), frames[i].held);
        EXPECT_EQ(input.getKeyDown(Key::A), frames[i].down);
        EXPECT_EQ(input.getKeyUp(Key::A), frames[i].up);
        EXPECT_FALSE(input.getKey(Key::D)) << "other keys stay untouched";
    }
}

TEST_F(InputTest, BackIsEscapeGoingDownThisFrame) {
    input.keyDown(Key::Escape);
    step();
    EXPECT_TRUE(input.backPressed());
    step();
    EXPECT_FALSE(input.backPressed()) << "holding the back key is one press";
    input.keyDown(Key::Return);
    step();
    EXPECT_FALSE(input.backPressed());
}

TEST_F(InputTest, ASecondFrameBeginInTheSameFrameKeepsItsEdges) {
    input.keyDown(Key::W);
    input.pointerDown(0, {1, 1});
    step();
    // The step has already begun this frame once. A second call must neither clear the edges nor
    // empty the event list, or systems running later would miss the input.
    input.frameBegin(engine);  // what the UI event system does when it runs first
    EXPECT_TRUE(input.getKeyDown(Key::W));
    EXPECT_EQ(events(), "down0@1,1");
}

// The key list does not own its keys. They live as long as the array that is brace-initialised in
// the test, so a case copied out of it would be left with a dangling list.
struct KeyAxisCase {
    std::initializer_list<Key> held;
    float horizontal, vertical;
};

TEST_F(InputTest, KeyboardAxesFromArrowsAndWasd) {
    const KeyAxisCase cases[] = {
        {{}, 0, 0},
        {{Key::Left}, -1, 0},
        {{Key::A}, -1, 0},
        {{Key::Right}, 1, 0},
        {{Key::D}, 1, 0},
        {{Key::Up}, 0, 1},
        {{Key::W}, 0, 1},
        {{Key::Down}, 0, -1},
        {{Key::S}, 0, -1},
        {{Key::Left, Key::Right}, 0, 0},
        {{Key::A, Key::Left}, -1, 0},  // two keys for one direction do not add up
        {{Key::W, Key::D}, 1, 1},
        {{Key::Up, Key::S}, 0, 0},
    };
    for (const KeyAxisCase& c : cases) {
        for (Key k : c.held)
            input.keyDown(k);
        step();
        std::string name;
        for (Key k : c.held)
            name += std::string(keyName(k)) + " ";
        SCOPED_TRACE(name);
        EXPECT_EQ(input.getAxis(Axis::Horizontal), c.horizontal);
        EXPECT_EQ(input.getAxis(Axis::Vertical), c.vertical);
        // Release everything and run a frame, so that the next case starts with no key held.
        for (Key k : c.held)
            input.keyUp(k);
        step();
    }
}

TEST_F(InputTest, OverrideBeatsSourceBeatsKeyboard) {
    input.keyDown(Key::Right);
    step();
    EXPECT_EQ(input.getAxis(Axis::Horizontal), 1);

    // A source is read directly and needs no frame, whereas an override goes through the queue,
    // both when set and when cleared. That is why step() follows the override calls but not the
    // source calls before their checks.
    input.setAxisSource(Axis::Horizontal, -0.5f);  // the joystick acts at once
    EXPECT_EQ(input.getAxis(Axis::Horizontal), -0.5f);

    input.setAxisOverride(Axis::Horizontal, 0.25f);
    EXPECT_EQ(input.getAxis(Axis::Horizontal), -0.5f) << "an override is fed, so it waits";
    step();
    EXPECT_EQ(input.getAxis(Axis::Horizontal), 0.25f);
    EXPECT_EQ(input.getAxis(Axis::Vertical), 0) << "overrides are per axis";

    input.clearAxisOverride(Axis::Horizontal);
    step();
    EXPECT_EQ(input.getAxis(Axis::Horizontal), -0.5f);
    input.clearAxisSource(Axis::Horizontal);
    EXPECT_EQ(input.getAxis(Axis::Horizontal), 1);
    // Reads the keys alone, whatever overrides or sources are set.
    EXPECT_EQ(input.keyboardAxis(Axis::Horizontal), 1);

    // Both inputs lie outside the range -1 to 1 and must come back as its nearest end: -3 as -1,
    // and 7 as 1.
    input.setAxisOverride(Axis::Vertical, -3);
    input.setAxisSource(Axis::Horizontal, 7);
    step();
    EXPECT_EQ(input.getAxis(Axis::Vertical), -1) << "clamped";
    EXPECT_EQ(input.getAxis(Axis::Horizontal), 1) << "clamped";
}

TEST(InputNames, KeysByName) {
    // Key names ignore case, and "enter" is a second name for Return. Near misses such as "esc" or
    // "f13" give no key rather than a guess.
    const std::pair<const char*, std::optional<Key>> cases[] = {
        {"escape", Key::Escape}, {"Escape", Key::Escape},
        {"left", Key::Left},     {"right", Key::Right},
        {"up", Key::Up},         {"down", Key::Down},
        {"a", Key::A},           {"W", Key::W},
        {"space", Key::Space},   {"return", Key::Return},
        {"enter", Key::Return},  {"p", Key::P},
        {"f11", Key::F11},       {"F12", Key::F12},
        {"0", Key::Num0},        {"left_shift", Key::LeftShift},
        {"", std::nullopt},      {"esc", std::nullopt},
        {"f13", std::nullopt},   {"aa", std::nullopt},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(keyFromName(name), key) << name;
}

TEST(InputNames, EveryKeyNameRoundTrips) {
    // Walks the enum by number, so a key added without a name, or with a name that another key
    // already has, fails here. Count itself is no key and has an empty name.
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        ASSERT_FALSE(keyName(k).empty()) << i;
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    EXPECT_TRUE(keyName(Key::Count).empty());
}

TEST(InputNames, AxesByExactName) {
    EXPECT_EQ(axisFromName("Horizontal"), Axis::Horizontal);
    EXPECT_EQ(axisFromName("Vertical"), Axis::Vertical);
    // Unlike key names, axis names must match in case too.
    EXPECT_EQ(axisFromName("horizontal"), std::nullopt);
    EXPECT_EQ(axisFromName("Mouse X"), std::nullopt);
    EXPECT_EQ(axisName(Axis::Vertical), "Vertical");
}

}  // namespace
}  // namespace ew
