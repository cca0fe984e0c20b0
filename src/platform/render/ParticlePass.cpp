#include "platform/render/ParticlePass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"

namespace ew::gl {

namespace {

// Narrowest the sprite may be on screen, in pixels, to be drawn from the texture's top level:
// the sampler takes that level while the texture is no more than about 1.41 times wider than
// the sprite (64 texels here); this keeps a margin below that.
constexpr float kWholeDotPixels = 48;

}  // namespace

// Whether a camera-facing quad at c with half axes rx and uy shows at least kWholeDotPixels on
// each side. It lies parallel to the screen, so its texture scale is the same over all of it.
bool ParticlePass::drawnWhole(const FrameView& view, Vec3 c, Vec3 rx, Vec3 uy) {
    const Mat4& vp = view.viewProj;
    const Vec4 centre = vp.transform({c, 1});
    const auto pixelsAcross = [&](Vec3 axis, float Vec4::*along, float screen) {
        const Vec4 d = vp.transform({axis, 0});
        const float w0 = centre.w - d.w, w1 = centre.w + d.w;
        if (w0 <= 0 || w1 <= 0)
            return 0.0f;  // reaches behind the eye
        const float a = centre.*along, da = d.*along;
        return std::fabs((a + da) / w1 - (a - da) / w0) * 0.5f * screen;
    };
    return std::min(pixelsAcross(rx, &Vec4::x, view.viewport.x),
                    pixelsAcross(uy, &Vec4::y, view.viewport.y)) >= kWholeDotPixels;
}

void ParticlePass::draw(const Engine& engine, const FrameView& view, bool workOut,
                        RenderStats& stats) {
    order_.clear();
    std::size_t total = 0;
    for (const ParticleSystem* ps : RenderRegistry::particleSystems().items()) {
        if (&ps->engine() != &engine || ps->particles().empty())
            continue;
        order_.push_back(ps);
        total += ps->particles().size();
    }
    if (order_.empty() || res_.particleProgram == 0)
        return;
    // Smoke under fire: alpha batches first, then additive; one batch per texture.
    std::sort(order_.begin(), order_.end(), [](const ParticleSystem* a, const ParticleSystem* b) {
        const bool aa = a->blend == BlendMode::Additive;
        const bool ba = b->blend == BlendMode::Additive;
        if (aa != ba)
            return ba;
        return a->texture < b->texture;
    });
    const Vec3 right = view.camRot * Vec3::right();
    const Vec3 up = view.camRot * Vec3::up();
    verts_.clear();
    verts_.reserve(total * 4);
    softDot_.clear();
    for (const ParticleSystem* ps : order_) {
        const bool local = ps->simulationSpace == SimulationSpace::Local;
        const Mat4 m = local ? ps->transform().localToWorldMatrix() : Mat4{};
        const bool dot = workOut && ps->texture == textures::kSoftDot && res_.softDotProgram != 0;
        for (const Particle& p : ps->particles()) {
            const float t = p.age / p.lifetime;
            const float half = 0.5f * p.size * mathf::lerpUnclamped(1, ps->endSizeScale, t);
            const float a = p.color.a * mathf::lerpUnclamped(1, ps->endAlpha, t);
            const std::uint8_t col[4] = {toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                                         toByte(a)};
            const Vec3 c = local ? m.transformPoint(p.position) : p.position;
            const Vec3 rx = right * half;
            const Vec3 uy = up * half;
            softDot_.push_back(dot && drawnWhole(view, c, rx, uy) ? 1 : 0);
            const Vec3 corners[4] = {c - rx - uy, c + rx - uy, c + rx + uy, c - rx + uy};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                verts_.push_back({{corners[k].x, corners[k].y, corners[k].z},
                                  {uvs[k][0], uvs[k][1]},
                                  {col[0], col[1], col[2], col[3]}});
            }
        }
    }
    res_.ensureParticleIndices(total);
    if (res_.softDotProgram != 0) {
        glUseProgram(res_.softDotProgram);
        glUniformMatrix4fv(res_.softDotViewProj, 1, GL_FALSE, view.viewProj.data());
    }
    glUseProgram(res_.particleProgram);
    glUniformMatrix4fv(res_.particleViewProj, 1, GL_FALSE, view.viewProj.data());
    glUniform1i(res_.particleTex, 0);
    glBindVertexArray(res_.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, res_.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(ParticleVertex)),
                 verts_.data(), GL_STREAM_DRAW);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    std::size_t first = 0;  // in quads
    bool soft = false;      // the soft dot program in use
    for (std::size_t i = 0; i < order_.size();) {
        const ParticleSystem* head = order_[i];
        std::size_t quads = 0;
        std::size_t j = i;
        while (j < order_.size() && order_[j]->blend == head->blend &&
               order_[j]->texture == head->texture) {
            quads += order_[j]->particles().size();
            ++j;
        }
        setBlend(head->blend == BlendMode::Opaque ? BlendMode::Alpha : head->blend);
        const GLuint tex = res_.texture(head->texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Runs of worked-out and of sampled sprites, one call each, in the order they were.
        const std::size_t end = first + quads;
        while (first < end) {
            const bool runSoft = softDot_[first] != 0;
            std::size_t last = first + 1;
            while (last < end && (softDot_[last] != 0) == runSoft)
                ++last;
            if (runSoft != soft) {
                glUseProgram(runSoft ? res_.softDotProgram : res_.particleProgram);
                soft = runSoft;
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((last - first) * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first * 6 * sizeof(std::uint32_t)));
            ++stats.drawCalls;
            first = last;
        }
        stats.triangles += static_cast<int>(quads * 2);
        i = j;
    }
    stats.particles += static_cast<int>(total);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace ew::gl
