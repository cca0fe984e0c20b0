/*
 * Builds, edits and combines indexed triangle meshes whose positions, normals, uvs and colours sit
 * in parallel arrays, along with the boxes that bound them. The primitive builders push vertices
 * through addVertex and then connect them with addTriangle, which reads the stored normals to
 * decide the winding, so vertices with their normals have to come first. Neither of those two
 * calls touches the bounds, so a builder ends with recalculateBounds. Operations that change an
 * existing mesh, such as append, setColor and markChanged, raise version_ instead of leaving the
 * change unmarked. append, merge and flatShaded write their indices directly and so keep the
 * winding their source already has.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace ew {

namespace {

constexpr float kTwoPi = 2.0f * mathf::kPi;

// Left unnormalized on purpose of its callers: the length is twice the triangle's area, which
// recalculateNormals uses as a weight, while addTriangle needs only the direction. A triangle with
// no area gives a zero vector.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
    return cross(b - a, c - a);
}

}  // namespace

// ---- Bounds ----

void Bounds::encapsulate(Vec3 p) {
    // The first point replaces both corners; taking min and max against the corners of an empty
    // box would mix in values that stand for no point.
    if (isEmpty()) {
        min = max = p;
        return;
    }
    min = ew::min(min, p);
    max = ew::max(max, p);
}

void Bounds::encapsulate(const Bounds& b) {
    // An empty box has no real corners, so adding them would stretch this one. For any other box
    // the two extreme corners are enough, since the rest lie between them on each axis.
    if (b.isEmpty())
        return;
    encapsulate(b.min);
    encapsulate(b.max);
}

Bounds Bounds::transformed(const Mat4& m) const {
    if (isEmpty())
        return {};
    // Centre plus the absolute-valued matrix applied to the half size: the tight box of the
    // transformed corners without transforming all eight.
    const Vec3 c = m.transformPoint(center());
    const Vec3 e = extents();
    // Each row sums how far the three half sizes can reach along one world axis, whatever their
    // signs. Half sizes (1, 2, 3) turned 90 degrees about Z give r = (2, 1, 3).
    const Vec3 r{
        std::fabs(m.at(0, 0)) * e.x + std::fabs(m.at(0, 1)) * e.y + std::fabs(m.at(0, 2)) * e.z,
        std::fabs(m.at(1, 0)) * e.x + std::fabs(m.at(1, 1)) * e.y + std::fabs(m.at(1, 2)) * e.z,
        std::fabs(m.at(2, 0)) * e.x + std::fabs(m.at(2, 1)) * e.y + std::fabs(m.at(2, 2)) * e.z};
    return {c - r, c + r};
}

// ---- building blocks ----

std::uint32_t Mesh::addVertex(Vec3 p, Vec3 n, Vec2 uv, Color c) {
    // The index is the size before the push. All four arrays grow together here, which keeps one
    // index valid for all of them.
    const auto index = static_cast<std::uint32_t>(positions.size());
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    colors.push_back(c);
    return index;
}

void Mesh::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Builders emit triangles in whatever order is natural for them; turn each one so that
    // it faces the way its vertex normals say is out.
    const Vec3 geo = faceNormal(positions[a], positions[b], positions[c]);
    // The sum of the three corner normals stands for the outward side. If it points against the
    // geometric normal, b and c trade places. With corners (0,0,0), (1,0,0), (0,0,1) the cross
    // product is (0,-1,0), so upward normals cause a swap. A triangle without area gives a dot
    // product of zero and keeps its order.
    const Vec3 hint = normals[a] + normals[b] + normals[c];
    if (dot(geo, hint) < 0)
        std::swap(b, c);
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// Both counts are additions to what the mesh already holds, not totals. Only capacity changes, so
// sizes, bounds and version stay as they were.
void Mesh::reserveMore(std::size_t vertices, std::size_t triangles) {
    const std::size_t v = positions.size() + vertices;
    positions.reserve(v);
    normals.reserve(v);
    uvs.reserve(v);
    colors.reserve(v);
    indices.reserve(indices.size() + triangles * 3);
}

void Mesh::shrinkToFit() {
    positions.shrink_to_fit();
    normals.shrink_to_fit();
    uvs.shrink_to_fit();
    colors.shrink_to_fit();
    indices.shrink_to_fit();
}

// Starts again from an empty box, so the result can also shrink after vertices moved or were
// removed. A mesh without vertices ends with empty bounds. The version is left alone; markChanged
// does both.
void Mesh::recalculateBounds() {
    bounds_ = {};
    for (const Vec3& p : positions)
        bounds_.encapsulate(p);
}

// To be called after writing to the arrays directly, since such writes update neither the bounds
// nor the version.
void Mesh::markChanged() {
    recalculateBounds();
    ++version_;
}

// The result carries the bounds, the version, the counts and the gpu fields, but its vertex and
// index arrays stay empty. The counts are stored separately because they could no longer be read
// from the arrays. Everything is a snapshot: later changes to this mesh do not reach it.
std::shared_ptr<const Mesh> Mesh::hollowed() const {
    // Made in place: moving a mesh would leave its slot behind.
    auto h = std::make_shared<Mesh>();
    h->bounds_ = bounds_;
    h->version_ = version_;
    h->hollow_ = true;
    h->hollowVertices_ = vertexCount();
    h->hollowTriangles_ = triangleCount();
    h->gpu.handle = gpu.handle;
    h->gpu.owner = gpu.owner;
    h->gpu.version = gpu.version;
    return h;
}

void Mesh::setColor(Color c) {
    // Sized from the positions, so this also fills in colours for a mesh that had none or too few.
    // Bounds do not depend on colour and need no update.
    colors.assign(positions.size(), c);
    ++version_;
}

// Replaces the normals with ones derived from the winding, the reverse of addTriangle, which
// derives the winding from the normals. The triangles must therefore already face outward.
// Smoothing follows shared indices only: vertices repeated at a seam or hard edge are averaged
// separately.
void Mesh::recalculateNormals() {
    // The sums have to start at zero, and assigning also brings the array to the same length as
    // the positions before it is indexed.
    normals.assign(positions.size(), Vec3{});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3 n =
            faceNormal(positions[indices[i]], positions[indices[i + 1]], positions[indices[i + 2]]);
        // The unnormalized face normal makes a triangle of area 2 count twice as much as one of
        // area 1 at a shared vertex.
        for (int k = 0; k < 3; ++k)
            normals[indices[i + k]] += n;  // area weighted
    }
    for (Vec3& n : normals) {
        n = n.normalized();
        // A vertex used by no triangle, or one whose faces cancel out, has no direction of its
        // own, so it gets up in place of a zero normal.
        if (n == Vec3{})
            n = Vec3::up();
    }
    ++version_;
}

// ---- primitives ----

Mesh Mesh::box(Vec3 size, Color color) {
    // Four vertices per face, 24 in all, because a corner shared between faces could hold only one
    // normal and would lose the hard edge.
    Mesh m;
    const Vec3 h = size * 0.5f;
    struct Face {
        Vec3 n, u, v;  // cross(u, v) == n
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        // The face's centre and its two half edges come from multiplying the unit axes by the half
        // size. For size (2, 4, 6) the +Y face has c = (0, 2, 0), u = (0, 0, 3) and v = (1, 0, 0),
        // so its first corner is (-1, 2, -3).
        const Vec3 c = scale(f.n, h);
        const Vec3 u = scale(f.u, h);
        const Vec3 v = scale(f.v, h);
        m.addVertex(c - u - v, f.n, {0, 0}, color);
        m.addVertex(c + u - v, f.n, {1, 0}, color);
        m.addVertex(c + u + v, f.n, {1, 1}, color);
        m.addVertex(c - u + v, f.n, {0, 1}, color);
        m.addTriangle(base, base + 1, base + 2);
        m.addTriangle(base, base + 2, base + 3);
    }
    m.recalculateBounds();
    return m;
}

namespace {

// Rows of latitude from the top pole down, each with segments + 1 vertices (seam repeated).
// yOffset(row) lets the capsule split the sphere at its equator.
template <class OffsetFn>
void latLongRows(Mesh& m, float radius, int segments, const std::vector<float>& thetas,
                 OffsetFn yOffset, Color color) {
    for (std::size_t i = 0; i < thetas.size(); ++i) {
        const float theta = thetas[i];
        const float st = std::sin(theta);
        const float ct = std::cos(theta);
        for (int j = 0; j <= segments; ++j) {
            // j runs up to segments inclusive: the last vertex lies where the first does but has u
            // = 1 instead of 0, so the texture does not run backwards across the last segment.
            const float phi = kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
            // A unit vector, with theta measured down from +Y. The offset is added to the position
            // only, so moving a row up or down leaves its normals as they are on the sphere.
            const Vec3 n{st * std::cos(phi), ct, st * std::sin(phi)};
            const Vec3 p = n * radius + Vec3{0, yOffset(i), 0};
            const Vec2 uv{static_cast<float>(j) / static_cast<float>(segments),
                          1.0f - theta / mathf::kPi};
            m.addVertex(p, n, uv, color);
        }
    }
}

}  // namespace

Mesh Mesh::sphere(float radius, int segments, int rings, Color color) {
    // Fewer than three segments or two rings would enclose no volume, so smaller and negative
    // arguments are raised.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Mesh m;
    std::vector<float> thetas;
    for (int i = 0; i <= rings; ++i) {
        thetas.push_back(mathf::kPi * static_cast<float>(i) / static_cast<float>(rings));
    }
    latLongRows(
        m, radius, segments, thetas, [](std::size_t) { return 0.0f; }, color);
    // A row holds segments + 1 vertices, so adding stride moves to the same angle one row down. In
    // each cell a and b are on the upper row, d and c below them.
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t a = static_cast<std::uint32_t>(i) * stride + j;
            const std::uint32_t b = a + 1;
            const std::uint32_t d = a + stride;
            const std::uint32_t c = d + 1;
            if (i != 0)
                m.addTriangle(a, b, c);  // the top row's a and b meet at the pole
            // On the last row c and d meet at the bottom pole, so this half of the cell would have
            // no area. With 8 segments and 4 rings the two skips leave 48 triangles, not 64.
            if (i != rings - 1)
                m.addTriangle(a, c, d);
        }
    }
    m.recalculateBounds();
    return m;
}

Mesh Mesh::capsule(float radius, float height, int segments, int rings, Color color) {
    segments = std::max(segments, 3);
    rings = std::max(2, rings + (rings & 1));  // even, so the equator is a row
    // The height includes both round ends, so it cannot be less than the diameter. This keeps
    // half, the half length of the straight part, from going negative: radius 0.5 and height 2
    // give half = 0.5.
    height = std::max(height, 2.0f * radius);
    const float half = height * 0.5f - radius;
    Mesh m;
    std::vector<float> thetas;
    for (int i = 0; i <= rings / 2; ++i) {
        thetas.push_back(mathf::kPi * static_cast<float>(i) / static_cast<float>(rings));
    }
    // Starts at the equator again, so that row exists twice, once for each hemisphere. With 6
    // rings the rows are 0..3 and 3..6, eight in total; the first four move up by half and the
    // others down.
    for (int i = rings / 2; i <= rings; ++i) {
        thetas.push_back(mathf::kPi * static_cast<float>(i) / static_cast<float>(rings));
    }
    const std::size_t topRows = static_cast<std::size_t>(rings / 2 + 1);
    latLongRows(
        m, radius, segments, thetas, [&](std::size_t row) { return row < topRows ? half : -half; },
        color);
    // Body rows run from the top hemisphere's equator to the bottom one's; uvs follow height.
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        // Replaces the angle-based v from latLongRows, which would be the same on both equator
        // rows and so constant along the body. Now the bottom tip at -height / 2 gets 0 and the
        // top tip gets 1.
        m.uvs[i].y = 0.5f + m.positions[i].y / height;
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    const int rowCount = static_cast<int>(thetas.size());
    // The strips follow the row list, so the one between the two equator rows becomes the straight
    // body without code of its own. As on the sphere, the first and last strips have one triangle
    // per segment.
    for (int i = 0; i + 1 < rowCount; ++i) {
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t a = static_cast<std::uint32_t>(i) * stride + j;
            const std::uint32_t b = a + 1;
            const std::uint32_t d = a + stride;
            const std::uint32_t c = d + 1;
            if (i != 0)
                m.addTriangle(a, b, c);
            if (i != rowCount - 2)
                m.addTriangle(a, c, d);
        }
    }
    m.recalculateBounds();
    return m;
}

namespace {

// A disc at height y facing ny (+1 or -1), as a fan around a centre vertex.
void addCap(Mesh& m, float radius, float y, float ny, int segments, Color color) {
    // The cap brings its own vertices, since the side wall's vertices on the same rim hold outward
    // normals and sharing them would round off the edge.
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    const Vec3 n{0, ny, 0};
    m.addVertex({0, y, 0}, n, {0.5f, 0.5f}, color);
    for (int j = 0; j < segments; ++j) {
        const float phi = kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
        const float c = std::cos(phi);
        const float s = std::sin(phi);
        m.addVertex({c * radius, y, s * radius}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s}, color);
    }
    for (int j = 0; j < segments; ++j) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(j);
        // The rim wraps with the modulo instead of repeating a seam vertex: the uvs map the disc
        // flat onto the texture and have the same value at both ends of the turn. With 8 segments
        // the last triangle joins rim vertices 7 and 0.
        const std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((j + 1) % segments);
        m.addTriangle(centre, a, b);
    }
}

}  // namespace

Mesh Mesh::cylinder(float radius, float height, int segments, Color color) {
    segments = std::max(segments, 3);
    Mesh m;
    const float h = height * 0.5f;
    for (int j = 0; j <= segments; ++j) {
        const float phi = kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
        const Vec3 n{std::cos(phi), 0, std::sin(phi)};
        const float u = static_cast<float>(j) / static_cast<float>(segments);
        m.addVertex({n.x * radius, -h, n.z * radius}, n, {u, 0}, color);
        m.addVertex({n.x * radius, h, n.z * radius}, n, {u, 1}, color);
    }
    for (int j = 0; j < segments; ++j) {
        // Vertices come in bottom and top pairs, so pair j starts at 2 * j. For j = 3 the quad is
        // 6 and 7 on one side, 8 and 9 on the next. The repeated last pair means no wrap is
        // needed.
        const auto a = static_cast<std::uint32_t>(2 * j);
        m.addTriangle(a, a + 2, a + 3);
        m.addTriangle(a, a + 3, a + 1);
    }
    addCap(m, radius, h, 1, segments, color);
    addCap(m, radius, -h, -1, segments, color);
    m.recalculateBounds();
    return m;
}

Mesh Mesh::cone(float radius, float height, int segments, Color color) {
    segments = std::max(segments, 3);
    Mesh m;
    const float h = height * 0.5f;
    const float len = std::sqrt(radius * radius + height * height);
    // The normal is perpendicular to the slope, so height sets its radial part and radius its
    // upward part. Radius 3 and height 4 give len 5, nr 0.8 and ny 0.6. If both are zero the
    // normal falls back to straight up, avoiding a division by zero.
    const float nr = len > 0 ? height / len : 0;  // radial part of the slanted normal
    const float ny = len > 0 ? radius / len : 1;
    for (int j = 0; j < segments; ++j) {
        const float phi0 = kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
        const float phi1 = kTwoPi * static_cast<float>(j + 1) / static_cast<float>(segments);
        const float mid = 0.5f * (phi0 + phi1);
        const Vec3 n0{nr * std::cos(phi0), ny, nr * std::sin(phi0)};
        const Vec3 n1{nr * std::cos(phi1), ny, nr * std::sin(phi1)};
        // The tip has no single normal, so each side has its own apex vertex with the direction
        // and the u halfway between its two rim vertices.
        const Vec3 nm{nr * std::cos(mid), ny, nr * std::sin(mid)};
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        const float u0 = static_cast<float>(j) / static_cast<float>(segments);
        const float u1 = static_cast<float>(j + 1) / static_cast<float>(segments);
        m.addVertex({std::cos(phi0) * radius, -h, std::sin(phi0) * radius}, n0, {u0, 0}, color);
        m.addVertex({std::cos(phi1) * radius, -h, std::sin(phi1) * radius}, n1, {u1, 0}, color);
        m.addVertex({0, h, 0}, nm, {0.5f * (u0 + u1), 1}, color);  // apex, one per side
        m.addTriangle(base, base + 1, base + 2);
    }
    addCap(m, radius, -h, -1, segments, color);
    m.recalculateBounds();
    return m;
}

Mesh Mesh::plane(Vec2 size, int cellsX, int cellsZ, Color color) {
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    Mesh m;
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(cellsX);
            const float v = static_cast<float>(z) / static_cast<float>(cellsZ);
            // The grid lies at y = 0, centred on the origin, and size.y is its length along Z. A
            // size of (10, 4) spans x from -5 to 5 and z from -2 to 2.
            m.addVertex({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vec3::up(), {u, v}, color);
        }
    }
    const auto stride = static_cast<std::uint32_t>(cellsX + 1);
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(z) * stride + x;
            m.addTriangle(a, a + 1, a + stride + 1);
            m.addTriangle(a, a + stride + 1, a + stride);
        }
    }
    m.recalculateBounds();
    return m;
}

Mesh Mesh::torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments,
                 Color color) {
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    Mesh m;
    for (int i = 0; i <= majorSegments; ++i) {
        const float u = kTwoPi * static_cast<float>(i) / static_cast<float>(majorSegments);
        for (int j = 0; j <= minorSegments; ++j) {
            const float v = kTwoPi * static_cast<float>(j) / static_cast<float>(minorSegments);
            // Points from the centre of the tube outward, with u going round the Y axis and v
            // round the tube. At v = 0 the vertex is on the outer rim, majorRadius + minorRadius
            // from the axis.
            const Vec3 n{std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
            const Vec3 centre{majorRadius * std::cos(u), 0, majorRadius * std::sin(u)};
            m.addVertex(centre + n * minorRadius, n,
                        {static_cast<float>(i) / static_cast<float>(majorSegments),
                         static_cast<float>(j) / static_cast<float>(minorSegments)},
                        color);
        }
    }
    // Both directions repeat their first row of vertices at the end, for uvs that reach 1, so
    // neighbours are found by plain addition and the indices never wrap.
    const auto stride = static_cast<std::uint32_t>(minorSegments + 1);
    for (int i = 0; i < majorSegments; ++i) {
        for (int j = 0; j < minorSegments; ++j) {
            const std::uint32_t a = static_cast<std::uint32_t>(i) * stride + j;
            m.addTriangle(a, a + stride, a + stride + 1);
            m.addTriangle(a, a + stride + 1, a + 1);
        }
    }
    m.recalculateBounds();
    return m;
}

Mesh Mesh::prism(std::span<const Vec2> outline, float depth, Color color) {
    Mesh m;
    const std::size_t n = outline.size();
    // Fewer than three points enclose no area; the caller gets a mesh without vertices.
    if (n < 3)
        return m;
    float area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = outline[i];
        const Vec2 b = outline[(i + 1) % n];
        // Sums to twice the signed area, positive for a counter-clockwise outline. Only the sign
        // is used, so the outline may be given in either direction.
        area2 += a.x * b.y - b.x * a.y;
    }
    const float turn = area2 >= 0 ? 1.0f : -1.0f;
    const float h = depth * 0.5f;
    Vec2 lo = outline[0], hi = outline[0];
    for (const Vec2& p : outline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // The lower limit keeps uvOf from dividing by zero when the outline has no width or no height.
    const Vec2 span{std::max(hi.x - lo.x, 1e-6f), std::max(hi.y - lo.y, 1e-6f)};
    auto uvOf = [&](Vec2 p) { return Vec2{(p.x - lo.x) / span.x, (p.y - lo.y) / span.y}; };
    for (float side : {-1.0f, 1.0f}) {
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        for (const Vec2& p : outline)
            m.addVertex({p.x, p.y, side * h}, {0, 0, side}, uvOf(p), color);
        // Fans out from the first outline point, so that point must see the whole outline, as it
        // does in any convex shape. addTriangle gives the two ends their opposite windings from
        // the side normals.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            m.addTriangle(base, base + static_cast<std::uint32_t>(i),
                          base + static_cast<std::uint32_t>(i + 1));
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = outline[i];
        const Vec2 b = outline[(i + 1) % n];
        const Vec2 e = b - a;
        // The edge turned a quarter to the right, which is outward for a counter-clockwise
        // outline; turn reverses it for a clockwise one. Counter-clockwise, the edge from (0,0) to
        // (1,0) gets (0,-1,0).
        const Vec3 normal = Vec3{e.y * turn, -e.x * turn, 0}.normalized();
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        m.addVertex({a.x, a.y, -h}, normal, {0, 0}, color);
        m.addVertex({b.x, b.y, -h}, normal, {1, 0}, color);
        m.addVertex({b.x, b.y, h}, normal, {1, 1}, color);
        m.addVertex({a.x, a.y, h}, normal, {0, 1}, color);
        m.addTriangle(base, base + 1, base + 2);
        m.addTriangle(base, base + 2, base + 3);
    }
    m.recalculateBounds();
    return m;
}

Mesh Mesh::heightField(int columns, int rows, Vec2 cell, std::span<const float> heights,
                       const VertexColorFn& colorAt) {
    return heightField(
        columns, rows, cell,
        [&](int x, int z) {
            // Heights are stored row by row along x. Points beyond the end of the span read as 0,
            // so a short array leaves the remainder flat instead of being read out of range.
            const auto i = static_cast<std::size_t>(z) * static_cast<std::size_t>(columns) +
                           static_cast<std::size_t>(x);
            return i < heights.size() ? heights[i] : 0.0f;
        },
        colorAt);
}

Mesh Mesh::heightField(int columns, int rows, Vec2 cell,
                       const std::function<float(int x, int z)>& heightAt,
                       const VertexColorFn& colorAt) {
    Mesh m;
    // A single row or column has no cells, and the slope and uv divisions below would divide by
    // zero.
    if (columns < 2 || rows < 2)
        return m;
    // Samples are taken once per grid point and kept, because the slopes read each neighbour again
    // and heightAt may be costly.
    std::vector<float> h(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x)
            h[static_cast<std::size_t>(z * columns + x)] = heightAt(x, z);
    }
    auto at = [&](int x, int z) {
        x = std::clamp(x, 0, columns - 1);
        z = std::clamp(z, 0, rows - 1);
        return h[static_cast<std::size_t>(z * columns + x)];
    };
    const float w = cell.x * static_cast<float>(columns - 1);
    // Extents count cells, not points: 5 columns with cell.x = 2 span 8, from -4 to 4. cell.y is
    // the spacing along Z.
    const float d = cell.y * static_cast<float>(rows - 1);
    m.reserveMore(h.size(),
                  static_cast<std::size_t>(columns - 1) * static_cast<std::size_t>(rows - 1) * 2);
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x) {
            // Central differences; one-sided at the border through the clamp.
            const float dx =
                (at(x + 1, z) - at(x - 1, z)) /
                (cell.x * static_cast<float>(std::min(x + 1, columns - 1) - std::max(x - 1, 0)));
            const float dz =
                (at(x, z + 1) - at(x, z - 1)) /
                (cell.y * static_cast<float>(std::min(z + 1, rows - 1) - std::max(z - 1, 0)));
            // The normal of a surface y = f(x, z) with slopes dx and dz. Rising by 1 per unit of x
            // gives about (-0.71, 0.71, 0), leaning back from the climb.
            const Vec3 n = Vec3{-dx, 1, -dz}.normalized();
            const Vec3 p{static_cast<float>(x) * cell.x - w * 0.5f, at(x, z),
                         static_cast<float>(z) * cell.y - d * 0.5f};
            const Vec2 uv{static_cast<float>(x) / static_cast<float>(columns - 1),
                          static_cast<float>(z) / static_cast<float>(rows - 1)};
            // The colour callback gets the finished position and normal, so it can choose by
            // height or steepness; without one the vertices are white.
            m.addVertex(p, n, uv, colorAt ? colorAt(p, n) : Color::white());
        }
    }
    const auto stride = static_cast<std::uint32_t>(columns);
    for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < columns; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(z) * stride + x;
            m.addTriangle(a, a + 1, a + stride + 1);
            m.addTriangle(a, a + stride + 1, a + stride);
        }
    }
    m.recalculateBounds();
    return m;
}

// ---- combining ----

void Mesh::append(const Mesh& part, const Mat4& m, Color tint) {
    // Taken before any push: the part's indices count from its own first vertex and have to be
    // shifted by what this mesh already holds.
    const auto base = static_cast<std::uint32_t>(positions.size());
    // Positions use m itself, but normals need the inverse transpose to stay perpendicular under
    // uneven scaling. Scaling x by 2 takes the normal (0.71, 0.71, 0) to about (0.45, 0.89, 0),
    // tilted away from the stretched axis.
    const Mat4 normalMat = m.inverse().transposed();
    const bool mirrors = m.determinant() < 0;
    const std::size_t n = part.positions.size();
    positions.reserve(base + n);
    normals.reserve(base + n);
    colors.reserve(base + n);
    uvs.reserve(base + n);
    for (std::size_t i = 0; i < n; ++i) {
        positions.push_back(m.transformPoint(part.positions[i]));
        // A part may lack normals, colours or uvs; defaults fill the gaps so that the arrays here
        // stay equal in length.
        const Vec3 pn = i < part.normals.size() ? part.normals[i] : Vec3::up();
        normals.push_back(normalMat.transformVector(pn).normalized());
        colors.push_back((i < part.colors.size() ? part.colors[i] : Color::white()) * tint);
        uvs.push_back(i < part.uvs.size() ? part.uvs[i] : Vec2{});
    }
    indices.reserve(indices.size() + part.indices.size());
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        // Written directly instead of through addTriangle, so the part's own winding is kept
        // rather than judged again from its normals. With m scaling x by -1, triangle 0, 1, 2 is
        // stored as 0, 2, 1.
        indices.push_back(base + part.indices[i]);
        // A mirror turns the winding inside out; swap two corners to keep the outside out.
        indices.push_back(base + part.indices[mirrors ? i + 2 : i + 1]);
        indices.push_back(base + part.indices[mirrors ? i + 1 : i + 2]);
    }
    // Only the new vertices are added, so the existing bounds must already be right. After direct
    // edits to the arrays, call recalculateBounds or markChanged first.
    for (std::size_t i = base; i < positions.size(); ++i)
        bounds_.encapsulate(positions[i]);
    ++version_;
}

// Joins the parts in order using append's default transform and tint. Entries must not be null. An
// empty list gives an empty mesh. Here t counts indices, not triangles.
Mesh Mesh::merge(std::span<const Mesh* const> parts) {
    Mesh out;
    std::size_t v = 0, t = 0;
    for (const Mesh* p : parts) {
        v += p->positions.size();
        t += p->indices.size();
    }
    out.positions.reserve(v);
    out.indices.reserve(t);
    for (const Mesh* p : parts)
        out.append(*p);
    return out;
}

// Gives each triangle three vertices of its own so they can all hold the face normal; a box with
// 12 triangles comes out with 36 vertices. The normal follows the winding, so the source triangles
// must already face outward. The source mesh is not changed.
Mesh Mesh::flatShaded() const {
    Mesh out;
    out.positions.reserve(indices.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t idx[3] = {indices[i], indices[i + 1], indices[i + 2]};
        const Vec3 n =
            faceNormal(positions[idx[0]], positions[idx[1]], positions[idx[2]]).normalized();
        for (std::uint32_t k : idx) {
            out.positions.push_back(positions[k]);
            out.normals.push_back(n);
            out.colors.push_back(k < colors.size() ? colors[k] : Color::white());
            out.uvs.push_back(k < uvs.size() ? uvs[k] : Vec2{});
            // No vertex is shared, so the indices simply count up: the size before the push is the
            // position of the vertex just added.
            out.indices.push_back(static_cast<std::uint32_t>(out.indices.size()));
        }
    }
    out.recalculateBounds();
    return out;
}

}  // namespace ew
