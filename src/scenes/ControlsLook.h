#pragma once
// The top-down controls explain themselves. FireButtonLook shows the breath's three states on
// the fire button (off, on, empty) with a tint, a backing and a label. ControlsHint shows what
// the controls and the meter's colours mean on the first play of each level (saved as a
// setting of its own), first for the flight and again when the ground part begins.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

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
        "Walk with the stick or WASD.\nBite and Fire hit ahead of you, Tail behind you.";
    // On the ground the hint sits low, between the stick and the attack buttons, so that it
    // leaves the way ahead in view: reference px from the bottom centre, and its size.
    static constexpr ew::Vec2 kGroundPlace{0, -42};
    static constexpr ew::Vec2 kGroundSize{580, 70};
    static constexpr float kGroundFontSize = 20;
    static constexpr double kShowSeconds = 9;  // real time

    ew::Ref<ew::Object> panel;
    ew::Ref<ew::ui::Text> text;

    // The setting that records a level's first play, "hintSeenLevel1" for level 1.
    static std::string seenKey(int levelIndex);

    void start() override;
    void update() override;

  private:
    void show(const char* hint);
    void moveDown();

    bool firstPlay_ = false;
    bool groundShown_ = false;
    double hideAt_ = 0;
};

}  // namespace game
