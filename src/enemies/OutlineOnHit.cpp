/*
 * Runs one glow at a time as a routine that waits, tints the rims until GlowTime runs out, holds
 * briefly and blackens them. ShowingOutline covers the whole run, so a hit during a glow neither
 * restarts nor extends it, and onDisable reads it to see whether there is a glow to cancel.
 */
#include "enemies/OutlineOnHit.h"

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void OutlineOnHit::ShowOutLine() {
    if (ShowingOutline)
        return;
    GlowTime = GlowDuration;
    glow_ = startRoutine(LerpOutline());
}

ew::Routine OutlineOnHit::LerpOutline() {
    ShowingOutline = true;
    co_await ew::waitGameSeconds(waitBeforeStart);
    while (GlowTime > 0) {
        for (const ew::Ref<ew::MeshRenderer>& part : bodyparts) {
            const float f = time().deltaTime();
            if (part && part->sharedMaterial()) {
                part->sharedMaterial()->setColor(ew::props::kRimColor,
                                                 ew::Color(1 - f, 1 - f, 1 - f, 1));
            }
            // Yielding after each part makes the parts light up one after another, not in one
            // frame.
            co_await ew::endOfFrame();
        }
        co_await ew::endOfFrame();
        GlowTime -= time().deltaTime();
    }
    co_await ew::waitGameSeconds(0.2);
    ResetMaterial();
    ShowingOutline = false;
    co_await ew::nextFrame();
}

void OutlineOnHit::ResetMaterial() {
    for (const ew::Ref<ew::MeshRenderer>& part : bodyparts) {
        if (part && part->sharedMaterial()) {
            part->sharedMaterial()->setColor(ew::props::kRimColor, ew::Color::black());
        }
    }
}

void OutlineOnHit::onDisable() {
    if (!ShowingOutline)
        return;
    // Stopped before the reset, so the routine cannot tint the rims again afterwards.
    stopRoutine(glow_);
    ResetMaterial();
    ShowingOutline = false;
}

}  // namespace game
