/*
 * Turns strings into textures and returns the same texture for the same request. get looks for an
 * entry with equal text, size, wrapping, weight and alignment; on a miss it rasterises the text
 * with a cached font and uploads the result. endFrame advances the frame counter that get stamps
 * on entries, and from time to time drops the stale ones. An empty regularPath_ marks the cache as
 * unable to draw, and the weak context token tells whether GL names can still be deleted.
 */
#include "platform/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>

#include "platform/render/FontFinder.h"
#include "platform/services/Log.h"

namespace ew {

namespace {

constexpr std::uint64_t kKeepFrames = 300;  // unused textures live this many frames

}  // namespace

std::size_t TextCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    h ^= static_cast<std::size_t>(k.pixelSize) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::size_t>(k.wrapWidth) * 0xC2B2AE3D27D4EB4Full;
    // The weight takes the lowest bit and the alignment the bits above it. Unequal keys may share
    // a hash, as the map then compares the keys themselves.
    h ^= (k.bold ? 1u : 0u) | (static_cast<std::size_t>(k.align) << 1);
    return h;
}

TextCache::TextCache(std::weak_ptr<bool> context) : context_(std::move(context)) {
    const UiFonts fonts = findUiFonts();
    if (fonts.regular.empty()) {
        Log::warning(
            "text: no font found (fontconfig has no sans-serif face and DejaVu Sans is not "
            "installed); texts are not drawn: install fonts-dejavu-core");
        return;
    }
    regularPath_ = fonts.regular;
    boldPath_ = fonts.bold;
    Log::info("text: font " + regularPath_ + " (" + fonts.source + ")");
    // SDL_ttf may already be running for other code; ttfStarted_ makes the destructor quit it only
    // if it was started here.
    if (TTF_WasInit() == 0) {
        if (TTF_Init() != 0) {
            Log::warning(std::string("text: SDL_ttf does not start: ") + TTF_GetError());
            // Makes hasFont() false, so get and measure return early and never call the library.
            regularPath_.clear();
            return;
        }
        ttfStarted_ = true;
    }
}

TextCache::~TextCache() {
    // Once the context is gone its textures went with it, and GL must not be called.
    const bool live = !context_.expired();
    for (auto& [key, entry] : entries_) {
        if (live && entry->texture != 0)
            glDeleteTextures(1, &entry->texture);
        // Someone may still hold this entry; a zero tells them the texture no longer exists.
        entry->texture = 0;
    }
    // Fonts have to be closed before TTF_Quit shuts the library down.
    for (auto& [key, f] : fonts_)
        TTF_CloseFont(static_cast<TTF_Font*>(f));
    if (ttfStarted_)
        TTF_Quit();
}

void* TextCache::font(int pixelSize, bool bold) {
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    if (auto it = fonts_.find(key); it != fonts_.end())
        return it->second;
    TTF_Font* f = TTF_OpenFont(bold ? boldPath_.c_str() : regularPath_.c_str(), pixelSize);
    if (f == nullptr)
        Log::warning(std::string("text: cannot open the font: ") + TTF_GetError());
    // A failed open is stored as null too, so it is tried and reported once per size and weight.
    fonts_[key] = f;
    return f;
}

int TextCache::measure(std::string_view text, int pixelSize, bool bold) {
    if (text.empty() || !hasFont())
        return 0;
    // The same limits as in get, so the measured width belongs to the size that is drawn.
    auto* f = static_cast<TTF_Font*>(font(std::clamp(pixelSize, 4, 256), bold));
    if (f == nullptr)
        return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, std::string(text).c_str(), &w, &h);
    return w;
}

std::shared_ptr<TextTexture> TextCache::get(std::string_view text, int pixelSize, bool bold,
                                            int wrapWidth, TextAlign align) {
    if (text.empty() || !hasFont())
        return nullptr;
    // Clamped before the key is built, so sizes 300 and 256 share one entry.
    pixelSize = std::clamp(pixelSize, 4, 256);
    Key key{std::string(text), pixelSize, std::max(wrapWidth, 0), bold, align};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second->lastUsed = frame_;
        return it->second;
    }
    auto* f = static_cast<TTF_Font*>(font(pixelSize, bold));
    if (f == nullptr)
        return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    const bool multiline = key.text.find('\n') != std::string::npos;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, key.text.c_str(), &w, &h);
    if (multiline || (key.wrapWidth > 0 && w > key.wrapWidth)) {
        TTF_SetFontWrappedAlign(f, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
        // A wrap width of 0 breaks only at newlines. Text 250 px wide with a wrapWidth of 200 is
        // wrapped at 200; a short text with a newline gets 0.
        surface = TTF_RenderUTF8_Blended_Wrapped(
            f, key.text.c_str(), white,
            static_cast<Uint32>(key.wrapWidth > 0 && w > key.wrapWidth ? key.wrapWidth : 0));
    } else {
        surface = TTF_RenderUTF8_Blended(f, key.text.c_str(), white);
    }
    if (surface == nullptr)
        return nullptr;
    // On little-endian machines this format lies in memory as R, G, B, A bytes, the order the
    // upload below names.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    if (rgba == nullptr)
        return nullptr;
    auto entry = std::make_shared<TextTexture>();
    entry->width = rgba->w;
    entry->height = rgba->h;
    entry->lastUsed = frame_;
    glGenTextures(1, &entry->texture);
    glBindTexture(GL_TEXTURE_2D, entry->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Surface rows may be padded, so GL gets the row length in pixels, the pitch divided by 4
    // bytes. It is set back to 0 afterwards because the setting would affect later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    ++rasterizations_;
    entries_.emplace(std::move(key), entry);
    return entry;
}

void TextCache::endFrame() {
    ++frame_;
    // Entries are swept once every 60 frames rather than on each one.
    if (frame_ % 60 != 0)
        return;
    const bool live = !context_.expired();
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto& e = it->second;
        // A count of 1 means only the map holds the entry. One last used in frame 60 survives the
        // sweep at 360, as 300 is not more than 300, and goes at 420.
        if (e.use_count() == 1 && frame_ - e->lastUsed > kKeepFrames) {
            if (live && e->texture != 0)
                glDeleteTextures(1, &e->texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ew
