#pragma once
// Images that materials refer to by id. Everything is made in code: a few procedural textures
// are built in, and scene code may add its own. Ids are stable for the process.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row 0 first, 4 bytes per pixel

    std::uint8_t* pixel(int x, int y) {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};

using TextureId = int;

// Built-in textures, always present under these ids.
namespace textures {
constexpr TextureId kWhite = 0;    // 1x1 white: the main texture of an untextured material
constexpr TextureId kNoise = 1;    // tileable value noise, grey: the dissolve mask
constexpr TextureId kChecker = 2;  // grey checks
constexpr TextureId kClouds = 3;   // soft tileable clouds on sky blue, for scrolling backdrops
constexpr TextureId kGrass = 4;    // speckled green
constexpr TextureId kSoftDot = 5;  // white disc fading to transparent: the particle sprite
constexpr TextureId kBuiltinCount = 6;
}  // namespace textures

class TextureLibrary {
  public:
    // Adds an image under a new id; a name already present is replaced in place (same id).
    static TextureId add(std::string name, Image image);
    static TextureId find(std::string_view name);  // -1 when absent; a scan, for start-up
    static const Image& image(TextureId id);       // unknown ids give the white texture
    // Grows when the image of an id is replaced, so renderers know to upload again.
    static unsigned version(TextureId id);
    static int count();
};

// The next smaller mip level (half each side, at least 1): each texel is the bilinear sample of
// `src` at the texel's centre, as GL's own mipmap generation makes it; for even sizes the mean
// of a 2x2 block.
Image downsampled(const Image& src);

// Deterministic tileable value noise in [0, 1] on a square of `period` cells.
float tileableNoise(float x, float y, int period, std::uint32_t seed);

}  // namespace ew
