/*
 * Builds meshes through the primitive, height field and append calls and checks measurable
 * properties of the result instead of stored vertex data. Two helpers carry much of the work: one
 * checks that the arrays are consistent and that winding agrees with the vertex normals, the other
 * measures the enclosed volume. They complement each other, because a mesh with both winding and
 * normals turned inside out passes the first but gets a negative volume from the second. The
 * closing tests cover bounding boxes and the view frustum that culls them. No state passes from
 * one test to the next.
 */
#include <cmath>
#include <functional>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/Frustum.h"
#include "platform/render/Mesh.h"

namespace ew::test {
namespace {

// Volume enclosed by a closed mesh; positive when every triangle winds with cross(b-a, c-a)
// pointing out, the rule the renderer's face culling depends on.
float signedVolume(const Mesh& m) {
    // Each triangle and the origin span a tetrahedron with six times its signed volume equal to
    // dot(a, cross(b, c)). On a closed mesh the parts outside the surface cancel, so the origin
    // may lie anywhere, even outside the mesh. The sum is kept in double so that the cancelling
    // terms lose little precision.
    double v = 0;
    // Writing i + 2 < size avoids size() - 2, which would wrap around to a huge unsigned number
    // for an empty mesh.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]];
        const Vec3 b = m.positions[m.indices[i + 1]];
        const Vec3 c = m.positions[m.indices[i + 2]];
        v += dot(a, cross(b, c));
    }
    return static_cast<float>(v / 6.0);
}

// Triangles whose winding disagrees with their vertex normals, and non-unit normals.
::testing::AssertionResult wellFormed(const Mesh& m) {
    // The checks run in a fixed order: array lengths, then whole triangles, then index range. The
    // later loops index the arrays without tests of their own and depend on all three.
    const std::size_t n = m.positions.size();
    if (m.normals.size() != n || m.colors.size() != n || m.uvs.size() != n) {
        return ::testing::AssertionFailure() << "attribute arrays differ in length";
    }
    if (m.indices.size() % 3 != 0)
        return ::testing::AssertionFailure() << "stray indices";
    for (std::uint32_t i : m.indices) {
        if (i >= n)
            return ::testing::AssertionFailure() << "index " << i << " out of range";
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(m.normals[i].length() - 1) > 1e-4f) {
            return ::testing::AssertionFailure()
                   << "normal " << i << " has length " << m.normals[i].length();
        }
    }
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        // The cross product points to the side the winding faces, and its length is twice the
        // triangle's area, so the cut-off below drops only slivers of practically no area.
        const Vec3 geo = cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (geo.length() < 1e-9f)
            continue;  // degenerate, no facing
        // Summing the three corner normals lets a smooth surface pass although no single normal
        // matches the flat face. A sum at right angles to the face counts as a failure too.
        if (dot(geo, m.normals[a] + m.normals[b] + m.normals[c]) <= 0) {
            return ::testing::AssertionFailure() << "triangle " << i / 3 << " faces inward";
        }
    }
    return ::testing::AssertionSuccess();
}

float polygonArea(float r, int sides) {
    return 0.5f * static_cast<float>(sides) * r * r * std::sin(2 * mathf::kPi / sides);
}

// One row of the primitive table. The builder is a function, so the mesh is made inside the loop,
// under the trace that names the row.
struct PrimitiveCase {
    const char* name;
    std::function<Mesh()> build;
    std::size_t triangles;
    Bounds bounds;
    float volume;     // 0 for open surfaces
    float tolerance;  // relative, for the volume
};

TEST(MeshPrimitives, CountsBoundsNormalsWindingAndVolume) {
    // Triangle counts follow from the subdivision. A sphere of 16 segments and 12 rings has one
    // triangle per segment in each of the two polar rows and two in the other ten, so 16 * (2 +
    // 20) = 352 = 2 * 16 * 11. The cylinder has 32 side triangles and 16 per cap. Sphere, capsule
    // and torus are compared with the ideal curved volume, which flat facets miss by a few
    // percent, hence their wider tolerances.
    const PrimitiveCase cases[] = {
        {"box",
         [] {
             return Mesh::box({2, 3, 4});
         },
         12,
         {{-1, -1.5f, -2}, {1, 1.5f, 2}},
         24,
         1e-4f},
        {"sphere",
         [] { return Mesh::sphere(0.5f, 16, 12); },
         2 * 16 * 11,
         {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
         4.0f / 3 * mathf::kPi * 0.125f,
         0.06f},
        {"octahedron",
         [] { return Mesh::sphere(1, 4, 2); },
         8,
         {{-1, -1, -1}, {1, 1, 1}},
         4.0f / 3,
         1e-4f},
        {"cylinder",
         [] { return Mesh::cylinder(0.5f, 2, 16); },
         64,
         {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
         polygonArea(0.5f, 16) * 2,
         1e-4f},
        {"cone",
         [] { return Mesh::cone(0.5f, 1, 16); },
         32,
         {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
         polygonArea(0.5f, 16) / 3,
         1e-4f},
        {"capsule",
         [] { return Mesh::capsule(0.5f, 2, 16, 8); },
         16 * 16,
         {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
         mathf::kPi * 0.25f + 4.0f / 3 * mathf::kPi * 0.125f,
         0.05f},
        {"torus",
         [] { return Mesh::torus(0.5f, 0.15f, 24, 12); },
         2 * 24 * 12,
         {{-0.65f, -0.15f, -0.65f}, {0.65f, 0.15f, 0.65f}},
         2 * mathf::kPi * mathf::kPi * 0.5f * 0.0225f,
         0.08f},
        {"plane",
         [] {
             return Mesh::plane({4, 6}, 2, 3);
         },
         12,
         {{-2, 0, -3}, {2, 0, 3}},
         0,
         0},
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh m = c.build();
        EXPECT_TRUE(wellFormed(m));
        EXPECT_EQ(m.triangleCount(), c.triangles);
        EXPECT_TRUE(near(m.bounds().min, c.bounds.min, 1e-4f)) << m.bounds();
        EXPECT_TRUE(near(m.bounds().max, c.bounds.max, 1e-4f)) << m.bounds();
        // Open surfaces enclose nothing, so their signed sum would depend on where the origin lies
        // and is not compared.
        if (c.volume > 0) {
            EXPECT_NEAR(signedVolume(m), c.volume, c.volume * c.tolerance);
        }
    }
}

// Agreement between winding and normals would also hold for a plane facing down, so the direction
// itself is checked here, triangle by triangle.
TEST(MeshPrimitives, PlaneFacesUp) {
    const Mesh m = Mesh::plane({2, 2}, 3, 3);
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]];
        const Vec3 geo =
            cross(m.positions[m.indices[i + 1]] - a, m.positions[m.indices[i + 2]] - a);
        EXPECT_GT(geo.y, 0) << "triangle " << i / 3;
    }
}

TEST(MeshPrimitives, PrismIsClosedWhicheverWayTheOutlineWinds) {
    const std::vector<Vec2> ccw = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    // The same rectangle walked backwards. Both outlines must give the same outward-facing solid,
    // so the volume has to stay positive for either.
    const std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
    for (const auto* outline : {&ccw, &cw}) {
        const Mesh m = Mesh::prism(*outline, 3);
        EXPECT_TRUE(wellFormed(m));
        // Two triangles for each four-cornered cap and two for each of the four sides, 12 in all.
        // The volume is 2 * 1 * 3 = 6, and the depth of 3 is centred on z = 0.
        EXPECT_EQ(m.triangleCount(), 2u + 2u + 4u * 2u);
        EXPECT_NEAR(signedVolume(m), 6.0f, 1e-4f);
        EXPECT_TRUE(near(m.bounds().min, {0, 0, -1.5f}));
        EXPECT_TRUE(near(m.bounds().max, {2, 1, 1.5f}));
    }
    EXPECT_TRUE(Mesh::prism(std::vector<Vec2>{{0, 0}, {1, 0}}, 1).empty()) << "needs 3 points";
}

TEST(MeshPrimitives, DegenerateCountsAreRaisedToTheMinimum) {
    // Three segments and two rings are the least that enclose a volume. Zero and negative counts
    // are raised in the same way, so the plane with 0 and -4 cells still has one cell of two
    // triangles.
    EXPECT_EQ(Mesh::sphere(1, 0, 0).triangleCount(), Mesh::sphere(1, 3, 2).triangleCount());
    EXPECT_EQ(Mesh::cylinder(1, 1, 1).triangleCount(), Mesh::cylinder(1, 1, 3).triangleCount());
    EXPECT_EQ(Mesh::plane({1, 1}, 0, -4).triangleCount(), 2u);
    EXPECT_TRUE(wellFormed(Mesh::capsule(0.5f, 0.2f, 8, 3)))
        << "a capsule shorter than its caps becomes a sphere, odd rings become even";
}

TEST(MeshHeightField, GridSamplesNormalsAndColours) {
    // Heights rise by 1 per cell along X: a 45 degree slope.
    const int columns = 3, rows = 4;
    // Heights are stored row by row with x running fastest, so sample (x, z) is at z * columns +
    // x.
    std::vector<float> heights;
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x)
            heights.push_back(static_cast<float>(x));
    }
    int coloured = 0;
    // The callback colours one vertex at a time. The counter shows that it runs once per vertex,
    // 12 times, and not once per triangle corner, which would be 36.
    const Mesh m = Mesh::heightField(columns, rows, {1, 2}, heights, [&](Vec3 p, Vec3) {
        ++coloured;
        return p.y > 1.5f ? Color::red() : Color::green();
    });
    EXPECT_TRUE(wellFormed(m));
    EXPECT_EQ(m.vertexCount(), 12u);
    // Columns and rows count samples, not cells: 3 by 4 samples make 2 by 3 cells of two triangles
    // each. With cells of 1 by 2 the ground measures 2 by 6, centred on the origin.
    EXPECT_EQ(m.triangleCount(), 2u * 2u * 3u);
    EXPECT_EQ(coloured, 12);
    EXPECT_TRUE(near(m.bounds().min, {-1, 0, -3}));
    EXPECT_TRUE(near(m.bounds().max, {1, 2, 3}));
    // The surface climbs along +X, so its normal leans back towards -X by the same amount as it
    // points up. Border vertices must have this normal as well.
    const float s = std::sqrt(0.5f);
    for (const Vec3& n : m.normals)
        EXPECT_TRUE(near(n, {-s, s, 0}, 1e-4f)) << n;
    EXPECT_EQ(m.colors[2], Color::red()) << "x = 2 is at height 2";
    EXPECT_EQ(m.colors[0], Color::green());
}

TEST(MeshHeightField, TooFewSamplesOrHeightsGiveAnEmptyOrFlatGround) {
    // A single column of samples has no cell between columns, however many rows there are.
    EXPECT_TRUE(Mesh::heightField(1, 5, {1, 1}, std::vector<float>(5, 1.0f)).empty());
    const Mesh flat = Mesh::heightField(3, 3, {1, 1}, std::vector<float>{});
    EXPECT_EQ(flat.triangleCount(), 8u);
    EXPECT_FLOAT_EQ(flat.bounds().max.y, 0.0f) << "missing heights read as 0";
}

TEST(MeshBuilding, AppendTransformsPartsAndKeepsOutsidesOut) {
    struct Case {
        const char* name;
        Mat4 transform;
        float volumeScale;
    };
    // volumeScale is the absolute determinant of the transform: 2 * 1 * 0.5 = 1 for the second row
    // and |-1 * -2 * 1| = 2 for the last. One mirrored axis makes the determinant negative, so the
    // winding has to be reversed to keep the volume positive; two mirrored axes cancel and the
    // winding must stay.
    const Case cases[] = {
        {"moved", Mat4::translation({3, 0, 0}), 1},
        {"rotated and scaled", Mat4::trs({0, 1, 0}, Quat::euler(30, 45, 10), {2, 1, 0.5f}), 1},
        {"mirrored", Mat4::scaling({-1, 1, 1}), 1},
        {"mirrored twice", Mat4::scaling({-1, -2, 1}), 2},
    };
    const Mesh part = Mesh::box({1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        m.append(part, c.transform);
        EXPECT_TRUE(wellFormed(m));
        EXPECT_NEAR(signedVolume(m), 6.0f * c.volumeScale, 1e-3f);
        // Flat faces: each vertex normal is its face's geometric normal after the transform.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.positions[m.indices[i]];
            // Under uneven scaling a normal does not turn like a position. Comparing with the
            // normal computed from the transformed corners catches normals that were merely
            // multiplied by the matrix.
            const Vec3 geo =
                cross(m.positions[m.indices[i + 1]] - a, m.positions[m.indices[i + 2]] - a)
                    .normalized();
            EXPECT_TRUE(near(m.normals[m.indices[i]], geo, 1e-4f));
        }
    }
}

TEST(MeshBuilding, AppendAddsCountsBoundsAndTints) {
    Mesh model = Mesh::box({1, 1, 1}, Color{0.5f, 1, 1, 1});
    const unsigned before = model.version();
    model.append(Mesh::sphere(0.5f, 8, 6, Color::white()), Mat4::translation({0, 2, 0}),
                 Color{1, 0, 0, 1});
    EXPECT_GT(model.version(), before);
    // 12 triangles of the box plus 2 * 8 * 5 = 80 of the sphere. The sphere, moved up by 2, lifts
    // the top of the bounds to 2.5 and leaves the bottom at the box's -0.5.
    EXPECT_EQ(model.triangleCount(), 12u + 2u * 8u * 5u);
    EXPECT_TRUE(near(model.bounds().max, {0.5f, 2.5f, 0.5f}));
    EXPECT_TRUE(near(model.bounds().min, {-0.5f, -0.5f, -0.5f}));
    // The tint applies to the appended part alone; vertices already in the model keep their
    // colour.
    EXPECT_EQ(model.colors.front(), (Color{0.5f, 1, 1, 1}));
    EXPECT_EQ(model.colors.back(), Color::red()) << "the part's white times the tint";

    const Mesh a = Mesh::box();
    const Mesh b = Mesh::cone();
    const Mesh* parts[] = {&a, &b};
    const Mesh merged = Mesh::merge(parts);
    EXPECT_EQ(merged.triangleCount(), a.triangleCount() + b.triangleCount());
    EXPECT_TRUE(wellFormed(merged));
}

TEST(MeshBuilding, HandMadeMeshesFillMissingAttributes) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    m.indices = {0, 1, 2};
    // The arrays were written directly, so the mesh is told of the change before it is used.
    m.markChanged();
    Mesh out;
    out.append(m);  // no normals, colours or uvs in the part
    EXPECT_EQ(out.colors.size(), 3u);
    EXPECT_EQ(out.colors[0], Color::white());
    m.recalculateNormals();
    for (const Vec3& n : m.normals)
        EXPECT_TRUE(near(n, {0, -1, 0})) << "cross(x, z) is down";
    EXPECT_TRUE(near(m.bounds().max, {1, 0, 1}));
}

TEST(MeshBuilding, AddTriangleTurnsToFaceItsNormals) {
    Mesh m;
    const auto a = m.addVertex({0, 0, 0}, Vec3::down());
    const auto b = m.addVertex({1, 0, 0}, Vec3::down());
    const auto c = m.addVertex({0, 0, 1}, Vec3::down());
    m.addTriangle(a, b, c);  // would face up; the normals say down
    m.markChanged();
    EXPECT_TRUE(wellFormed(m));
}

TEST(MeshBuilding, FlatShadedGivesEachTriangleItsFaceNormal) {
    const Mesh smooth = Mesh::sphere(1, 6, 4);
    const Mesh flat = smooth.flatShaded();
    // Corners can no longer be shared once each face has its own normal, so every triangle gets
    // three vertices: 36 triangles become 108 vertices. Positions do not move, so the volume stays
    // the same.
    EXPECT_EQ(flat.vertexCount(), smooth.triangleCount() * 3);
    EXPECT_EQ(flat.triangleCount(), smooth.triangleCount());
    EXPECT_TRUE(wellFormed(flat));
    for (std::size_t i = 0; i < flat.indices.size(); i += 3) {
        EXPECT_EQ(flat.normals[i], flat.normals[i + 1]);
        EXPECT_EQ(flat.normals[i], flat.normals[i + 2]);
    }
    EXPECT_NEAR(signedVolume(flat), signedVolume(smooth), 1e-4f);
}

TEST(MeshBuilding, CopiesDoNotShareTheUploadSlot) {
    Mesh m = Mesh::box();
    // Any non-null pointer will do, since the test looks only at which mesh holds a handle
    // afterwards.
    m.gpu.handle = std::make_shared<int>(1);
    const Mesh copy = m;
    EXPECT_EQ(copy.gpu.handle, nullptr);
    EXPECT_NE(m.gpu.handle, nullptr);
}

TEST(BoundsTest, EncapsulateAndTransform) {
    Bounds b;
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.size(), Vec3{});
    EXPECT_TRUE(b.transformed(Mat4::translation({1, 1, 1})).isEmpty());
    // One point makes the box non-empty although its size is still zero, so emptiness cannot be
    // read from the size.
    b.encapsulate(Vec3{1, 2, 3});
    EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(b.size(), Vec3{});
    b.encapsulate(Bounds::fromCenterSize({0, 0, 0}, {2, 2, 2}));
    EXPECT_TRUE(near(b.min, {-1, -1, -1}));
    EXPECT_TRUE(near(b.max, {1, 2, 3}));

    const Bounds unit = Bounds::fromCenterSize({0, 0, 0}, {1, 1, 1});
    // Scale applies first, then the turn, then the move. Turned by 45 degrees about Y, the half
    // extents of 0.5 in x and z become 0.5 * cos 45 + 0.5 * sin 45 = 0.707, and the y half extent
    // is 0.5 * 2 = 1.
    const Bounds turned = unit.transformed(Mat4::trs({5, 0, 0}, Quat::euler(0, 45, 0), {1, 2, 1}));
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(near(turned.min, {5 - h, -1, -h}));
    EXPECT_TRUE(near(turned.max, {5 + h, 1, h}));
}

TEST(FrustumTest, KeepsWhatTheCameraSees) {
    // Camera at the origin looking along +Z, 90 degrees high, square, clip 1..100.
    const Mat4 vp = perspectiveGL(90, 1, 1, 100) * viewMatrixGL({0, 0, 0}, Quat{});
    const Frustum f = Frustum::fromViewProjection(vp);
    struct Case {
        const char* what;
        Vec3 centre;
        bool visible;
    };
    // At 90 degrees the view is as wide to each side as it is deep, so the edge at z = 10 is x =
    // 10. A unit box centred at 10.4 begins at 9.9 and still reaches in. The box at z = 102 begins
    // at 101.5, past the far plane, while the one at 0.8 spans 0.3 to 1.3 and crosses the near
    // plane.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, true},        {"behind", {0, 0, -10}, false},
        {"far right", {30, 0, 10}, false},  {"at the right edge", {10.4f, 0, 10}, true},
        {"beyond far", {0, 0, 102}, false}, {"across the near plane", {0, 0, 0.8f}, true},
        {"above", {0, 30, 10}, false},      {"left", {-30, 0, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.intersects(Bounds::fromCenterSize(c.centre, {1, 1, 1})), c.visible) << c.what;
    }
    EXPECT_TRUE(f.contains({0, 0, 50}));
    EXPECT_FALSE(f.contains({0, 0, 0.5f}));
    EXPECT_FALSE(f.intersects(Bounds{})) << "nothing to see";
}

}  // namespace
}  // namespace ew::test
