/*
 * Checks the sprite atlas by sampling the alpha of its finished image at places given relative to
 * each sprite's cell. Most tests use the one built-in atlas, which is shared by the whole program;
 * another builds an atlas of its own from the basic sprites plus two more. Sprites are looked up
 * by name to get an index, and the index gives the uv rectangle used for sampling. The built-in
 * atlas is fixed once made, so adding sprites later or releasing its pixels must not change what
 * it shows.
 */
#include <gtest/gtest.h>

#include "platform/render/SpriteAtlas.h"
#include "platform/services/Log.h"

namespace ew::test {
namespace {

// fx and fy run from 0 to 1 across the sprite's cell. The uv rectangle is in fractions of the
// atlas, so scaling by the image size gives texels, cut down to whole numbers. A value of 1 would
// land on the first texel past the cell.
int alphaAt(const SpriteAtlas& atlas, const SpriteInfo& s, float fx, float fy) {
    const Image& img = atlas.image();
    const int x = static_cast<int>((s.uv.x + s.uv.width * fx) * static_cast<float>(img.width));
    const int y = static_cast<int>((s.uv.y + s.uv.height * fy) * static_cast<float>(img.height));
    return img.pixel(x, y)[3];
}

// Samples a 16 by 16 grid at the middle of each square, so the first sample is at 0.5 / 16 =
// 0.03125 and none touches the cell's edge. The result is 0 to 256.
int opaqueSamples(const SpriteAtlas& atlas, const SpriteInfo& s) {
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            opaque += alphaAt(atlas, s, (x + 0.5f) / 16, (y + 0.5f) / 16) > 128;
    }
    return opaque;
}

TEST(SpriteAtlasTest, EveryNamedSpriteIsDrawnInItsOwnCell) {
    const SpriteAtlas& atlas = SpriteAtlas::builtin();
    const char* names[] = {"square",     "circle",     "ring",     "rounded_rect", "pill",
                           "panel",      "knob",       "star",     "arrow",        "arrow_up",
                           "arrow_down", "arrow_left", "triangle", "play",         "pause",
                           "cross",      "check",      "replay"};
    EXPECT_EQ(atlas.sprites().size(), std::size(names)) << "nothing added in this program";
    for (const char* name : names) {
        const int i = atlas.find(name);
        ASSERT_GE(i, 0) << name;
        const SpriteInfo& s = atlas.sprite(i);
        EXPECT_EQ(s.name, name);
        // More than 16 of the 256 samples, a sixteenth of the cell, must be opaque.
        EXPECT_GT(opaqueSamples(atlas, s), 16) << name << " is nearly empty";
        EXPECT_LT(s.uv.xMax(), 1.0001f);
        EXPECT_LT(s.uv.yMax(), 1.0001f);
    }
    EXPECT_EQ(atlas.find("no such sprite"), -1);
    EXPECT_EQ(atlas.sprite(atlas.square()).name, "square");
}

TEST(SpriteAtlasTest, AnAtlasOfAddedSpritesKeepsTheirOrderAfterTheEngineOnes) {
    std::vector<sprite::Def> defs = SpriteAtlas::basicSprites();
    const std::size_t basic = defs.size();
    defs.push_back({"dot", 0, [](sprite::P p) {
                        sprite::Rgba c;
                        sprite::fill(c, sprite::sdCircle(p, 0.5f), 1, 1, 1);
                        return c;
                    }});
    defs.push_back({"slab", 30, [](sprite::P) { return sprite::Rgba{1, 1, 1, 1}; }});
    const SpriteAtlas atlas(defs);
    ASSERT_EQ(atlas.sprites().size(), basic + 2);
    // The basic sprites take indices 0 to basic - 1, so the first added one sits at basic.
    EXPECT_EQ(atlas.find("dot"), static_cast<int>(basic));
    EXPECT_EQ(atlas.find("slab"), static_cast<int>(basic) + 1);
    EXPECT_EQ(atlas.sprite(atlas.find("slab")).border, 30);
    const SpriteInfo& dot = atlas.sprite(atlas.find("dot"));
    EXPECT_EQ(alphaAt(atlas, dot, 0.5f, 0.5f), 255);
    // Half the cell wide and centred, the dot covers 0.25 to 0.75 across, so 0.1 is outside it.
    EXPECT_EQ(alphaAt(atlas, dot, 0.1f, 0.5f), 0) << "the dot is half the cell wide";
    // Rows grow to hold every cell.
    EXPECT_GE(atlas.image().height * atlas.image().width,
              static_cast<int>(atlas.sprites().size()) * SpriteAtlas::kCell * SpriteAtlas::kCell);
}

TEST(SpriteAtlasTest, SpritesAddedAfterTheAtlasWasMadeAreNotDrawn) {
    // This call makes the atlas if no earlier test did, so the sprite below is late even when this
    // test runs alone.
    const SpriteAtlas& atlas = SpriteAtlas::builtin();
    const std::size_t before = atlas.sprites().size();
    Log::setStderrEnabled(false);
    SpriteAtlas::addSprites({{"late", 0, [](sprite::P) { return sprite::Rgba{1, 1, 1, 1}; }}});
    Log::setStderrEnabled(true);
    EXPECT_EQ(atlas.find("late"), -1);
    EXPECT_EQ(SpriteAtlas::builtin().sprites().size(), before);
}

TEST(SpriteAtlasTest, ShapesHaveTheirOutlines) {
    const SpriteAtlas& atlas = SpriteAtlas::builtin();
    const SpriteInfo& circle = atlas.sprite(atlas.find("circle"));
    EXPECT_EQ(alphaAt(atlas, circle, 0.5f, 0.5f), 255);
    // This point is about 0.68 cell widths from the centre, while a circle that fits its cell
    // reaches at most 0.5.
    EXPECT_EQ(alphaAt(atlas, circle, 0.02f, 0.02f), 0) << "corners of a circle are clear";
    const SpriteInfo& ring = atlas.sprite(atlas.find("ring"));
    EXPECT_EQ(alphaAt(atlas, ring, 0.5f, 0.5f), 0) << "a ring is hollow";
    const SpriteInfo& square = atlas.sprite(atlas.square());
    EXPECT_EQ(alphaAt(atlas, square, 0.01f, 0.01f), 255);
    // Nine-slice sprites keep a border no wider than half their cell.
    for (const SpriteInfo& s : atlas.sprites()) {
        // Beyond half the width, the left and right borders would overlap.
        EXPECT_LE(s.border, s.size.x / 2) << s.name;
    }
    EXPECT_GT(atlas.sprite(atlas.find("rounded_rect")).border, 0);
}

// A renderer frees the pixels once it holds them; whoever asks later gets the same image.
TEST(SpriteAtlasTest, ReleasedPixelsAreDrawnAgainTheSame) {
    const SpriteAtlas& atlas = SpriteAtlas::builtin();
    // A copy, not a reference, because the atlas's own pixels are about to be freed.
    const Image before = atlas.image();
    ASSERT_FALSE(before.rgba.empty());
    SpriteAtlas::releaseBuiltinPixels();
    const Image& after = atlas.image();
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_TRUE(after.rgba == before.rgba);
}

}  // namespace
}  // namespace ew::test
