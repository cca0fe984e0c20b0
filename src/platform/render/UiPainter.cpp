/*
 * Draws the canvases of an engine as one stream of coloured, textured triangles in drawable
 * pixels. For each visible graphic, in draw order, the code resolves a sprite or text texture
 * through a per-graphic memo and appends vertices, which are grouped into batches of equal texture
 * and sampler. After the walk the whole stream is uploaded once and each batch becomes one draw
 * call. Initialisation must have succeeded before drawing, since it makes the GL objects and the
 * text cache that drawing uses without checking. The painter also lends its text cache to the UI
 * for measuring text and takes that back when it is destroyed.
 */
#include "platform/render/UiPainter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/GlResources.h"
#include "platform/render/GlShaders.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/TextCache.h"
#include "platform/services/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiTree.h"

namespace ew {

namespace {

// The attribute pointers in init() follow this layout: position, texture coordinate, then four
// colour bytes that GL scales back to 0..1.
struct UiVertex {
    float x, y, u, v;
    std::uint8_t rgba[4];
};

// Values outside 0..1 are clamped first, so the cast cannot wrap. 0.5 gives 127.5, which rounds to
// 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f));
}

TextAlign horizontalOf(ui::TextAlignment a) {
    switch (a) {
        case ui::TextAlignment::UpperLeft:
        case ui::TextAlignment::MiddleLeft:
        case ui::TextAlignment::LowerLeft:
            return TextAlign::Left;
        case ui::TextAlignment::UpperCenter:
        case ui::TextAlignment::MiddleCenter:
        case ui::TextAlignment::LowerCenter:
            return TextAlign::Center;
        default:
            return TextAlign::Right;
    }
}

int verticalOf(ui::TextAlignment a) {  // 0 top, 1 middle, 2 bottom
    switch (a) {
        case ui::TextAlignment::UpperLeft:
        case ui::TextAlignment::UpperCenter:
        case ui::TextAlignment::UpperRight:
            return 0;
        case ui::TextAlignment::MiddleLeft:
        case ui::TextAlignment::MiddleCenter:
        case ui::TextAlignment::MiddleRight:
            return 1;
        default:
            return 2;
    }
}

// What was resolved for one graphic last frame, so unchanged sprites and texts cost a string
// compare and no lookup.
struct Memo {
    std::string sprite;
    int spriteIndex = 0;
    std::string text;
    int pixelSize = 0;
    int wrapWidth = 0;
    bool bold = false;
    TextAlign align = TextAlign::Left;
    std::shared_ptr<TextTexture> texture;
    // The frame in which the graphic was last drawn. 0 marks a new memo, since draw() counts up
    // before its first use; spriteOf() relies on that.
    std::uint64_t seen = 0;
    // Rich text: its pieces and their textures, made again when the text or size changes.
    Vec2 pieceArea;
    std::vector<ui::RunPiece> pieces;
    // Runs parallel to pieces, with a null entry where the cache gave no texture.
    std::vector<std::shared_ptr<TextTexture>> pieceTextures;
};

}  // namespace

struct UiPainter::Impl {
    // Expires together with the GL context, after which no GL call may be made.
    std::weak_ptr<bool> context;
    std::unique_ptr<TextCache> texts;
    GLuint program = 0, vao = 0, vbo = 0, atlasTexture = 0;
    // The atlas's top level without its mip chain, for quads drawn no smaller than their
    // sprite: the mipmapped sampler magnifies the top level there too, but works out the level
    // of detail first, at every pixel.
    GLuint topLevelSampler = 0;
    Vec2 atlasSize;
    GLint screenLoc = -1, texLoc = -1;
    std::vector<UiVertex> verts;
    // A run of vertices drawn by one call; first and count are in vertices. Sampler 0 means the
    // filtering set on the texture itself.
    struct Batch {
        GLuint texture, sampler;
        GLsizei first, count;
    };
    GLuint texture = 0;   // of the quads to come
    bool turned = false;  // the graphic being drawn turns about z
    std::vector<Batch> batches;
    std::vector<ui::Canvas*> canvases;
    std::unordered_map<const ui::Graphic*, Memo> memos;
    std::unordered_set<std::string> warnedSprites;
    std::uint64_t frame = 0;
    UiStats stats;

    // The measuring function holds a bare pointer to the text cache, so it is withdrawn before the
    // cache goes. Without a live context the remaining names are dropped without GL calls, as they
    // went with it. After an init() that stopped early some names are still 0, which the GL delete
    // calls ignore.
    ~Impl() {
        if (texts && texts->hasFont())
            ui::setTextMeasure({});
        texts.reset();
        if (context.expired())
            return;
        glDeleteProgram(program);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteTextures(1, &atlasTexture);
        glDeleteSamplers(1, &topLevelSampler);
    }

    // Returns false, with no other GL object made, when the shader program cannot be built.
    bool init() {
        program = gl::buildProgram("ui", "", gl::kUiVertex, gl::kUiFragment);
        if (program == 0)
            return false;
        screenLoc = glGetUniformLocation(program, "uScreen");
        texLoc = glGetUniformLocation(program, "uTex");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        // Each attribute pointer call stores the buffer bound at that moment in the vertex array,
        // so the buffer must be bound before them.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
        glBindVertexArray(0);

        const Image& img = SpriteAtlas::builtin().image();
        // The size is copied and the pixels are uploaded before they are released further down;
        // magnified() needs the size for as long as the painter lives.
        atlasSize = {static_cast<float>(img.width), static_cast<float>(img.height)};
        // A sampler bound to a texture unit overrides the filter and wrap settings of the texture
        // there. The same atlas can so be drawn with or without its mip levels.
        glGenSamplers(1, &topLevelSampler);
        glSamplerParameteri(topLevelSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(topLevelSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(topLevelSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(topLevelSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenTextures(1, &atlasTexture);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        gl::uploadMipmapped(img);
        SpriteAtlas::releaseBuiltinPixels();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        texts = std::make_unique<TextCache>(context);
        if (texts->hasFont()) {
            // Link spans are hit-tested with the widths the font draws them at.
            ui::setTextMeasure([cache = texts.get()](std::string_view text, float size, bool bold) {
                // Rounds the size as drawText() and drawRichText() do, so that measured and drawn
                // widths come from the same pixel size.
                return static_cast<float>(
                    cache->measure(text, static_cast<int>(std::lround(size)), bold));
            });
        }
        return true;
    }

    void open(GLuint tex) { texture = tex; }

    // Must be called before the vertices it is meant for, because the new batch starts at the
    // current end of the list. Only the last batch is ever extended: sprite, sprite, text, sprite
    // gives three batches. Joining the last sprite to the first two would draw it under the text.
    void batch(GLuint sampler) {
        if (batches.empty() || batches.back().texture != texture ||
            batches.back().sampler != sampler) {
            batches.push_back({texture, sampler, static_cast<GLsizei>(verts.size()), 0});
        }
    }

    // Whether an upright atlas quad shows at most 0.98 texels a pixel along both axes: then
    // the mipmapped sampler's level of detail is below 0 at every pixel, where it magnifies
    // the top level, as the top level sampler does.
    bool magnified(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                   float v1) const {
        // Texture coordinates times the atlas size give texels. 64 texels over 100 pixels pass, as
        // 64 <= 98, while 64 texels over 64 pixels fail, as 64 > 62.72, so a sprite at exactly its
        // own size keeps the mipmapped filtering.
        constexpr float kMost = 0.98f;
        return texture == atlasTexture && !turned &&
               std::fabs(u1 - u0) * atlasSize.x <= kMost * std::fabs(x1 - x0) &&
               std::fabs(v1 - v0) * atlasSize.y <= kMost * std::fabs(y1 - y0);
    }

    // Counts into the last batch, so batch() must have been called since the texture was chosen.
    void vertex(float x, float y, float u, float v, const std::uint8_t* c) {
        verts.push_back({x, y, u, v, {c[0], c[1], c[2], c[3]}});
        ++batches.back().count;
    }

    // Two triangles that share the diagonal from (x0, y0) to (x1, y1). The texture must have been
    // chosen with open() beforehand, since both the sampler choice and the batch depend on it.
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const std::uint8_t* c) {
        batch(topLevelSampler != 0 && topLevelWhenMagnified &&
                      magnified(x0, y0, x1, y1, u0, v0, u1, v1)
                  ? topLevelSampler
                  : 0);
        vertex(x0, y0, u0, v0, c);
        vertex(x1, y0, u1, v0, c);
        vertex(x1, y1, u1, v1, c);
        vertex(x0, y0, u0, v0, c);
        vertex(x1, y1, u1, v1, c);
        vertex(x0, y1, u0, v1, c);
        ++stats.quads;
        stats.triangles += 2;
    }

    // A new memo has an empty sprite name, which would match an image without a sprite before its
    // index was looked up; the test of seen prevents that. An unknown name is remembered with the
    // square's index, so it is neither searched for again each frame nor logged more than once.
    int spriteOf(const ui::Image& img, Memo& m) {
        if (m.seen != 0 && m.sprite == img.sprite)
            return m.spriteIndex;
        m.sprite = img.sprite;
        const SpriteAtlas& atlas = SpriteAtlas::builtin();
        int index = img.sprite.empty() ? atlas.square() : atlas.find(img.sprite);
        if (index < 0) {
            if (warnedSprites.insert(img.sprite).second) {
                Log::warning("ui: no sprite named \"" + img.sprite + "\"; drawing a rectangle");
            }
            index = atlas.square();
        }
        m.spriteIndex = index;
        return index;
    }

    void drawImage(const ui::Image& img, Rect r, float scale, const std::uint8_t* c, Memo& memo) {
        const SpriteInfo& s = SpriteAtlas::builtin().sprite(spriteOf(img, memo));
        if (img.preserveAspect && s.size.x > 0 && s.size.y > 0) {
            const float aspect = s.size.x / s.size.y;
            // A rect too wide for the sprite loses width and one too tall loses height, and the
            // rest is shared between both sides. A square sprite in a 200 x 100 rect becomes 100 x
            // 100, moved 50 to the right.
            if (r.width / std::max(r.height, 1e-3f) > aspect) {
                const float w = r.height * aspect;
                r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
            } else {
                const float h = r.width / aspect;
                r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
            }
        }
        const Rect uv = s.uv;
        open(atlasTexture);
        if (img.fillMethod == ui::FillMethod::Radial360) {
            // Filled images return before the nine-slice code, so a sprite border has no effect on
            // them.
            radial(img, r, uv, c);
            return;
        }
        if (img.fillMethod != ui::FillMethod::None) {
            const Rect f = img.filledRect(r);
            if (f.width <= 0 || f.height <= 0)
                return;
            // The texture coordinates are cut by the same fractions as the rect, so a partial fill
            // uncovers the sprite instead of squeezing it. If the filled part is the left 60 of
            // 100 pixels, u1 lies at 0.6 of the sprite's width. The divisions hold because draw()
            // drops rects without area.
            const float u0 = uv.x + (f.x - r.x) / r.width * uv.width;
            const float u1 = uv.x + (f.xMax() - r.x) / r.width * uv.width;
            const float v0 = uv.y + (f.y - r.y) / r.height * uv.height;
            const float v1 = uv.y + (f.yMax() - r.y) / r.height * uv.height;
            quad(f.x, f.y, f.xMax(), f.yMax(), u0, v0, u1, v1, c);
            return;
        }
        if (s.border <= 0) {
            quad(r.x, r.y, r.xMax(), r.yMax(), uv.x, uv.y, uv.xMax(), uv.yMax(), c);
            return;
        }
        // Nine slices: corners keep their size (half an atlas pixel per reference pixel), the
        // edges and middle stretch.
        const float b = std::min({s.border * 0.5f * scale, r.width * 0.5f, r.height * 0.5f});
        // On the texture side the full border counts, whatever its size on screen: 16 of 64 sprite
        // pixels are a quarter of the uv width.
        const float bu = s.border / s.size.x * uv.width;
        const float bv = s.border / s.size.y * uv.height;
        const float xs[4] = {r.x, r.x + b, r.xMax() - b, r.xMax()};
        const float ys[4] = {r.y, r.y + b, r.yMax() - b, r.yMax()};
        const float us[4] = {uv.x, uv.x + bu, uv.xMax() - bu, uv.xMax()};
        const float vs[4] = {uv.y, uv.y + bv, uv.yMax() - bv, uv.yMax()};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0)
                    continue;
                quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
            }
        }
    }

    // A pie of the rect: angles grow clockwise on screen (y down), 0 pointing right.
    void radial(const ui::Image& img, const Rect& r, const Rect& uv, const std::uint8_t* c) {
        // Builds a fan of triangles around the centre, with one outer point at the start, one at
        // the end and one at each corner the sweep passes. For a square filled to 0.25 clockwise
        // from the top, the sweep runs from 270 to 360 and passes the corner at 315, which makes
        // two triangles.
        const float amount = img.fillAmount();
        if (amount <= 0)
            return;
        static constexpr float kOrigins[4] = {90, 180, 270, 0};  // bottom, left, top, right
        const float start = kOrigins[std::clamp(img.fillOrigin, 0, 3)];
        const float sweep = 360.0f * amount * (img.fillClockwise ? 1.0f : -1.0f);
        const Vec2 centre = r.center();
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        auto edgePoint = [&](float deg) {
            const float a = deg * mathf::kDeg2Rad;
            const float dx = std::cos(a), dy = std::sin(a);
            const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f;
            const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f;
            const float t = std::min(tx, ty);
            return Vec2{centre.x + dx * t, centre.y + dy * t};
        };
        auto uvAt = [&](Vec2 p) {
            return Vec2{uv.x + (p.x - r.x) / r.width * uv.width,
                        uv.y + (p.y - r.y) / r.height * uv.height};
        };
        // Corners as angles, so the pie follows the rect's edges exactly.
        const float corner = std::atan2(hh, hw) * mathf::kRad2Deg;
        const float corners[4] = {corner, 180 - corner, 180 + corner, 360 - corner};
        float angles[16];
        int n = 0;
        angles[n++] = start;
        const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
        // Starts lie between 0 and 270 and a full sweep adds or takes 360, so the angles span -360
        // to 630. Three copies of the corners, one turn apart, cover that range. The limit on n
        // leaves room for the end angle.
        for (int turn = 0; turn < 3; ++turn) {
            for (float k : corners) {
                const float a = k + 360.0f * static_cast<float>(turn - 1);
                if (a > lo && a < hi && n < 14)
                    angles[n++] = a;
            }
        }
        angles[n++] = start + sweep;
        std::sort(angles, angles + n);
        // A counter-clockwise sweep ends below its start, so the sorted list is turned round to
        // run from start to end again.
        if (sweep < 0)
            std::reverse(angles, angles + n);
        const Vec2 cuv = uvAt(centre);
        // Pie triangles use the texture's own filtering, since magnified() can only judge upright
        // rects. They also bypass quad(), so the batch has to be opened here.
        batch(0);
        for (int i = 0; i + 1 < n; ++i) {
            const Vec2 a = edgePoint(angles[i]);
            const Vec2 b = edgePoint(angles[i + 1]);
            const Vec2 ua = uvAt(a), ub = uvAt(b);
            vertex(centre.x, centre.y, cuv.x, cuv.y, c);
            vertex(a.x, a.y, ua.x, ua.y, c);
            vertex(b.x, b.y, ub.x, ub.y, c);
            ++stats.triangles;
        }
        ++stats.quads;
    }

    void drawText(const ui::Text& t, const Rect& r, float scale, const std::uint8_t* c, Memo& m) {
        if (t.text.empty() || !texts->hasFont())
            return;
        // Text is rasterised at its final pixel size rather than stretched, so a change of scale
        // needs another texture.
        const int px = static_cast<int>(std::lround(t.fontSize * scale));
        if (px < 2)
            return;
        const TextAlign align = horizontalOf(t.alignment);
        const bool hasSpace = t.text.find(' ') != std::string::npos;
        // Lines break only at spaces, so text without one asks for no wrapping. Resizing its rect
        // then keeps the same texture, while text with spaces gets a new one whenever the
        // whole-pixel width changes.
        const int wrap = hasSpace ? static_cast<int>(std::floor(r.width)) : 0;
        // A null texture also enters this branch, so a failed request is tried again in the next
        // frame.
        if (!m.texture || m.text != t.text || m.pixelSize != px || m.bold != t.bold ||
            m.wrapWidth != wrap || m.align != align) {
            m.texture = texts->get(t.text, px, t.bold, wrap, align);
            m.text = t.text;
            m.pixelSize = px;
            m.bold = t.bold;
            m.wrapWidth = wrap;
            m.align = align;
        }
        if (!m.texture)
            return;
        // A memo hit never goes through the cache, so the use is recorded here.
        m.texture->lastUsed = texts->frame();
        const float w = static_cast<float>(m.texture->width);
        const float h = static_cast<float>(m.texture->height);
        float x = r.x;
        if (align == TextAlign::Center)
            x = r.x + (r.width - w) * 0.5f;
        if (align == TextAlign::Right)
            x = r.xMax() - w;
        const int v = verticalOf(t.alignment);
        float y = r.y;
        if (v == 1)
            y = r.y + (r.height - h) * 0.5f;
        if (v == 2)
            y = r.yMax() - h;
        // Whole pixels let each texel fall on one pixel. Centring a 50 pixel text in 101 gives an
        // offset of 25.5, which would otherwise blend neighbouring texels.
        x = std::round(x);
        y = std::round(y);
        open(m.texture->texture);
        quad(x, y, x + w, y + h, 0, 0, 1, 1, c);
        ++stats.texts;
    }

    // Each piece on its own, links in their colour with a line under them.
    void drawRichText(const ui::RichText& t, const ui::Layout& layout, const Rect& r, float scale,
                      const std::uint8_t* c, float alpha, Memo& m) {
        if (t.text.empty() || !texts->hasFont())
            return;
        const int px = static_cast<int>(std::lround(t.fontSize * scale));
        if (px < 2)
            return;
        // Pieces are laid out in the canvas's own units and scaled only when drawn, so the memo
        // compares the unscaled area; a change of scale shows up through px.
        const Vec2 area = layout.local.size();
        if (m.text != t.text || m.pixelSize != px || m.pieceArea != area ||
            m.align != horizontalOf(t.alignment)) {
            m.text = t.text;
            m.pixelSize = px;
            m.pieceArea = area;
            m.align = horizontalOf(t.alignment);
            m.pieces = t.layoutPieces(area);
            m.pieceTextures.clear();
            for (const ui::RunPiece& p : m.pieces)
                m.pieceTextures.push_back(texts->get(p.text, px, t.bold, 0, TextAlign::Left));
        }
        const Color lc = t.linkColor;
        // Links replace the text colour, so the graphic's alpha has to be multiplied in separately
        // for them to fade along.
        const std::uint8_t link[4] = {toByte(lc.r), toByte(lc.g), toByte(lc.b),
                                      toByte(lc.a * alpha)};
        const SpriteInfo& sq = SpriteAtlas::builtin().sprite(0);
        for (std::size_t i = 0; i < m.pieces.size(); ++i) {
            const std::shared_ptr<TextTexture>& tex = m.pieceTextures[i];
            if (!tex)
                continue;
            tex->lastUsed = texts->frame();
            const ui::RunPiece& p = m.pieces[i];
            const bool isLink = !t.runs()[p.run].link.empty();
            const float w = static_cast<float>(tex->width);
            const float h = static_cast<float>(tex->height);
            const float x = std::round(r.x + p.rect.x * scale);
            // Centres a box as high as the font size within the piece. A piece 30 high with font
            // size 20 starts 5 units lower, which is 10 pixels at scale 2.
            const float y =
                std::round(r.y + (p.rect.y + (p.rect.height - t.fontSize) * 0.5f) * scale);
            open(tex->texture);
            quad(x, y, x + w, y + h, 0, 0, 1, 1, isLink ? link : c);
            ++stats.texts;
            if (isLink) {
                // The line sits at 92% of the texture's height, on a whole pixel, and is at least
                // one pixel thick: scale 1 gives 2 pixels, scale 0.2 would round to 0 and gives 1.
                // It is drawn with the atlas, so each link ends the current batch.
                const float under = std::round(y + h * 0.92f);
                open(atlasTexture);
                quad(x, under, x + w, under + std::max(1.0f, std::round(scale * 1.5f)), sq.uv.x,
                     sq.uv.y, sq.uv.xMax(), sq.uv.yMax(), link);
            }
        }
    }

    // Gathers all geometry first and touches the GL drawing state only afterwards. Memo and text
    // cache upkeep comes before the early return, so it also happens in frames that draw nothing.
    UiStats draw(Engine& engine, Vec2 drawable) {
        stats = {};
        ++frame;
        verts.clear();
        batches.clear();
        ui::Canvas::collectInDrawOrder(engine, canvases);
        for (ui::Canvas* canvas : canvases) {
            // Layout is in canvas screen units and vertices are in drawable pixels. A screen 1280
            // wide on a drawable 2560 wide gives a ratio of 2; a screen without size falls back to
            // 1 instead of dividing by zero.
            const Vec2 screen = canvas->screenSize();
            const Vec2 ratio{screen.x > 0 ? drawable.x / screen.x : 1,
                             screen.y > 0 ? drawable.y / screen.y : 1};
            ui::forEachGraphic(*canvas, [&](ui::Graphic& g, const ui::Layout& layout,
                                            const ui::GroupState& groups) {
                const Color col = g.drawColor(groups.alpha);
                // Graphics skipped here or for want of area don't refresh their memo, so it ages
                // as if they were gone.
                if (col.a <= 0.002f)
                    return;
                const Rect s = layout.screenRect();
                const Rect r(s.x * ratio.x, s.y * ratio.y, s.width * ratio.x, s.height * ratio.y);
                if (r.width <= 0 || r.height <= 0)
                    return;
                const float scale = std::fabs(layout.toScreen.scale.y) * ratio.y;
                const std::uint8_t c[4] = {toByte(col.r), toByte(col.g), toByte(col.b),
                                           toByte(col.a)};
                Memo& memo = memos[&g];
                const std::size_t first = verts.size();
                const Quat& q = g.transform().localRotation();
                // Set before any quad is made, because magnified() reads it while the corners are
                // still upright.
                turned = std::fabs(q.z) > 1e-6f;
                if (const auto* rich = dynamic_cast<const ui::RichText*>(&g)) {
                    drawRichText(*rich, layout, r, scale, c, col.a, memo);
                } else if (const auto* text = dynamic_cast<const ui::Text*>(&g)) {
                    drawText(*text, r, scale, c, memo);
                } else if (const auto* img = dynamic_cast<const ui::Image*>(&g)) {
                    drawImage(*img, r, scale, c, memo);
                } else {
                    // Any other kind of graphic becomes a plain rectangle in its own colour.
                    const SpriteInfo& sq = SpriteAtlas::builtin().sprite(0);
                    open(atlasTexture);
                    quad(r.x, r.y, r.xMax(), r.yMax(), sq.uv.x, sq.uv.y, sq.uv.xMax(), sq.uv.yMax(),
                         c);
                }
                memo.seen = frame;
                // A turn about z draws the element turned about its pivot (a needle).
                if (turned && verts.size() > first) {
                    // For a turn about z alone, z and w are the sine and cosine of half the angle,
                    // so z = w = 0.707 gives 90 degrees. Screen y points down, hence the signs
                    // below: a point 10 to the right of the pivot moves to 10 above it, which is
                    // counter-clockwise on screen.
                    const float a = 2.0f * std::atan2(q.z, q.w);
                    const float cs = std::cos(a), sn = std::sin(a);
                    const Vec2 p = layout.toScreen.apply({0, 0});
                    const float px = p.x * ratio.x, py = p.y * ratio.y;
                    for (std::size_t i = first; i < verts.size(); ++i) {
                        // Both offsets are taken before x is overwritten, as each new coordinate
                        // needs both old ones.
                        const float dx = verts[i].x - px, dy = verts[i].y - py;
                        verts[i].x = px + dx * cs + dy * sn;
                        verts[i].y = py - dx * sn + dy * cs;
                    }
                }
            });
        }
        // Forget graphics that were not drawn for a while (gone or hidden).
        if (frame % 120 == 0) {
            // The sweep runs every 120 frames: a graphic last seen in frame 100 survives frame 240
            // and goes in frame 360. The key serves only as an address and is never followed, so
            // the graphic may already be destroyed. Dropping a memo also gives up its hold on text
            // textures.
            std::erase_if(memos, [&](const auto& kv) { return frame - kv.second.seen > 240; });
        }
        // Batches carry bare GL names, so their textures must survive until the draw calls below.
        // The memos of this frame still hold them, which keeps the cache from freeing them here.
        texts->endFrame();
        if (verts.empty())
            return stats;

        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Without depth test the order of the batches alone decides what lies on top.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(program);
        glUniform2f(screenLoc, drawable.x, drawable.y);
        glUniform1i(texLoc, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)),
                     verts.data(), GL_STREAM_DRAW);
        for (const Batch& b : batches) {
            if (b.count == 0)
                continue;
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glBindSampler(0, b.sampler);
            glDrawArrays(GL_TRIANGLES, b.first, b.count);
            ++stats.drawCalls;
        }
        // The sampler binding belongs to the texture unit and would go on overriding the settings
        // of whatever texture is bound there next.
        glBindSampler(0, 0);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        return stats;
    }
};

UiPainter::UiPainter() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
UiPainter::~UiPainter() = default;

bool UiPainter::init(std::weak_ptr<bool> context) {
    // Stored first, because init() hands the context on to the text cache.
    impl_->context = std::move(context);
    return impl_->init();
}

UiStats UiPainter::draw(Engine& engine, Vec2 drawable) {
    return impl_->draw(engine, drawable);
}

// Gives 0 until init() has made the text cache.
int UiPainter::textRasterizations() const {
    return impl_->texts ? impl_->texts->rasterizations() : 0;
}

}  // namespace ew
