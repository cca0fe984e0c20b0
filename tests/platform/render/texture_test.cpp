// The CPU-made mip levels that replace the driver's generation: sizes down to 1x1, and each
// texel the bilinear sample of the level above at its centre.
#include <gtest/gtest.h>

#include "platform/render/Texture.h"

namespace ew {
namespace {

Image filled(int w, int h, std::uint8_t (*value)(int x, int y, int c)) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                img.pixel(x, y)[c] = value(x, y, c);
    return img;
}

TEST(Downsampled, HalvesEachSideDownToOne) {
    const struct {
        int w, h, wantW, wantH;
    } cases[] = {{1024, 512, 512, 256}, {5, 3, 2, 1}, {2, 1, 1, 1}, {1, 8, 1, 4}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Image out =
            downsampled(filled(c.w, c.h, [](int, int, int) -> std::uint8_t { return 7; }));
        EXPECT_EQ(out.width, c.wantW);
        EXPECT_EQ(out.height, c.wantH);
        ASSERT_EQ(out.rgba.size(), static_cast<std::size_t>(c.wantW * c.wantH * 4));
        for (std::uint8_t v : out.rgba)
            EXPECT_EQ(v, 7);  // a flat image stays flat, borders included
    }
}

TEST(Downsampled, EvenSizesAverageTwoByTwoBlocksPerChannel) {
    // Channel c of texel (x, y) is x * 10 + y * 40 + c: each 2x2 block averages to its middle.
    const Image src = filled(
        4, 4, [](int x, int y, int c) { return static_cast<std::uint8_t>(x * 10 + y * 40 + c); });
    const Image out = downsampled(src);
    ASSERT_EQ(out.width, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            for (int c = 0; c < 4; ++c) {
                const float mean =
                    (2 * x + 0.5f) * 10 + (2 * y + 0.5f) * 40 + static_cast<float>(c);
                EXPECT_EQ(out.pixel(x, y)[c], static_cast<int>(mean + 0.5f)) << x << "," << y;
            }
        }
    }
}

TEST(Downsampled, OddSizesSampleBetweenTheNearestTexels) {
    // 3 columns to 1: the centre column exactly; 5 to 2: three quarters past texel 0 and a
    // quarter past texel 3.
    const auto ramp = [](int x, int, int) { return static_cast<std::uint8_t>(x * 40); };
    EXPECT_EQ(downsampled(filled(3, 1, ramp)).pixel(0, 0)[0], 40);
    const Image five = downsampled(filled(5, 1, ramp));
    EXPECT_EQ(five.pixel(0, 0)[0], 30);   // 0.75 of the way from 0 to 40
    EXPECT_EQ(five.pixel(1, 0)[0], 130);  // a quarter from 120 to 160
}

}  // namespace
}  // namespace ew
