/*
 * Generates the car and the props of the driving levels out of simple shapes. A builder merges the
 * shapes that stay rigid together into one mesh and passes it to draw, which attaches a renderer
 * with one of two shared materials, lit or unlit. Anything that must switch or turn by itself,
 * such as a lamp, a wheel or a set of blades, gets its own node and mesh, because shapes merged
 * into a mesh can no longer move apart.
 */
#include "scenes/models/CarModels.h"

#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/models/ModelKit.h"
#include "scenes/models/Palette.h"

namespace game::models {

namespace {

using ew::Color;
using ew::Vec3;
namespace pal = palette;

constexpr Color kGlass{0.12f, 0.16f, 0.22f, 1};
constexpr Color kTyre{0.16f, 0.16f, 0.17f, 1};
constexpr Color kRim{0.72f, 0.74f, 0.78f, 1};
constexpr Color kTrim{0.15f, 0.15f, 0.16f, 1};
constexpr Color kLampHousing{0.35f, 0.05f, 0.05f, 1};
constexpr Color kHeadLens{0.95f, 0.95f, 0.85f, 1};

// Created on the first call and shared from then on. The colours come from the vertices, so
// tinting this material for one model would tint the others too.
const ew::MaterialPtr& litMaterial() {
    static const ew::MaterialPtr m =
        std::make_shared<ew::Material>(ew::ShaderKind::Lit, Color::white());
    return m;
}

const ew::MaterialPtr& glowMaterial() {
    static const ew::MaterialPtr m =
        std::make_shared<ew::Material>(ew::ShaderKind::Unlit, Color::white());
    return m;
}

// Takes the mesh by value and moves it into shared ownership, so the geometry has to be complete
// before the call. The renderer is returned so that the caller can still set options such as
// castShadows.
ew::MeshRenderer& draw(ew::Object& o, ew::Mesh mesh, const ew::MaterialPtr& material) {
    auto& r = o.addComponent<ew::MeshRenderer>(ew::share(std::move(mesh)), material);
    return r;
}

ew::Object& lamp(ew::Object& car, const char* name, Vec3 at, Vec3 size, Color color) {
    ew::Object& o = kit::node(car, name, at);
    ew::Mesh m;
    // The block is centred on the node's own origin, and the node's position alone places the lamp
    // on the car.
    kit::block(m, {}, size, color);
    draw(o, std::move(m), glowMaterial());
    o.setActive(false);
    return o;
}

}  // namespace

// Works around the centre of the body box, with z forward. Heights are fixed offsets from the
// bottom, so a larger size.y lowers the whole shell instead of stretching it, while width and
// length do scale the parts.
CarParts buildCarBody(ew::Object& car, const CarLook& look) {
    CarParts parts;
    // The shell is narrower than the box: a width of 1.8 gives 1.656, leaving 0.072 free on each
    // side, of which the side strips use 0.02.
    const float w = look.size.x * 0.92f, h = look.size.y, l = look.size.z;
    const float hl = l * 0.5f, bottom = -h * 0.5f;
    const Color paint = look.paint;
    const Color dark{paint.r * 0.55f, paint.g * 0.55f, paint.b * 0.55f, 1};
    ew::Mesh m;
    // Lower body: bumpers, a sloping nose and tail.
    kit::profile(m,
                 {{-hl, bottom + 0.16f},
                  {hl, bottom + 0.16f},
                  {hl + 0.04f, bottom + 0.38f},
                  {hl - 0.35f, bottom + 0.58f},
                  {-hl + 0.3f, bottom + 0.62f},
                  {-hl - 0.02f, bottom + 0.42f}},
                 w, paint);
    // Cabin: glass all round under a painted roof.
    const float cabinBase = bottom + 0.58f;
    // Points are length and height, extruded across the width. At the default length the base runs
    // from z -1.30 to 0.88 and the top from -1.155 to 0.25, which slopes the front glass more than
    // the rear.
    kit::profile(m,
                 {{-hl * 0.62f, cabinBase},
                  {hl * 0.42f, cabinBase},
                  {hl * 0.12f, cabinBase + 0.5f},
                  {-hl * 0.55f, cabinBase + 0.5f}},
                 w * 0.86f, kGlass);
    // The roof slab starts 0.01 below the top of the glass, so no gap shows between them.
    kit::block(m, {0, cabinBase + 0.52f, -hl * 0.22f}, {w * 0.84f, 0.06f, hl * 0.68f}, paint);
    // Sills, bumpers and a stripe.
    kit::block(m, {0, bottom + 0.2f, 0}, {w * 0.9f, 0.1f, l * 0.5f}, kTrim);
    kit::block(m, {0, bottom + 0.2f, hl + 0.02f}, {w * 0.96f, 0.16f, 0.1f}, kTrim);
    kit::block(m, {0, bottom + 0.2f, -hl - 0.01f}, {w * 0.96f, 0.16f, 0.1f}, kTrim);
    kit::block(m, {0, bottom + 0.6f, hl * 0.35f}, {0.3f, 0.02f, hl * 0.9f}, Color::white());
    // Wheel arches, grille, lamp housings and lenses.
    kit::block(m, {0, bottom + 0.3f, hl - 0.01f}, {w * 0.4f, 0.14f, 0.06f}, kTrim);
    // Multiplying x by the side mirrors each shape, so left and right can't drift apart.
    for (float side : {-1.0f, 1.0f}) {
        kit::block(m, {side * w * 0.33f, bottom + 0.42f, hl + 0.005f}, {0.36f, 0.12f, 0.06f},
                   kHeadLens);
        kit::block(m, {side * w * 0.34f, bottom + 0.44f, -hl - 0.005f}, {0.34f, 0.14f, 0.05f},
                   kLampHousing);
        kit::block(m, {side * (w * 0.5f + 0.01f), bottom + 0.4f, hl * 0.1f}, {0.02f, 0.05f, 0.6f},
                   dark);
    }
    kit::block(m, {w * 0.28f, bottom + 0.12f, -hl - 0.05f}, {0.1f, 0.1f, 0.2f}, kTrim);  // pipe
    parts.body = &kit::node(car, "Body");
    // The mesh is moved away here, so any shape of the fixed shell has to be added above this
    // line.
    draw(*parts.body, std::move(m), litMaterial()).castShadows = true;

    // Lamps that switch.
    parts.headLights = &kit::node(car, "HeadLights");
    for (float side : {-1.0f, 1.0f}) {
        ew::Object& beam = kit::node(*parts.headLights, side < 0 ? "Left" : "Right",
                                     {side * w * 0.33f, bottom + 0.42f, hl + 0.04f});
        ew::Mesh lens;
        // Slightly larger than the pale lens in the shell and standing 0.025 further out, so it
        // covers that lens when switched on.
        kit::block(lens, {}, {0.38f, 0.14f, 0.04f}, Color{1, 1, 0.85f, 1});
        draw(beam, std::move(lens), glowMaterial());
    }
    // Both beams hang under one node, so a single switch works the pair.
    parts.headLights->setActive(false);
    // Smaller than the dark housing it sits on and 0.015 proud of it, so the housing frames the
    // lit lamp and is what remains when the lamp is off.
    parts.rearLeft = &lamp(car, "RearLeft", {-w * 0.34f, bottom + 0.44f, -hl - 0.03f},
                           {0.3f, 0.1f, 0.03f}, Color{1, 0.1f, 0.08f, 1});
    parts.rearRight = &lamp(car, "RearRight", {w * 0.34f, bottom + 0.44f, -hl - 0.03f},
                            {0.3f, 0.1f, 0.03f}, Color{1, 0.1f, 0.08f, 1});
    parts.reverseLeft = &lamp(car, "ReverseLeft", {-w * 0.18f, bottom + 0.44f, -hl - 0.03f},
                              {0.1f, 0.1f, 0.03f}, Color::white());
    parts.reverseRight = &lamp(car, "ReverseRight", {w * 0.18f, bottom + 0.44f, -hl - 0.03f},
                               {0.1f, 0.1f, 0.03f}, Color::white());
    // Placed at the rear end of the pipe, which is centred at -hl - 0.05 and 0.2 long. The half
    // turn about y points the node's z backwards.
    parts.exhaust =
        &kit::node(car, "Exhaust", {w * 0.28f, bottom + 0.12f, -hl - 0.15f}, {0, 180, 0});
    return parts;
}

ew::Object& buildWheel(ew::Object& parent, const char* name, float radius, bool left) {
    ew::Object& o = kit::node(parent, name);
    ew::Mesh m;
    const float width = radius * 0.75f;
    // The cylinder stands along y, so a quarter turn about z lays its axle along x.
    m.append(ew::Mesh::cylinder(radius, width, 18, kTyre), kit::trs({}, {0, 0, 90}));
    // The rim belongs on the outer face: a left wheel has it at negative x, a right wheel at
    // positive x. A radius of 0.4 gives a width of 0.3 and an offset of 0.15.
    const float out = (left ? -1.0f : 1.0f) * width * 0.5f;
    m.append(ew::Mesh::cylinder(radius * 0.62f, 0.04f, 14, kRim),
             kit::trs({out, 0, 0}, {0, 0, 90}));
    // Spokes, so the turning shows.
    for (int i = 0; i < 3; ++i) {
        // Each bar runs through the centre, so three of them at 0, 60 and 120 degrees look like
        // six spokes.
        kit::block(m, {out * 1.05f, 0, 0}, {0.03f, radius * 1.1f, 0.08f}, kTrim,
                   {static_cast<float>(i) * 60.0f, 0, 0});
    }
    draw(o, std::move(m), litMaterial());
    return o;
}

ew::Object& buildCrate(ew::Object& parent) {
    ew::Object& o = kit::node(parent, "CrateModel");
    ew::Mesh m;
    kit::block(m, {}, {1.2f, 1.2f, 1.2f}, pal::kWood);
    for (float s : {-1.0f, 1.0f}) {
        // Four sign pairs with one beam along each axis make the twelve edges. The beams reach
        // 0.63 from the centre against the box's 0.6, so they stand out from its faces.
        for (float t : {-1.0f, 1.0f}) {
            kit::block(m, {s * 0.58f, 0, t * 0.58f}, {0.1f, 1.24f, 0.1f}, pal::kWoodDark);
            kit::block(m, {s * 0.58f, t * 0.58f, 0}, {0.1f, 0.1f, 1.24f}, pal::kWoodDark);
            kit::block(m, {0, s * 0.58f, t * 0.58f}, {1.24f, 0.1f, 0.1f}, pal::kWoodDark);
        }
        // Diagonal braces for the four upright faces; at 45 degrees a length of 1.5 covers about
        // 1.06 each way and stays within the 1.2 face.
        kit::block(m, {s * 0.61f, 0, 0}, {0.04f, 1.5f, 0.12f}, pal::kWoodDark, {45, 0, 0});
        kit::block(m, {0, 0, s * 0.61f}, {0.12f, 1.5f, 0.04f}, pal::kWoodDark, {0, 0, 45});
    }
    draw(o, std::move(m), litMaterial()).castShadows = true;
    return o;
}

ew::Object& buildFuelCan(ew::Object& parent) {
    ew::Object& o = kit::node(parent, "FuelCan");
    ew::Mesh m;
    const Color red{0.86f, 0.12f, 0.08f, 1};
    kit::block(m, {}, {0.7f, 0.9f, 0.32f}, red);
    kit::block(m, {0, 0.5f, -0.05f}, {0.44f, 0.1f, 0.1f}, pal::kIron);
    kit::rod(m, {0.22f, 0.42f, 0.05f}, {0.32f, 0.62f, 0.05f}, 0.06f, pal::kBrass);
    kit::block(m, {0, 0, 0.165f}, {0.5f, 0.6f, 0.02f}, Color{0.98f, 0.82f, 0.2f, 1}, {0, 0, 45});
    // Unlit, unlike the crate, so the can shows its full colours in any light.
    draw(o, std::move(m), glowMaterial());
    return o;
}

ew::Object& buildFinishArch(ew::Object& parent, float width) {
    ew::Object& o = kit::node(parent, "FinishArch");
    ew::Mesh m;
    // The posts stand 0.6 outside each edge of the given width: a width of 8 puts them at 4.6
    // either side.
    const float half = width * 0.5f + 0.6f;
    for (float s : {-1.0f, 1.0f})
        kit::rod(m, {s * half, 0, 0}, {s * half, 5.2f, 0}, 0.18f, pal::kSteel, 10);
    // A chequered banner.
    const int squares = 16;
    // The squares divide the span exactly, 9.2 / 16 = 0.575 for a width of 8, and the same size
    // sets the row height.
    const float sq = (2 * half) / static_cast<float>(squares);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < squares; ++i) {
            // Adding the row shifts the pattern by one square, so black meets white vertically as
            // well.
            const bool black = (i + row) % 2 == 0;
            kit::block(m,
                       {-half + sq * (static_cast<float>(i) + 0.5f),
                        4.4f + static_cast<float>(row) * sq, 0},
                       {sq, sq, 0.1f}, black ? Color{0.05f, 0.05f, 0.05f, 1} : Color::white());
        }
    }
    draw(o, std::move(m), litMaterial());
    return o;
}

ew::Object& buildWayMarker(ew::Object& parent) {
    ew::Mesh m;
    kit::spike(m, {0, 0, 0}, {0, 1.2f, 0}, 0.3f, Color{1, 0.55f, 0.1f, 1}, 8);
    // The renderer goes on the parent itself, with no node in between, so the returned object is
    // the one passed in.
    draw(parent, std::move(m), glowMaterial());
    return parent;
}

ew::Object& buildFan(ew::Object& parent, bool side, float size) {
    ew::Mesh mast;
    ew::Mesh blades;
    ew::Object* hub = nullptr;
    if (side) {
        // A windmill: a tapering tower, the hub on its face, four sails turning about x.
        kit::spike(mast, {0, 0, 0}, {0, 9 * size, 0}, 1.6f * size, pal::kPlaster, 8);
        kit::block(mast, {0, 8.2f * size, 0}, {1.6f * size, 1.6f * size, 1.6f * size},
                   pal::kRoofRed);
        // The hub stands 0.15 * size clear of the cap's face. The sails are modelled around the
        // hub's origin, so turning this node spins them in place.
        hub = &kit::node(parent, "Blades", {0.95f * size, 8.2f * size, 0});
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * 90.0f;
            ew::Mesh sail;
            kit::block(sail, {0, 2.6f * size, 0.3f * size}, {0.08f, 5 * size, 0.9f * size},
                       pal::kFeather);
            kit::block(sail, {0, 2.6f * size, 0}, {0.12f, 5.2f * size, 0.12f}, pal::kWoodDark);
            blades.append(sail, kit::trs({}, {a, 0, 0}));
        }
    } else {
        // A rotor on a lattice mast, turning about y.
        kit::rod(mast, {0, 0, 0}, {0, 6 * size, 0}, 0.2f * size, pal::kSteel, 8);
        kit::block(mast, {0, 6 * size, 0}, {0.8f * size, 0.5f * size, 0.8f * size}, pal::kIron);
        hub = &kit::node(parent, "Rotor", {0, 6.4f * size, 0});
        for (int i = 0; i < 3; ++i) {
            ew::Mesh blade;
            // The blade starts at the hub and reaches 3.6 * size outwards; turns of 0, 120 and 240
            // degrees then spread the three evenly.
            kit::block(blade, {0, 0, 1.8f * size}, {0.5f * size, 0.06f, 3.6f * size},
                       pal::kEnemyAccent);
            blades.append(blade, kit::trs({}, {0, static_cast<float>(i) * 120.0f, 0}));
        }
    }
    draw(parent, std::move(mast), litMaterial());
    draw(*hub, std::move(blades), litMaterial());
    return *hub;
}

}  // namespace game::models
