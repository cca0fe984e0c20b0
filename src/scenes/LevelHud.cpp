/*
 * Builds the level scene's interface as a tree of canvas elements and returns references to the
 * parts that other code drives. Siblings are created back to front: the transparent touch area
 * first, then the controls of both parts, then the dialogs, with the fade on a higher canvas.
 * Positions are offsets from an anchor with y growing downward, so anchor {1, 1} is the bottom
 * right corner and negative offsets lead back into the screen. No click handler is attached here;
 * the scene builder does that afterwards and passes the references on to the managers.
 */
#include "scenes/LevelHud.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTree.h"
#include "scenes/LeaveConfirmation.h"
#include "scenes/ReviveOffer.h"
#include "scenes/SceneComponents.h"
#include "scenes/UiKit.h"

namespace game {

namespace {

using ew::Color;
using ew::Vec2;
using ew::ui::Placement;

// The first two colours go together: kDim and kPanel are what makeDialog passes to each dialog.
constexpr Color kPanel{0.10f, 0.08f, 0.14f, 0.92f};
constexpr Color kDim{0, 0, 0, 0.55f};
constexpr Color kGold{0.98f, 0.78f, 0.22f, 1};
constexpr Color kRed{0.85f, 0.22f, 0.16f, 1};
constexpr Color kGreen{0.30f, 0.70f, 0.32f, 1};
constexpr Color kBlue{0.25f, 0.48f, 0.85f, 1};
constexpr Color kGrey{0.45f, 0.45f, 0.50f, 1};
// Deep enough for white writing to read on them.
constexpr Color kDeepGreen{0.13f, 0.50f, 0.22f, 1};
constexpr Color kDeepBlue{0.16f, 0.36f, 0.72f, 1};
constexpr Color kDeepOrange{0.76f, 0.36f, 0.06f, 1};
constexpr Color kSlate{0.30f, 0.34f, 0.44f, 1};
constexpr Color kMuted{0.78f, 0.78f, 0.84f, 1};
constexpr Color kInk{0.12f, 0.09f, 0.05f, 1};

using ui_kit::at;
using ui_kit::stretch;

// Dark writing for a light button: white on gold does not read.
void inkLabel(ew::ui::Button& button, float fontSize) {
    // The caption is found by its child name, "Label". A button without that child, or whose child
    // has no Text, keeps its look.
    ew::Object* label = button.object().findChild("Label");
    ew::ui::Text* text = label != nullptr ? label->getComponent<ew::ui::Text>() : nullptr;
    if (text == nullptr)
        return;
    text->color = kInk;
    text->fontSize = fontSize;
}

// Gives the five dialogs one look. The returned object is the dialog's root, on which callers hang
// the contents; the panel itself is a child named "Frame".
ew::Object& makeDialog(ew::Object& parent, const char* name, Vec2 size) {
    return makePanel(parent, name, size, kDim, kPanel);
}

}  // namespace

LevelHud buildLevelHud(ew::Engine& engine) {
    LevelHud hud;
    ew::ui::Canvas& canvas = ew::ui::makeCanvas(engine, "HUD", 0);
    ew::Object& root = canvas.object();
    hud.hudCanvas = root;

    // The ground touch area lies under every control, so buttons take their own taps.
    ew::ui::Image& ground = ui_kit::image(root, "GroundArea", stretch(), Color::clear());
    // Clear in colour but still a raycast target, unlike the decorative images below, which give
    // their taps up.
    hud.groundArea = ground.object();

    // Top bar: coins, experience, health, below the banner that the menu put up. Only its
    // buttons take taps: a tap anywhere else on the screen reads as the ground area's.
    ew::Object& bar = ew::ui::makeElement(root, "TopBar", ui_kit::belowBanner()).object();
    // The pivot {0, 0.5} puts x at the left edge: the frame spans 24 to 332 and the bar 28 to 328,
    // which leaves a 4 unit border on every side.
    ui_kit::image(bar, "HealthFrame", {{0, 0}, {0, 0}, {0, 0.5f}, {24, 40}, {308, 30}},
                  Color{0, 0, 0, 0.55f}, "rounded_rect")
        .raycastTarget = false;
    hud.healthBar = ui_kit::image(
        bar, "HealthBar", {{0, 0}, {0, 0}, {0, 0.5f}, {28, 40}, {300, 22}}, kRed, "rounded_rect");
    hud.healthBar->raycastTarget = false;
    // Created after the bar, so the heart lies over its left end.
    ui_kit::image(bar, "HeartIcon", at({0, 0}, {28, 40}, {44, 44}), Color::white(), "heart")
        .raycastTarget = false;
    // A dark backing keeps the counters readable over snow and sky.
    ui_kit::image(bar, "CounterBack", {{0, 0}, {0, 0}, {0, 0.5f}, {344, 40}, {340, 48}},
                  Color{0, 0, 0, 0.35f}, "rounded_rect")
        .raycastTarget = false;
    ui_kit::image(bar, "CoinIcon", at({0, 0}, {370, 40}, {40, 40}), kGold, "coin").raycastTarget =
        false;
    hud.coinText = makeLabel(bar, "CoinText", "0", {0, 0}, {440, 40}, {90, 40}, 30,
                             ew::ui::TextAlignment::MiddleLeft);
    makeLabel(bar, "XPLabel", "XP", {0, 0}, {520, 40}, {50, 40}, 24);
    hud.xpText = makeLabel(bar, "XPText", "0", {0, 0}, {600, 40}, {110, 40}, 30,
                           ew::ui::TextAlignment::MiddleLeft);
    hud.pauseButton =
        makeButton(bar, "PauseButton", "II", {1, 0}, {-50, 45}, {70, 70}, kGrey, "circle");
    hud.leaveButton = makeButton(bar, "LeaveButton", "Leave", {1, 0}, {-160, 45}, {120, 56}, kBlue);

    // Top-down controls: fire breath toggle, its meter, the dive.
    ew::Object& td = ew::ui::makeElement(root, "TDControls", stretch()).object();
    // This group stays active while the ground group below is switched off, because play opens in
    // flight. Each part's controls hang on one element, so one switch shows or hides them all.
    hud.tdControls = td;
    // The fire button: a backing disc and a label that follow the breath's state.
    hud.fireBacking =
        ui_kit::image(td, "FireButtonBack", ui_kit::at({1, 1}, {-110, -120}, {140, 140}),
                      Color{0.12f, 0.12f, 0.16f, 0.6f}, "circle");
    // The disc is 140 wide and the button 110, so a ring of 15 shows around it. As a raycast
    // target, the ring would swallow taps meant for the ground area.
    hud.fireBacking->raycastTarget = false;
    ew::ui::Button& fire = makeButton(td, "FireButton", "", {1, 1}, {-110, -120}, {110, 110},
                                      Color::white(), sprites::kFireOff);
    // This keeps the Image of the button's object, not its Button, since the look is what changes
    // with the breath.
    hud.fireButton = fire.object().getComponent<ew::ui::Image>();
    // Both fire sprites have the same name, so the picture alone cannot tell on from off; this
    // label and the colours must. Its first text matches kFireOff above.
    hud.fireLabel = makeLabel(td, "FireLabel", "Breath off", {1, 1}, {-110, -208}, {220, 34}, 22);
    ui_kit::image(td, "FireMeterFrame", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-110, -30}, {170, 26}},
                  Color{0, 0, 0, 0.55f}, "rounded_rect")
        .raycastTarget = false;
    ew::ui::Image& meter =
        ui_kit::image(td, "FireMeter", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-110, -30}, {160, 18}},
                      Color::green(), "rounded_rect");  // green ready, red empty
    // Horizontal fill draws only part of the width, while the rectangle stays 160 by 18 inside the
    // 170 by 26 frame.
    meter.fillMethod = ew::ui::FillMethod::Horizontal;
    meter.raycastTarget = false;
    hud.fireMeter = meter;
    // Bottom left, opposite the fire button: on the 1280x720 reference {110, -110} lands at (110,
    // 610).
    hud.diveButton =
        makeButton(td, "DiveButton", "Dive", {0, 1}, {110, -110}, {140, 140}, kBlue, "circle");

    // Where a hit came from: an arrow at the edge, turned toward the attacker.
    ew::ui::Image& hitMarker =
        ui_kit::image(root, "HitMarker", ui_kit::at({0.5f, 0.5f}, {0, 0}, {96, 64}),
                      Color{1, 0.18f, 0.08f, 1}, "arrow");
    hitMarker.raycastTarget = false;
    // It is built at the screen's centre, unturned, so it has to be placed and turned when it is
    // shown.
    hitMarker.object().setActive(false);
    hud.hitMarker = hitMarker;

    // The first play's hint: over the play, taking no taps.
    ew::Object& hint =
        ui_kit::image(root, "ControlsHint",
                      ui_kit::at({0.5f, 0}, {0, ui_kit::kBannerStrip + 122}, {800, 84}),
                      Color{0, 0, 0, 0.6f}, "rounded_rect")
            .object();
    hint.getComponent<ew::ui::Image>()->raycastTarget = false;
    // Empty until ControlsHint, which receives both the panel and this text, has words for it. The
    // panel's top is 122 - 42 = 80 below the banner strip, level with the foot of the pause button
    // at 45 + 35.
    hud.hintText = makeLabel(hint, "HintText", "", {0.5f, 0.5f}, {0, 0}, {780, 84}, 22);
    hud.hintPanel = hint;
    hint.setActive(false);

    // Ground controls: the stick and the three attacks.
    ew::Object& tps = ew::ui::makeElement(root, "TPSControl", stretch()).object();
    hud.tpsControls = tps;
    // Dark base, light knob: the stick shows over grass and snow alike.
    ew::ui::Image& stickBase = ui_kit::image(tps, "Joystick", at({0, 1}, {170, -170}, {240, 240}),
                                             Color{0.08f, 0.08f, 0.12f, 0.35f}, "circle");
    // The knob is a child of the base, so its position is relative to the base's centre. It gives
    // up its touches so that they reach the base, which carries the Joystick.
    ui_kit::image(stickBase.object(), "Knob", at({0.5f, 0.5f}, {0, 0}, {110, 110}),
                  Color{1, 1, 1, 0.8f}, "circle")
        .raycastTarget = false;
    auto& stick = stickBase.object().addComponent<ew::ui::Joystick>();
    stick.radius = 90;
    hud.joystick = stick;
    // Bite is the largest of the three and nearest the corner. Its centre is about 173 from Tail's
    // and 180 from Fire's; with radii of 75 and 60 that leaves gaps of roughly 38 and 45 against
    // mistaken taps.
    hud.biteButton =
        makeButton(tps, "BiteButton", "Bite", {1, 1}, {-120, -120}, {150, 150}, kRed, "circle");
    hud.tailButton =
        makeButton(tps, "TailButton", "Tail", {1, 1}, {-290, -90}, {120, 120}, kGreen, "circle");
    hud.breathButton = makeButton(tps, "BreathButton", "Fire", {1, 1}, {-130, -300}, {120, 120},
                                  Color{0.95f, 0.5f, 0.1f, 1}, "circle");
    // Switched off only after all its children exist; the change to the ground part turns the
    // whole group on.
    tps.setActive(false);

    // Pause menu.
    ew::Object& pause = makeDialog(root, "PausePanel", {480, 420});
    hud.pausePanel = pause;
    makeLabel(pause, "Title", "Paused", {0.5f, 0.5f}, {0, -140}, {400, 70}, 48);
    // The buttons are 90 apart and 72 high, so 18 lies between them. The last ends at 140 + 36 =
    // 176, inside the frame's half height of 210.
    hud.resumeButton =
        makeButton(pause, "ResumeButton", "Resume", {0.5f, 0.5f}, {0, -40}, {300, 72}, kGreen);
    hud.pauseRestartButton =
        makeButton(pause, "PauseRestartButton", "Restart", {0.5f, 0.5f}, {0, 50}, {300, 72}, kBlue);
    hud.pauseMenuButton =
        makeButton(pause, "PauseMenuButton", "Main menu", {0.5f, 0.5f}, {0, 140}, {300, 72}, kGrey);

    // The question before leaving.
    ew::Object& leave = makeDialog(root, "LeavePanel", {620, 300});
    hud.leavePanel = leave;
    makeLabel(leave, "Question", LeaveConfirmation::kQuestion, {0.5f, 0.5f}, {0, -50}, {580, 110},
              30);
    // Red marks the choice that ends the play, green the one that keeps it.
    hud.leaveYesButton = makeButton(leave, "LeaveYesButton", "Yes, leave", {0.5f, 0.5f}, {-140, 70},
                                    {240, 72}, kRed);
    hud.leaveNoButton = makeButton(leave, "LeaveNoButton", "No, play on", {0.5f, 0.5f}, {140, 70},
                                   {240, 72}, kGreen);

    // Result screen: the outcome, what the play earned, and where to go from here.
    // The frame and its contents are centred below the banner strip: centred on the screen, the
    // frame would reach under the banner at 720 px.
    ew::Object& resultPanel = makeDialog(root, "ResultPanel", {720, 560});
    hud.resultPanel = resultPanel;
    // Relies on makePanel naming the panel child "Frame" and giving it a UIRect; change both
    // places together. Half the strip is the right shift: under a strip of 100, the free area runs
    // from 100 to 720 and its centre is 410, which is 50 below the screen's 360.
    resultPanel.findChild("Frame")->getComponent<ew::ui::UIRect>()->anchoredPosition.y =
        ui_kit::kBannerStrip / 2;
    // The contents hang on an element covering that same free area, so offsets from its centre
    // line up with the shifted frame.
    ew::Object& result = ew::ui::makeElement(resultPanel, "Body", ui_kit::belowBanner()).object();
    hud.resultHeader = ui_kit::image(result, "Header", at({0.5f, 0.5f}, {-250, -205}, {96, 96}),
                                     kGold, sprites::kLevelComplete);
    hud.resultHeader->preserveAspect = true;
    ew::ui::Text& headline = makeLabel(result, "HeaderCaption", "LEVEL COMPLETE", {0.5f, 0.5f},
                                       {50, -205}, {480, 90}, 46);
    // The header's sprite name selects the caption and its colour. GameHandler is given the same
    // two constants, so the names must match the table and stay different from each other.
    auto& headCaption = resultPanel.addComponent<SpriteCaption>();
    headCaption.image = hud.resultHeader->object();
    headCaption.label = headline.object();
    headCaption.captions = {{sprites::kLevelComplete, "LEVEL COMPLETE", kGold},
                            {sprites::kLevelFailed, "LEVEL FAILED", kRed}};
    // One row per figure: its name on the left, its value on the right.
    struct Row {
        // Points at the LevelHud field that the loop fills, so one loop can serve five separate
        // members.
        const char* name;
        const char* label;
        ew::Ref<ew::ui::Text>* value;
    };
    // The pointers lead into the local hud and are used only before it is returned. The name
    // becomes part of the object names, as in "ResultCoinsRow".
    const Row rows[] = {{"Coins", "Coins earned", &hud.resultCoins},
                        {"XP", "Experience earned", &hud.resultXP},
                        {"Enemies", "Enemies destroyed", &hud.resultEnemies},
                        {"Time", "Time", &hud.resultTime},
                        {"Health", "Health left", &hud.resultHealth}};
    // Rows sit at -125, -77, -29, 19 and 67, each 42 high with 6 between. The last ends at 88,
    // clear of the buttons, which begin at 150 - 36 = 114; a sixth row would run into them.
    float y = -125;
    for (const Row& row : rows) {
        const std::string base = std::string("Result") + row.name;
        ui_kit::image(result, (base + "Row").c_str(), at({0.5f, 0.5f}, {0, y}, {600, 42}),
                      Color{1, 1, 1, 0.06f}, "rounded_rect")
            .raycastTarget = false;
        // The name spans -290 to 30 and the value 70 to 290, so both stop 10 short of the ends of
        // the 600 wide stripe and never overlap.
        makeLabel(result, (base + "Label").c_str(), row.label, {0.5f, 0.5f}, {-130, y}, {320, 42},
                  26, ew::ui::TextAlignment::MiddleLeft)
            .color = kMuted;
        *row.value = makeLabel(result, (base + "Value").c_str(), "0", {0.5f, 0.5f}, {180, y},
                               {220, 42}, 28, ew::ui::TextAlignment::MiddleRight);
        y += 48;
    }
    // The level button's picture tells next level from main menu; its label says so.
    ew::ui::Button& levelButton =
        makeButton(result, "LevelButton", "Next level", {0.5f, 0.5f}, {-230, 150}, {210, 72},
                   kDeepGreen, sprites::kNextQuest);
    hud.levelButton = levelButton;
    // Both components of one object are kept: the Button for its click, the Image for GameHandler,
    // which is given it along with the two sprite names.
    hud.levelButtonImage = levelButton.object().getComponent<ew::ui::Image>();
    // A second SpriteCaption on the same panel, so a lookup by type there cannot tell the two
    // apart. It works like the header's, and its two sprite names must differ as well.
    auto& buttonCaption = resultPanel.addComponent<SpriteCaption>();
    buttonCaption.image = levelButton.object();
    buttonCaption.label = ew::Ref<ew::Object>(levelButton.object().findChild("Label"));
    buttonCaption.captions = {{sprites::kNextQuest, "Next level", kDeepGreen},
                              {sprites::kLeave, "Main menu", kSlate}};
    // With Next level and Upgrade this makes a line of three, 230 apart and 210 wide. They reach
    // 335 from the centre, within the frame's 360.
    hud.restartButton =
        makeButton(result, "RestartButton", "Retry", {0.5f, 0.5f}, {0, 150}, {210, 72}, kDeepBlue);
    hud.upgradeButton = makeButton(result, "UpgradeButton", "Upgrade", {0.5f, 0.5f}, {230, 150},
                                   {210, 72}, kDeepOrange);
    // A row of its own below: it starts at 232 - 31 = 201, and the line above ends at 186.
    ew::ui::Button& reviveOffer =
        makeButton(result, "ReviveButton", "Continue", {0.5f, 0.5f}, {0, 232}, {320, 62}, kGold);
    inkLabel(reviveOffer, 26);
    hud.reviveOfferButton = reviveOffer;
    // The gate sits on the panel, not on the button it is given, so switching the button off does
    // not switch off the gate.
    resultPanel.addComponent<ReviveOfferGate>().button = reviveOffer.object();

    // Rate prompt.
    ew::Object& rate = makeDialog(root, "LetUsknowPanel", {560, 320});
    hud.ratePanel = rate;
    makeLabel(rate, "Question", "Enjoying the flight? Let us know!", {0.5f, 0.5f}, {0, -70},
              {520, 80}, 30);
    hud.rateButton =
        makeButton(rate, "RateButton", "Rate", {0.5f, 0.5f}, {-120, 60}, {200, 72}, kGold);
    // Has to follow the assignment above, because the reference is dereferenced here.
    inkLabel(*hud.rateButton, 28);
    hud.rateCloseButton =
        makeButton(rate, "RateCloseButton", "Later", {0.5f, 0.5f}, {120, 60}, {200, 72}, kGrey);

    // Revive offer.
    ew::Object& revive = makeDialog(root, "RewardedVideoPanel", {560, 340});
    hud.revivePanel = revive;
    // Starts with the flight wording, since play begins there; ReviveOffer receives this text to
    // reword it.
    hud.reviveOffer = makeLabel(revive, "Offer", ReviveOffer::kFlightOffer, {0.5f, 0.5f}, {0, -90},
                                {520, 70}, 32);
    // Blank until Watch is pressed; the scene's handler then writes whether a video is ready.
    hud.reviveNotice = makeLabel(revive, "Notice", "", {0.5f, 0.5f}, {0, -30}, {520, 50}, 24);
    hud.watchVideoButton =
        makeButton(revive, "WatchVideoButton", "Watch", {0.5f, 0.5f}, {-120, 70}, {200, 72}, kGold);
    inkLabel(*hud.watchVideoButton, 28);
    hud.reviveCloseButton =
        makeButton(revive, "ReviveCloseButton", "No", {0.5f, 0.5f}, {120, 70}, {200, 72}, kGrey);

    // The fade lies over everything, on a canvas of its own.
    ew::ui::Canvas& fadeCanvas = ew::ui::makeCanvas(engine, "FadeCanvas", 100);
    ew::ui::Image& fade =
        ui_kit::image(fadeCanvas.object(), "FadeImage", stretch(), Color::black());
    // The image covers the whole screen on the top canvas, so as a raycast target it would take
    // every tap, even when fully transparent.
    fade.raycastTarget = false;
    hud.fadeImage = fade;
    return hud;
}

}  // namespace game
