/*
 * Builds images in code and keeps them in one process-wide list in which an id is simply an index.
 * The list is filled with the built-ins on first use: integer hashes of lattice points are blended
 * into noise, noise is summed in octaves, and the sums are coloured into pixels. Adding under a
 * known name swaps that image in place and raises its version, and entries are not removed, which
 * keeps ids stable. The list is shared without a lock, so adding must not overlap another call.
 * Halving an image for mip levels stands apart and leaves the list alone.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace ew {

namespace {

// Unsigned arithmetic wraps by definition, so the overflowing products are well defined and
// negative coordinates may be passed.
std::uint32_t hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    // The callers keep only the low 16 or 8 bits, so the high bits are folded down into them.
    h ^= h >> 15;
    return h;
}

float lattice(int x, int y, int period, std::uint32_t seed) {
    // The remainder of a negative number is not positive in C++, hence the second step: with
    // period 8, -1 gives -1, then 7. This wrap is what makes the noise tile; period must not be 0.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return static_cast<float>(hash2(x, y, seed) & 0xFFFFu) / 65535.0f;
}

// The clamp keeps the product within 0 to 255, so the narrowing cast cannot wrap. 0.5 gives 127.5,
// which lround takes to 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f));
}

// Starts out opaque white, so code that writes only the first three channels leaves alpha at 255.
Image makeImage(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
    return img;
}

// Sum of octaves, each tiling over the image.
float fbm(int x, int y, int size, int baseCells, int octaves, std::uint32_t seed) {
    // norm adds up the weights and brings the sum back to 0 to 1: four octaves weigh 0.9375
    // together. octaves must be at least 1, or the end divides zero by zero.
    float sum = 0, amp = 0.5f, norm = 0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        // Pixel `size` lands exactly on lattice point `cells`, which is also the period, so
        // opposite edges join. For size 128 and 8 cells a cell is 16 pixels wide, in the fourth
        // octave 2.
        const float s = static_cast<float>(cells) / static_cast<float>(size);
        sum += amp * tileableNoise(static_cast<float>(x) * s, static_cast<float>(y) * s, cells,
                                   seed + static_cast<std::uint32_t>(o));
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

struct Entry {
    std::string name;
    Image image;
    // Starts at 1 because version() answers 0 for an unknown id.
    unsigned version = 1;
};

// The order of the push_backs fixes the ids and must match the constants in textures.
std::vector<Entry> buildBuiltins() {
    std::vector<Entry> v;
    { v.push_back({"white", makeImage(1, 1)}); }
    {
        // Equalised, so a dissolve threshold t removes about the fraction t of a surface.
        Image img = makeImage(128, 128);
        std::vector<float> values(128 * 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x)
                values[static_cast<std::size_t>(y * 128 + x)] = fbm(x, y, 128, 8, 4, 17);
        }
        // Indices are sorted instead of the values, so each rank can be written back to the pixel
        // it came from.
        std::vector<std::size_t> order(values.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Equal values are ordered by index, so the result does not depend on how the sort treats
        // ties.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return values[a] < values[b] || (values[a] == values[b] && a < b);
        });
        // Ranks run from 0 to 16383 and spread evenly over the greys, about 64 pixels to a level.
        for (std::size_t rank = 0; rank < order.size(); ++rank) {
            const std::size_t i = order[rank];
            std::uint8_t* p = img.pixel(static_cast<int>(i % 128), static_cast<int>(i / 128));
            p[0] = p[1] = p[2] =
                toByte(static_cast<float>(rank) / static_cast<float>(order.size() - 1));
        }
        v.push_back({"noise", std::move(img)});
    }
    {
        Image img = makeImage(64, 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool on = ((x / 8) + (y / 8)) % 2 == 0;
                std::uint8_t* p = img.pixel(x, y);
                p[0] = p[1] = p[2] = on ? 200 : 140;
            }
        }
        v.push_back({"checker", std::move(img)});
    }
    {
        Image img = makeImage(256, 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                float c = fbm(x, y, 256, 4, 5, 33);
                // Noise up to 0.45 stays plain sky and from 0.85 on is full white; 0.65 gives 0.5,
                // halfway between.
                c = mathf::clamp01((c - 0.45f) * 2.5f);
                std::uint8_t* p = img.pixel(x, y);
                p[0] = toByte(mathf::lerp(0.42f, 1.0f, c));
                p[1] = toByte(mathf::lerp(0.66f, 1.0f, c));
                p[2] = toByte(mathf::lerp(0.93f, 1.0f, c));
            }
        }
        v.push_back({"clouds", std::move(img)});
    }
    {
        Image img = makeImage(128, 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const float n = fbm(x, y, 128, 16, 3, 51);
                const float speck = static_cast<float>(hash2(x, y, 77) & 0xFF) / 255.0f;
                // g runs from 0.70 to 1.05; toByte cuts off what exceeds 1.
                const float g = 0.75f + 0.25f * n + 0.1f * (speck - 0.5f);
                std::uint8_t* p = img.pixel(x, y);
                p[0] = toByte(0.85f * g);
                p[1] = toByte(g);
                p[2] = toByte(0.8f * g);
            }
        }
        v.push_back({"grass", std::move(img)});
    }
    {
        Image img = makeImage(64, 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Pixel centres are mapped to -1 to 1, from -0.984 to 0.984, so the dot is
                // symmetric.
                const float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                // The clamp has to come before the square: in a corner r is about 1.39, and
                // squaring -0.39 would leave an alpha of 0.15 there.
                const float a = mathf::clamp01(1.0f - r);
                std::uint8_t* p = img.pixel(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = toByte(a * a);
            }
        }
        v.push_back({"soft_dot", std::move(img)});
    }
    return v;
}

// A function-local static is built on the first call, so the list is ready even for code that runs
// during static initialisation.
std::vector<Entry>& table() {
    static std::vector<Entry> entries = buildBuiltins();
    return entries;
}

}  // namespace

float tileableNoise(float x, float y, int period, std::uint32_t seed) {
    period = std::max(period, 1);
    // floor, not a plain cast, puts negative coordinates in the right cell: -0.25 belongs to cell
    // -1 with fraction 0.75.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    // This curve is flat at 0 and 1, so neighbouring cells meet without a visible crease; 0.25
    // becomes 0.156.
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    const float a = lattice(x0, y0, period, seed);
    const float b = lattice(x0 + 1, y0, period, seed);
    const float c = lattice(x0, y0 + 1, period, seed);
    const float d = lattice(x0 + 1, y0 + 1, period, seed);
    return mathf::lerpUnclamped(mathf::lerpUnclamped(a, b, sx), mathf::lerpUnclamped(c, d, sx), sy);
}

Image downsampled(const Image& src) {
    Image out;
    out.width = std::max(src.width / 2, 1);
    out.height = std::max(src.height / 2, 1);
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    // An empty source has no pixel to read, so the result is transparent black of at least 1x1.
    if (src.width <= 0 || src.height <= 0) {
        std::fill(out.rgba.begin(), out.rgba.end(), std::uint8_t{0});
        return out;
    }
    // Where a row or column of the result samples the source: two neighbours and a weight.
    struct Tap {
        int a, b;
        float t;
    };
    auto taps = [](int from, int to) {
        std::vector<Tap> v(static_cast<std::size_t>(to));
        const float step = static_cast<float>(from) / static_cast<float>(to);
        for (int i = 0; i < to; ++i) {
            // From 5 to 2 the step is 2.5 and the samples fall at 0.75 and 3.25, between texels 0
            // and 1 and texels 3 and 4. The clamp and the min keep both neighbours inside the
            // source, also when it is one texel wide.
            const float s = std::clamp((static_cast<float>(i) + 0.5f) * step - 0.5f, 0.0f,
                                       static_cast<float>(from - 1));
            const int a = static_cast<int>(s);
            v[static_cast<std::size_t>(i)] = {a, std::min(a + 1, from - 1),
                                              s - static_cast<float>(a)};
        }
        return v;
    };
    const std::vector<Tap> xs = taps(src.width, out.width);
    const std::vector<Tap> ys = taps(src.height, out.height);
    for (int y = 0; y < out.height; ++y) {
        const Tap& ty = ys[static_cast<std::size_t>(y)];
        for (int x = 0; x < out.width; ++x) {
            const Tap& tx = xs[static_cast<std::size_t>(x)];
            const std::uint8_t* p00 = src.pixel(tx.a, ty.a);
            const std::uint8_t* p10 = src.pixel(tx.b, ty.a);
            const std::uint8_t* p01 = src.pixel(tx.a, ty.b);
            const std::uint8_t* p11 = src.pixel(tx.b, ty.b);
            std::uint8_t* d = out.pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                const float top = mathf::lerpUnclamped(p00[c], p10[c], tx.t);
                const float bottom = mathf::lerpUnclamped(p01[c], p11[c], tx.t);
                // Adding 0.5 rounds to nearest; the largest value, 255.5, still truncates to 255.
                d[c] = static_cast<std::uint8_t>(mathf::lerpUnclamped(top, bottom, ty.t) + 0.5f);
            }
        }
    }
    return out;
}

// Built-in names can be replaced too: adding "white" also changes what image() returns for unknown
// ids.
TextureId TextureLibrary::add(std::string name, Image image) {
    auto& t = table();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].name == name) {
            t[i].image = std::move(image);
            ++t[i].version;
            return static_cast<TextureId>(i);
        }
    }
    t.push_back({std::move(name), std::move(image)});
    return static_cast<TextureId>(t.size() - 1);
}

TextureId TextureLibrary::find(std::string_view name) {
    const auto& t = table();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].name == name)
            return static_cast<TextureId>(i);
    }
    return -1;
}

// The reference points into the list, so it is good only until the next add, which may move the
// entries or overwrite this one.
const Image& TextureLibrary::image(TextureId id) {
    const auto& t = table();
    if (id < 0 || static_cast<std::size_t>(id) >= t.size())
        return t[textures::kWhite].image;
    return t[static_cast<std::size_t>(id)].image;
}

unsigned TextureLibrary::version(TextureId id) {
    const auto& t = table();
    if (id < 0 || static_cast<std::size_t>(id) >= t.size())
        return 0;
    return t[static_cast<std::size_t>(id)].version;
}

int TextureLibrary::count() {
    return static_cast<int>(table().size());
}

}  // namespace ew
