/*
 * Checks matrix layout, composition, inversion and the projection and view builders. Results are
 * compared with quaternion arithmetic, with products of simpler matrices, or with points whose
 * images can be worked out by hand. The tests fix two conventions that other code depends on:
 * elements are stored by column with products applying right to left, and eye space looks along -Z
 * although the world's forward is +Z. Singular and degenerate input has to give finite matrices.
 */
#include "platform/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"

namespace ew {
namespace {

using test::near;
using test::nearMat;

TEST(Mat4, LayoutIsColumnMajor) {
    const Mat4 t = Mat4::translation({1, 2, 3});
    EXPECT_EQ(t.m[12], 1);
    EXPECT_EQ(t.m[13], 2);
    EXPECT_EQ(t.m[14], 3);
    // at takes row, then column, so at(0, 3) reads m[3 * 4 + 0], the x translation in m[12].
    EXPECT_EQ(t.at(0, 3), 1);
    EXPECT_EQ(t.at(3, 0), 0);
    EXPECT_EQ(Mat4{}, Mat4::identity());
    const Mat4 tt = t.transposed();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(tt.at(r, c), t.at(c, r));
        }
    }
}

TEST(Mat4, RotationMatchesQuaternionRotation) {
    test::Lcg rng(5);
    for (int i = 0; i < 200; ++i) {
        const Quat q = rng.rotation();
        const Vec3 v{rng.uniform(-5, 5), rng.uniform(-5, 5), rng.uniform(-5, 5)};
        // A pure rotation has no translation, so transforming v as a vector and as a point must
        // give the same result.
        ASSERT_TRUE(near(Mat4::rotation(q).transformVector(v), q * v, 1e-4f));
        ASSERT_TRUE(near(Mat4::rotation(q).transformPoint(v), q * v, 1e-4f));
    }
}

TEST(Mat4, TrsScalesThenRotatesThenTranslates) {
    const Vec3 t{5, -2, 7};
    const Quat r = Quat::euler(20, 70, -15);
    const Vec3 s{2, 0.5f, 3};
    const Mat4 m = Mat4::trs(t, r, s);
    EXPECT_TRUE(nearMat(m, Mat4::translation(t) * Mat4::rotation(r) * Mat4::scaling(s), 1e-5f));
    const Vec3 p{1, 2, 3};
    // The scale turns (1, 2, 3) into (2, 1, 9) before the rotation and the translation see it.
    EXPECT_TRUE(near(m.transformPoint(p), t + r * scale(s, p), 1e-4f));
    // Directions ignore the translation.
    EXPECT_TRUE(near(m.transformVector(p), r * scale(s, p), 1e-4f));
}

TEST(Mat4, ProductComposesRightToLeft) {
    const Mat4 move = Mat4::translation({10, 0, 0});
    const Mat4 turn = Mat4::rotation(Quat::euler(0, 90, 0));
    // Turn then move: forward becomes right, then shifts.
    EXPECT_TRUE(near((move * turn).transformPoint(Vec3::forward()), {11, 0, 0}, 1e-5f));
    // Move then turn: the shifted point swings round to behind the origin.
    EXPECT_TRUE(near((turn * move).transformPoint(Vec3::forward()), {1, 0, -10}, 1e-5f));
}

TEST(Mat4, InverseUndoesGeneralMatrices) {
    test::Lcg rng(9);
    Mat4 cases[40];
    // n runs on through all three groups: 20 transforms, 3 fixed projections, then 17 random
    // matrices fill the 40 slots.
    int n = 0;
    // Rigid and scaled transforms, as scenes use them.
    for (; n < 20; ++n) {
        // Scales stay at 0.2 or above, which keeps these matrices invertible.
        cases[n] = Mat4::trs({rng.uniform(-50, 50), rng.uniform(-50, 50), rng.uniform(-50, 50)},
                             rng.rotation(),
                             {rng.uniform(0.2f, 4), rng.uniform(0.2f, 4), rng.uniform(0.2f, 4)});
    }
    // Projections and fully general matrices with a non-trivial bottom row.
    cases[n++] = perspectiveGL(60, 16.0f / 9.0f, 0.3f, 1000);
    cases[n++] = ortho(-8, 8, -4.5f, 4.5f, 0.1f, 100);
    cases[n++] = perspectiveGL(45, 1, 1, 10) * viewMatrixGL({3, 4, 5}, Quat::euler(10, 20, 30));
    while (n < 40) {
        Mat4 m;
        for (float& v : m.m) {
            v = rng.uniform(-2, 2);
        }
        // Nearly singular matrices would lose too much precision for the tolerance below. A
        // rejected draw leaves n unchanged, so the slot is filled by a later one.
        if (std::fabs(m.determinant()) > 0.05f) {
            cases[n++] = m;
        }
    }
    for (const Mat4& m : cases) {
        const Mat4 inv = m.inverse();
        // Both orders are checked, so the inverse must work on the left as well as on the right.
        ASSERT_TRUE(nearMat(m * inv, Mat4::identity(), 2e-3f));
        ASSERT_TRUE(nearMat(inv * m, Mat4::identity(), 2e-3f));
    }
}

TEST(Mat4, DeterminantAndSingularInverse) {
    EXPECT_NEAR(Mat4::scaling({2, 3, 4}).determinant(), 24, 1e-5f);
    EXPECT_NEAR(Mat4::rotation(Quat::euler(10, 20, 30)).determinant(), 1, 1e-5f);
    const Mat4 flat = Mat4::scaling({1, 0, 1});
    // One zero scale flattens space into a plane, so no inverse exists, and inverse() answers with
    // the identity.
    EXPECT_EQ(flat.determinant(), 0);
    const Mat4 inv = flat.inverse();
    EXPECT_EQ(inv, Mat4::identity());
    Mat4 zero;
    // A default Mat4 is the identity, so the elements have to be cleared one by one.
    for (float& v : zero.m) {
        v = 0;
    }
    EXPECT_EQ(zero.inverse(), Mat4::identity());
}

TEST(Mat4, PerspectiveMapsTheFrustumToTheClipCube) {
    const float fov = 60, aspect = 2, n = 0.5f, f = 100;
    const Mat4 p = perspectiveGL(fov, aspect, n, f);
    // Half the height of the near plane: 0.5 * tan(30 degrees), about 0.289. The last row scales
    // it by f / n = 200 to reach the edge of the far plane.
    const float top = n * std::tan(fov * 0.5f * mathf::kDeg2Rad);
    struct Case {
        Vec3 eye, ndc;
    } cases[] = {
        {{0, 0, -n}, {0, 0, -1}},
        {{0, 0, -f}, {0, 0, 1}},
        {{0, top, -n}, {0, 1, -1}},
        {{-top * aspect, -top, -n}, {-1, -1, -1}},
        {{top * aspect * f / n, 0, -f}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        // The expected values hold only if transformPoint divides by w, since the edges of the
        // frustum spread with depth.
        EXPECT_TRUE(near(p.transformPoint(c.eye), c.ndc, 1e-4f)) << c.eye;
    }
}

TEST(Mat4, OrthoMapsTheBoxToTheClipCube) {
    // Near and far are distances, so this box spans eye z from -1 to -21 and its centre is (2, 2,
    // -11).
    const Mat4 o = ortho(-4, 8, -2, 6, 1, 21);
    EXPECT_TRUE(near(o.transformPoint({-4, -2, -1}), {-1, -1, -1}, 1e-5f));
    EXPECT_TRUE(near(o.transformPoint({8, 6, -21}), {1, 1, 1}, 1e-5f));
    EXPECT_TRUE(near(o.transformPoint({2, 2, -11}), {0, 0, 0}, 1e-5f));
}

TEST(Mat4, ViewMatrixPutsCameraForwardOnEyeMinusZ) {
    const Vec3 pos{3, 10, -4};
    const Quat rot = Quat::euler(35, -120, 10);
    const Mat4 v = viewMatrixGL(pos, rot);
    struct Case {
        Vec3 world, eye;
    } cases[] = {
        {pos, {0, 0, 0}},
        {pos + rot * Vec3::forward() * 7, {0, 0, -7}},
        {pos + rot * Vec3::right() * 2, {2, 0, 0}},
        {pos + rot * Vec3::up() * 3, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(v.transformPoint(c.world), c.eye, 1e-4f)) << c.world;
    }
    const Mat4 flipZ = Mat4::scaling({1, 1, -1});
    // The inverse of the camera transform leaves +Z ahead; scaling z by -1 afterwards gives the -Z
    // view direction.
    EXPECT_TRUE(nearMat(v, flipZ * Mat4::trs(pos, rot, Vec3::one()).inverse(), 1e-4f));
}

TEST(Mat4, DegenerateProjectionsStayFinite) {
    // Each entry makes a divisor vanish or a tangent blow up: a field of view of 0 or 180, zero
    // aspect, equal clip planes, and an ortho box with no extent.
    const Mat4 cases[] = {
        perspectiveGL(0, 1, 0.3f, 100),  perspectiveGL(180, 1, 0.3f, 100),
        perspectiveGL(60, 0, 0.3f, 100), perspectiveGL(60, 1, 5, 5),
        ortho(1, 1, 2, 2, 3, 3),
    };
    for (const Mat4& m : cases) {
        for (float v : m.m) {
            ASSERT_TRUE(std::isfinite(v));
        }
    }
}

}  // namespace
}  // namespace ew
