#include "platform/render/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string_view>

namespace ew {

namespace {

constexpr const char* kFallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The file fontconfig matches to `pattern`, when SDL_ttf can open it (TrueType or CFF outlines).
std::string match(FcConfig* config, const char* pattern) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (p == nullptr)
        return {};
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, p, &result);
    FcPatternDestroy(p);
    std::string file;
    if (found != nullptr) {
        FcChar8* path = nullptr;
        FcChar8* format = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetString(found, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
            const std::string_view f(reinterpret_cast<const char*>(format));
            if (f == "TrueType" || f == "CFF")
                file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(found);
    }
    return exists(file) ? file : std::string();
}

}  // namespace

UiFonts findUiFonts() {
    UiFonts fonts;
    // A private configuration, destroyed with fontconfig's caches once the paths are known:
    // nothing else in the process uses fontconfig, and the leak checker sees no leftovers.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        fonts.regular = match(config, "DejaVu Sans,sans-serif");
        fonts.bold = match(config, "DejaVu Sans,sans-serif:bold");
        if (!fonts.regular.empty())
            fonts.source = "fontconfig";
        FcConfigDestroy(config);
        FcFini();
    }
    if (fonts.regular.empty() && exists(kFallbackRegular)) {
        fonts.regular = kFallbackRegular;
        fonts.bold = exists(kFallbackBold) ? kFallbackBold : "";
        fonts.source = "fallback";
    }
    if (fonts.bold.empty())
        fonts.bold = fonts.regular;
    return fonts;
}

}  // namespace ew
