/*
 * Owns the GL objects that the drawing passes share and copies CPU-side textures and meshes to the
 * GPU when a pass asks for them. init() comes first, with the context current; after that
 * buildSurfaces() adds the surface programs a frame wants. texture() and upload() compare a stored
 * version with the source's and send data again only when they differ, so repeated calls for
 * unchanged content are cheap. Big meshes go through chunked() on the way, which reorders their
 * indices into runs that can be culled separately. Scratch vectors are members reused between
 * uploads, and destructors touch GL only while the context token is alive.
 */
#include "platform/render/GlResources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/render/GlShaders.h"

namespace ew::gl {

namespace {

// Meshes above this many triangles are drawn in pieces of about kChunkTriangles each.
constexpr std::size_t kChunkMinTriangles = 4096;
constexpr std::size_t kChunkTriangles = 512;
// Upload scratch kept between uploads, in vertices: a model's worth.
constexpr std::size_t kKeptScratchVertices = 1 << 14;

float axisOf(const Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The first id is 1 and each call gives a larger one, so a slot marked by a destroyed renderer
// can't match a later one.
std::uint64_t nextId() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

// Clamps before scaling, since a value outside 0 to 1 would not fit the byte. It rounds to
// nearest: 0.5 gives 127.5 and becomes 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f));
}

// The mesh's slot holds this object, so it can outlive the renderer and the context. Once the
// context token has expired its GL names mean nothing, and no GL call may be made.
GlMesh::~GlMesh() {
    if (context.expired())
        return;
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
}

// Needs a linked program in id. GL answers -1 for a uniform the variant doesn't use and ignores
// values set at -1, so a pass can set the same uniforms on any variant.
void SurfaceProgram::locate() {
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

// Adds 1 to the even base index when the material has a texture other than plain white. An unlit
// material with its own texture gives 2 + 1 = 3, the "unlit textured" entry of kSurfaces.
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

// Sets blending alone; depth state is left to the caller. Both blended modes weigh the source by
// its alpha, but Additive keeps the whole destination, so the order of additive draws doesn't
// change their sum.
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

void uploadMipmapped(const Image& img) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    Image level;
    const Image* above = &img;
    // Runs until both sides are 1, because the mipmap filter needs the complete chain: GL treats a
    // texture with missing levels as incomplete. From the second round on, above points at level
    // itself, which is replaced only after downsampled() has finished reading it.
    for (int i = 1; above->width > 1 || above->height > 1; ++i) {
        level = downsampled(*above);
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.rgba.data());
        above = &level;
    }
}

GlResources::GlResources(std::weak_ptr<bool> context)
    : context_(std::move(context)), id_(nextId()) {}

// Mesh uploads are not freed here, as they belong to the slots of their meshes. GL ignores the
// name 0 when deleting, so programs that failed and textures never used need no check.
GlResources::~GlResources() {
    if (context_.expired())
        return;
    for (auto& p : programs)
        glDeleteProgram(p.id);
    glDeleteProgram(shadowProgram);
    glDeleteProgram(particleProgram);
    glDeleteProgram(softDotProgram);
    if (!textures_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }
    glDeleteBuffers(1, &shadowVbo);
    glDeleteVertexArrays(1, &shadowVao);
    glDeleteBuffers(1, &particleVbo);
    glDeleteBuffers(1, &particleIbo);
    glDeleteVertexArrays(1, &particleVao);
}

namespace {

// By program index.
const struct {
    const char* name;
    // Inserted after the version line, these choose the parts of the shared surface source to
    // compile. PER_VERTEX stands only where there is neither TEX nor DISSOLVE, since both of those
    // need a sample per fragment.
    const char* defines;
} kSurfaces[kProgramCount] = {
    {"lit", "#define LIT\n#define FOG\n#define PER_VERTEX"},
    {"lit textured", "#define LIT\n#define FOG\n#define TEX"},
    {"unlit", "#define FOG\n#define PER_VERTEX"},
    {"unlit textured", "#define FOG\n#define TEX"},
    {"dissolve", "#define LIT\n#define FOG\n#define DISSOLVE"},
    {"dissolve textured", "#define LIT\n#define FOG\n#define DISSOLVE\n#define TEX"},
    {"sky", "#define PER_VERTEX"},
    {"sky textured", "#define TEX"},
};

}  // namespace

bool GlResources::buildSurface(int index) {
    // Marked before the build, so a program that fails is not compiled and logged again each time
    // a frame wants it.
    surfacesTried_ |= 1u << index;
    SurfaceProgram& p = programs[index];
    p.id = buildProgram(kSurfaces[index].name, kSurfaces[index].defines, kSurfaceVertex,
                        kSurfaceFragment);
    if (p.id == 0)
        return false;
    p.locate();
    // Sampler units are stored in the program, so setting them once is enough: the main texture is
    // read from unit 0 and the noise from unit 1. glUniform1i acts on the program in use, hence
    // the bind first.
    glUseProgram(p.id);
    glUniform1i(p.mainTex, 0);
    glUniform1i(p.noise, 1);
    return true;
}

void GlResources::buildSurfaces(unsigned wanted) {
    // What is left is the kinds not tried yet, usually none, and then the loop ends at once. With
    // bits 0 and 3 left it builds programs 0 and 3 and stops. Bits at or above kProgramCount must
    // not be set, as they would index past the table.
    wanted &= ~surfacesTried_;
    for (int i = 0; wanted != 0; ++i, wanted >>= 1) {
        if ((wanted & 1u) != 0)
            buildSurface(i);
    }
}

bool GlResources::init() {
    // The plain lit program shows the driver can build ours; the other surface kinds are
    // built when a frame first draws with them. A level draws with two or three of the
    // eight, and each built program keeps about 0.4 MB in the software driver.
    bool good = buildSurface(kLit);
    shadowProgram = buildProgram("shadow", "", kShadowVertex, kShadowFragment);
    particleProgram = buildProgram("particle", "", kParticleVertex, kParticleFragment);
    softDotProgram =
        buildProgram("particle soft dot", "#define SOFT_DOT", kParticleVertex, kParticleFragment);
    // A failure doesn't stop init(): the remaining programs are still tried, so the log names each
    // one that fails, and the buffers below are made either way.
    good = good && shadowProgram != 0 && particleProgram != 0 && softDotProgram != 0;
    if (shadowProgram != 0)
        shadowViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
    if (particleProgram != 0) {
        particleViewProj = glGetUniformLocation(particleProgram, "uViewProj");
        particleTex = glGetUniformLocation(particleProgram, "uTex");
    }
    if (softDotProgram != 0)
        softDotViewProj = glGetUniformLocation(softDotProgram, "uViewProj");

    glGenVertexArrays(1, &shadowVao);
    glGenBuffers(1, &shadowVbo);
    glBindVertexArray(shadowVao);
    // glVertexAttribPointer records the array buffer bound at the time of the call, so the buffer
    // has to be bound before the attributes are described.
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
    // The index buffer binding is part of the vertex array's state, so drawing with particleVao
    // bound finds it without binding it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes to 0 to 1, so 255 reaches the shader as 1.0, matching what toByte()
    // packs.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);
    return good;
}

// The GL name for an id stays the same when its version changes, because the new image is loaded
// into the existing texture object.
GLuint GlResources::texture(TextureId id) {
    const int count = TextureLibrary::count();
    if (id < 0 || id >= count)
        id = textures::kWhite;
    // The library can gain textures while running. New entries start at 0, which marks them as not
    // uploaded.
    if (textures_.size() < static_cast<std::size_t>(count)) {
        textures_.resize(static_cast<std::size_t>(count), 0);
        textureVersions_.resize(static_cast<std::size_t>(count), 0);
    }
    const auto i = static_cast<std::size_t>(id);
    const unsigned version = TextureLibrary::version(id);
    if (textures_[i] != 0 && textureVersions_[i] == version)
        return textures_[i];
    const Image& img = TextureLibrary::image(id);
    if (textures_[i] == 0)
        glGenTextures(1, &textures_[i]);
    // A unit of its own for uploads, so the bindings of units 0 and 1 stay as they are.
    glActiveTexture(GL_TEXTURE7);
    // Unit 7 is still the active one on return after an upload, so a caller must select its own
    // unit before binding the result.
    glBindTexture(GL_TEXTURE_2D, textures_[i]);
    const bool mips = img.width > 1 || img.height > 1;
    uploadMipmapped(img);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mips ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);  // cheap in software
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textureVersions_[i] = version;
    return textures_[i];
}

GlMesh* GlResources::upload(const Mesh& m, GLuint& boundVao) {
    GpuSlot& slot = m.gpu;
    // The handle is cast only when this renderer made it; another renderer's vertex array can't be
    // used in this context. Such a slot counts as empty and its handle is replaced below.
    auto* existing = slot.owner == id_ ? static_cast<GlMesh*>(slot.handle.get()) : nullptr;
    if (existing != nullptr && slot.version == m.version())
        return existing;
    // Tested after the version check, so a hollow mesh whose buffers are still current goes on
    // drawing from them.
    if (m.hollow()) {
        slot.wanted = true;  // its maker fills it again for the next frame
        return nullptr;
    }
    if (existing == nullptr) {
        auto made = std::make_shared<GlMesh>();
        made->context = context_;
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
        slot.owner = id_;
    } else {
        // Binding the array also brings back its index buffer, which the index upload below writes
        // to. Without this the indices would go into the buffer of whichever array was bound
        // before.
        glBindVertexArray(existing->vao);
    }
    boundVao = existing->vao;
    const std::size_t n = m.positions.size();
    meshScratch_.resize(n);
    // The positions set the vertex count. Shorter normal, colour or uv lists are filled up with an
    // upward normal, white and zero, so the shader always has all four attributes.
    for (std::size_t i = 0; i < n; ++i) {
        MeshVertex& v = meshScratch_[i];
        const Vec3 p = m.positions[i];
        const Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3::up();
        const Color c = i < m.colors.size() ? m.colors[i] : Color::white();
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        v = {{p.x, p.y, p.z},
             {nn.x, nn.y, nn.z},
             {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)},
             {uv.x, uv.y}};
    }
    // Unlike the index buffer, GL_ARRAY_BUFFER is not restored by binding a vertex array, so it is
    // bound here for both new and existing meshes.
    glBindBuffer(GL_ARRAY_BUFFER, existing->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(MeshVertex)),
                 meshScratch_.data(), GL_STATIC_DRAW);
    // The result refers to either the mesh's own list or indexScratch_, so it must be used before
    // the scratch is released below.
    const std::vector<std::uint32_t>& indices = chunked(m, existing->chunks);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    existing->indexCount = static_cast<GLsizei>(indices.size());
    slot.version = m.version();
    // The ground's copy would stay held for nothing: big uploads come once per level.
    // (Assigning {} would keep the capacity: it assigns an empty list.)
    if (n > kKeptScratchVertices) {
        meshScratch_ = std::vector<MeshVertex>();
        indexScratch_ = std::vector<std::uint32_t>();
        cellOfTriangle_ = std::vector<std::uint32_t>();
    }
    return existing;
}

// The mesh's indices, or for a big mesh the same triangles regrouped by a grid over its two widest
// axes, one run per cell (described in `chunks`). Triangle order inside a cell stays as it was.
const std::vector<std::uint32_t>& GlResources::chunked(const Mesh& m,
                                                       std::vector<GlMesh::Chunk>& chunks) {
    // Cleared before the early return, so a mesh that shrank below the limit keeps no old runs. An
    // empty list means the mesh is one piece of indexCount indices.
    chunks.clear();
    const std::size_t triangles = m.triangleCount();
    const Bounds& b = m.bounds();
    if (triangles < kChunkMinTriangles || b.isEmpty())
        return m.indices;
    const Vec3 size = b.size();
    int a0 = 0, a1 = 2;  // the two widest axes
    // Height replaces the narrower of x and z when it exceeds it. A size of (10, 4, 2) is split
    // along x and y, while flat ground keeps x and z.
    if (size.y > std::min(size.x, size.z)) {
        a0 = size.x >= size.z ? 0 : 2;
        a1 = 1;
    }
    // The floor keeps the divisions below away from zero when the mesh has no extent along an
    // axis.
    const float e0 = std::max(axisOf(size, a0), 1e-3f);
    const float e1 = std::max(axisOf(size, a1), 1e-3f);
    const float cells = static_cast<float>(triangles) / static_cast<float>(kChunkTriangles);
    // Shares the cells out in proportion to the sides, to keep them roughly square. 8192 triangles
    // over 200 by 100 want 16 cells: n0 is sqrt(32), rounded to 6, and n1 is 16 / 6, rounded to 3,
    // giving 18 cells.
    const int n0 = std::max(1, static_cast<int>(std::lround(std::sqrt(cells * e0 / e1))));
    const int n1 = std::max(1, static_cast<int>(std::lround(cells / static_cast<float>(n0))));
    const auto cellCount = static_cast<std::size_t>(n0) * static_cast<std::size_t>(n1);

    cellOfTriangle_.resize(triangles);
    cellStart_.assign(cellCount + 1, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        // The centre decides the cell, so a triangle that crosses a border still lands in exactly
        // one run.
        const Vec3 c = (m.positions[m.indices[t * 3]] + m.positions[m.indices[t * 3 + 1]] +
                        m.positions[m.indices[t * 3 + 2]]) *
                       (1.0f / 3.0f);
        const auto cellAlong = [&](int axis, float extent, int n) {
            const float f = (axisOf(c, axis) - axisOf(b.min, axis)) / extent;
            // A centre on the far edge gives f = 1 and would index cell n, one too many; rounding
            // errors at either end are caught as well.
            return std::clamp(static_cast<int>(f * static_cast<float>(n)), 0, n - 1);
        };
        const auto cell =
            static_cast<std::uint32_t>(cellAlong(a1, e1, n1) * n0 + cellAlong(a0, e0, n0));
        cellOfTriangle_[t] = cell;
        // Counted one place up, so that the running sum below turns counts into starts. Counts 3,
        // 0, 2 are stored as 0, 3, 0, 2 and become 0, 3, 3, 5; the last entry is the total.
        ++cellStart_[cell + 1];
    }
    for (std::size_t i = 0; i < cellCount; ++i)
        cellStart_[i + 1] += cellStart_[i];
    indexScratch_.resize(m.indices.size());
    std::vector<Bounds> cellBounds(cellCount);
    // A separate write position per cell, because cellStart_ is still needed unchanged to work out
    // the run lengths at the end.
    std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t cell = cellOfTriangle_[t];
        const std::size_t at = next[cell]++ * 3;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = m.indices[t * 3 + static_cast<std::size_t>(k)];
            indexScratch_[at + static_cast<std::size_t>(k)] = v;
            // Bounds grow from the vertices, not the grid cell, so they also cover the parts of
            // triangles that reach into a neighbouring cell.
            cellBounds[cell].encapsulate(m.positions[v]);
        }
    }
    for (std::size_t i = 0; i < cellCount; ++i) {
        const std::uint32_t count = cellStart_[i + 1] - cellStart_[i];
        // Cells without triangles give no run, so chunks can be shorter than the grid. The counts
        // 3, 0, 2 yield two runs: 9 indices from 0, and 6 from 9.
        if (count == 0)
            continue;
        chunks.push_back({static_cast<GLsizei>(cellStart_[i] * 3), static_cast<GLsizei>(count * 3),
                          cellBounds[i]});
    }
    return indexScratch_;
}

// Capacity starts at 1024 quads or more and doubles, so rising particle counts cause few rebuilds;
// it never shrinks. A first request for 3000 goes 1024, 2048, 4096.
void GlResources::ensureParticleIndices(std::size_t quads) {
    if (quads <= particleIboQuads_)
        return;
    std::size_t n = std::max<std::size_t>(particleIboQuads_ * 2, 1024);
    while (n < quads)
        n *= 2;
    std::vector<std::uint32_t> idx(n * 6);
    for (std::size_t q = 0; q < n; ++q) {
        const auto b = static_cast<std::uint32_t>(q * 4);
        // Two triangles share the diagonal from b to b + 2, so the four vertices of a quad must be
        // written in order around its edge. Quad 1 uses 4, 5, 6 and 4, 6, 7.
        const std::uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::memcpy(&idx[q * 6], quad, sizeof(quad));
    }
    // The particle array is bound first so that the index binding is not recorded in some mesh's
    // array. It stays bound afterwards, so a caller that tracks the bound array must allow for
    // that.
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    particleIboQuads_ = n;
}

}  // namespace ew::gl
