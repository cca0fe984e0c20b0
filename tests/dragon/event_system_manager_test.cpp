// The touch relay fed by the UI event system from a full-screen ground element.
#include <ostream>
#include <string>

#include "dragon/DragonFixture.h"
#include "dragon/EventSystemManager.h"

namespace game::test {
namespace {

struct Flags {
    bool down, up, dragged;
};

struct RelayCase {
    const char* name;
    // d press at the centre, m move far (a drag), s move 3 px (below the drag threshold),
    // u release, | next frame.
    const char* script;
    Flags expected;
};
void PrintTo(const RelayCase& c, std::ostream* os) {
    *os << c.name;
}

class RelayFlags : public ::testing::TestWithParam<RelayCase> {};

TEST_P(RelayFlags, AfterTheScript) {
    DragonWorld w;
    EventSystemManager& relay = w.addRelay();
    ew::Vec2 at = DragonWorld::kScreenCenter;
    for (const char* c = GetParam().script; *c != '\0'; ++c) {
        switch (*c) {
            case 'd':
                w.press(at);
                break;
            case 'm':
                at = at + ew::Vec2{200, 0};
                w.moveTo(at);
                break;
            case 's':
                at = at + ew::Vec2{3, 0};
                w.moveTo(at);
                break;
            case 'u':
                w.release(at);
                break;
            case '|':
                w.step();
                break;
            default:
                break;
        }
    }
    w.step();
    const Flags& e = GetParam().expected;
    EXPECT_EQ(relay.isPointerDown, e.down);
    EXPECT_EQ(relay.isPointerUp, e.up);
    EXPECT_EQ(relay.isDragged, e.dragged);
}

INSTANTIATE_TEST_SUITE_P(
    Relay, RelayFlags,
    ::testing::Values(RelayCase{"PressHeld", "d", {true, false, false}},
                      RelayCase{"PressAndReleaseInOneFrameIsATap", "du", {false, true, false}},
                      RelayCase{"SmallMoveIsNoDrag", "d|s|u", {false, true, false}},
                      RelayCase{"DragStaysSetAfterTheRelease", "d|m|u", {false, true, true}},
                      RelayCase{"NewPressDropsAnUntakenRelease", "du|d", {true, false, false}},
                      // Left set, the old drag would make this press's release count as a drag too.
                      RelayCase{"NewPressClearsAnOldDrag", "d|m|u|d", {true, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, RecordsShowTheFingersLatestPosition) {
    DragonWorld w;
    EventSystemManager& relay = w.addRelay();
    w.press({100, 100});
    w.step();
    ASSERT_NE(relay.eventdata, nullptr);
    EXPECT_EQ(relay.dragEventData, nullptr);  // no drag reported yet
    w.moveTo({400, 200});
    w.step();
    ASSERT_NE(relay.dragEventData, nullptr);
    EXPECT_EQ(relay.dragEventData->position, (ew::Vec2{400, 200}));
    w.release({500, 300});
    w.step();
    // One record per finger: the press record now shows where the finger left the screen.
    EXPECT_EQ(relay.eventdata->position, (ew::Vec2{500, 300}));
}

TEST(Relay, NeverClearsTheDragItself) {
    DragonWorld w;
    EventSystemManager& relay = w.addRelay();
    w.dragAndRelease();
    w.step(10);
    EXPECT_TRUE(relay.isDragged);
    EXPECT_TRUE(relay.isPointerUp);
}

}  // namespace
}  // namespace game::test
