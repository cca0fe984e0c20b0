/*
 * Polls the followed car every frame, keeps the figures in its own fields and copies them to the
 * texts and the needle. In the other direction, the axle buttons and toggles write flags straight
 * into that car. Both directions go through car_, which follow() refreshes whenever the camera's
 * target changes, so a missing car leaves the last figures standing and makes the toggles do
 * nothing.
 */
#include "car/GUIController.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "car/CarController.h"
#include "platform/core/Engine.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIRect.h"

namespace game {

namespace {
constexpr float kMilesPerKilometre = 0.621371f;
constexpr float kButtonX = 100;       // from the left
constexpr float kButtonTop = 300;     // the first button's height below the top of the screen
constexpr float kButtonSpacing = 50;  // between axles
}  // namespace

void GUIController::start() {
    camera_ = Component::engine().findFirst<ew::FollowCamera>();
    vehicle = camera_ ? camera_->target() : nullptr;
    follow();
    InitButtons();
}

void GUIController::follow() {
    ew::Object* v = vehicle.get();
    car_ = v != nullptr ? v->getComponent<CarController>() : nullptr;
}

void GUIController::update() {
    // This check comes before the new target is picked up below. After start() oldVehicle is
    // normally still empty, so the first frame builds the row again; InitButtons removes the
    // earlier buttons, so none are doubled.
    if (oldVehicle.get() != vehicle.get())
        InitButtons();
    oldVehicle = vehicle;
    ew::Object* target = camera_ ? camera_->target() : nullptr;
    if (target != vehicle.get()) {
        vehicle = target;
        follow();
    }
    // The texts are written before SetSpeed and SetGear store this frame's values, so speed and
    // gear appear one frame late. The engine speed is read inside SetMeter and is current.
    SetMeter();
    if (const CarController* c = car_.get()) {
        SetSpeed(c->speed * 3);
        SetGear(c->transmission.gear);
    }
}

// The old buttons go before the checks, so a missing car, canvas or prefab leaves an empty row
// rather than buttons for another car.
void GUIController::InitButtons() {
    for (ew::Ref<ew::Object>& b : transaxleButtons) {
        if (ew::Object* o = b.get())
            Component::engine().destroy(*o);
    }
    transaxleButtons.clear();
    CarController* c = car_.get();
    ew::Object* parent = canvas.get();
    if (c == nullptr || parent == nullptr || !transaxleButtonPrefab)
        return;
    // Positions count from the bottom of the screen, as the display was laid out.
    const float height = ew::ui::layoutOf(*parent).local.height;
    for (std::size_t i = 0; i < c->axleInfos.size(); ++i) {
        ew::Object& b = Component::engine().instantiate(transaxleButtonPrefab, parent);
        if (auto* rect = b.getComponent<ew::ui::UIRect>()) {
            const float fromBottom = height - kButtonTop - kButtonSpacing * static_cast<float>(i);
            rect->setAnchors({0, 1}, {0, 1});
            rect->anchoredPosition = {kButtonX, -fromBottom};
        }
        b.transform().setLocalScale({0.5f, 1.3f, 0});
        // The listener keeps a Ref and an index and resolves them at the click, so it does not
        // depend on this display or the axle list staying as they are now.
        ew::Ref<GUIController> self(*this);
        const int nr = static_cast<int>(i);
        if (auto* button = b.getComponent<ew::ui::Button>()) {
            button->onClick.addListener([self, nr] {
                if (GUIController* g = self.get())
                    g->ToggleAxle(nr);
            });
        }
        // The button must be in the list before setButtonText, which ignores an index past the
        // end. Button i and axle i share their index.
        transaxleButtons.emplace_back(&b);
        setButtonText(i, c->axleInfos[i].motor ? "H" : "D");
    }
}

void GUIController::setButtonText(std::size_t index, const char* text) {
    if (index >= transaxleButtons.size())
        return;
    if (ew::Object* b = transaxleButtons[index].get()) {
        if (auto* label = b->getComponentInChildren<ew::ui::Text>(true))
            label->text = text;
    }
}

// The last driven axle cannot be switched off. With only axle 0 driven, pressing 0 leaves it at
// "H"; pressing 1 makes both driven, and only then does pressing 0 turn it to "D".
void GUIController::ToggleAxle(int nr) {
    CarController* c = car_.get();
    if (c == nullptr || nr < 0 || nr >= static_cast<int>(c->axleInfos.size()))
        return;
    const auto driven = std::count_if(c->axleInfos.begin(), c->axleInfos.end(),
                                      [](const AxleInfo& a) { return a.motor; });
    AxleInfo& axle = c->axleInfos[static_cast<std::size_t>(nr)];
    const auto index = static_cast<std::size_t>(nr);
    if (axle.motor && driven > 1) {
        axle.motor = false;
        setButtonText(index, "D");
    } else {
        axle.motor = true;
        setButtonText(index, "H");
    }
}

// The argument is ignored and the car's own flag is flipped, so a control that starts out of step
// with the car stays out of step.
void GUIController::ToggleAbs(bool /*toggle*/) {
    if (CarController* c = car_.get())
        c->abs = !c->abs;
}

void GUIController::ToggleAwd(bool /*toggle*/) {
    if (CarController* c = car_.get())
        c->awd = !c->awd;
}

// Takes km/h. With isMetric off, 100 becomes 62.1 and is stored as 62.
void GUIController::SetSpeed(float value) {
    if (!isMetric)
        value *= kMilesPerKilometre;
    speed = static_cast<int>(std::nearbyint(value));  // halves to the even neighbour
}

// Index 0 is "R", 1 is "N" and 2 is first gear. An index outside the table is still stored in
// gear, but the letter shown stays as it was.
void GUIController::SetGear(int index) {
    gear = index;
    if (index >= 0 && index < static_cast<int>(gears.size()))
        gearText = gears[static_cast<std::size_t>(index)];
}

float GUIController::needleAngle(float shownRpm) const {
    // With the default dial r is 45 and the needle sweeps 270 degrees downwards: 0 rpm gives 225,
    // 5000 gives 90, and 10000 gives -45, which wraps to 315.
    const float r = 360 - maxRpmAngle;
    float angle = (zeroRpmAngle + r) * (1 - shownRpm / maxRpm) - r;
    if (angle <= 0)
        angle += 360;
    return angle;
}

void GUIController::SetMeter() {
    if (ew::ui::Text* unit = unitUI.get()) {
        const char* u = isMetric ? "km/h" : "mph";
        if (unit->text != u)
            unit->text = u;
    }
    if (ew::ui::Text* g = gearUI.get(); g != nullptr && g->text != gearText)
        g->text = gearText;
    // shownSpeed_ starts at -1, so a speed of 0 is written the first time too; after that the text
    // is only rebuilt when the number changes.
    if (ew::ui::Text* s = speedUI.get(); s != nullptr && speed != shownSpeed_) {
        char buf[16];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, speed);
        s->text.assign(buf, ec == std::errc() ? end : buf);
        shownSpeed_ = speed;
    }
    if (const CarController* c = car_.get())
        targetRpm = c->engine.currentRpm;
    // Closes a share of the gap each frame: a tenth at 60 frames per second. The clamp stops the
    // needle from overshooting when a frame takes longer than a sixth of a second.
    rpm += (targetRpm - rpm) * std::clamp(time().deltaTime() * 6, 0.0f, 1.0f);
    if (ew::Object* needle = rpmNeedle.get())
        needle->transform().setLocalRotation(ew::Quat::euler(0, 0, needleAngle(rpm)));
}

void GUIController::levelReset() {
    ew::Engine& e = Component::engine();
    e.scenes().loadScene(e.scenes().activeSceneName());
}

}  // namespace game
