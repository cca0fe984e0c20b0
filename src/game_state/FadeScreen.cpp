/*
 * Fades by stepping the image's alpha in fixedUpdate until it passes the end value. A start call
 * activates the image, sets its alpha and speed and raises a flag, which fixedUpdate lowers on
 * arrival. A finished fade-in leaves the image active and black until a fade-out clears it and
 * switches it off.
 */
#include "game_state/FadeScreen.h"

#include "platform/ui/Graphic.h"

namespace game {

void FadeScreen::start() {
    if (ew::ui::Image* image = fadeImage.get())
        image->object().setActive(false);
}

float FadeScreen::alpha() const {
    const ew::ui::Image* image = fadeImage.get();
    return image != nullptr ? image->color.a : 0.0f;
}

void FadeScreen::setAlpha(float alpha) {
    if (ew::ui::Image* image = fadeImage.get())
        image->color = ew::Color::black().withAlpha(alpha);
}

void FadeScreen::StartFadingIn(float fadeSpeed, float stayTime) {
    if (ew::ui::Image* image = fadeImage.get())
        image->object().setActive(true);
    setAlpha(0);
    fadingSpeed = fadeSpeed;
    fadeStayTime = stayTime;
    fadeIn = true;
}

void FadeScreen::StartFadingOut(float fadeSpeed) {
    if (ew::ui::Image* image = fadeImage.get())
        image->object().setActive(true);
    setAlpha(1);
    fadingSpeed = fadeSpeed;
    fadeOut = true;
}

void FadeScreen::fixedUpdate() {
    const float step = time().deltaTime();  // the physics step of scaled time
    if (fadeIn) {
        const float a = alpha() + fadingSpeed * step;
        setAlpha(a);
        // Alpha of exactly 1 takes one more step; the overshoot is then clamped.
        if (a > 1) {
            fadeIn = false;
            setAlpha(1);  // the screen stays black
        }
    }
    if (fadeOut) {
        // At speed 0.3 a 0.02 s step removes 0.006, so black clears in about 3.3 s.
        const float a = alpha() - fadingSpeed * step;
        setAlpha(a);
        if (a < 0) {
            fadeOut = false;
            setAlpha(0);
            if (ew::ui::Image* image = fadeImage.get())
                image->object().setActive(false);
        }
    }
}

}  // namespace game
