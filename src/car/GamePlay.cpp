/*
 * Switches on the children that belong to GameConstantLocal::Level, then finds the car that the
 * button handlers write to. The handlers set inputs that hold until the matching release. The
 * drive mode lives in buttonCount and in which of Dtext and Htext is active; update() reads the
 * active text to choose the drain rate, so the texts are state and not just display.
 */
#include "car/GamePlay.h"

#include "car/CarController.h"
#include "car/GameConstantLocal.h"
#include "platform/core/Engine.h"
#include "platform/motion/FollowCamera.h"
#include "platform/store/SettingsStore.h"

namespace game {

namespace {
void activateChild(const ew::Ref<ew::Object>& parent, int index) {
    if (ew::Object* p = parent.get()) {
        if (ew::Object* c = p->childOrNull(static_cast<std::size_t>(index)))
            c->setActive(true);
    }
}
}  // namespace

void GamePlay::start() {
    const int level = GameConstantLocal::Level;
    // Levels count from 1 and children from 0. With no level picked (0), nothing is switched on
    // here.
    if (level >= 1 && level <= 5) {
        activateChild(Vehicles, level - 1);
        activateChild(LevelManager, level - 1);
        if (level == 1) {
            ew::Object* cam = Camera.get();
            // Only level 1 overrides the follow camera's distance and height; the other levels
            // keep what the scene gives them.
            if (auto* follow = cam != nullptr ? cam->getComponent<ew::FollowCamera>() : nullptr) {
                follow->distance = 8;
                follow->height = 3;
            }
        }
    }
    // Looked up after the activation above, so the picked car is already switched on.
    Controller = Component::engine().findFirst<CarController>();
}

void GamePlay::update() {
    ew::ui::Image* gauge = FuelImage.get();
    if (gauge == nullptr)
        return;
    const ew::Object* d = Dtext.get();
    const ew::Object* h = Htext.get();
    // D mode wins if both texts are active, and nothing drains if neither is. A full gauge lasts
    // about 111 seconds in D mode and 53 in H mode.
    if (d != nullptr && d->activeInHierarchy())
        gauge->setFillAmount(gauge->fillAmount() - time().deltaTime() * kDRate);
    else if (h != nullptr && h->activeInHierarchy())
        gauge->setFillAmount(gauge->fillAmount() - time().deltaTime() * kHRate);
    if (gauge->fillAmount() == 0)
        GameOver();
}

void GamePlay::LevelComplete() {
    ew::SettingsStore& store = ew::settings();
    const int done = store.getInt(GameConstantLocal::LevelCompleted, 0);
    // The cap at 4 keeps the count within what LevelSelection::start() accepts; above 4 it would
    // hide no markers.
    if (done < 4)
        store.setInt(GameConstantLocal::LevelCompleted, done + 1);
    if (ew::Object* screen = LevelCompleteScreen.get())
        screen->setActive(true);
}

void GamePlay::GameOver() {
    if (ew::Object* f = fade.get())
        f->setActive(true);
    startRoutine(fadeWait());
}

ew::Routine GamePlay::fadeWait() {
    co_await ew::waitGameSeconds(3);
}

void GamePlay::ForwardDown() {
    if (CarController* c = Controller.get())
        c->OnPointerDown_Accelerate();
}

void GamePlay::ReverseDown() {
    if (CarController* c = Controller.get())
        c->inputs.yAxis = -1;
}

// Serves both pedals through ReverseUp, so releasing either one cuts the throttle and clears the
// brake.
void GamePlay::ForwardUp() {
    if (CarController* c = Controller.get()) {
        c->brake = false;
        c->inputs.yAxis = 0;
    }
}

void GamePlay::ReverseUp() {
    ForwardUp();
}

// Goes to full lock at once. Inputs::Main only clamps the axis, so the value stays until a release
// sets it to 0.
void GamePlay::SteerLeftDown() {
    if (CarController* c = Controller.get())
        c->inputs.xAxis = -1;
}

void GamePlay::SteerRightDown() {
    if (CarController* c = Controller.get())
        c->inputs.xAxis = 1;
}

// Also used for the right button, so either release centres the steering.
void GamePlay::SteerLeftUp() {
    if (CarController* c = Controller.get())
        c->inputs.xAxis = 0;
}

void GamePlay::SteerRightUp() {
    SteerLeftUp();
}

// Flips between the modes: from 0 it shows Htext, drives the first axle and stores 1; the next
// press undoes all three. Without a car the texts and the drain rate still change.
void GamePlay::HighSpeed() {
    CarController* c = Controller.get();
    const bool toH = buttonCount == 0;
    if (ew::Object* h = Htext.get())
        h->setActive(toH);
    if (ew::Object* d = Dtext.get())
        d->setActive(!toH);
    if (c != nullptr && !c->axleInfos.empty())
        c->axleInfos[0].motor = toH;
    buttonCount = toH ? 1 : 0;
}

// Loads the scene at index 0, not the one being played.
void GamePlay::Restart() {
    Component::engine().scenes().loadScene(0);
}

}  // namespace game
