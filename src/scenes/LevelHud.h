#pragma once
// The interface of the level scene: the ground touch area, the controls of both parts, the
// level display, the pause menu, the result screen, the rate prompt, the revive offer and the
// fade. Laid out on the 1280x720 reference canvas; the scene builder wires the buttons.
#include <functional>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Selectable.h"
#include "scenes/UiKit.h"  // makeButton and makeLabel, for the screens that include this

namespace ew {
class Engine;
}

namespace game {

// Sprite names of the result screen's pictures and the fire button's two looks.
namespace sprites {
inline constexpr const char* kLevelComplete = "star";
inline constexpr const char* kLevelFailed = "cross";
// The level button's two looks: a pill on to the next level, a plain button to the main menu.
inline constexpr const char* kNextQuest = "pill";
inline constexpr const char* kLeave = "rounded_rect";
inline constexpr const char* kFireOff = "flame";  // greyed by the button's look when off
inline constexpr const char* kFireOn = "flame";
}  // namespace sprites

struct LevelHud {
    ew::Ref<ew::Object> hudCanvas;
    ew::Ref<ew::Object> groundArea;  // carries the touch relay
    ew::Ref<ew::Object> tdControls;
    ew::Ref<ew::Object> tpsControls;
    ew::Ref<ew::ui::Image> fireButton;
    ew::Ref<ew::ui::Image> fireBacking;
    ew::Ref<ew::ui::Text> fireLabel;
    ew::Ref<ew::ui::Image> hitMarker;  // an arrow at the screen's edge toward a hit
    ew::Ref<ew::Object> hintPanel;     // the first play's hint
    ew::Ref<ew::ui::Text> hintText;
    ew::Ref<ew::ui::Image> fireMeter;
    ew::Ref<ew::ui::Button> diveButton;
    ew::Ref<ew::ui::Joystick> joystick;
    ew::Ref<ew::ui::Button> biteButton;
    ew::Ref<ew::ui::Button> tailButton;
    ew::Ref<ew::ui::Button> breathButton;
    ew::Ref<ew::ui::Text> coinText;
    ew::Ref<ew::ui::Text> xpText;
    ew::Ref<ew::ui::Image> healthBar;
    ew::Ref<ew::ui::Button> leaveButton;
    ew::Ref<ew::ui::Button> pauseButton;

    ew::Ref<ew::Object> leavePanel;  // asks before the level is left
    ew::Ref<ew::ui::Button> leaveYesButton, leaveNoButton;

    ew::Ref<ew::Object> pausePanel;
    ew::Ref<ew::ui::Button> resumeButton, pauseRestartButton, pauseMenuButton;

    ew::Ref<ew::Object> resultPanel;
    ew::Ref<ew::ui::Image> resultHeader;
    ew::Ref<ew::ui::Text> resultCoins, resultXP, resultEnemies, resultTime, resultHealth;
    ew::Ref<ew::ui::Image> levelButtonImage;  // next quest or leave picture
    ew::Ref<ew::ui::Button> levelButton, restartButton, upgradeButton, reviveOfferButton;

    ew::Ref<ew::Object> ratePanel;
    ew::Ref<ew::ui::Button> rateButton, rateCloseButton;

    ew::Ref<ew::Object> revivePanel;
    ew::Ref<ew::ui::Text> reviveOffer;  // worded for the part the dragon fell in
    ew::Ref<ew::ui::Text> reviveNotice;
    ew::Ref<ew::ui::Button> watchVideoButton, reviveCloseButton;

    ew::Ref<ew::ui::Image> fadeImage;
};

LevelHud buildLevelHud(ew::Engine& engine);

}  // namespace game
