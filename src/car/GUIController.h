#pragma once
// The driving display: the needle rev counter, the speed with its unit, the gear letter and
// one button per axle that switches its drive on or off. It shows the car the follow camera
// follows; a change of that car rebuilds the axle buttons one frame later.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/motion/FollowCamera.h"
#include "platform/ui/Graphic.h"

namespace game {

class CarController;

class GUIController : public ew::Component {
  public:
    ew::Ref<ew::Object> vehicle;  // the follow camera's target
    ew::Ref<ew::Object> oldVehicle;
    ew::Ref<ew::Object> rpmNeedle;  // turned about its z axis
    ew::Ref<ew::ui::Text> unitUI, speedUI, gearUI;
    float maxRpm = 10000;      // at the end of the dial
    float maxRpmAngle = 315;   // degrees at maxRpm
    float zeroRpmAngle = 225;  // degrees at 0 rpm
    bool isMetric = true;
    int speed = 0;
    int gear = 0;
    std::string gearText;
    float rpm = 0;  // shown, smoothed
    float targetRpm = 0;
    ew::Prefab transaxleButtonPrefab;  // a button with a text child
    ew::Ref<ew::Object> canvas;        // parent of the axle buttons
    std::vector<ew::Ref<ew::Object>> transaxleButtons;
    std::array<std::string, 22> gears = {"R",  "N",  "1",  "2",  "3",  "4",  "5",  "6",
                                         "7",  "8",  "9",  "10", "11", "12", "13", "14",
                                         "15", "16", "17", "18", "19", "20"};

    void InitButtons();
    void ToggleAxle(int nr);
    void ToggleAbs(bool toggle);
    void ToggleAwd(bool toggle);
    void SetSpeed(float value);
    void SetGear(int index);
    void SetMeter();
    void levelReset();

    // Degrees of the needle for a shown engine speed.
    float needleAngle(float shownRpm) const;
    CarController* car() const { return car_.get(); }

    void start() override;
    void update() override;

  private:
    void follow();
    void setButtonText(std::size_t index, const char* text);

    ew::Ref<ew::FollowCamera> camera_;
    ew::Ref<CarController> car_;
    int shownSpeed_ = -1;
};

}  // namespace game
