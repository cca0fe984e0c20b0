#include "enemies/DissolveOnDeath.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void DissolveOnDeath::start() {
    // The editor's slider ranges; outside them (0 or below above all) the dissolve never ends
    // and the dead enemy would stay for good. NaN becomes the low end too.
    SmoothingFactor =
        SmoothingFactor >= kSmoothingMin ? std::min(SmoothingFactor, kSmoothingMax) : kSmoothingMin;
    DesolveTime =
        DesolveTime >= kDesolveTimeMin ? std::min(DesolveTime, kDesolveTimeMax) : kDesolveTimeMin;
    SliceVal = 1 / SmoothingFactor;
    wait = DesolveTime / SmoothingFactor;
    std::vector<ew::MeshRenderer*> found;
    object().getComponentsInChildren<ew::MeshRenderer>(found, false);
    bodyparts_.clear();
    for (ew::MeshRenderer* r : found) {
        if (r->isActiveAndEnabled())
            bodyparts_.emplace_back(r);
    }
}

void DissolveOnDeath::DisolveOnDeath() {
    startRoutine(DesolveBodyParts());
}

ew::Routine DissolveOnDeath::DesolveBodyParts() {
    co_await ew::waitGameSeconds(waitBeforeStart);
    float s = SliceVal;
    bool copied = false;
    while (DesolveTime > 0) {
        if (!copied && disolveMaterial) {
            copied = true;
            // First step: each part gets its own copy, carrying the part's texture.
            copies_.resize(bodyparts_.size());
            for (std::size_t i = 0; i < bodyparts_.size(); ++i) {
                ew::MeshRenderer* part = bodyparts_[i].get();
                if (part == nullptr)
                    continue;
                if (const ew::MaterialPtr& current = part->sharedMaterial()) {
                    disolveMaterial->setMainTexture(current->mainTexture());
                }
                part->setMaterial(*disolveMaterial);
                copies_[i] = part->materialPtr();
            }
        }
        for (const ew::MaterialPtr& copy : copies_) {
            if (copy)
                copy->setFloat(ew::props::kSliceAmount, s);
        }
        co_await ew::waitGameSeconds(wait);
        s += SliceVal;
        DesolveTime -= wait;
    }
    copies_.clear();
    object().setActive(false);
}

void DissolveOnDeath::DestroyThis() {
    engine().destroy(object(), 0.1f);
}

}  // namespace game
