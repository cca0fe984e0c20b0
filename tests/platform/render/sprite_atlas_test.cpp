#include <gtest/gtest.h>

#include "platform/render/SpriteAtlas.h"

namespace ew::test {
namespace {

int alphaAt(const SpriteInfo& s, float fx, float fy) {
    const Image& img = SpriteAtlas::builtin().image();
    const int x = static_cast<int>((s.uv.x + s.uv.width * fx) * static_cast<float>(img.width));
    const int y = static_cast<int>((s.uv.y + s.uv.height * fy) * static_cast<float>(img.height));
    return img.pixel(x, y)[3];
}

TEST(SpriteAtlasTest, EveryNamedSpriteIsDrawnInItsOwnCell) {
    const SpriteAtlas& atlas = SpriteAtlas::builtin();
    const char* names[] = {"square",     "circle",   "ring",  "rounded_rect", "pill",
                           "panel",      "knob",     "heart", "coin",         "flame",
                           "gem",        "star",     "arrow", "arrow_up",     "arrow_down",
                           "arrow_left", "triangle", "play",  "pause",        "cross",
                           "check",      "fang",     "tail",  "replay",       "shield"};
    EXPECT_EQ(atlas.sprites().size(), std::size(names));
    for (const char* name : names) {
        const int i = atlas.find(name);
        ASSERT_GE(i, 0) << name;
        const SpriteInfo& s = atlas.sprite(i);
        EXPECT_EQ(s.name, name);
        int opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                opaque += alphaAt(s, (x + 0.5f) / 16, (y + 0.5f) / 16) > 128;
        }
        EXPECT_GT(opaque, 16) << name << " is nearly empty";
        EXPECT_LT(s.uv.xMax(), 1.0001f);
        EXPECT_LT(s.uv.yMax(), 1.0001f);
    }
    EXPECT_EQ(atlas.find("no such sprite"), -1);
    EXPECT_EQ(atlas.sprite(atlas.square()).name, "square");
}

TEST(SpriteAtlasTest, ShapesHaveTheirOutlines) {
    const SpriteAtlas& atlas = SpriteAtlas::builtin();
    const SpriteInfo& circle = atlas.sprite(atlas.find("circle"));
    EXPECT_EQ(alphaAt(circle, 0.5f, 0.5f), 255);
    EXPECT_EQ(alphaAt(circle, 0.02f, 0.02f), 0) << "corners of a circle are clear";
    const SpriteInfo& ring = atlas.sprite(atlas.find("ring"));
    EXPECT_EQ(alphaAt(ring, 0.5f, 0.5f), 0) << "a ring is hollow";
    const SpriteInfo& square = atlas.sprite(atlas.square());
    EXPECT_EQ(alphaAt(square, 0.01f, 0.01f), 255);
    // Nine-slice sprites keep a border no wider than half their cell.
    for (const SpriteInfo& s : atlas.sprites()) {
        EXPECT_LE(s.border, s.size.x / 2) << s.name;
    }
    EXPECT_GT(atlas.sprite(atlas.find("rounded_rect")).border, 0);
}

}  // namespace
}  // namespace ew::test
