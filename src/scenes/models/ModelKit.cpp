/*
 * Supplies the model builders with cached materials, mesh-building helpers and shortcuts for
 * creating drawn child objects. Builders append primitives to one mesh with the shape helpers,
 * then hang it below a parent with part() or draw(), which also collect the renderer in the
 * caller's list. Materials live in function-level statics and are handed out shared, so a change
 * to one shows on every model that uses it. The counting functions walk a finished object tree and
 * change nothing.
 */
#include "scenes/models/ModelKit.h"

#include <array>
#include <utility>

#include "platform/core/Engine.h"
#include "scenes/models/Palette.h"

namespace game::models {

namespace {

// Builds a new material on each call; sharing comes from sharedMaterial(), which calls this once
// per surface and keeps the result.
ew::MaterialPtr makeSurface(Surface surface) {
    using ew::BlendMode;
    using ew::Color;
    using ew::ShaderKind;
    auto lit = [](const char* name) {
        auto m = ew::makeMaterial(ShaderKind::Lit, Color::white());
        m->name = name;
        // The rim starts black, so it adds no glow until something sets the colour.
        m->setColor(ew::props::kRimColor, Color::black());
        return m;
    };
    switch (surface) {
        case Surface::Dragon:
            return lit("Dragon");
        case Surface::Archer:
            return lit("Archer");
        case Surface::Tower:
            return lit("ShootingBuilding");
        case Surface::Machine:
            return lit("MechanicalShooter");
        case Surface::Fort:
            return lit("EnemyBuilding");
        case Surface::Wall:
            return lit("Wall");
        case Surface::Cart:
            return lit("RampCart");
        case Surface::Mine:
            return lit("Mine");
        case Surface::MineLightOn: {
            auto m = ew::makeMaterial(ShaderKind::Unlit, palette::kMineLightOn);
            m->name = "MineLightOn";
            return m;
        }
        case Surface::MineLightOff: {
            auto m = ew::makeMaterial(ShaderKind::Unlit, palette::kMineLightOff);
            m->name = "MineLightOff";
            return m;
        }
        case Surface::Arrow:
            return lit("Arrow");
        case Surface::Shell:
            return lit("Shell");
        case Surface::FireballCore: {
            // Unlit, so the fire keeps its brightness in shade as well as in sun.
            auto m = ew::makeMaterial(ShaderKind::Unlit, Color::white());
            m->name = "FireballCore";
            return m;
        }
        case Surface::FireballGlow: {
            auto m = ew::makeMaterial(ShaderKind::Unlit, Color::white());
            m->name = "FireballGlow";
            // Blending is what lets the core show through this outer shell.
            m->setBlend(BlendMode::Alpha);
            return m;
        }
        case Surface::Coin: {
            auto m = lit("Coin");
            // A little light of its own so coins shine on shaded slopes too.
            m->setColor(ew::props::kEmissionColor, Color{0.22f, 0.16f, 0.02f});
            return m;
        }
        case Surface::Gem: {
            auto m = lit("Gem");
            m->setColor(ew::props::kEmissionColor, palette::kGemGlow);
            return m;
        }
        case Surface::Props:
            return lit("Props");
        case Surface::Water: {
            auto m = ew::makeMaterial(ShaderKind::Lit, Color::white());
            m->name = "Water";
            m->setBlend(BlendMode::Alpha);
            return m;
        }
        // Count is the number of surfaces, not a surface. The case leaves the switch for the plain
        // material below, so every path returns one.
        case Surface::Count:
            break;
    }
    return lit("Model");
}

// Adds to the totals without resetting them, so the caller starts both at zero. A renderer without
// a mesh still counts as a renderer but adds no triangles, and a mesh shared by several renderers
// counts once for each.
void countBelow(const ew::Object& o, std::size_t& triangles, std::size_t& renderers) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        if (auto* r = dynamic_cast<const ew::MeshRenderer*>(&o.componentAt(i))) {
            ++renderers;
            if (r->mesh())
                triangles += r->mesh()->triangleCount();
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i)
        countBelow(o.child(i), triangles, renderers);
}

}  // namespace

const ew::MaterialPtr& sharedMaterial(Surface surface) {
    // The first call builds the materials of all surfaces, whichever one is asked for; later calls
    // only index the table.
    static const auto table = [] {
        std::array<ew::MaterialPtr, static_cast<std::size_t>(Surface::Count)> t;
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = makeSurface(static_cast<Surface>(i));
        return t;
    }();
    const auto i = static_cast<std::size_t>(surface);
    // A value outside the table, Count included, falls back to entry 0, the dragon's material.
    return table[i < table.size() ? i : 0];
}

// White shares the plain dragon's entry, so it never gets a second material. Other tints are
// matched by exact colour in a linear search, and each new one adds an entry that stays for the
// life of the process; this suits a handful of fixed tints, not a colour that changes every frame.
const ew::MaterialPtr& dragonMaterial(ew::Color tint) {
    if (tint == ew::Color::white())
        return sharedMaterial(Surface::Dragon);
    static std::vector<std::pair<ew::Color, ew::MaterialPtr>> tinted;
    for (const auto& [c, m] : tinted) {
        if (c == tint)
            return m;
    }
    auto m = ew::makeMaterial(ew::ShaderKind::Lit, tint);
    m->name = "Dragon";
    m->setColor(ew::props::kRimColor, ew::Color::black());
    tinted.emplace_back(tint, std::move(m));
    return tinted.back().second;
}

std::size_t triangleCount(const ew::Object& root) {
    std::size_t triangles = 0, renderers = 0;
    countBelow(root, triangles, renderers);
    return triangles;
}

std::size_t rendererCount(const ew::Object& root) {
    std::size_t triangles = 0, renderers = 0;
    countBelow(root, triangles, renderers);
    return renderers;
}

namespace kit {

ew::Mat4 trs(ew::Vec3 position, ew::Vec3 eulerDeg, ew::Vec3 scale) {
    return ew::Mat4::trs(position, ew::Quat::euler(eulerDeg), scale);
}

namespace {

// Pose that stands a Y-axis primitive on the segment a..b.
ew::Mat4 along(ew::Vec3 a, ew::Vec3 b) {
    // Only the direction of d goes into the pose. Its length is left to the mesh, which the
    // callers build to fit, so the scale stays at one. For a = (0, 0, 0) and b = (0, 2, 0) the
    // primitive is centred at (0, 1, 0) and not turned.
    const ew::Vec3 d = b - a;
    return ew::Mat4::trs((a + b) * 0.5f, ew::Quat::fromToRotation(ew::Vec3::up(), d),
                         ew::Vec3::one());
}

}  // namespace

void limb(ew::Mesh& into, ew::Vec3 a, ew::Vec3 b, float radius, ew::Color color, int segments,
          int rings) {
    const float len = (b - a).length();
    // The capsule's height includes its caps, so the radius is added at both ends: a 1 m segment
    // with radius 0.1 needs a height of 1.2.
    into.append(ew::Mesh::capsule(radius, len + 2 * radius, segments, rings, color), along(a, b));
}

void rod(ew::Mesh& into, ew::Vec3 a, ew::Vec3 b, float radius, ew::Color color, int segments) {
    // No extra length here, unlike limb(): the flat ends lie exactly on a and b.
    into.append(ew::Mesh::cylinder(radius, (b - a).length(), segments, color), along(a, b));
}

void spike(ew::Mesh& into, ew::Vec3 base, ew::Vec3 tip, float radius, ew::Color color,
           int segments) {
    // The order of the points matters, as the apex goes to the second one; swapping them turns the
    // spike round.
    into.append(ew::Mesh::cone(radius, (tip - base).length(), segments, color), along(base, tip));
}

void block(ew::Mesh& into, ew::Vec3 center, ew::Vec3 size, ew::Color color, ew::Vec3 eulerDeg) {
    // The turn comes before the move, so the box rotates about its own centre and stays at the
    // given place.
    into.append(ew::Mesh::box(size, color), trs(center, eulerDeg));
}

// The offset is applied after the quarter turn and so is in model axes: x shifts the shape
// sideways, z forward. An outline point (0.5, 0.2) ends up at z = 0.5, y = 0.2 before the offset.
void profile(ew::Mesh& into, std::initializer_list<ew::Vec2> outline, float width, ew::Color color,
             ew::Vec3 offset) {
    const std::vector<ew::Vec2> points(outline);
    // The prism's outline lies in XY; a quarter turn about Y takes its x to +Z and its depth
    // across X.
    into.append(ew::Mesh::prism(points, width, color), trs(offset, {0, -90, 0}));
}

ew::Object& node(ew::Object& parent, std::string name, ew::Vec3 position, ew::Vec3 eulerDeg) {
    ew::Object& o = parent.engine().createObject(std::move(name), &parent);
    o.transform().setLocalPosition(position);
    // A zero angle skips the conversion and leaves the new object's rotation as created.
    if (eulerDeg != ew::Vec3{})
        o.transform().setLocalRotation(ew::Quat::euler(eulerDeg));
    return o;
}

ew::MeshRenderer& draw(ew::Object& object, const ew::MeshPtr& mesh, const ew::MaterialPtr& material,
                       std::vector<ew::MeshRenderer*>& list) {
    auto& r = object.addComponent<ew::MeshRenderer>(mesh, material);
    // The list only borrows the renderer; the component belongs to the object.
    list.push_back(&r);
    return r;
}

ew::MeshRenderer& part(ew::Object& parent, std::string name, ew::Vec3 position,
                       const ew::MeshPtr& mesh, const ew::MaterialPtr& material,
                       std::vector<ew::MeshRenderer*>& list, ew::Vec3 eulerDeg) {
    // node() sets the pose before draw() adds the renderer, so the part is already in place when a
    // builder registers it with the animator.
    return draw(node(parent, std::move(name), position, eulerDeg), mesh, material, list);
}

}  // namespace kit

}  // namespace game::models
