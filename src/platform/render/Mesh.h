#pragma once
// CPU-side triangle meshes and the primitives models are built from.
//
// Conventions: Y up, left-handed; every primitive is centred on its local origin unless a
// comment says otherwise. Triangles wind so that cross(b - a, c - a) points out of the surface
// (the renderer culls the other side). Models are assembled from parts with append():
//
//   Mesh body = Mesh::capsule(0.5f, 2.0f);
//   body.append(Mesh::cone(0.2f, 0.6f), Mat4::trs({0, 1.2f, 0}, Quat{}, Vec3::one()), red);
//   auto shared = std::make_shared<const Mesh>(std::move(body));
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec.h"

namespace ew {

// Axis-aligned box; empty (min above max) until something is put in.
struct Bounds {
    Vec3 min{1, 1, 1};
    Vec3 max{-1, -1, -1};

    static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {lo, hi}; }
    static Bounds fromCenterSize(Vec3 c, Vec3 size) { return {c - size * 0.5f, c + size * 0.5f}; }

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return isEmpty() ? Vec3{} : max - min; }
    Vec3 extents() const { return size() * 0.5f; }
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    void encapsulate(Vec3 p);
    void encapsulate(const Bounds& b);
    // The box around this one's eight corners after m.
    Bounds transformed(const Mat4& m) const;
};

// Opaque per-mesh slot where a renderer keeps its uploaded copy. Copying a mesh never shares it.
class GpuSlot {
  public:
    GpuSlot() = default;
    GpuSlot(const GpuSlot&) {}
    GpuSlot& operator=(const GpuSlot&) {
        handle.reset();
        return *this;
    }
    GpuSlot(GpuSlot&&) noexcept {}
    GpuSlot& operator=(GpuSlot&&) noexcept {
        handle.reset();
        return *this;
    }
    std::shared_ptr<void> handle;
    std::uint64_t owner = 0;  // id of the renderer that made the handle
    unsigned version = 0;
    bool wanted = false;  // a renderer found the mesh hollow and could not upload it
};

class Mesh {
  public:
    // Per vertex: positions and normals always; colours and uvs are filled by every builder
    // here and may be left empty by hand-made meshes (white and (0, 0) are assumed).
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;  // three per triangle

    // ---- primitives ----
    // Axis-aligned box with flat faces and uv 0..1 on each face.
    static Mesh box(Vec3 size = Vec3::one(), Color color = Color::white());
    // UV sphere; segments around Y (>= 3), rings from pole to pole (>= 2). Low counts give
    // gems: sphere(r, 4, 2) is an octahedron.
    static Mesh sphere(float radius = 0.5f, int segments = 16, int rings = 12,
                       Color color = Color::white());
    // Along Y, capped; height is the full length.
    static Mesh cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16,
                         Color color = Color::white());
    // Along Y with its apex up; base at -height/2, apex at +height/2, capped at the base.
    static Mesh cone(float radius = 0.5f, float height = 1.0f, int segments = 16,
                     Color color = Color::white());
    // Along Y; height is the full length including both caps (at least 2 * radius).
    static Mesh capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int rings = 8,
                        Color color = Color::white());
    // In the XZ plane facing +Y, divided into cellsX by cellsZ quads; uv 0..1 over the plane.
    static Mesh plane(Vec2 size = {10, 10}, int cellsX = 1, int cellsZ = 1,
                      Color color = Color::white());
    // Ring around Y in the XZ plane.
    static Mesh torus(float majorRadius = 0.5f, float minorRadius = 0.15f, int majorSegments = 24,
                      int minorSegments = 12, Color color = Color::white());
    // A convex outline in the XY plane extruded along Z by depth (centred): wings, ramps,
    // blades, fins. The outline may wind either way.
    static Mesh prism(std::span<const Vec2> outline, float depth, Color color = Color::white());

    // Ground grid of columns x rows samples, `cell` apart in X and Z, centred in XZ on the
    // origin; heights[z * columns + x] is the Y of each sample. colorAt, when given, colours a
    // vertex from its local position and unit normal (grass on flats, rock on slopes, paths).
    using VertexColorFn = std::function<Color(Vec3 position, Vec3 normal)>;
    static Mesh heightField(int columns, int rows, Vec2 cell, std::span<const float> heights,
                            const VertexColorFn& colorAt = {});
    static Mesh heightField(int columns, int rows, Vec2 cell,
                            const std::function<float(int x, int z)>& heightAt,
                            const VertexColorFn& colorAt = {});

    // ---- building ----
    // Adds part's triangles after transforming them by m (normals follow; a mirroring m keeps
    // the outside out). tint multiplies the part's vertex colours.
    void append(const Mesh& part, const Mat4& m = Mat4::identity(), Color tint = Color::white());
    // Many parts at once.
    static Mesh merge(std::span<const Mesh* const> parts);
    // Gives every triangle its own vertices and face normal: the faceted look for rocks.
    Mesh flatShaded() const;
    // Hand-made meshes: a vertex (returns its index), and a triangle that is turned to face
    // the way its vertices' normals point. Call markChanged() when done.
    std::uint32_t addVertex(Vec3 p, Vec3 n, Vec2 uv = {}, Color c = Color::white());
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Room for this many more vertices and triangles: a big mesh built by the two calls above
    // then takes what it holds, not up to twice that (and both copies while it grows).
    void reserveMore(std::size_t vertices, std::size_t triangles);
    // Gives back the room the arrays grew beyond what they hold.
    void shrinkToFit();
    void setColor(Color c);
    // Averaged smooth normals from the triangles (shared vertices only).
    void recalculateNormals();
    void recalculateBounds();
    // Call after editing the arrays by hand: refreshes the bounds and tells renderers to upload.
    void markChanged();

    std::size_t vertexCount() const { return hollow_ ? hollowVertices_ : positions.size(); }
    std::size_t triangleCount() const { return hollow_ ? hollowTriangles_ : indices.size() / 3; }
    const Bounds& bounds() const { return bounds_; }
    unsigned version() const { return version_; }
    bool empty() const { return triangleCount() == 0; }

    // A copy without the arrays, for a big mesh that is only drawn and that a renderer holds
    // already: bounds, version, counts and that renderer's buffers (the slot) stay. Another
    // renderer cannot upload it; it marks the slot wanted instead.
    std::shared_ptr<const Mesh> hollowed() const;
    bool hollow() const { return hollow_; }

    mutable GpuSlot gpu;  // for renderers only

  private:
    Bounds bounds_;
    unsigned version_ = 1;
    bool hollow_ = false;
    std::size_t hollowVertices_ = 0, hollowTriangles_ = 0;
};

using MeshPtr = std::shared_ptr<const Mesh>;

// A shared mesh is done growing: it keeps no room it will not fill.
inline MeshPtr share(Mesh mesh) {
    mesh.shrinkToFit();
    return std::make_shared<const Mesh>(std::move(mesh));
}

}  // namespace ew
