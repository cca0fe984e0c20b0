// The game's sprites join the engine's atlas when a run sets up its systems, and keep their
// look: the coloured icons their own colour, fang and tail white.
#include <gtest/gtest.h>

#include "platform/render/SpriteAtlas.h"
#include "scenes/GameSprites.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace game {
namespace {

const std::uint8_t* centre(const ew::SpriteAtlas& atlas, const char* name, float fy = 0.5f) {
    const ew::SpriteInfo& s = atlas.sprite(atlas.find(name));
    const ew::Image& img = atlas.image();
    const int x = static_cast<int>((s.uv.x + s.uv.width * 0.5f) * static_cast<float>(img.width));
    const int y = static_cast<int>((s.uv.y + s.uv.height * fy) * static_cast<float>(img.height));
    return img.pixel(x, y);
}

TEST(GameSprites, JoinTheAtlasOnceWithTheSystemsOfARun) {
    ew::test::TestEngine t;
    addGameSystems(t.engine(), false);
    addGameSystems(t.engine(), false);  // a second engine of the same run adds nothing more
    const ew::SpriteAtlas& atlas = ew::SpriteAtlas::builtin();
    const std::size_t basic = ew::SpriteAtlas::basicSprites().size();
    const std::vector<ew::sprite::Def> own = gameSprites();
    ASSERT_EQ(atlas.sprites().size(), basic + own.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(atlas.find(own[i].name), static_cast<int>(basic + i)) << own[i].name;
    for (const char* name : {"heart", "coin", "flame", "gem", "fang", "tail", "shield"})
        EXPECT_GE(atlas.find(name), 0) << name;
}

TEST(GameSprites, IconsKeepTheirColours) {
    ew::test::TestEngine t;
    addGameSystems(t.engine(), false);
    const ew::SpriteAtlas& atlas = ew::SpriteAtlas::builtin();
    const std::uint8_t* heart = centre(atlas, "heart");
    EXPECT_GT(heart[0], 2 * heart[1]) << "red";
    const std::uint8_t* gem = centre(atlas, "gem", 0.4f);
    EXPECT_GT(gem[2], gem[0]) << "blue";
    const std::uint8_t* coin = centre(atlas, "coin", 0.3f);
    EXPECT_GT(coin[0], coin[2]) << "gold";
    const std::uint8_t* fang = centre(atlas, "fang", 0.3f);
    EXPECT_EQ(fang[3], 255);
    EXPECT_EQ(fang[0], 255) << "white, tinted by the image colour";
}

}  // namespace
}  // namespace game
