#pragma once
// Full-screen fade of the level scene: one black image whose alpha moves in physics steps of
// scaled time, so a pause freezes it.
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace ew::ui {
class Image;
}

namespace game {

class FadeScreen : public ew::Component {
  public:
    static FadeScreen* instance() { return ew::SceneInstance<FadeScreen>::get(); }

    ew::Ref<ew::ui::Image> fadeImage;
    float fadingSpeed = 1;   // alpha per second of game time
    float fadeStayTime = 1;  // recorded only
    bool fadeIn = false;
    bool fadeOut = false;

    void StartFadingIn(float fadeSpeed, float fadeStayTime);
    void StartFadingOut(float fadeSpeed);

    void start() override;
    void fixedUpdate() override;

  private:
    void setAlpha(float alpha);
    float alpha() const;
};

}  // namespace game
