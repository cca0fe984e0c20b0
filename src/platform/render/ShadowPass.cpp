/*
 * Lays a blended quad on the ground under the shadow-casting renderers of the given engine. draw
 * first walks the registered renderers on the CPU, skips those with nothing to show and appends
 * six vertices per shadow to verts_; then it uploads them and draws them all in one call. groundAt
 * supplies the heights that place, fade and tilt each quad.
 */
#include "platform/render/ShadowPass.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"

namespace ew::gl {

namespace {

constexpr float kShadowLift = 0.04f;     // above the ground, against z-fighting
constexpr float kShadowFadeHeight = 30;  // units above ground where a shadow is faintest

}  // namespace

// With no height function set, the ground is the plane y = 0. False means there is no ground at
// that point.
bool ShadowPass::groundAt(float x, float z, float& y) const {
    if (ground_)
        return ground_(x, z, y);
    y = 0;
    return true;
}

void ShadowPass::draw(const Engine& engine, const FrameView& view, RenderStats& stats) {
    const Frustum& frustum = view.frustum;
    const float strength = view.light.shadowStrength;
    verts_.clear();
    for (const MeshRenderer* r : RenderRegistry::renderers().items()) {
        if (!r->castShadows || &r->engine() != &engine || !r->mesh())
            continue;
        const Bounds wb = r->worldBounds();
        if (wb.isEmpty())
            continue;
        const Vec3 c = wb.center();
        const float radius = std::max(wb.extents().x, wb.extents().z) * 1.15f;
        if (radius <= 0)
            continue;
        float gy = 0;
        if (!groundAt(c.x, c.z, gy))
            continue;
        const float height = wb.min.y - gy;
        if (height < -radius)
            continue;  // underground
        // The shadow's own footprint is tested, not the caster's bounds, so a caster out of view
        // can still drop a visible shadow.
        const Bounds disc = Bounds::fromCenterSize({c.x, gy, c.z}, {radius * 2, 0.2f, radius * 2});
        if (!frustum.intersects(disc))
            continue;
        // A caster on the ground keeps full strength; 15 units up the factor is 0.65, at 30 it is
        // 0.3.
        const float fade = mathf::lerp(1.0f, 0.3f, std::max(height, 0.0f) / kShadowFadeHeight);
        const float alpha = strength * fade;
        // Lie along the slope: normal from the ground's height differences.
        const float e = std::max(radius * 0.5f, 0.1f);
        // Starting from gy, a probe that finds no ground and leaves its height alone counts as
        // level.
        float hx0 = gy, hx1 = gy, hz0 = gy, hz1 = gy;
        groundAt(c.x - e, c.z, hx0);
        groundAt(c.x + e, c.z, hx1);
        groundAt(c.x, c.z - e, hz0);
        groundAt(c.x, c.z + e, hz1);
        // Ground rising one unit per unit of x gives (-1, 1, 0) before normalising.
        const Vec3 n = Vec3{(hx0 - hx1) / (2 * e), 1, (hz0 - hz1) / (2 * e)}.normalized();
        const Vec3 t = cross(n, Vec3::forward()).normalized();
        const Vec3 b = cross(t, n).normalized();
        const Vec3 centre = Vec3{c.x, gy, c.z} + n * kShadowLift;
        const float uv[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& q : uv) {
            const Vec3 p = centre + (t * q[0] + b * q[1]) * radius;
            verts_.push_back({{p.x, p.y, p.z}, {q[0], q[1], alpha}});
        }
        ++stats.shadows;
    }
    if (verts_.empty() || res_.shadowProgram == 0)
        return;
    glUseProgram(res_.shadowProgram);
    glUniformMatrix4fv(res_.shadowViewProj, 1, GL_FALSE, view.viewProj.data());
    glBindVertexArray(res_.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, res_.shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(ShadowVertex)),
                 verts_.data(), GL_STREAM_DRAW);
    glDisable(GL_CULL_FACE);
    // Without depth writes, overlapping shadows do not cut into each other.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);  // darkens what is below
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
    // Blending and disabled culling are left as set here, so later drawing inherits them.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(verts_.size() / 3);
}

}  // namespace ew::gl
