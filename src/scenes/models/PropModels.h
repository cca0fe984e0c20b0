#pragma once
// The level's scenery: trees, pines, rocks, houses, huts, towers, fences, bushes and water.
//
// Each prop is one child ("Prop") with one renderer: a mesh made once per kind and variant,
// all props sharing one material, so a forest costs one draw call per tree and no building.
// Origins sit on the ground at the prop's foot; houses face +Z. Variants pick among a few
// shapes (any int; it wraps), so placing code can vary them by position.
#include <string>

#include "platform/core/Object.h"
#include "platform/math/Vec.h"

namespace ew {
class MeshRenderer;
}

namespace game::models {

struct PropModel {
    ew::Object* root = nullptr;
    ew::MeshRenderer* renderer = nullptr;
};

inline constexpr int kPropVariants = 3;

PropModel buildTree(ew::Object& parent, int variant = 0);  // round-crowned, about 3.2 m tall
PropModel buildPine(ew::Object& parent, int variant = 0);  // about 3.6 m tall
PropModel buildRock(ew::Object& parent, int variant = 0);  // about 1 m across
PropModel buildBush(ew::Object& parent, int variant = 0);  // about 1.4 m across
PropModel buildHouse(ew::Object& parent);  // plastered, timber corners, red roof, 3 x 2.4 m
PropModel buildHut(ew::Object& parent);    // round wooden hut with a thatched cone roof
PropModel buildTower(ew::Object& parent);  // a round stone watchtower with a slate roof
// Posts and two rails along +X from the origin; the segments share one mesh.
PropModel buildFence(ew::Object& parent, float length = 4);
// A prop of a decor kind ("tree", "pine", "rock", "bush", "house", "hut", "tower", "fence") on
// a child of parent named after the kind, at a pose; the child stays empty for another kind.
ew::Object& placeProp(ew::Object& parent, const std::string& kind, ew::Vec3 position, float yawDeg,
                      float scale, int variant);
// A see-through water sheet of size (x, z) at the parent's height.
PropModel buildWater(ew::Object& parent, ew::Vec2 size);

}  // namespace game::models
