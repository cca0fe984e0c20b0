#pragma once
// PNG writing for screenshots.
#include <cstdint>
#include <filesystem>
#include <span>

namespace ew {

// rgba holds width * height pixels, top row first. Creates missing parent folders.
bool writePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba);
// Turns a bottom-row-first image (what glReadPixels gives) top-row-first, in place.
void flipRows(std::span<std::uint8_t> rgba, int width, int height);

}  // namespace ew
