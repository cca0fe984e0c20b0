#pragma once
// Lets a slider set the opacity of a whole canvas: every canvas group on the canvas's object and
// its active descendants, as found at start.
#include <vector>

#include "platform/core/Component.h"

namespace ew::ui {
class CanvasGroup;
class Slider;
}  // namespace ew::ui

namespace game {

class TransparencyScript : public ew::Component {
  public:
    ew::Ref<ew::ui::Slider> slider;  // optional
    std::vector<ew::Ref<ew::ui::CanvasGroup>> canvasGroup;

    void start() override;
    // Bound to the slider's value change. Off a canvas there are no groups and nothing changes.
    void ChangeOpacity();
};

}  // namespace game
