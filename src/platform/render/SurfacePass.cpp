/*
 * Draws the mesh renderers of one engine as sky, opaque and see-through surfaces. Each frame
 * starts by refilling the three lists and building the shader programs they use, so that the
 * frame's uniforms can then be written into those programs. The draw calls walk one list each
 * through a shared item routine, which remembers the last program, texture, vertex array and cull
 * state and skips the GL call when they repeat. The lists hold bare pointers to meshes and
 * materials, which must stay alive until the last list is drawn.
 */
#include "platform/render/SurfacePass.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"

namespace ew::gl {

// collect() has to run before setFrameUniforms(), because it builds the programs the uniforms go
// into. A program whose id is still 0 is passed over there and would miss this frame's values.
void SurfacePass::prepare(const Engine& engine, const FrameView& view, const Camera& cam,
                          RenderStats& stats) {
    collect(engine, view, stats);
    setFrameUniforms(view, cam);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // see the winding rule in Mesh.h
    glCullFace(GL_BACK);
    const GLuint noise = res_.texture(textures::kNoise);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, noise);
    boundProgram_ = -1;
    boundTexture_ = 0;
    // A material can change its values between frames and keep its address, so each program takes
    // its material uniforms afresh every frame.
    for (auto& m : lastMaterial_)
        m = nullptr;
    glDisable(GL_CULL_FACE);
    cullOn_ = false;
    boundVao_ = 0;
}

// With depth test and depth writes both off, the sky leaves the depth buffer as it was, so opaque
// surfaces drawn afterwards cover it at any distance.
void SurfacePass::drawSky(const FrameView& view, RenderStats& stats) {
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    for (const DrawItem& it : sky_)
        drawItem(it, view, stats);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void SurfacePass::drawOpaque(const FrameView& view, RenderStats& stats) {
    for (const DrawItem& it : opaque_)
        drawItem(it, view, stats);
}

// Items blend over what is already drawn, so they go in list order. Depth is still tested, which
// lets opaque surfaces hide them, but not written, so overlapping see-through surfaces don't cut
// pieces out of each other.
void SurfacePass::drawTransparent(const FrameView& view, RenderStats& stats) {
    boundProgram_ = -1;
    boundVao_ = 0;
    cullOn_ = false;
    glDepthMask(GL_FALSE);
    for (const DrawItem& it : transparent_) {
        setBlend(it.material->blend());
        drawItem(it, view, stats);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void SurfacePass::setFrameUniforms(const FrameView& view, const Camera& cam) {
    const FrameLight& light = view.light;
    const Vec3& camPos = view.camPos;
    // The floor keeps the division below finite when start and end coincide. Fog from 10 to 60
    // sends 10 and 1 / 50 = 0.02.
    const float fogSpan = std::max(cam.fogEnd - cam.fogStart, 1e-3f);
    for (SurfaceProgram& p : res_.programs) {
        if (p.id == 0)
            continue;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, view.viewProj.data());
        glUniform3f(p.lightDir, light.direction.x, light.direction.y, light.direction.z);
        glUniform3f(p.lightColor, light.color.r, light.color.g, light.color.b);
        glUniform3f(p.ambSky, light.ambientSky.r, light.ambientSky.g, light.ambientSky.b);
        glUniform3f(p.ambGround, light.ambientGround.r, light.ambientGround.g,
                    light.ambientGround.b);
        glUniform3f(p.camPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(p.fogColor, cam.fogColor.r, cam.fogColor.g, cam.fogColor.b);
        glUniform3f(p.fog, cam.fogStart, 1.0f / fogSpan, cam.fog ? 1.0f : 0.0f);
    }
}

void SurfacePass::collect(const Engine& engine, const FrameView& view, RenderStats& stats) {
    sky_.clear();
    opaque_.clear();
    transparent_.clear();
    unsigned programs = 0;
    for (const MeshRenderer* r : RenderRegistry::renderers().items()) {
        if (&r->engine() != &engine)
            continue;
        const Mesh* mesh = r->mesh().get();
        if (mesh == nullptr || mesh->empty())
            continue;
        const Material* mat = r->sharedMaterial() ? r->sharedMaterial().get() : &fallbackMaterial_;
        const Mat4 model = r->transform().localToWorldMatrix();
        const int program = programFor(*mat);
        // Sky items skip the frustum and distance tests, because drawItem() moves them to the eye
        // and their own position says nothing about visibility.
        if (isSky(program)) {
            programs |= 1u << program;
            sky_.push_back({mesh, mat, model, 0, program});
            continue;
        }
        const Bounds wb = mesh->bounds().transformed(model);
        if (!r->skipCulling && !view.frustum.intersects(wb)) {
            ++stats.objectsCulled;
            continue;
        }
        // The distance stays squared, which sorts the same and needs no root: a farDistance of 50
        // switches to the far mesh above 2500. Culling and distance both use the bounds of the
        // near mesh.
        const Vec3 d = wb.center() - view.camPos;
        const float dist2 = dot(d, d);
        const Mesh* far = r->farMesh.get();
        if (far != nullptr && !far->empty() && dist2 > r->farDistance * r->farDistance) {
            mesh = far;
        }
        // One bit per program, so programs 0 and 3 give the mask 9. Program numbers must stay
        // below the bit width of unsigned.
        programs |= 1u << program;
        DrawItem item{mesh, mat, model, dist2, program};
        (mat->blend() == BlendMode::Opaque ? opaque_ : transparent_).push_back(item);
    }
    res_.buildSurfaces(programs);
    // Fewer program, texture and buffer switches; then near to far to spare fill.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.program != b.program)
            return a.program < b.program;
        const TextureId ta = a.material->mainTexture(), tb = b.material->mainTexture();
        if (ta != tb)
            return ta < tb;
        // The address order means nothing in itself; it only puts items with the same material
        // next to each other.
        if (a.material != b.material)
            return a.material < b.material;
        return a.distance2 < b.distance2;
    });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance2 > b.distance2; });
}

void SurfacePass::setMaterialUniforms(SurfaceProgram& p, int program, const Material& m) {
    const Color c = m.getColor(props::kColor);
    glUniform4f(p.color, c.r, c.g, c.b, c.a);
    const Color rim = m.getColor(props::kRimColor);
    glUniform4f(p.rim, rim.r, rim.g, rim.b, m.getFloat(props::kRimPower, 2.0f));
    const Color em = m.getColor(props::kEmissionColor);
    glUniform3f(p.emission, em.r, em.g, em.b);
    const Vec2 st = m.getTextureScale(props::kMainTex);
    const Vec2 off = m.getTextureOffset(props::kMainTex);
    glUniform4f(p.mainST, st.x, st.y, off.x, off.y);
    glUniform1f(p.twoSided, m.doubleSided ? 1.0f : 0.0f);
    if (isDissolve(program)) {
        glUniform1f(p.slice, m.getFloat(props::kSliceAmount));
        const Color edge = m.hasProperty(props::kEdgeColor) ? m.getColor(props::kEdgeColor)
                                                            : Color{1.0f, 0.45f, 0.08f, 1};
        glUniform4f(p.edge, edge.r, edge.g, edge.b,
                    std::max(m.getFloat(props::kEdgeWidth, 0.06f), 1e-4f));
    }
}

void SurfacePass::drawItem(const DrawItem& item, const FrameView& view, RenderStats& stats) {
    SurfaceProgram& p = res_.programs[item.program];
    if (p.id == 0)
        return;
    if (boundProgram_ != item.program) {
        glUseProgram(p.id);
        boundProgram_ = item.program;
    }
    GlMesh* gm = res_.upload(*item.mesh, boundVao_);
    if (gm == nullptr)
        return;
    const Material& m = *item.material;
    Mat4 model = item.model;
    if (isSky(item.program)) {
        // The sky stays centred on the eye, so it is never reached or clipped.
        model.m[12] = view.camPos.x;
        model.m[13] = view.camPos.y;
        model.m[14] = view.camPos.z;
    }
    const Mat4 inv = model.inverse();
    // Normal matrix: the inverse transpose, upper 3x3, column-major.
    const float nm[9] = {inv.at(0, 0), inv.at(1, 0), inv.at(2, 0), inv.at(0, 1), inv.at(1, 1),
                         inv.at(2, 1), inv.at(0, 2), inv.at(1, 2), inv.at(2, 2)};
    glUniformMatrix4fv(p.model, 1, GL_FALSE, model.data());
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, nm);
    // Uniform values stay with their program object, so the last material is kept per program.
    // Switching to another program and back with the same material sends nothing.
    if (lastMaterial_[item.program] != &m) {
        setMaterialUniforms(p, item.program, m);
        lastMaterial_[item.program] = &m;
    }
    if (isTextured(item.program)) {
        const GLuint tex = res_.texture(m.mainTexture());
        if (tex != boundTexture_) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTexture_ = tex;
        }
    }
    // The eye is inside the sky mesh, so both sides of its faces are drawn.
    const bool cull = !m.doubleSided && !isSky(item.program);
    if (cull != cullOn_) {
        if (cull) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        cullOn_ = cull;
    }
    if (gm->vao != boundVao_) {
        glBindVertexArray(gm->vao);
        boundVao_ = gm->vao;
    }
    ++stats.objectsDrawn;
    if (gm->chunks.empty() || isSky(item.program)) {
        drawRange(0, gm->indexCount, stats);
        return;
    }
    // Visible pieces next to each other in the buffer go in one call.
    GLsizei first = 0, count = 0;
    // Merging relies on each chunk starting where the one before it ends. With four chunks of 300
    // indices and only the third hidden, the calls are (0, 600) and (900, 300).
    for (const GlMesh::Chunk& c : gm->chunks) {
        if (view.frustum.intersects(c.bounds.transformed(model))) {
            if (count == 0)
                first = c.first;
            count += c.count;
        } else if (count > 0) {
            drawRange(first, count, stats);
            count = 0;
        }
    }
    if (count > 0)
        drawRange(first, count, stats);
}

// GL wants a byte offset into the index buffer of the bound vertex array, so first = 900 becomes
// 3600.
void SurfacePass::drawRange(GLsizei first, GLsizei count, RenderStats& stats) {
    glDrawElements(
        GL_TRIANGLES, count, GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    stats.triangles += count / 3;
}

}  // namespace ew::gl
