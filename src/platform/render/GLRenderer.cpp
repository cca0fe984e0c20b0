#include "platform/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Screenshot.h"
#include "platform/render/UiPainter.h"
#include "platform/render/Window.h"
#include "platform/services/Log.h"

namespace ew {

namespace {

// Uploaded copy of a Mesh, kept in the mesh's GpuSlot; deletes itself while the context lives.
struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // Big meshes (the ground) come in pieces, each a run of the index buffer with its own
    // bounds, so the parts of the mesh the camera cannot see are not drawn.
    struct Chunk {
        GLsizei first;  // in indices
        GLsizei count;
        Bounds bounds;  // mesh space
    };
    std::vector<Chunk> chunks;
    std::weak_ptr<bool> context;
    GlMesh() = default;
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;
    ~GlMesh() {
        if (context.expired())
            return;
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
    }
};

struct MeshVertex {
    float pos[3];
    float normal[3];
    std::uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(MeshVertex) == 36);

struct ParticleVertex {
    float pos[3];
    float uv[2];
    std::uint8_t color[4];
};
static_assert(sizeof(ParticleVertex) == 24);

struct ShadowVertex {
    float pos[3];
    float uvAlpha[3];
};

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f));
}

struct SurfaceProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMat = -1, mainST = -1, color = -1, rim = -1,
          emission = -1, lightDir = -1, lightColor = -1, ambSky = -1, ambGround = -1, camPos = -1,
          fogColor = -1, fog = -1, mainTex = -1, noise = -1, slice = -1, edge = -1, twoSided = -1;

    void locate() {
        auto at = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = at("uModel");
        viewProj = at("uViewProj");
        normalMat = at("uNormalMat");
        mainST = at("uMainST");
        color = at("uColor");
        rim = at("uRim");
        emission = at("uEmission");
        lightDir = at("uLightDir");
        lightColor = at("uLightColor");
        ambSky = at("uAmbSky");
        ambGround = at("uAmbGround");
        camPos = at("uCamPos");
        fogColor = at("uFogColor");
        fog = at("uFog");
        mainTex = at("uMainTex");
        noise = at("uNoise");
        slice = at("uSlice");
        edge = at("uEdge");
        twoSided = at("uTwoSided");
    }
};

// Each surface kind comes plain and textured (index + 1): untextured materials, most of the
// models, skip the texture fetch.
enum ProgramIndex : int { kLit = 0, kUnlit = 2, kDissolve = 4, kSky = 6, kProgramCount = 8 };

bool isSky(int program) {
    return program >= kSky;
}
bool isDissolve(int program) {
    return program == kDissolve || program == kDissolve + 1;
}

int programFor(const Material& m) {
    int base = kLit;
    switch (m.shader()) {
        case ShaderKind::Lit:
            base = kLit;
            break;
        case ShaderKind::Unlit:
        case ShaderKind::Particle:
            base = kUnlit;
            break;
        case ShaderKind::Dissolve:
            base = kDissolve;
            break;
        case ShaderKind::Sky:
            base = kSky;
            break;
    }
    return base + (m.mainTexture() != textures::kWhite ? 1 : 0);
}

struct DrawItem {
    const Mesh* mesh;
    const Material* material;
    Mat4 model;
    float distance2;
    int program;
};

struct FrameLight {
    Vec3 direction{0.35f, -0.8f, 0.48f};
    Color color{1, 0.96f, 0.88f, 1};
    Color ambientSky{0.52f, 0.58f, 0.68f, 1};
    Color ambientGround{0.30f, 0.27f, 0.24f, 1};
    float shadowStrength = 0.55f;
};

// Meshes above this many triangles are drawn in pieces of about kChunkTriangles each.
constexpr std::size_t kChunkMinTriangles = 4096;
constexpr std::size_t kChunkTriangles = 512;

float axisOf(const Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

constexpr float kShadowLift = 0.04f;     // above the ground, against z-fighting
constexpr float kShadowFadeHeight = 30;  // units above ground where a shadow is faintest

}  // namespace

struct GLRenderer::Impl {
    Window& window;
    std::weak_ptr<bool> context;
    bool ok = false;

    SurfaceProgram programs[kProgramCount];
    GLuint shadowProgram = 0, particleProgram = 0;
    GLint shadowViewProj = -1, particleViewProj = -1, particleTex = -1;

    std::vector<GLuint> textures;
    std::vector<unsigned> textureVersions;

    std::vector<DrawItem> sky, opaque, transparent;
    std::vector<MeshVertex> meshScratch;
    std::vector<std::uint32_t> indexScratch;
    std::vector<std::uint32_t> cellOfTriangle, cellStart;
    Frustum viewFrustum{};

    GLuint shadowVao = 0, shadowVbo = 0;
    std::vector<ShadowVertex> shadowVerts;

    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    std::size_t particleIboQuads = 0;
    std::vector<ParticleVertex> particleVerts;
    std::vector<const ParticleSystem*> particleOrder;

    UiPainter ui;
    GroundHeightFn ground;
    Material fallbackMaterial;
    RenderStats stats;
    Vec2 viewport{1280, 720};
    std::vector<std::uint8_t> readback;

    std::filesystem::path pendingShot;
    bool shotPending = false;
    bool lastShotOk = false;

    // Ids, not addresses, mark a mesh's upload: a later renderer may sit at the same address
    // with another context.
    const std::uint64_t id = nextId();
    static std::uint64_t nextId() {
        static std::uint64_t next = 0;
        return ++next;
    }

    explicit Impl(Window& w) : window(w), context(w.contextToken()) {}

    ~Impl() {
        if (context.expired())
            return;
        for (auto& p : programs)
            glDeleteProgram(p.id);
        glDeleteProgram(shadowProgram);
        glDeleteProgram(particleProgram);
        if (!textures.empty()) {
            glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        }
        glDeleteBuffers(1, &shadowVbo);
        glDeleteVertexArrays(1, &shadowVao);
        glDeleteBuffers(1, &particleVbo);
        glDeleteBuffers(1, &particleIbo);
        glDeleteVertexArrays(1, &particleVao);
    }

    bool init() {
        const struct {
            int index;
            const char* name;
            const char* defines;
        } surfaces[] = {
            {kLit, "lit", "#define LIT\n#define FOG"},
            {kLit + 1, "lit textured", "#define LIT\n#define FOG\n#define TEX"},
            {kUnlit, "unlit", "#define FOG"},
            {kUnlit + 1, "unlit textured", "#define FOG\n#define TEX"},
            {kDissolve, "dissolve", "#define LIT\n#define FOG\n#define DISSOLVE"},
            {kDissolve + 1, "dissolve textured",
             "#define LIT\n#define FOG\n#define DISSOLVE\n#define TEX"},
            {kSky, "sky", ""},
            {kSky + 1, "sky textured", "#define TEX"},
        };
        bool good = true;
        for (const auto& s : surfaces) {
            SurfaceProgram& p = programs[s.index];
            p.id = gl::buildProgram(s.name, s.defines, gl::kSurfaceVertex, gl::kSurfaceFragment);
            good = good && p.id != 0;
            if (p.id == 0)
                continue;
            p.locate();
            glUseProgram(p.id);
            glUniform1i(p.mainTex, 0);
            glUniform1i(p.noise, 1);
        }
        shadowProgram = gl::buildProgram("shadow", "", gl::kShadowVertex, gl::kShadowFragment);
        particleProgram =
            gl::buildProgram("particle", "", gl::kParticleVertex, gl::kParticleFragment);
        good = good && shadowProgram != 0 && particleProgram != 0;
        if (shadowProgram != 0)
            shadowViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
        if (particleProgram != 0) {
            particleViewProj = glGetUniformLocation(particleProgram, "uViewProj");
            particleTex = glGetUniformLocation(particleProgram, "uTex");
        }

        glGenVertexArrays(1, &shadowVao);
        glGenBuffers(1, &shadowVbo);
        glBindVertexArray(shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                              reinterpret_cast<void*>(offsetof(ShadowVertex, uvAlpha)));

        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVbo);
        glGenBuffers(1, &particleIbo);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                              reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
        glBindVertexArray(0);

        good = ui.init(context) && good;
        ok = good;
        return good;
    }

    // ---- resources ----

    GLuint texture(TextureId id) {
        const int count = TextureLibrary::count();
        if (id < 0 || id >= count)
            id = textures::kWhite;
        if (textures.size() < static_cast<std::size_t>(count)) {
            textures.resize(static_cast<std::size_t>(count), 0);
            textureVersions.resize(static_cast<std::size_t>(count), 0);
        }
        const auto i = static_cast<std::size_t>(id);
        const unsigned version = TextureLibrary::version(id);
        if (textures[i] != 0 && textureVersions[i] == version)
            return textures[i];
        const Image& img = TextureLibrary::image(id);
        if (textures[i] == 0)
            glGenTextures(1, &textures[i]);
        // A unit of its own for uploads, so the bindings of units 0 and 1 stay as they are.
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, img.rgba.data());
        const bool mips = img.width > 1 || img.height > 1;
        if (mips)
            glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mips ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);  // cheap in software
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        textureVersions[i] = version;
        return textures[i];
    }

    GlMesh* upload(const Mesh& m) {
        GpuSlot& slot = m.gpu;
        auto* existing = slot.owner == id ? static_cast<GlMesh*>(slot.handle.get()) : nullptr;
        if (existing != nullptr && slot.version == m.version())
            return existing;
        if (existing == nullptr) {
            auto made = std::make_shared<GlMesh>();
            made->context = context;
            glGenVertexArrays(1, &made->vao);
            glGenBuffers(1, &made->vbo);
            glGenBuffers(1, &made->ibo);
            glBindVertexArray(made->vao);
            glBindBuffer(GL_ARRAY_BUFFER, made->vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->ibo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, color)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            existing = made.get();
            slot.handle = std::move(made);
            slot.owner = id;
        } else {
            glBindVertexArray(existing->vao);
        }
        boundVao = existing->vao;
        const std::size_t n = m.positions.size();
        meshScratch.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            MeshVertex& v = meshScratch[i];
            const Vec3 p = m.positions[i];
            const Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3::up();
            const Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
            v = {{p.x, p.y, p.z},
                 {nn.x, nn.y, nn.z},
                 {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)},
                 {uv.x, uv.y}};
        }
        glBindBuffer(GL_ARRAY_BUFFER, existing->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(MeshVertex)),
                     meshScratch.data(), GL_STATIC_DRAW);
        const std::vector<std::uint32_t>& indices = chunked(m, existing->chunks);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        existing->indexCount = static_cast<GLsizei>(indices.size());
        slot.version = m.version();
        return existing;
    }

    // The mesh's indices, or for a big mesh the same triangles regrouped by a grid over its
    // two widest axes, one run per cell (described in `chunks`). Triangle order inside a
    // cell stays as it was.
    const std::vector<std::uint32_t>& chunked(const Mesh& m, std::vector<GlMesh::Chunk>& chunks) {
        chunks.clear();
        const std::size_t triangles = m.triangleCount();
        const Bounds& b = m.bounds();
        if (triangles < kChunkMinTriangles || b.isEmpty())
            return m.indices;
        const Vec3 size = b.size();
        int a0 = 0, a1 = 2;  // the two widest axes
        if (size.y > std::min(size.x, size.z)) {
            a0 = size.x >= size.z ? 0 : 2;
            a1 = 1;
        }
        const float e0 = std::max(axisOf(size, a0), 1e-3f);
        const float e1 = std::max(axisOf(size, a1), 1e-3f);
        const float cells = static_cast<float>(triangles) / static_cast<float>(kChunkTriangles);
        const int n0 = std::max(1, static_cast<int>(std::lround(std::sqrt(cells * e0 / e1))));
        const int n1 = std::max(1, static_cast<int>(std::lround(cells / static_cast<float>(n0))));
        const auto cellCount = static_cast<std::size_t>(n0) * static_cast<std::size_t>(n1);

        cellOfTriangle.resize(triangles);
        cellStart.assign(cellCount + 1, 0);
        for (std::size_t t = 0; t < triangles; ++t) {
            const Vec3 c = (m.positions[m.indices[t * 3]] + m.positions[m.indices[t * 3 + 1]] +
                            m.positions[m.indices[t * 3 + 2]]) *
                           (1.0f / 3.0f);
            const auto cellAlong = [&](int axis, float extent, int n) {
                const float f = (axisOf(c, axis) - axisOf(b.min, axis)) / extent;
                return std::clamp(static_cast<int>(f * static_cast<float>(n)), 0, n - 1);
            };
            const auto cell =
                static_cast<std::uint32_t>(cellAlong(a1, e1, n1) * n0 + cellAlong(a0, e0, n0));
            cellOfTriangle[t] = cell;
            ++cellStart[cell + 1];
        }
        for (std::size_t i = 0; i < cellCount; ++i)
            cellStart[i + 1] += cellStart[i];
        indexScratch.resize(m.indices.size());
        std::vector<Bounds> cellBounds(cellCount);
        std::vector<std::uint32_t> next(cellStart.begin(), cellStart.end() - 1);
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t cell = cellOfTriangle[t];
            const std::size_t at = next[cell]++ * 3;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t v = m.indices[t * 3 + static_cast<std::size_t>(k)];
                indexScratch[at + static_cast<std::size_t>(k)] = v;
                cellBounds[cell].encapsulate(m.positions[v]);
            }
        }
        for (std::size_t i = 0; i < cellCount; ++i) {
            const std::uint32_t count = cellStart[i + 1] - cellStart[i];
            if (count == 0)
                continue;
            chunks.push_back({static_cast<GLsizei>(cellStart[i] * 3),
                              static_cast<GLsizei>(count * 3), cellBounds[i]});
        }
        return indexScratch;
    }

    // ---- frame ----

    FrameLight findLight(const Engine& engine) const {
        FrameLight l;
        for (const Light* light : RenderRegistry::lights().items()) {
            if (&light->engine() != &engine)
                continue;
            l.direction = light->direction();
            l.color = light->color * light->intensity;
            l.ambientSky = light->ambientSky;
            l.ambientGround = light->ambientGround;
            l.shadowStrength = light->shadowStrength;
            break;
        }
        return l;
    }

    void setFrameUniforms(const Mat4& viewProj, const Vec3& camPos, const Camera& cam,
                          const FrameLight& light) {
        const float fogSpan = std::max(cam.fogEnd - cam.fogStart, 1e-3f);
        for (SurfaceProgram& p : programs) {
            if (p.id == 0)
                continue;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.data());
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

    void collect(const Engine& engine, const Frustum& frustum, const Vec3& camPos) {
        sky.clear();
        opaque.clear();
        transparent.clear();
        for (const MeshRenderer* r : RenderRegistry::renderers().items()) {
            if (&r->engine() != &engine)
                continue;
            const Mesh* mesh = r->mesh().get();
            if (mesh == nullptr || mesh->empty())
                continue;
            const Material* mat =
                r->sharedMaterial() ? r->sharedMaterial().get() : &fallbackMaterial;
            const Mat4 model = r->transform().localToWorldMatrix();
            const int program = programFor(*mat);
            if (isSky(program)) {
                sky.push_back({mesh, mat, model, 0, program});
                continue;
            }
            const Bounds wb = mesh->bounds().transformed(model);
            if (!r->skipCulling && !frustum.intersects(wb)) {
                ++stats.objectsCulled;
                continue;
            }
            const Vec3 d = wb.center() - camPos;
            const float dist2 = dot(d, d);
            const Mesh* far = r->farMesh.get();
            if (far != nullptr && !far->empty() && dist2 > r->farDistance * r->farDistance) {
                mesh = far;
            }
            DrawItem item{mesh, mat, model, dist2, program};
            (mat->blend() == BlendMode::Opaque ? opaque : transparent).push_back(item);
        }
        // Fewer program, texture and buffer switches; then near to far to spare fill.
        std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.program != b.program)
                return a.program < b.program;
            const TextureId ta = a.material->mainTexture(), tb = b.material->mainTexture();
            if (ta != tb)
                return ta < tb;
            if (a.material != b.material)
                return a.material < b.material;
            return a.distance2 < b.distance2;
        });
        std::sort(transparent.begin(), transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.distance2 > b.distance2; });
    }

    // Material uniforms go up when a program meets another material than last time; the list
    // is sorted so that renderers sharing a material follow each other.
    const Material* lastMaterial[kProgramCount] = {};

    void setMaterialUniforms(SurfaceProgram& p, int program, const Material& m) {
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

    void drawItem(const DrawItem& item, int& boundProgram, GLuint& boundTexture,
                  const Vec3& camPos) {
        SurfaceProgram& p = programs[item.program];
        if (p.id == 0)
            return;
        if (boundProgram != item.program) {
            glUseProgram(p.id);
            boundProgram = item.program;
        }
        GlMesh* gm = upload(*item.mesh);
        const Material& m = *item.material;
        Mat4 model = item.model;
        if (isSky(item.program)) {
            // The sky stays centred on the eye, so it is never reached or clipped.
            model.m[12] = camPos.x;
            model.m[13] = camPos.y;
            model.m[14] = camPos.z;
        }
        const Mat4 inv = model.inverse();
        // Normal matrix: the inverse transpose, upper 3x3, column-major.
        const float nm[9] = {inv.at(0, 0), inv.at(1, 0), inv.at(2, 0), inv.at(0, 1), inv.at(1, 1),
                             inv.at(2, 1), inv.at(0, 2), inv.at(1, 2), inv.at(2, 2)};
        glUniformMatrix4fv(p.model, 1, GL_FALSE, model.data());
        glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, nm);
        if (lastMaterial[item.program] != &m) {
            setMaterialUniforms(p, item.program, m);
            lastMaterial[item.program] = &m;
        }
        if (item.program % 2 == 1) {
            const GLuint tex = texture(m.mainTexture());
            if (tex != boundTexture) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, tex);
                boundTexture = tex;
            }
        }
        const bool cull = !m.doubleSided && !isSky(item.program);
        if (cull != cullOn) {
            if (cull) {
                glEnable(GL_CULL_FACE);
            } else {
                glDisable(GL_CULL_FACE);
            }
            cullOn = cull;
        }
        if (gm->vao != boundVao) {
            glBindVertexArray(gm->vao);
            boundVao = gm->vao;
        }
        ++stats.objectsDrawn;
        if (gm->chunks.empty() || isSky(item.program)) {
            drawRange(0, gm->indexCount);
            return;
        }
        // Visible pieces next to each other in the buffer go in one call.
        GLsizei first = 0, count = 0;
        for (const GlMesh::Chunk& c : gm->chunks) {
            if (viewFrustum.intersects(c.bounds.transformed(model))) {
                if (count == 0)
                    first = c.first;
                count += c.count;
            } else if (count > 0) {
                drawRange(first, count);
                count = 0;
            }
        }
        if (count > 0)
            drawRange(first, count);
    }

    void drawRange(GLsizei first, GLsizei count) {
        glDrawElements(
            GL_TRIANGLES, count, GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        stats.triangles += count / 3;
    }

    bool cullOn = false;
    GLuint boundVao = 0;

    void setBlend(BlendMode mode) {
        switch (mode) {
            case BlendMode::Opaque:
                glDisable(GL_BLEND);
                break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                break;
        }
    }

    bool groundAt(float x, float z, float& y) const {
        if (ground)
            return ground(x, z, y);
        y = 0;
        return true;
    }

    void drawShadows(const Engine& engine, const Frustum& frustum, const Mat4& viewProj,
                     float strength) {
        shadowVerts.clear();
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
            const Bounds disc =
                Bounds::fromCenterSize({c.x, gy, c.z}, {radius * 2, 0.2f, radius * 2});
            if (!frustum.intersects(disc))
                continue;
            const float fade = mathf::lerp(1.0f, 0.3f, std::max(height, 0.0f) / kShadowFadeHeight);
            const float alpha = strength * fade;
            // Lie along the slope: normal from the ground's height differences.
            const float e = std::max(radius * 0.5f, 0.1f);
            float hx0 = gy, hx1 = gy, hz0 = gy, hz1 = gy;
            groundAt(c.x - e, c.z, hx0);
            groundAt(c.x + e, c.z, hx1);
            groundAt(c.x, c.z - e, hz0);
            groundAt(c.x, c.z + e, hz1);
            const Vec3 n = Vec3{(hx0 - hx1) / (2 * e), 1, (hz0 - hz1) / (2 * e)}.normalized();
            const Vec3 t = cross(n, Vec3::forward()).normalized();
            const Vec3 b = cross(t, n).normalized();
            const Vec3 centre = Vec3{c.x, gy, c.z} + n * kShadowLift;
            const float uv[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& q : uv) {
                const Vec3 p = centre + (t * q[0] + b * q[1]) * radius;
                shadowVerts.push_back({{p.x, p.y, p.z}, {q[0], q[1], alpha}});
            }
            ++stats.shadows;
        }
        if (shadowVerts.empty() || shadowProgram == 0)
            return;
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, viewProj.data());
        glBindVertexArray(shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(shadowVerts.size() * sizeof(ShadowVertex)),
                     shadowVerts.data(), GL_STREAM_DRAW);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);  // darkens what is below
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(shadowVerts.size()));
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(shadowVerts.size() / 3);
    }

    void ensureParticleIndices(std::size_t quads) {
        if (quads <= particleIboQuads)
            return;
        std::size_t n = std::max<std::size_t>(particleIboQuads * 2, 1024);
        while (n < quads)
            n *= 2;
        std::vector<std::uint32_t> idx(n * 6);
        for (std::size_t q = 0; q < n; ++q) {
            const auto b = static_cast<std::uint32_t>(q * 4);
            const std::uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::memcpy(&idx[q * 6], quad, sizeof(quad));
        }
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        particleIboQuads = n;
    }

    void drawParticles(const Engine& engine, const Mat4& viewProj, const Quat& camRot) {
        particleOrder.clear();
        std::size_t total = 0;
        for (const ParticleSystem* ps : RenderRegistry::particleSystems().items()) {
            if (&ps->engine() != &engine || ps->particles().empty())
                continue;
            particleOrder.push_back(ps);
            total += ps->particles().size();
        }
        if (particleOrder.empty() || particleProgram == 0)
            return;
        // Smoke under fire: alpha batches first, then additive; one batch per texture.
        std::sort(particleOrder.begin(), particleOrder.end(),
                  [](const ParticleSystem* a, const ParticleSystem* b) {
                      const bool aa = a->blend == BlendMode::Additive;
                      const bool ba = b->blend == BlendMode::Additive;
                      if (aa != ba)
                          return ba;
                      return a->texture < b->texture;
                  });
        const Vec3 right = camRot * Vec3::right();
        const Vec3 up = camRot * Vec3::up();
        particleVerts.clear();
        particleVerts.reserve(total * 4);
        for (const ParticleSystem* ps : particleOrder) {
            const bool local = ps->simulationSpace == SimulationSpace::Local;
            const Mat4 m = local ? ps->transform().localToWorldMatrix() : Mat4{};
            for (const Particle& p : ps->particles()) {
                const float t = p.age / p.lifetime;
                const float half = 0.5f * p.size * mathf::lerpUnclamped(1, ps->endSizeScale, t);
                const float a = p.color.a * mathf::lerpUnclamped(1, ps->endAlpha, t);
                const std::uint8_t col[4] = {toByte(p.color.r), toByte(p.color.g),
                                             toByte(p.color.b), toByte(a)};
                const Vec3 c = local ? m.transformPoint(p.position) : p.position;
                const Vec3 rx = right * half;
                const Vec3 uy = up * half;
                const Vec3 corners[4] = {c - rx - uy, c + rx - uy, c + rx + uy, c - rx + uy};
                const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; ++k) {
                    particleVerts.push_back({{corners[k].x, corners[k].y, corners[k].z},
                                             {uvs[k][0], uvs[k][1]},
                                             {col[0], col[1], col[2], col[3]}});
                }
            }
        }
        ensureParticleIndices(total);
        glUseProgram(particleProgram);
        glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, viewProj.data());
        glUniform1i(particleTex, 0);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                     particleVerts.data(), GL_STREAM_DRAW);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glActiveTexture(GL_TEXTURE0);
        std::size_t first = 0;  // in quads
        for (std::size_t i = 0; i < particleOrder.size();) {
            const ParticleSystem* head = particleOrder[i];
            std::size_t quads = 0;
            std::size_t j = i;
            while (j < particleOrder.size() && particleOrder[j]->blend == head->blend &&
                   particleOrder[j]->texture == head->texture) {
                quads += particleOrder[j]->particles().size();
                ++j;
            }
            setBlend(head->blend == BlendMode::Opaque ? BlendMode::Alpha : head->blend);
            const GLuint tex = texture(head->texture);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first * 6 * sizeof(std::uint32_t)));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(quads * 2);
            first += quads;
            i = j;
        }
        stats.particles += static_cast<int>(total);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void render(Engine& engine) {
        stats = {};
        const Vec2 size = window.drawableSize();
        viewport = size;
        glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        Camera* cam = Camera::main();
        if (cam != nullptr && &cam->engine() != &engine)
            cam = nullptr;
        const Color clear = cam != nullptr ? cam->clearColor : Color::black();
        glClearColor(clear.r, clear.g, clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (cam != nullptr && ok) {
            const float aspect = size.y > 0 ? size.x / size.y : 1;
            const CameraProjection proj = cam->projection();
            const Mat4 viewProj = projectionMatrix(proj, aspect) * viewMatrix(proj);
            const Frustum frustum = Frustum::fromViewProjection(viewProj);
            viewFrustum = frustum;
            const FrameLight light = findLight(engine);
            setFrameUniforms(viewProj, proj.position, *cam, light);
            collect(engine, frustum, proj.position);

            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glFrontFace(GL_CW);  // see the winding rule in Mesh.h
            glCullFace(GL_BACK);
            const GLuint noise = texture(textures::kNoise);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, noise);
            int boundProgram = -1;
            GLuint boundTexture = 0;
            for (auto& m : lastMaterial)
                m = nullptr;
            glDisable(GL_CULL_FACE);
            cullOn = false;
            boundVao = 0;

            glDepthMask(GL_FALSE);
            glDisable(GL_DEPTH_TEST);
            for (const DrawItem& it : sky)
                drawItem(it, boundProgram, boundTexture, proj.position);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);

            for (const DrawItem& it : opaque) {
                drawItem(it, boundProgram, boundTexture, proj.position);
            }
            drawShadows(engine, frustum, viewProj, light.shadowStrength);
            boundProgram = -1;
            boundVao = 0;
            cullOn = false;

            glDepthMask(GL_FALSE);
            for (const DrawItem& it : transparent) {
                setBlend(it.material->blend());
                drawItem(it, boundProgram, boundTexture, proj.position);
            }
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            drawParticles(engine, viewProj, proj.rotation);
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
        if (drawUi) {
            const UiStats s = ui.draw(engine, size);
            stats.drawCalls += s.drawCalls;
            stats.triangles += s.triangles;
            stats.uiQuads += s.quads;
            stats.texts += s.texts;
        }
        stats.textRasterizations = ui.textRasterizations();
    }

    bool drawUi = true;

    bool screenshot(const std::filesystem::path& file) {
        const int w = static_cast<int>(viewport.x);
        const int h = static_cast<int>(viewport.y);
        if (w <= 0 || h <= 0)
            return false;
        readback.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readback.data());
        for (std::size_t i = 3; i < readback.size(); i += 4)
            readback[i] = 255;
        flipRows(readback, w, h);
        const bool good = writePng(file, w, h, readback);
        if (good) {
            Log::info("screenshot: " + file.string());
        } else {
            Log::error("screenshot: cannot write " + file.string());
        }
        return good;
    }
};

GLRenderer::GLRenderer(Window& window) : impl_(std::make_unique<Impl>(window)) {
    window.makeCurrent();
    if (!impl_->init())
        Log::error("renderer: shaders missing, only clearing the screen");
}

GLRenderer::~GLRenderer() = default;

bool GLRenderer::ok() const {
    return impl_->ok;
}

void GLRenderer::lateFrame(Engine& engine) {
    ParticleSystem::simulateAll(engine, engine.time().frameDeltaTime);
}

void GLRenderer::draw(Engine& engine) {
    impl_->drawUi = drawInterface;
    impl_->render(engine);
    if (impl_->shotPending) {
        impl_->shotPending = false;
        impl_->lastShotOk = impl_->screenshot(impl_->pendingShot);
    }
    if (presentOnDraw)
        present();
}

void GLRenderer::render(Engine& engine) {
    impl_->drawUi = drawInterface;
    impl_->render(engine);
}

void GLRenderer::present() {
    impl_->window.swap();
}

bool GLRenderer::saveScreenshot(const std::filesystem::path& file) {
    return impl_->screenshot(file);
}

void GLRenderer::requestScreenshot(std::filesystem::path file) {
    impl_->pendingShot = std::move(file);
    impl_->shotPending = true;
}

bool GLRenderer::screenshotPending() const {
    return impl_->shotPending;
}
bool GLRenderer::lastScreenshotOk() const {
    return impl_->lastShotOk;
}

void GLRenderer::setGroundHeight(GroundHeightFn fn) {
    impl_->ground = std::move(fn);
}

const RenderStats& GLRenderer::stats() const {
    return impl_->stats;
}

Vec2 GLRenderer::viewportSize() const {
    return impl_->viewport;
}

}  // namespace ew
