#pragma once
// Rendered strings as GL textures, made with SDL_ttf (fonts: FontFinder.h) and kept while they are
// in use, so unchanged text is never rasterised again. Needs a current GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ew {

enum class TextAlign : std::uint8_t { Left, Center, Right };

struct TextTexture {
    unsigned texture = 0;  // GL name
    int width = 0;         // px
    int height = 0;        // px
    std::uint64_t lastUsed = 0;
};

class TextCache {
  public:
    explicit TextCache(std::weak_ptr<bool> context);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool hasFont() const { return !regularPath_.empty(); }

    // The texture of `text` at pixelSize; wrapWidth > 0 breaks lines at spaces to fit it.
    // Null for empty text or without a font.
    std::shared_ptr<TextTexture> get(std::string_view text, int pixelSize, bool bold, int wrapWidth,
                                     TextAlign align);

    // Width in px of one line of text at pixelSize; 0 without a font.
    int measure(std::string_view text, int pixelSize, bool bold);

    // Frees textures that nobody holds and that went unused for a while.
    void endFrame();
    std::uint64_t frame() const { return frame_; }
    int rasterizations() const { return rasterizations_; }
    std::size_t size() const { return entries_.size(); }

  private:
    struct Key {
        std::string text;
        int pixelSize;
        int wrapWidth;
        bool bold;
        TextAlign align;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    void* font(int pixelSize, bool bold);  // TTF_Font*

    std::weak_ptr<bool> context_;
    std::string regularPath_, boldPath_;
    bool ttfStarted_ = false;
    std::unordered_map<Key, std::shared_ptr<TextTexture>, KeyHash> entries_;
    std::unordered_map<int, void*> fonts_;  // key: pixelSize * 2 + bold
    std::uint64_t frame_ = 1;
    int rasterizations_ = 0;
};

}  // namespace ew
