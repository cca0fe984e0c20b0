/*
 * Writes RGBA pixels to a PNG through stb and mirrors an image's rows in place; both functions
 * check the buffer's length before touching a pixel.
 */
#include "platform/render/Screenshot.h"

#include <algorithm>
#include <system_error>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace ew {

bool writePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba) {
    // A buffer longer than the image passes; the bytes beyond the last row are ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return false;
    }
    if (file.has_parent_path()) {
        // The error is dropped here: without the folder the write below fails and returns false.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

void flipRows(std::span<std::uint8_t> rgba, int width, int height) {
    const auto stride = static_cast<std::size_t>(width) * 4;
    if (rgba.size() < stride * static_cast<std::size_t>(height))
        return;
    // An odd middle row stays put: height 5 swaps rows 0 and 4, then 1 and 3.
    for (int y = 0; y < height / 2; ++y) {
        auto* a = rgba.data() + static_cast<std::size_t>(y) * stride;
        auto* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        std::swap_ranges(a, a + stride, b);
    }
}

}  // namespace ew
