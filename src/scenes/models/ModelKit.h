#pragma once
// What the model builders share: the shared materials, small helpers for putting meshes
// together, and triangle counts for budgets.
//
// Every model is painted with vertex colours from Palette.h, so one white material draws a
// whole model and a model costs one draw call per moving or loose part. Each kind of model has
// its own shared material: the hit glow, which sets "_RimColor" on shared materials, lights
// every model of that kind together and no other.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace game::models {

enum class Surface : std::uint8_t {
    Dragon,
    Archer,
    Tower,  // the shooting building
    Machine,
    Fort,  // the enemy building
    Wall,
    Cart,
    Mine,
    MineLightOn,
    MineLightOff,
    Arrow,
    Shell,
    FireballCore,
    FireballGlow,  // see-through shell around the core
    Coin,
    Gem,
    Props,
    Water,
    Count,
};

// The process-wide material of a surface, made on first use.
const ew::MaterialPtr& sharedMaterial(Surface surface);
// The dragon's material for a tint (white is the plain dragon); one per distinct tint.
const ew::MaterialPtr& dragonMaterial(ew::Color tint);

// Triangles and renderers at root and below, active or not.
std::size_t triangleCount(const ew::Object& root);
std::size_t rendererCount(const ew::Object& root);

namespace kit {

// Scale, then rotate (Euler degrees as Quat::euler), then translate.
ew::Mat4 trs(ew::Vec3 position, ew::Vec3 eulerDeg = {}, ew::Vec3 scale = ew::Vec3::one());

// A capsule of radius r from a to b (the caps reach past both ends by r).
void limb(ew::Mesh& into, ew::Vec3 a, ew::Vec3 b, float radius, ew::Color color, int segments = 6,
          int rings = 2);
// A cylinder of radius r whose axis runs from a to b.
void rod(ew::Mesh& into, ew::Vec3 a, ew::Vec3 b, float radius, ew::Color color, int segments = 6);
// A cone with its base centred on base and its apex at tip.
void spike(ew::Mesh& into, ew::Vec3 base, ew::Vec3 tip, float radius, ew::Color color,
           int segments = 4);
// An axis-aligned box given by its centre and size, turned by eulerDeg.
void block(ew::Mesh& into, ew::Vec3 center, ew::Vec3 size, ew::Color color, ew::Vec3 eulerDeg = {});
// A convex side outline (u forward along +Z, v up along +Y) extruded sideways by width,
// centred on x = offsetX: snouts, jaws, wedges, roofs seen from the side.
void profile(ew::Mesh& into, std::initializer_list<ew::Vec2> outline, float width, ew::Color color,
             ew::Vec3 offset = {});

// An empty child at a local pose.
ew::Object& node(ew::Object& parent, std::string name, ew::Vec3 position = {},
                 ew::Vec3 eulerDeg = {});
// A child drawing mesh with material; the renderer is also appended to list.
ew::MeshRenderer& part(ew::Object& parent, std::string name, ew::Vec3 position,
                       const ew::MeshPtr& mesh, const ew::MaterialPtr& material,
                       std::vector<ew::MeshRenderer*>& list, ew::Vec3 eulerDeg = {});
// The same, drawn on an existing object.
ew::MeshRenderer& draw(ew::Object& object, const ew::MeshPtr& mesh, const ew::MaterialPtr& material,
                       std::vector<ew::MeshRenderer*>& list);

}  // namespace kit

}  // namespace game::models
