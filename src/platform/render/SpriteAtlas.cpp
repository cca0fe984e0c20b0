/*
 * Paints named sprites into the cells of one RGBA image and records where each lies. builtin()
 * joins the engine's definitions with those collected by addSprites and builds the shared atlas
 * once; from then on gBuilt turns new names away. The atlas keeps its definitions, so its pixels
 * can be released after upload and painted again by image(), both under the gPixels lock, while
 * indices and texture coordinates stay valid.
 */
#include "platform/render/SpriteAtlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/math/Mathf.h"
#include "platform/services/Log.h"

namespace ew {

namespace {

using namespace sprite;

// The order here is the sprite index, and "square" must stay first because square() returns 0.
// Painters get a point in -1..1 with y up; distances below zero are inside the shape.
std::vector<Def> definitions() {
    std::vector<Def> d;
    d.push_back({"square", 0, [](P) { return Rgba{1, 1, 1, 1}; }});

    d.push_back({"circle", 0, [](P p) {
                     Rgba c;
                     fill(c, sdCircle(p, 0.95f), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"ring", 0, [](P p) {
                     Rgba c;
                     // A band 0.14 to either side of radius 0.8, so it runs from 0.66 to 0.94.
                     fill(c, std::fabs(len(p) - 0.8f) - 0.14f, 1, 1, 1);
                     return c;
                 }});

    // A unit is 64 px, so the 0.5 corner radius is 32 px and fits, with the small margin, inside
    // the 40 px border.
    d.push_back({"rounded_rect", 40, [](P p) {
                     Rgba c;
                     fill(c, sdBox(p, {0.97f, 0.97f}, 0.5f), 1, 1, 1);
                     return c;
                 }});

    // A border of 63 px leaves only 2 of the 128 px to stretch, so the circle's halves become the
    // round ends.
    d.push_back({"pill", 63, [](P p) {
                     Rgba c;
                     fill(c, sdCircle(p, 0.97f), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"panel", 40, [](P p) {
                     Rgba c;
                     const float box = sdBox(p, {0.97f, 0.97f}, 0.5f);
                     fill(c, box, 0.55f, 0.55f, 0.58f);
                     // Adding to the distance shrinks the shape: white covers all but a grey rim
                     // of 0.09 units, about 6 px.
                     fill(c, box + 0.09f, 1, 1, 1);
                     return c;
                 }});

    d.push_back({"knob", 0, [](P p) {
                     Rgba c;
                     const float r = len(p);
                     fill(c, r - 0.95f, 0.7f, 0.7f, 0.72f);
                     // Brightest at a point up and to the left, falling to 0.75 one unit away and
                     // beyond.
                     const float shade = 1.0f - 0.25f * mathf::clamp01(len(p - P{-0.25f, 0.3f}));
                     fill(c, r - 0.82f, shade, shade, shade);
                     return c;
                 }});

    d.push_back({"star", 0, [](P p) {
                     Rgba c;
                     // Subtracting the offset from the sample point moves the star itself, here
                     // down by 0.06.
                     fill(c, sdPolygon(p - P{0, -0.06f}, starPoints(0.97f, 0.42f)), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"arrow", 0, [](P p) {
                     Rgba c;
                     fill(c, sdArrowRight(p), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"arrow_up", 0, [](P p) {
                     Rgba c;
                     // The sample point is turned, not the shape, so the arrow turns the opposite
                     // way: -90 makes it point up.
                     fill(c, sdArrowRight(rotate(p, -90)), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"arrow_down", 0, [](P p) {
                     Rgba c;
                     fill(c, sdArrowRight(rotate(p, 90)), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"arrow_left", 0, [](P p) {
                     Rgba c;
                     fill(c, sdArrowRight(rotate(p, 180)), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"triangle", 0, [](P p) {
                     Rgba c;
                     fill(c, sdPolygon(p, {{-0.9f, -0.75f}, {0, 0.85f}, {0.9f, -0.75f}}), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"play", 0, [](P p) {
                     Rgba c;
                     fill(c, sdPolygon(p, {{-0.6f, -0.85f}, {-0.6f, 0.85f}, {0.85f, 0}}), 1, 1, 1);
                     return c;
                 }});

    d.push_back({"pause", 0, [](P p) {
                     Rgba c;
                     // The smaller of two distances is the union of both shapes.
                     fill(c,
                          std::min(sdBox(p - P{-0.38f, 0}, {0.2f, 0.78f}, 0.06f),
                                   sdBox(p - P{0.38f, 0}, {0.2f, 0.78f}, 0.06f)),
                          1, 1, 1);
                     return c;
                 }});

    d.push_back({"cross", 0, [](P p) {
                     Rgba c;
                     fill(c,
                          std::min(sdSegment(p, {-0.7f, -0.7f}, {0.7f, 0.7f}, 0.17f),
                                   sdSegment(p, {-0.7f, 0.7f}, {0.7f, -0.7f}, 0.17f)),
                          1, 1, 1);
                     return c;
                 }});

    d.push_back({"check", 0, [](P p) {
                     Rgba c;
                     fill(c,
                          std::min(sdSegment(p, {-0.7f, 0.0f}, {-0.2f, -0.5f}, 0.16f),
                                   sdSegment(p, {-0.2f, -0.5f}, {0.72f, 0.6f}, 0.16f)),
                          1, 1, 1);
                     return c;
                 }});

    d.push_back(
        {"replay", 0, [](P p) {
             Rgba c;
             // The arc runs 280 degrees, past 360 to end at 30; the arrowhead sits over its start
             // at 110.
             const float arc = sdArc(p, 0.62f, 110, 390, 0.14f);
             const float head = sdPolygon(p, {{0.1f, 0.95f}, {-0.5f, 0.58f}, {0.1f, 0.22f}});
             fill(c, std::min(arc, head), 1, 1, 1);
             return c;
         }});
    return d;
}

// A function-local static exists from the first call on, however early sprites are added.
std::vector<Def>& added() {
    static std::vector<Def> defs;
    return defs;
}
// Atomic: the atlas may be made on a start-up thread while sprites are offered again.
std::atomic<bool> gBuilt{false};

}  // namespace

std::vector<sprite::Def> SpriteAtlas::basicSprites() {
    return definitions();
}

void SpriteAtlas::addSprites(std::vector<sprite::Def> defs) {
    std::vector<Def>& list = added();
    for (Def& d : defs) {
        const std::string_view name = d.name;
        // Tested before gBuilt, so offering the same sprites again after the atlas is made stays
        // silent. The list keeps the name pointer, not a copy, so the string must outlive it.
        if (std::any_of(list.begin(), list.end(), [&](const Def& k) { return k.name == name; }))
            continue;  // added already, by an earlier engine of this run
        if (gBuilt) {
            Log::error(std::string("ui: sprite \"") + d.name +
                       "\" added after the atlas was made; it is not drawn");
            continue;
        }
        list.push_back(std::move(d));
    }
}

const SpriteAtlas& SpriteAtlas::builtin() {
    // The static's initialiser runs once, and other threads wait for it. gBuilt is set after the
    // added list is copied but before painting, so a sprite offered during painting is already
    // reported as late.
    static const SpriteAtlas atlas = [] {
        std::vector<Def> defs = definitions();
        defs.insert(defs.end(), added().begin(), added().end());
        gBuilt = true;
        return SpriteAtlas(defs);
    }();
    return atlas;
}

namespace {
std::mutex gPixels;  // the built-in atlas's pixels: released on one thread, redrawn on another
}

const Image& SpriteAtlas::image() const {
    std::lock_guard lock(gPixels);
    // Empty pixels with definitions present mean they were released; a temporary atlas paints the
    // same layout again. An atlas of no sprites has no pixels to restore. The returned reference
    // outlasts the lock, so finish reading before the pixels are released.
    if (image_.rgba.empty() && !defs_.empty())
        image_ = SpriteAtlas(defs_).image_;
    return image_;
}

void SpriteAtlas::releaseBuiltinPixels() {
    const SpriteAtlas& atlas = builtin();
    std::lock_guard lock(gPixels);
    atlas.image_.rgba = std::vector<std::uint8_t>();  // = {} would keep the capacity
}

// The first match wins, so in the built-in atlas an engine sprite comes before an added one of the
// same name.
int SpriteAtlas::find(std::string_view name) const {
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        if (sprites_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

SpriteAtlas::SpriteAtlas(const std::vector<sprite::Def>& defs) : defs_(defs) {
    constexpr int kColumns = 8;
    // Rounds up to whole rows: 18 sprites need 3, giving 1024 x 384 px. Cells left over in the
    // last row stay transparent.
    const int rows = (static_cast<int>(defs.size()) + kColumns - 1) / kColumns;
    image_.width = kColumns * kCell;
    image_.height = rows * kCell;
    image_.rgba.assign(static_cast<std::size_t>(image_.width) * image_.height * 4, 0);
    const float w = static_cast<float>(image_.width);
    const float h = static_cast<float>(image_.height);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // Cells fill row by row: sprite 10 is in column 2 of row 1, at pixel (256, 128).
        const int cx = static_cast<int>(i) % kColumns * kCell;
        const int cy = static_cast<int>(i) / kColumns * kCell;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                // Samples the pixel's centre: x = 0 gives 0.5 / 64 - 1, about -0.992. y is flipped
                // because image rows run downwards.
                const P p{(static_cast<float>(x) + 0.5f) / (kCell * 0.5f) - 1.0f,
                          1.0f - (static_cast<float>(y) + 0.5f) / (kCell * 0.5f)};
                const Rgba c = defs[i].paint(p);
                std::uint8_t* px = image_.pixel(cx + x, cy + y);
                auto byte = [](float v) {
                    return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f));
                };
                px[0] = byte(c.r);
                px[1] = byte(c.g);
                px[2] = byte(c.b);
                px[3] = byte(c.a);
            }
        }
        // Half a pixel in from the cell's edge, so filtering never reaches the neighbour.
        const float inset = 0.5f;
        SpriteInfo info;
        info.name = defs[i].name;
        info.uv = Rect((static_cast<float>(cx) + inset) / w, (static_cast<float>(cy) + inset) / h,
                       (kCell - 2 * inset) / w, (kCell - 2 * inset) / h);
        info.size = {static_cast<float>(kCell), static_cast<float>(kCell)};
        info.border = defs[i].border;
        sprites_.push_back(std::move(info));
    }
}

}  // namespace ew
