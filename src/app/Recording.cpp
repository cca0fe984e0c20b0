/*
 * Turns a play into a JSON file and a JSON file back into a play. During a run, Recorder gathers
 * each frame's step and events, and saveRecording() writes them out with the starting settings.
 * loadRecording() checks the file field by field and rebuilds the same structure, which Replayer
 * then feeds to the engine frame by frame. The frame number ties the two sides together: both
 * count from 0 and advance once per frame, so an event acts in the frame it was recorded in.
 */
#include "app/Recording.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsStore.h"
#include "scenes/DataReader.h"

namespace app {

namespace {

using Kind = ew::FedInput::Kind;
using nlohmann::json;

// Ties an input kind to its name in the file. A new kind also needs a case in eventJson(), a
// branch in loadRecording() and a case in Replayer::frameBegin(), which do not read this table.
struct KindName {
    Kind kind;
    const char* name;
};
// Pad kinds are left out: the pad is recorded as the fingers and keys it became.
constexpr KindName kKinds[] = {
    {Kind::PointerDown, "pointer_down"},
    {Kind::PointerMove, "pointer_move"},
    {Kind::PointerUp, "pointer_up"},
    {Kind::KeyDown, "key_down"},
    {Kind::KeyUp, "key_up"},
    {Kind::AxisOverride, "axis"},
    {Kind::AxisClear, "axis_clear"},
};

// Null marks a kind that is not recorded. Recorder::afterFrame() relies on this to filter inputs,
// which in turn keeps eventJson() from building a string out of a null pointer.
const char* kindName(Kind k) {
    for (const auto& n : kKinds) {
        if (n.kind == k)
            return n.name;
    }
    return nullptr;
}

// Shortest text that reads back as the same float.
std::string exact(double v) {
    char buf[32];
    // Nine significant digits are enough to tell any two finite floats apart: 0.1f is written as
    // 0.100000001 and reads back as the same float. A double that did not start as a float, such
    // as an event's time, can lose digits.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Every event starts with frame and time. Screen and notice events return from the first switch;
// only inputs reach the second one, which adds the fields of their kind. The field names must
// match those loadRecording() accepts for the type.
std::string eventJson(const RecordedEvent& e) {
    std::string s = "{\"frame\": " + std::to_string(e.frame) + ", \"t\": " + exact(e.t) + ", ";
    switch (e.type) {
        case RecordedEvent::Type::Screen:
            return s + "\"type\": \"screen\", \"width\": " + exact(e.screen.x) +
                   ", \"height\": " + exact(e.screen.y) + "}";
        case RecordedEvent::Type::Background:
            return s + "\"type\": \"background\"}";
        case RecordedEvent::Type::Foreground:
            return s + "\"type\": \"foreground\"}";
        case RecordedEvent::Type::Input:
            break;
    }
    const ew::FedInput& in = e.input;
    s += "\"type\": \"" + std::string(kindName(in.kind)) + "\"";
    switch (in.kind) {
        case Kind::PointerDown:
        case Kind::PointerMove:
        case Kind::PointerUp:
            s += ", \"x\": " + exact(in.position.x) + ", \"y\": " + exact(in.position.y) +
                 ", \"pointer\": " + std::to_string(in.pointerId);
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            s += ", \"key\": \"" + std::string(ew::keyName(in.key)) + "\"";
            break;
        case Kind::AxisOverride:
            s += ", \"name\": \"" + std::string(ew::axisName(in.axis)) +
                 "\", \"value\": " + exact(in.value);
            break;
        case Kind::AxisClear:
            s += ", \"name\": \"" + std::string(ew::axisName(in.axis)) + "\"";
            break;
        default:
            break;
    }
    return s + "}";
}

const char* startPartName(StartPart p) {
    return p == StartPart::Ground ? "ground" : "flight";
}

}  // namespace

// The store's kind word picks the getter here and later becomes the JSON member name in
// saveRecording(), so the same three words have to be used on both sides. Entries of another kind
// are left out.
std::vector<SavedSetting> snapshotSettings(const ew::SettingsStore& store) {
    std::vector<SavedSetting> out;
    for (const auto& e : store.entries()) {
        SavedSetting s{e.key, e.kind};
        if (e.kind == "int") {
            s.whole = store.getInt(e.key);
        } else if (e.kind == "float") {
            s.real = store.getFloat(e.key);
            if (!std::isfinite(s.real))
                continue;  // JSON has no room for it; the replay starts from the default
        } else if (e.kind == "text") {
            s.text = store.getString(e.key);
        } else {
            continue;
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Only sets the listed keys and removes none, so a value already in the store under another key
// would remain and could change the replay. The int cast loses nothing for a loaded recording,
// whose whole numbers were checked against the range of int.
void restoreSettings(const std::vector<SavedSetting>& settings, ew::SettingsStore& store) {
    for (const SavedSetting& s : settings) {
        if (s.kind == "int") {
            store.setInt(s.key, static_cast<int>(s.whole));
        } else if (s.kind == "float") {
            store.setFloat(s.key, static_cast<float>(s.real));
        } else {
            store.setString(s.key, s.text);
        }
    }
}

std::string levelDataHash(const std::string& folder) {
    // One running hash goes through all five files, so their order matters, and so does any
    // changed byte, even in whitespace.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 1; i <= 5; ++i) {
        const std::string file = folder + "/level" + std::to_string(i) + ".json";
        // Binary mode keeps line endings as they are on disk, so the hash does not depend on a
        // platform's newline translation.
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw game::DataError(file + ": cannot be read");
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
            // The cast stops a byte above 127 from being sign-extended where char is signed: 0xC3
            // would otherwise flip the upper 56 bits of the hash as well. FNV-1a mixes in the byte
            // first and multiplies afterwards; swapping the two steps gives a different hash.
            h ^= static_cast<unsigned char>(*it);
            h *= 0x100000001b3ull;
        }
    }
    char buf[17];
    // Padded with zeros to 16 digits, so that hashes compare as plain strings; the 17th byte of
    // the buffer holds the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool saveRecording(const Recording& r, const std::string& file) {
    // Opening truncates, so an earlier recording under this name is lost even if the writing fails
    // later.
    std::ofstream out(file, std::ios::trunc);
    if (!out)
        return false;
    // The scene, setting keys and text values go through json().dump() for quoting and escaping.
    // The hash and the kind words are written as they are and must not need escaping.
    out << "{\"emberwing_recording\": " << Recording::kVersion << ",\n \"level\": " << r.level
        << ", \"scene\": " << json(r.scene).dump() << ", \"start_part\": \""
        << startPartName(r.startPart) << "\",\n \"levels_hash\": \"" << r.levelsHash
        << "\",\n \"settings\": [";
    for (std::size_t i = 0; i < r.settings.size(); ++i) {
        const SavedSetting& s = r.settings[i];
        out << (i == 0 ? "" : ", ") << "{\"key\": " << json(s.key).dump() << ", \"" << s.kind
            << "\": "
            << (s.kind == "int"     ? std::to_string(s.whole)
                : s.kind == "float" ? exact(s.real)
                                    : json(s.text).dump())
            << "}";
    }
    // The frame count is taken from the steps themselves, which lets loadRecording() notice a list
    // that was cut short.
    out << "],\n \"frames\": " << r.steps.size() << ",\n \"steps\": [";
    // A line break after every 16 steps keeps long recordings readable; JSON ignores it.
    for (std::size_t i = 0; i < r.steps.size(); ++i)
        out << (i == 0 ? "" : (i % 16 == 0 ? ",\n  " : ", ")) << exact(r.steps[i]);
    out << "],\n \"events\": [";
    for (std::size_t i = 0; i < r.events.size(); ++i)
        out << (i == 0 ? "\n  " : ",\n  ") << eventJson(r.events[i]);
    out << "]";
    // Inserted verbatim, so summaryJson must already be valid JSON, or the whole file becomes
    // unreadable.
    if (!r.summaryJson.empty())
        out << ",\n \"summary\": " << r.summaryJson;
    out << "}\n";
    // Flushing first brings out errors of buffered writes, such as a full disk, before the
    // stream's state is returned as the result.
    out.flush();
    return static_cast<bool>(out);
}

Recording loadRecording(const std::string& file) {
    const json doc = game::readJsonFile(file);
    const game::DataReader top(doc, file, "");
    if (!doc.is_object() || !doc.contains("emberwing_recording"))
        throw game::DataError(file + ": not a recording (no \"emberwing_recording\" version)");
    // Checked ahead of the other fields, so a file of another version is reported as that and not
    // by whichever field happens to differ.
    const json& version = doc["emberwing_recording"];
    if (!version.is_number_integer() || version.get<long long>() != Recording::kVersion) {
        throw game::DataError(file + ": recording version " + version.dump() +
                              " is not one this build reads (" +
                              std::to_string(Recording::kVersion) + ")");
    }
    top.onlyKeys({"emberwing_recording", "level", "scene", "start_part", "levels_hash", "settings",
                  "frames", "steps", "events", "summary"});
    Recording r;
    r.level = top.integer("level", 0, 5);  // 0: none was picked
    r.scene = top.text("scene");
    const std::string part = top.text("start_part");
    if (part != "flight" && part != "ground")
        top.fail("start_part", "expected flight or ground, not '" + part + "'");
    r.startPart = part == "ground" ? StartPart::Ground : StartPart::Flight;
    r.levelsHash = top.text("levels_hash");
    for (const game::DataReader& s : top.array("settings", false)) {
        SavedSetting v;
        v.key = s.text("key");
        // The member beside the key decides the kind. onlyKeys() is given just that pair, so a
        // setting with both an int and a float is not accepted as an int.
        if (s.has("int")) {
            s.onlyKeys({"key", "int"});
            v.kind = "int";
            v.whole =
                s.integer("int", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        } else if (s.has("float")) {
            s.onlyKeys({"key", "float"});
            v.kind = "float";
            const json& f = s.node()["float"];
            if (!f.is_number())
                s.fail(s.path() + ".float", "expected a number");
            v.real = f.get<double>();
        } else if (s.has("text")) {
            s.onlyKeys({"key", "text"});
            v.kind = "text";
            v.text = s.text("text");
        } else {
            s.fail("expected one of int, float or text beside the key");
        }
        r.settings.push_back(std::move(v));
    }
    const int frames = top.integer("frames", 0, 100'000'000);
    // A missing list becomes a JSON null, which fails the array test below and gives the same
    // message as a value of the wrong type.
    const json& steps = doc.contains("steps") ? doc["steps"] : json();
    if (!steps.is_array())
        top.fail("steps", "expected a list of frame times");
    if (steps.size() != static_cast<std::size_t>(frames)) {
        top.fail("steps", "holds " + std::to_string(steps.size()) + " steps for " +
                              std::to_string(frames) + " frames: the recording is truncated");
    }
    r.steps.reserve(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const json& s = steps[i];
        // A value that is not a number becomes -1 and so fails the same range test. Zero is
        // refused and exactly 1 is accepted.
        const double v = s.is_number() ? s.get<double>() : -1;
        if (!(v > 0 && v <= 1)) {
            top.fail("steps[" + std::to_string(i) + "]",
                     "expected a frame time above 0 and at most 1 second");
        }
        r.steps.push_back(static_cast<float>(v));
    }
    // Several events may share a frame, so an equal number passes and only a smaller one is
    // refused. Replayer depends on this order: it waits at the first event whose frame is not the
    // current one, and an event from an earlier frame would block all those after it.
    long lastFrame = 0;
    for (const game::DataReader& e : top.array("events")) {
        RecordedEvent ev;
        ev.frame = e.integer("frame", 0, 100'000'000);
        if (ev.frame < lastFrame) {
            e.fail(e.path() + ".frame", "frame " + std::to_string(ev.frame) +
                                            " comes after frame " + std::to_string(lastFrame) +
                                            ": events must be in frame order");
        }
        // Frames count from 0: with 3 frames the last valid number is 2.
        if (ev.frame >= frames) {
            e.fail(e.path() + ".frame", "frame " + std::to_string(ev.frame) +
                                            " is past the last frame (" +
                                            std::to_string(frames - 1) + ")");
        }
        lastFrame = ev.frame;
        ev.t = e.number("t", 0, 1e9f);
        const std::string type = e.text("type");
        ew::FedInput& in = ev.input;
        // Shared by the two axis types. Dereferencing the result relies on fail() not returning,
        // as do the key lookup and the other checks in this function.
        auto axisOf = [&] {
            const std::string name = e.text("name");
            const auto a = ew::axisFromName(name);
            if (!a)
                e.fail(e.path() + ".name", "unknown axis '" + name + "' (Horizontal or Vertical)");
            return *a;
        };
        // Each branch names the complete set of fields for its type, so a pointer id on a key
        // event, for example, is not silently ignored.
        if (type == "screen") {
            e.onlyKeys({"frame", "t", "type", "width", "height"});
            ev.type = RecordedEvent::Type::Screen;
            ev.screen = {e.number("width", 1, 100000), e.number("height", 1, 100000)};
        } else if (type == "background" || type == "foreground") {
            e.onlyKeys({"frame", "t", "type"});
            ev.type = type == "background" ? RecordedEvent::Type::Background
                                           : RecordedEvent::Type::Foreground;
        } else if (type == "pointer_down" || type == "pointer_move" || type == "pointer_up") {
            e.onlyKeys({"frame", "t", "type", "x", "y", "pointer"});
            in.kind = type == "pointer_down"   ? Kind::PointerDown
                      : type == "pointer_move" ? Kind::PointerMove
                                               : Kind::PointerUp;
            in.position = {e.number("x", -100000, 100000), e.number("y", -100000, 100000)};
            in.pointerId = e.integer("pointer", 0, 99);
        } else if (type == "key_down" || type == "key_up") {
            e.onlyKeys({"frame", "t", "type", "key"});
            in.kind = type == "key_down" ? Kind::KeyDown : Kind::KeyUp;
            const std::string key = e.text("key");
            const auto k = ew::keyFromName(key);
            if (!k)
                e.fail(e.path() + ".key", "unknown key '" + key + "'");
            in.key = *k;
        } else if (type == "axis") {
            e.onlyKeys({"frame", "t", "type", "name", "value"});
            in.kind = Kind::AxisOverride;
            in.axis = axisOf();
            in.value = e.number("value", -1, 1);
        } else if (type == "axis_clear") {
            e.onlyKeys({"frame", "t", "type", "name"});
            in.kind = Kind::AxisClear;
            in.axis = axisOf();
        } else {
            e.fail(e.path() + ".type", "unknown type '" + type + "'");
        }
        r.events.push_back(ev);
    }
    // Parsed and dumped again, which puts the summary on one line however the file laid it out. It
    // is optional, as saveRecording() leaves out an empty one.
    if (doc.contains("summary"))
        r.summaryJson = doc["summary"].dump();
    return r;
}

// Must run exactly once per frame, after the frame's inputs were applied, because it both collects
// them and closes the frame by advancing time_ and frame_. A second call would add a step that
// never happened and shift all later events.
void Recorder::afterFrame(ew::Engine& engine, float dt) {
    ew::InputSystem* input = ew::InputSystem::of(engine);
    if (input != nullptr) {
        // A size set during the frame took effect before its input was applied.
        if (input->screenSize() != screen_) {
            screen_ = input->screenSize();
            RecordedEvent e;
            e.type = RecordedEvent::Type::Screen;
            e.frame = frame_;
            e.t = time_;
            e.screen = screen_;
            // Ahead of this frame's input, as it acted.
            auto at = r_.events.end();
            // Notices that appNotice() has already added for this frame are not inputs, so they
            // stop the walk and stay ahead of the size.
            while (at != r_.events.begin() && std::prev(at)->frame == frame_ &&
                   std::prev(at)->type == RecordedEvent::Type::Input) {
                --at;
            }
            r_.events.insert(at, e);
        }
        for (const ew::FedInput& in : input->appliedInputs()) {
            if (kindName(in.kind) == nullptr)
                continue;  // the pad: recorded as what it became
            RecordedEvent e;
            e.frame = frame_;
            e.t = time_;
            e.input = in;
            r_.events.push_back(e);
        }
    }
    // The step is stored even when there is no input system, so the list keeps one entry per
    // frame.
    r_.steps.push_back(dt);
    // Advanced only now, so events carry the time at which their frame began: after steps of 0.02
    // and 0.03, those of frame 2 have t = 0.05.
    time_ += dt;
    ++frame_;
}

// A notice that arrives between two frames gets the number of the coming one, as afterFrame() has
// already moved frame_ on. The replay therefore delivers it at the start of that frame.
void Recorder::appNotice(ew::Engine&, bool background) {
    RecordedEvent e;
    e.type = background ? RecordedEvent::Type::Background : RecordedEvent::Type::Foreground;
    e.frame = frame_;
    e.t = time_;
    r_.events.push_back(e);
}

// next_ is a cursor into the ordered events and only moves forward, so a Replayer plays its
// recording once. Each call takes the events of its own frame, possibly none, in their recorded
// order. It must be called for every frame, since frame_ counts the calls.
void Replayer::frameBegin(ew::Engine& engine) {
    ew::InputSystem* input = ew::InputSystem::of(engine);
    const long frame = frame_++;
    for (; next_ < r_.events.size() && r_.events[next_].frame == frame; ++next_) {
        const RecordedEvent& e = r_.events[next_];
        switch (e.type) {
            case RecordedEvent::Type::Screen:
                if (input != nullptr)
                    input->setScreenSize(e.screen);
                // The camera keeps a screen size of its own, so it is set as well, even without an
                // input system.
                ew::Camera::setScreenSize(e.screen);
                break;
            case RecordedEvent::Type::Background:
                engine.notifyBackground();
                break;
            case RecordedEvent::Type::Foreground:
                engine.notifyForeground();
                break;
            case RecordedEvent::Type::Input: {
                if (input == nullptr)
                    break;
                const ew::FedInput& in = e.input;
                switch (in.kind) {
                    case Kind::PointerDown:
                        input->pointerDown(in.pointerId, in.position);
                        break;
                    case Kind::PointerMove:
                        input->pointerMove(in.pointerId, in.position);
                        break;
                    case Kind::PointerUp:
                        input->pointerUp(in.pointerId, in.position);
                        break;
                    case Kind::KeyDown:
                        input->keyDown(in.key);
                        break;
                    case Kind::KeyUp:
                        input->keyUp(in.key);
                        break;
                    case Kind::AxisOverride:
                        input->setAxisOverride(in.axis, in.value);
                        break;
                    case Kind::AxisClear:
                        input->clearAxisOverride(in.axis);
                        break;
                    // Kinds outside the recorded set do nothing; loadRecording() does not produce
                    // them.
                    default:
                        break;
                }
                break;
            }
        }
    }
}

}  // namespace app
