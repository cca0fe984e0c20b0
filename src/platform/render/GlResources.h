#pragma once
// Internal to the OpenGL backend: what the renderer keeps on the GPU for its passes. The
// surface, shadow and particle programs, one texture per texture of the library (uploaded at
// first use and again when its version changes), each mesh's vertex and index buffers (kept in
// the mesh's GpuSlot), and the streamed buffers of shadows and particles.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace ew::gl {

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

std::uint8_t toByte(float v);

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
    ~GlMesh();
};

struct SurfaceProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMat = -1, mainST = -1, color = -1, rim = -1,
          emission = -1, lightDir = -1, lightColor = -1, ambSky = -1, ambGround = -1, camPos = -1,
          fogColor = -1, fog = -1, mainTex = -1, noise = -1, slice = -1, edge = -1, twoSided = -1;

    void locate();
};

// Each surface kind comes plain and textured (index + 1): untextured materials, most of the
// models, skip the texture fetch.
enum ProgramIndex : int { kLit = 0, kUnlit = 2, kDissolve = 4, kSky = 6, kProgramCount = 8 };

inline bool isSky(int program) {
    return program >= kSky;
}
inline bool isDissolve(int program) {
    return program == kDissolve || program == kDissolve + 1;
}
inline bool isTextured(int program) {
    return program % 2 == 1;
}
int programFor(const Material& m);

void setBlend(BlendMode mode);

// Uploads the image and its whole mip chain, made on the CPU, into the bound 2D texture.
// GL's own generation would compile a blit program in the software driver, a tenth of a
// second at start-up.
void uploadMipmapped(const Image& img);

class GlResources {
  public:
    explicit GlResources(std::weak_ptr<bool> context);
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // Builds the programs and the streamed buffers; false when a program did not build.
    bool init();
    // Builds the surface programs of these indices (bit i: programs[i]) not tried yet; one
    // that does not build stays 0 and its draws are skipped.
    void buildSurfaces(unsigned wanted);

    SurfaceProgram programs[kProgramCount];
    GLuint shadowProgram = 0, particleProgram = 0, softDotProgram = 0;
    GLint shadowViewProj = -1, particleViewProj = -1, particleTex = -1, softDotViewProj = -1;
    GLuint shadowVao = 0, shadowVbo = 0;
    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;

    // The texture of the library's id (white for an unknown id), uploaded when needed.
    GLuint texture(TextureId id);
    // The mesh's buffers, uploaded when missing or out of date. An upload leaves the mesh's
    // vertex array bound and says so in boundVao. Null for a hollow mesh this renderer has not
    // got (Mesh::hollowed).
    GlMesh* upload(const Mesh& m, GLuint& boundVao);
    // The particle index buffer holds at least this many quads (binds the particle arrays
    // when it has to grow).
    void ensureParticleIndices(std::size_t quads);

  private:
    bool buildSurface(int index);
    const std::vector<std::uint32_t>& chunked(const Mesh& m, std::vector<GlMesh::Chunk>& chunks);

    std::weak_ptr<bool> context_;
    // Ids, not addresses, mark a mesh's upload: a later renderer may sit at the same address
    // with another context.
    const std::uint64_t id_;
    std::vector<GLuint> textures_;
    std::vector<unsigned> textureVersions_;
    std::size_t particleIboQuads_ = 0;
    unsigned surfacesTried_ = 0;
    std::vector<MeshVertex> meshScratch_;
    std::vector<std::uint32_t> indexScratch_;
    std::vector<std::uint32_t> cellOfTriangle_, cellStart_;
};

}  // namespace ew::gl
