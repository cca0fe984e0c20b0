/*
 * Writes the axis values straight into the car's inputs and sets its brake fields through the
 * reference looked up in start(). If no car was found, the relays do nothing.
 */
#include "car/DummyInput.h"

#include "car/CarController.h"
#include "car/SceneQueries.h"
#include "car/fuelController.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"

namespace game {

void DummyInput::start() {
    ew::Engine& e = Component::engine();
    empty = findActiveWithTag(e, "Finish");
    cont = e.findFirst<fuelController>();
    controller = e.findFirst<CarController>();
}

void DummyInput::SetHorizontalAxis(float value) {
    if (CarController* c = controller.get())
        c->inputs.xAxis = value;
}

void DummyInput::SetVerticalAxis(float value) {
    CarController* c = controller.get();
    if (c == nullptr)
        return;
    // The value goes in as given; Inputs::Main clamps it to -1..1 later.
    c->inputs.yAxis = value;
    if (value == 0) {
        c->brake = false;
        ew::Log::info("False");
    }
}

// Asks for the full maxBrakeTorque at once; there is no partial braking from this control.
void DummyInput::brake() {
    if (CarController* c = controller.get()) {
        c->brake = true;
        c->brakeTorque = c->maxBrakeTorque;
    }
}

void DummyInput::releasebrake() {
    if (CarController* c = controller.get()) {
        c->brake = false;
        c->brakeTorque = 0;
    }
}

}  // namespace game
