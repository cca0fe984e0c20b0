#pragma once
// The interface's sprites, drawn in code into one atlas image, so nothing is shipped.
// The engine's own: "square" (plain, tinted by the image colour), "circle", "ring",
// "rounded_rect", "pill", "panel", "knob", "star", "arrow" (pointing right), "arrow_up",
// "arrow_down", "arrow_left", "triangle", "play", "pause", "cross", "check", "replay"; all white,
// they take the image colour. A game adds its own with addSprites before the first draw.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/render/SpriteShapes.h"
#include "platform/render/Texture.h"

namespace ew {

struct SpriteInfo {
    std::string name;
    Rect uv;           // in the atlas, 0..1, y down
    Vec2 size;         // px in the atlas
    float border = 0;  // atlas px kept unstretched at each edge (nine-slice); 0 stretches all
};

class SpriteAtlas {
  public:
    static constexpr int kCell = sprite::kCell;  // px per sprite

    // The atlas the interface draws from: the engine's sprites, then those added. Made on
    // first use.
    static const SpriteAtlas& builtin();
    // Adds sprites to builtin(); a name added before is skipped. Call before builtin() is first
    // used (the game does at start-up): later additions are reported and not drawn.
    static void addSprites(std::vector<sprite::Def> defs);
    static std::vector<sprite::Def> basicSprites();  // the engine's own, in atlas order

    // An atlas of these sprites, in this order.
    explicit SpriteAtlas(const std::vector<sprite::Def>& defs);

    // The pixels; the built-in atlas draws them again when they were released.
    const Image& image() const;
    // Frees the built-in atlas's pixels once a renderer holds them as a texture (2 MB): a
    // later image() draws them anew, for another renderer or a test.
    static void releaseBuiltinPixels();
    std::span<const SpriteInfo> sprites() const { return sprites_; }
    const SpriteInfo& sprite(int index) const { return sprites_[static_cast<std::size_t>(index)]; }
    // -1 for an unknown name. A scan: resolve once and keep the index.
    int find(std::string_view name) const;
    int square() const { return 0; }

  private:
    mutable Image image_;
    std::vector<SpriteInfo> sprites_;
    std::vector<sprite::Def> defs_;  // what image_ is drawn from
};

}  // namespace ew
