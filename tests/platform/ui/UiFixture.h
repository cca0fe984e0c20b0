/*
 * Runs UI tests against a real engine holding an input system, an event system and one canvas. A
 * test queues pointer input on `input`, and the next frame turns it into events for the components
 * under the finger. Recorders on those components append to the journal they were given, so the
 * order of delivery can be compared as one string. Queued input has no visible effect until
 * `step()` runs, which `tap()` does itself.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/services/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiTree.h"

namespace ew::ui::test {

// Journals the press, release and click events it gets as "label:event".
class PressRecorder : public Component,
                      public PointerDownHandler,
                      public PointerUpHandler,
                      public PointerClickHandler {
  public:
    // The journal is borrowed, not owned, and has to be alive whenever an event arrives.
    PressRecorder(std::vector<std::string>* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    void onPointerDown(PointerEventData& d) override {
        lastPress = &d;
        note("down", d);
    }
    void onPointerUp(PointerEventData& d) override { note("up", d); }
    void onPointerClick(PointerEventData& d) override { note("click", d); }

    // Keeps the address rather than a copy, so a test can compare it with the event system's own
    // record.
    PointerEventData* lastPress = nullptr;

  protected:
    void note(const char* what, const PointerEventData& d) {
        std::string entry = label_ + ":" + what;
        // Finger 0 stays unmarked, so one-finger journals read "pad:down" while finger 1 gives
        // "other:down#1".
        if (d.pointerId != 0)
            entry += "#" + std::to_string(d.pointerId);
        journal_->push_back(entry);
    }

  private:
    std::vector<std::string>* journal_;
    std::string label_;
};

// Also journals moves and drags.
class Recorder : public PressRecorder,
                 public PointerMoveHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
  public:
    using PressRecorder::PressRecorder;
    void onPointerMove(PointerEventData& d) override { note("move", d); }
    void onBeginDrag(PointerEventData& d) override { note("begin", d); }
    void onDrag(PointerEventData& d) override {
        lastDrag = &d;
        note("drag", d);
    }
    void onEndDrag(PointerEventData& d) override { note("end", d); }

    PointerEventData* lastDrag = nullptr;
};

// Public members, so table cases can set a scene up from outside.
class UiTest : public ::testing::Test {
  public:
    UiTest()
        : input(engine.addSystem<InputSystem>()),
          events(engine.addSystem<EventSystem>(engine)),
          canvas(makeCanvas(engine, "Canvas")) {
        Log::setStderrEnabled(false);
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.frame(1.0f / 60.0f);
    }
    // A plain rectangle in canvas units from its top-left corner, anchored top-left.
    UIRect& box(Object& parent, std::string name, Rect r) {
        // Inside another box the offset counts from that parent: {10, 10} in a pad at {100, 100}
        // starts at (110, 110).
        return makeElement(parent, std::move(name),
                           {{0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height}});
    }
    Image& imageBox(Object& parent, std::string name, Rect r) {
        return box(parent, std::move(name), r).object().addComponent<Image>();
    }
    void tap(Vec2 p, int pointerId = 0) {
        // Both events are queued before the frame, so press and release are handled in the same
        // one.
        input.pointerDown(pointerId, p);
        input.pointerUp(pointerId, p);
        step();
    }
    std::string journalText() const {
        std::string out;
        for (const std::string& s : journal)
            out += (out.empty() ? "" : " ") + s;
        return out;
    }

    // Must stay the first member: the initialisers of the three references below call into it.
    Engine engine;
    InputSystem& input;
    EventSystem& events;
    Canvas& canvas;
    std::vector<std::string> journal;
};

}  // namespace ew::ui::test
