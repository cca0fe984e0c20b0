/*
 * Turns game state into what the player sees on the top-down controls. The fire button's look is
 * worked out from the breath script each frame, but the widgets are written only when that state
 * changes. The hint decides once, at start, whether this is the level's first play; if it is not,
 * its update does nothing. Otherwise one panel and one text serve both hints, sharing a single
 * hide time.
 */
#include "scenes/ControlsLook.h"

#include "dragon/DragToBreatheFireScript.h"
#include "game_state/GameConstants.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/math/Color.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"

namespace game {

namespace {

struct Look {
    ew::Color icon;
    ew::Color backing;
    const char* label;
};

Look lookOf(FireButtonLook::State s) {
    switch (s) {
        case FireButtonLook::State::On:
            return {ew::Color::white(), {0.95f, 0.45f, 0.08f, 0.95f}, FireButtonLook::kOnLabel};
        case FireButtonLook::State::Empty:
            return {
                {0.55f, 0.3f, 0.3f, 1}, {0.55f, 0.08f, 0.06f, 0.9f}, FireButtonLook::kEmptyLabel};
        case FireButtonLook::State::Off:
            break;
    }
    return {{0.45f, 0.45f, 0.5f, 1}, {0.12f, 0.12f, 0.16f, 0.6f}, FireButtonLook::kOffLabel};
}

}  // namespace

FireButtonLook::State FireButtonLook::state() const {
    // A missing breath script reads as Off. The switch is tested before the meter, so a breath
    // that is off and also empty shows Off.
    const DragToBreatheFireScript* b = breath.get();
    if (b == nullptr || !b->breathFireEnabled)
        return State::Off;
    return b->canShoot ? State::On : State::Empty;
}

void FireButtonLook::lateUpdate() {
    const State s = state();
    // shown_ starts as Off, so without shownOnce_ a button that begins Off would never get its
    // tint and label.
    if (shownOnce_ && s == shown_)
        return;
    shownOnce_ = true;
    shown_ = s;
    const Look look = lookOf(s);
    if (ew::ui::Image* i = icon.get())
        i->color = look.icon;
    if (ew::ui::Image* b = backing.get())
        b->color = look.backing;
    if (ew::ui::Text* t = label.get())
        t->text = look.label;
}

std::string ControlsHint::seenKey(int levelIndex) {
    return "hintSeenLevel" + std::to_string(levelIndex + 1);
}

void ControlsHint::start() {
    ew::SettingsStore& store = ew::settings();
    const std::string key = seenKey(GameConstants::levelIndex);
    firstPlay_ = store.getInt(key, 0) == 0;
    if (!firstPlay_)
        return;
    // Marked as seen when the hint appears, not when it hides. firstPlay_ keeps the earlier
    // answer, so the ground hint still comes later in this play.
    store.setInt(key, 1);
    show(kFlightHint);
}

void ControlsHint::show(const char* hint) {
    if (ew::ui::Text* t = text.get())
        t->text = hint;
    if (ew::Object* p = panel.get())
        p->setActive(true);
    // Unscaled time keeps the nine seconds real when game time slows or stops. A second call
    // replaces the old deadline, so the ground hint gets its full time.
    hideAt_ = time().unscaledTime + kShowSeconds;
}

void ControlsHint::moveDown() {
    if (ew::Object* p = panel.get()) {
        if (auto* rect = p->getComponent<ew::ui::UIRect>()) {
            // Both anchors sit at the bottom centre; y = 1 is the bottom edge, so the offset of
            // -42 lifts the panel.
            rect->anchorMin = rect->anchorMax = {0.5f, 1};
            rect->anchoredPosition = kGroundPlace;
            rect->sizeDelta = kGroundSize;
        }
    }
    if (ew::ui::Text* t = text.get()) {
        t->fontSize = kGroundFontSize;
        if (auto* rect = t->object().getComponent<ew::ui::UIRect>())
            rect->sizeDelta = kGroundSize;
    }
}

void ControlsHint::update() {
    if (!firstPlay_)
        return;
    if (!groundShown_ && GameConstants::levelPart == 1) {
        groundShown_ = true;
        moveDown();
        show(kGroundHint);
    }
    ew::Object* p = panel.get();
    if (p != nullptr && p->activeSelf() && time().unscaledTime >= hideAt_)
        p->setActive(false);
}

}  // namespace game
