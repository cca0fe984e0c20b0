#pragma once
// The interface's sprites, drawn in code into one atlas image, so nothing is shipped.
// Names: "square" (plain, tinted by the image colour), "circle", "ring", "rounded_rect",
// "pill", "panel", "knob", "heart", "coin", "flame", "gem", "star", "arrow" (pointing right),
// "arrow_up", "arrow_down", "arrow_left", "triangle", "play", "pause", "cross", "check", "fang",
// "tail", "replay", "shield". Icons with a colour of their own (heart, coin, flame, gem, shield)
// keep it under a white image colour; the rest are white and take the image colour.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Rect.h"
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
    static constexpr int kCell = 128;  // px per sprite

    static const SpriteAtlas& builtin();

    const Image& image() const { return image_; }
    std::span<const SpriteInfo> sprites() const { return sprites_; }
    const SpriteInfo& sprite(int index) const { return sprites_[static_cast<std::size_t>(index)]; }
    // -1 for an unknown name. A scan: resolve once and keep the index.
    int find(std::string_view name) const;
    int square() const { return 0; }

  private:
    SpriteAtlas();
    Image image_;
    std::vector<SpriteInfo> sprites_;
};

}  // namespace ew
