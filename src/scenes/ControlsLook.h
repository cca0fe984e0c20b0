#pragma once
// The top-down controls explain themselves. FireButtonLook shows the breath's three states on
// the fire button (off, on, empty) with a tint, a backing and a label. ControlsHint shows what
// the controls and the meter's colours mean on the first play of each level (saved as a
// setting of its own), first for the flight and again when the ground part begins.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew::ui {
class Image;
class Text;
}  // namespace ew::ui

namespace game {

class DragToBreatheFireScript;

class FireButtonLook : public ew::Component {
  public:
    enum class State { Off, On, Empty };
    static constexpr const char* kOffLabel = "Breath off";
    static constexpr const char* kOnLabel = "Breath on: drag";
    static constexpr const char* kEmptyLabel = "Empty: wait";

    ew::Ref<DragToBreatheFireScript> breath;
    ew::Ref<ew::ui::Image> icon;
    ew::Ref<ew::ui::Image> backing;
    ew::Ref<ew::ui::Text> label;

    State state() const;
    void lateUpdate() override;

  private:
    bool shownOnce_ = false;
    State shown_ = State::Off;
};

class ControlsHint : public ew::Component {
  public:
    static constexpr const char* kFlightHint =
        "Tap the ground: fireball. Flame button: breath on/off, drag to aim.\n"
        "Fire meter: green = ready, red = empty, wait for green.";
    static constexpr const char* kGroundHint =
        "Walk with the stick or WASD.\nBite, Tail and Fire hit what is in front of you.";
    static constexpr double kShowSeconds = 9;  // real time

    ew::Ref<ew::Object> panel;
    ew::Ref<ew::ui::Text> text;

    // The setting that records a level's first play, "hintSeenLevel1" for level 1.
    static std::string seenKey(int levelIndex);

    void start() override;
    void update() override;

  private:
    void show(const char* hint);

    bool firstPlay_ = false;
    bool groundShown_ = false;
    double hideAt_ = 0;
};

}  // namespace game
