#pragma once
// The player's dragon, built from primitives: a red body with a golden belly, a horned head on
// a raised neck, two wide orange-webbed wings, a spade-tipped tail and four legs.
//
// Model space: +Z forward, +Y up, the feet on y = 0. Seen from above the wings make the
// outline; seen from behind (the ground part's follow camera) the folded wings, the tail and
// the horns do.
#include <array>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Color.h"

namespace ew {
class MeshRenderer;
}

namespace game::models {

class ModelAnimator;

struct DragonLook {
    static constexpr float kBaseWingspan = 1.8f;  // m, the size the meshes are made at
    float wingspan = kBaseWingspan;       // m from tip to tip, 1.5..2 (the whole model scales)
    ew::Color tint = ew::Color::white();  // multiplies the palette, e.g. for upgrades
    bool folded = false;  // start with the wings folded and the legs down (the ground part)
};

struct DragonParts {
    ew::Object* root = nullptr;  // "DragonModel": carries the scale and the ModelAnimator
    ew::Object* body = nullptr;
    ew::Object* neck = nullptr;
    ew::Object* head = nullptr;
    ew::Object* jaw = nullptr;
    ew::Object* mouth = nullptr;     // empty, at the snout's tip, facing forward: the fire point
    ew::Object* leftWing = nullptr;  // pivots at the shoulders; the beat rolls them about Z
    ew::Object* rightWing = nullptr;
    ew::Object* leftWingTip = nullptr;  // empty, at each wing's outermost point
    ew::Object* rightWingTip = nullptr;
    std::array<ew::Object*, 3> tail{};  // from the hips out, each a child of the one before
    std::array<ew::Object*, 4> legs{};  // front left, front right, hind left, hind right
    ModelAnimator* animator = nullptr;
    std::vector<ew::MeshRenderer*> bodyRenderers;  // every renderer of the model
};

DragonParts buildDragon(ew::Object& parent, const DragonLook& look = {});

}  // namespace game::models
