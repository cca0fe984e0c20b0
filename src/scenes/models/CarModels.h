#pragma once
// The driving mode's models: the car (body, cabin, wheels, lamps) and the props of the driving
// levels (crates, fuel cans, fans, the finish arch, way markers). Painted with vertex colours
// on shared white materials; lamps are unlit so they glow.
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Vec.h"

namespace ew {
class MeshRenderer;
}

namespace game::models {

struct CarLook {
    ew::Color paint{0.8f, 0.1f, 0.1f, 1};
    ew::Vec3 size{1.8f, 0.7f, 4.2f};  // the body box the model fills
};

struct CarParts {
    ew::Object* body = nullptr;  // the painted shell
    ew::Object* headLights = nullptr;
    ew::Object* rearLeft = nullptr;
    ew::Object* rearRight = nullptr;
    ew::Object* reverseLeft = nullptr;
    ew::Object* reverseRight = nullptr;
    ew::Object* exhaust = nullptr;  // at the tail pipe, facing backwards
};

// The car's shell and lamps under `car`, centred on the body box. The switchable lamps start
// switched off.
CarParts buildCarBody(ew::Object& car, const CarLook& look);
// A wheel of the given radius whose axle runs along x, under `parent`.
ew::Object& buildWheel(ew::Object& parent, const char* name, float radius, bool left);

ew::Object& buildCrate(ew::Object& parent);    // 1.2 m wooden crate, origin at its centre
ew::Object& buildFuelCan(ew::Object& parent);  // a red fuel can, origin at its centre
ew::Object& buildFinishArch(ew::Object& parent, float width);  // across +X, feet at y 0
ew::Object& buildWayMarker(ew::Object& parent);                // a small cone
// A windmill (side: blades turn about x) or a rotor on a mast (top: about y). Returns the
// turning part; the mast stands at the parent's origin.
ew::Object& buildFan(ew::Object& parent, bool side, float size);

}  // namespace game::models
