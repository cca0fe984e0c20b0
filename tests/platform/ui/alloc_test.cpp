// Steady play must not allocate: fingers, the stick and button taps run every frame on phones.
// This program's operator new counts, so a test can check a stretch of frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Joystick.h"

// GCC sees through the replacement and takes free() of operator new's memory for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace ew::ui::test {
namespace {

class AllocationTest : public UiTest {
  public:
    AllocationTest() {
        // Something like the ground controls: a stick, attack buttons with labels, a health bar,
        // counters and a paused-menu group.
        UIRect& js = box(canvas.object(), "Joystick", {100, 420, 200, 200});
        js.object().addComponent<Image>();
        js.object().addComponent<Joystick>();
        makeElement(js.object(), "Knob", {.size = {80, 80}}).object().addComponent<Image>();
        for (int i = 0; i < 3; ++i) {
            UIRect& b = box(canvas.object(), "Attack" + std::to_string(i),
                            {900.0f + 120 * i, 500, 100, 100});
            b.object().addComponent<Image>();
            b.object().addComponent<Button>().onClick.addListener([this] { ++clicks; });
            box(b.object(), "Label", {0, 0, 100, 100}).object().addComponent<Text>().text = "go";
        }
        UIRect& menu = box(canvas.object(), "Menu", {0, 0, 1280, 720});
        menu.object().addComponent<CanvasGroup>().blocksRaycasts = false;
        for (int i = 0; i < 10; ++i) {
            imageBox(menu.object(), "Item" + std::to_string(i), {100.0f * i, 0, 90, 60});
        }
        imageBox(canvas.object(), "HealthBar", {20, 20, 300, 20}).setFillAmount(0.5f);
    }

    // One round of play: hold the stick and move it, tap every button with a second finger.
    void round() {
        input.pointerDown(0, {200, 520});
        step();
        for (int i = 0; i < 5; ++i) {
            input.pointerMove(0, {200.0f + 10 * i, 500});
            step();
        }
        for (int i = 0; i < 3; ++i)
            tap({950.0f + 120 * i, 550}, 1);
        input.pointerUp(0, {240, 500});
        step();
    }
    int clicks = 0;
};

TEST_F(AllocationTest, SteadyPlayAllocatesNothing) {
    round();  // first use of each finger makes its record
    round();
    const long before = gAllocations.load();
    for (int i = 0; i < 20; ++i)
        round();
    const long during = gAllocations.load() - before;
    EXPECT_EQ(during, 0);
    EXPECT_EQ(clicks, 3 * 22);
}

TEST_F(AllocationTest, HitTestingAndTheDrawWalkAllocateNothing) {
    long before = gAllocations.load();
    int visited = 0;
    for (int i = 0; i < 100; ++i) {
        (void)events.raycast({950, 550});
        forEachGraphic(canvas,
                       [&visited](Graphic&, const Layout&, const GroupState&) { ++visited; });
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_GT(visited, 0);
}

}  // namespace
}  // namespace ew::ui::test
