#pragma once
// A car without physics: a CarController with two axles of wheel colliders (0.35 m) that no
// world moves. Tests set the wheel readings and the forward speed and call the drivetrain or
// CarController::step directly, one 0.02 s step at a time.
#include <gtest/gtest.h>

#include "car/CarController.h"
#include "platform/core/Engine.h"
#include "platform/physics/WheelCollider.h"
#include "support/TestEngine.h"

namespace game::test {

class BareCar {
  public:
    static constexpr float kRadius = 0.35f;
    static constexpr float kStep = 0.02f;

    explicit BareCar(int axles = 2) {
        ew::Object& body = t.make("Car");
        car = &body.addComponent<CarController>();
        for (int i = 0; i < axles; ++i) {
            AxleInfo a;
            a.leftWheel = wheel(body, "L" + std::to_string(i));
            a.rightWheel = wheel(body, "R" + std::to_string(i));
            a.steering = i == 0;
            a.steerCoeff = 1;
            car->axleInfos.push_back(a);
        }
        car->motorAxleCount = axles;
        t->time().frameDeltaTime = kStep;
    }

    // The car rolling forward (or back) at v m/s with every wheel turning to match.
    void roll(float v) {
        const float rpm = v / (kRadius * 0.10472f);
        for (AxleInfo& a : car->axleInfos) {
            for (WheelInfo* w : {&a.leftWheel, &a.rightWheel}) {
                w->rpm = rpm;
                w->grounded = true;
            }
            a.axleRpm = std::fabs(rpm);
        }
        car->velocity = v;
        car->speed = std::fabs(v);
        forward = v;
    }
    // A transmission in `gear` that may shift at once.
    void inGear(int gear) {
        Transmission& tr = car->transmission;
        tr.gear = gear;
        tr.isShifting = false;
        tr.isDisabled = false;
        tr.shiftTimer = 0;
        tr.disableTimer = 0;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            car->step(forward);
    }

    ew::test::TestEngine t;
    CarController* car = nullptr;
    float forward = 0;

  private:
    WheelInfo wheel(ew::Object& body, const std::string& name) {
        WheelInfo w;
        w.collider = t.make(name, &body).addComponent<ew::WheelCollider>(kRadius);
        w.radius = kRadius;
        w.grounded = true;
        return w;
    }
};

}  // namespace game::test
