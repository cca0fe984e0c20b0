/*
 * Loads a list of timed input events from JSON and plays them into the input system as the run's
 * clock passes them. Order, types and values are checked while loading, so a bad script stops
 * before any of it is played. The player then walks the list with a single forward index, which is
 * correct only because the loader insists on time order. Clicks are the exception to early
 * checking: their element is looked up when the event is due, so a wrong name shows up during
 * play.
 */
#include "app/InputScript.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "scenes/DataReader.h"

namespace app {

namespace {

// These two values are both the allowed range of script positions and the reference size that
// feed() scales from, so they have to change together.
constexpr float kCanvasW = 1280;
constexpr float kCanvasH = 720;

struct TypeName {
    ScriptEvent::Type type;
    const char* name;
};
// The spelling in the script must match a name here exactly. A new event type needs a row here as
// well as a case in both switches below.
constexpr TypeName kTypes[] = {
    {ScriptEvent::Type::PointerDown, "pointer_down"},
    {ScriptEvent::Type::PointerMove, "pointer_move"},
    {ScriptEvent::Type::PointerUp, "pointer_up"},
    {ScriptEvent::Type::Click, "click"},
    {ScriptEvent::Type::KeyDown, "key_down"},
    {ScriptEvent::Type::KeyUp, "key_up"},
    {ScriptEvent::Type::Axis, "axis"},
};

}  // namespace

std::vector<ScriptEvent> loadInputScript(const std::string& file) {
    const nlohmann::json doc = game::readJsonFile(file);
    if (!doc.is_array())
        throw game::DataError(file + ": expected a list of events");
    std::vector<ScriptEvent> events;
    double last = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        // The label counts from 0, so a complaint about the first entry speaks of "event 0";
        // `index` carries the same number into messages during play.
        const game::DataReader r(doc[i], file, "event " + std::to_string(i));
        if (!doc[i].is_object())
            r.fail("expected an object");
        ScriptEvent e;
        e.index = i;
        e.t = r.number("t", 0, 1e6f);
        // Equal times are accepted, and such events play in file order.
        if (e.t < last)
            r.fail("t goes back in time (events must be in time order)");
        last = e.t;
        const std::string type = r.text("type");
        bool known = false;
        for (const auto& k : kTypes) {
            if (type == k.name) {
                e.type = k.type;
                known = true;
            }
        }
        // Has to come before the switch: an unmatched event still has the default type,
        // PointerDown, and would be read as one.
        if (!known)
            r.fail("unknown type '" + type + "'");
        switch (e.type) {
            case ScriptEvent::Type::PointerDown:
            case ScriptEvent::Type::PointerMove:
            case ScriptEvent::Type::PointerUp:
                // Each case lists the keys its type may carry, so a field added to a type must be
                // added to its list too.
                r.onlyKeys({"t", "type", "x", "y", "pointer"});
                e.position = {r.number("x", 0, kCanvasW), r.number("y", 0, kCanvasH)};
                e.pointer = r.integer("pointer", 0, 0, 9);
                break;
            case ScriptEvent::Type::Click:
                r.onlyKeys({"t", "type", "name"});
                e.name = r.text("name");
                if (e.name.empty())
                    r.fail("click needs the name of an element");
                break;
            case ScriptEvent::Type::KeyDown:
            case ScriptEvent::Type::KeyUp: {
                r.onlyKeys({"t", "type", "key"});
                const std::string key = r.text("key");
                // The name is turned into a key while loading, so playback needs no lookup that
                // could fail.
                auto k = ew::keyFromName(key);
                if (!k)
                    r.fail("unknown key '" + key + "'");
                e.key = *k;
                break;
            }
            case ScriptEvent::Type::Axis: {
                r.onlyKeys({"t", "type", "name", "value"});
                const std::string axis = r.text("name");
                auto a = ew::axisFromName(axis);
                if (!a)
                    r.fail("unknown axis '" + axis + "' (Horizontal or Vertical)");
                e.axis = *a;
                e.value = r.number("value", -1, 1);
                break;
            }
        }
        events.push_back(std::move(e));
    }
    return events;
}

// Plays all events that are due, however many, so a long frame catches up in one call. Without an
// input system it reports success and leaves the events pending.
bool InputScriptPlayer::feed(ew::Engine& engine, double now, std::string& error) {
    ew::InputSystem* input = ew::InputSystem::of(engine);
    if (input == nullptr)
        return true;
    // Script positions are on the reference canvas, scaled to the screen as the UI is.
    const float scale = ew::ui::Canvas::scaleFactorFor(ew::ui::ScaleMode::MatchHeight,
                                                       {kCanvasW, kCanvasH}, input->screenSize());
    // The small margin absorbs rounding in a summed clock: ten steps of 0.1 add up to just under
    // 1, and an event at t = 1 should still play on that frame.
    while (next_ < events_.size() && events_[next_].t <= now + 1e-9) {
        const ScriptEvent& e = events_[next_];
        // On a screen 1080 high, matching by height gives a scale of 1.5, so (640, 500) becomes
        // (960, 750). Clicks do not use this value, as their point comes from the UI already in
        // screen pixels.
        const ew::Vec2 px = e.position * scale;
        switch (e.type) {
            case ScriptEvent::Type::PointerDown:
                input->pointerDown(e.pointer, px);
                break;
            case ScriptEvent::Type::PointerMove:
                input->pointerMove(e.pointer, px);
                break;
            case ScriptEvent::Type::PointerUp:
                input->pointerUp(e.pointer, px);
                break;
            case ScriptEvent::Type::KeyDown:
                input->keyDown(e.key);
                break;
            case ScriptEvent::Type::KeyUp:
                input->keyUp(e.key);
                break;
            case ScriptEvent::Type::Axis:
                input->setAxisOverride(e.axis, e.value);
                break;
            case ScriptEvent::Type::Click: {
                ew::ui::EventSystem* ui = ew::ui::EventSystem::of(engine);
                // A missing UI system is handled like a missing element, so a click that cannot
                // land is reported instead of being dropped.
                const auto centre = ui != nullptr ? ui->screenCenterOf(e.name) : std::nullopt;
                if (!centre) {
                    error = "input event " + std::to_string(e.index) + ": no element named '" +
                            e.name + "' is on screen at t=" + std::to_string(e.t);
                    // Returns before the index advances, so the failed click remains the next
                    // event and done() stays false.
                    return false;
                }
                // A finger of its own, so a click never disturbs a held drag.
                input->pointerDown(9, *centre);
                // Press and release share the frame, so finger 9 is free again for the next click,
                // even one due in the same call.
                input->pointerUp(9, *centre);
                break;
            }
        }
        ++next_;
    }
    return true;
}

}  // namespace app
