// Curves on surfaces: the traced curve S(uv(t)) with its derivatives, the
// piece of the surface its UV box names, and its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "iw/core/IwAxis2Placement.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/geometry/IwCurve.h"

namespace {

// Builds small B-spline surfaces and UV curves, composes a pair into the space curve S(uv(t)), and
// checks its points, derivatives, boxes, refusals and copy against closed forms, finite
// differences or the surface itself. Surface and UVCurve supply the inputs, which CreateCrvOnSurf
// takes together with a UV box. Status 1000 is the success the tests wait for before they use a
// result. The composed curve refers to its inputs and does not own the surface, so the tests
// destroy the curve first and each input separately afterwards.
IwBSplineSurface* Surface(std::uint32_t du, std::uint32_t dv, IwTA<double> ku, IwTA<std::uint32_t> mu,
                          IwTA<double> kv, IwTA<std::uint32_t> mv, IwTA<IwVector3d> poles) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = du;
    d.degreeV = dv;
    d.knotsU = ku;
    d.multiplicitiesU = mu;
    d.knotsV = kv;
    d.multiplicitiesV = mv;
    d.poles = poles;
    IwBSplineSurface* surface = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(nullptr, d, surface), 1000U);
    return surface;
}

// The 2 passed at creation makes this a curve in the parameter plane: x of a pole is u, y is v,
// and z stays 0. A failed creation is reported here, but the pointer is still returned.
IwCurve* UVCurve(std::uint32_t degree, IwTA<double> knots, IwTA<std::uint32_t> mults, IwTA<IwVector3d> poles) {
    IwBSplineCurveDefinition d;
    d.degree = degree;
    d.knots = knots;
    d.multiplicities = mults;
    d.poles = poles;
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 2, d, curve), 1000U);
    return curve;
}

// Along uv(t) = (t, t) the patch becomes a quadratic in t, so the point and all its derivatives
// have closed forms to compare with.
TEST(IwCrvOnSurf, DiagonalOfABilinearPatch) {
    const IwVector3d p00{0, 0, 0}, p01{0, 2, 1}, p10{3, 0, -1}, p11{2, 3, 2};
    // Poles are listed with v running fastest: p01 is the corner at u = 0, v = 1 and p10 the one
    // at u = 1, v = 0.
    IwBSplineSurface* patch = Surface(1, 1, {0, 1}, {2, 2}, {0, 1}, {2, 2}, {p00, p01, p10, p11});
    IwCurve* diagonal = UVCurve(1, {0, 1}, {2, 2}, {{0, 0, 0}, {1, 1, 0}});
    IwCrvOnSurf* curve = nullptr;
    ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(nullptr, diagonal, patch, {{0, 1}, {0, 1}}, curve), 1000U);
    EXPECT_EQ(curve->GetTypeId(), 15210U);
    EXPECT_TRUE(curve->IsKindOf(14001));
    EXPECT_EQ(curve->GetDimension(), 3U);
    EXPECT_EQ(curve->GetNaturalInterval(), (IwExtent1d{0, 1}));
    // The degrees in u and v add up and are multiplied by that of the UV curve: (1 + 1) * 1 = 2.
    EXPECT_EQ(curve->GetDegree(), 2U);
    for (int s = 0; s <= 10; ++s) {
        const double t = s / 10.0;
        // S(t, t) = (1-t)² P00 + t(1-t) (P01 + P10) + t² P11
        const IwVector3d point = p00 * ((1 - t) * (1 - t)) + (p01 + p10) * (t * (1 - t)) + p11 * (t * t);
        // Sorted by powers of t, the t² coefficient is p00 + p11 - p01 - p10 = (2, 3, 2) - (3, 2,
        // 0) = (-1, 1, 2). The second derivative is therefore constant at (-2, 2, 4) and the third
        // one zero.
        const IwVector3d first = (p01 + p10 - p00 * 2) + (p00 + p11 - p01 - p10) * (2 * t);
        const IwVector3d second = (p00 + p11 - p01 - p10) * 2;
        IwTA<IwVector3d> values;
        ASSERT_EQ(curve->Evaluate(t, 3, false, values), 1000U);
        EXPECT_LT((values[0] - point).Length(), 1e-14) << t;
        EXPECT_LT((values[1] - first).Length(), 1e-13) << t;
        EXPECT_LT((values[2] - second).Length(), 1e-13) << t;
        EXPECT_LT(values[3].Length(), 1e-13) << t;
    }
    // Its box holds the diagonal; it cannot be moved into the chord's frame,
    // so the oriented box keeps the world axes.
    IwExtent3d extent;
    IwOrientedBox box;
    ASSERT_EQ(curve->ComputeBoundingBox({0, 1}, &extent, &box), 1000U);
    EXPECT_EQ(box.axes[0], (IwVector3d{1, 0, 0}));
    for (int s = 0; s <= 100; ++s) {
        IwVector3d p{};
        ASSERT_EQ(curve->EvaluatePoint(s / 100.0, p), 1000U);
        EXPECT_TRUE(extent.Contains(p, 1e-12)) << s;
        // An extent is a range of dot products with its axis, measured from the world origin and
        // not from a corner of the box.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(box.extents[i].Contains(p.Dot(box.axes[i]), 1e-12)) << s;
    }
    // x = 3t - t², y = 2t + t², z = 2t², all increasing over [0, 1].
    const IwExtent3d exact{{0, 2}, {0, 3}, {0, 2}};
    // Containment alone would accept a box that is far too large, so the bounds are compared with
    // the end points too: x at t = 1 is 3 - 1 = 2. Naming std::pair in the first element fixes the
    // type of the whole list.
    for (const auto& [got, want] : {std::pair{extent.x, exact.x}, {extent.y, exact.y}, {extent.z, exact.z}}) {
        EXPECT_NEAR(got.min, want.min, 1e-6);
        EXPECT_NEAR(got.max, want.max, 1e-6);
    }
    curve->Destroy(1);
    diagonal->Destroy(1);
    patch->Destroy(1);
}

// A curved UV path on a bicubic surface: derivatives up to three against
// central differences of the order below.
TEST(IwCrvOnSurf, DerivativesOfTheCompositionMatchItsPoints) {
    IwTA<IwVector3d> poles;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) poles.Add({1.0 * i, 1.0 * j, std::sin(i + 0.7 * j) + 0.3 * i * j});
    IwBSplineSurface* surface = Surface(3, 3, {0, 1}, {4, 4}, {0, 1}, {4, 4}, poles);
    IwCurve* path = UVCurve(3, {0, 2}, {4, 4}, {{0.1, 0.2, 0}, {0.9, 0.1, 0}, {0.2, 0.8, 0}, {0.85, 0.9, 0}});
    IwCrvOnSurf* curve = nullptr;
    ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(nullptr, path, surface, surface->GetUVDomain(), curve), 1000U);
    // The error of a central difference grows with h², about 1e-8 here, while rounding adds
    // roughly 1e-16 / h = 1e-12. Both stay well under the 1e-6 allowed below.
    const double h = 1e-4;
    // The samples lie further than h from both ends of [0, 2], so t - h and t + h stay on the
    // path.
    for (double t : {0.15, 0.8, 1.37, 1.9}) {
        IwTA<IwVector3d> at, below, above;
        ASSERT_EQ(curve->Evaluate(t, 3, false, at), 1000U);
        ASSERT_EQ(curve->Evaluate(t - h, 3, false, below), 1000U);
        ASSERT_EQ(curve->Evaluate(t + h, 3, false, above), 1000U);
        for (std::uint32_t k = 1; k <= 3; ++k) {
            // Order k is checked against order k - 1 on both sides, so an error in one order
            // cannot hide behind the same error in the next.
            const IwVector3d difference = (above[k - 1] - below[k - 1]) * (0.5 / h);
            EXPECT_LT((at[k] - difference).Length(), 1e-6 * std::max(1.0, at[k].Length())) << t << " order " << k;
        }
        IwTA<IwVector3d> uv;
        ASSERT_EQ(path->Evaluate(t, 0, false, uv), 1000U);
        IwVector3d expected{};
        ASSERT_EQ(surface->EvaluatePoint({uv[0].x, uv[0].y}, expected), 1000U);
        // Compared exactly: the curve has to reach the same bits as the surface evaluated at the
        // path's own UV point.
        EXPECT_EQ(at[0], expected);
    }
    curve->Destroy(1);
    path->Destroy(1);
    surface->Destroy(1);
}

// Each order of the curve is the same whatever the highest order asked for
// with it, bit for bit: the point alone (its own short path) included, and
// the low orders' unrolled compositions against the general one of order 5.
// The paths: a cubic, an iso line (dv zero throughout, so terms drop out)
// and a line running backwards in both directions (negative increments).
TEST(IwCrvOnSurf, AnOrderDoesNotDependOnTheOrdersAskedWithIt) {
    IwTA<IwVector3d> poles;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) poles.Add({1.0 * i, 1.0 * j, std::cos(0.9 * i - 0.4 * j) - 0.2 * i * j});
    IwBSplineSurface* surface = Surface(3, 3, {0, 1}, {4, 4}, {0, 1}, {4, 4}, poles);
    constexpr std::uint32_t kReference = 5;
    IwCurve* const paths[] = {
        UVCurve(3, {0, 2}, {4, 4}, {{0.05, 0.9, 0}, {0.7, 0.3, 0}, {0.4, 0.6, 0}, {0.95, 0.1, 0}}),
        UVCurve(1, {0, 2}, {2, 2}, {{0.1, 0.35, 0}, {0.9, 0.35, 0}}),
        UVCurve(2, {0, 2}, {3, 3}, {{0.9, 0.8, 0}, {0.55, 0.5, 0}, {0.1, 0.05, 0}}),
    };
    for (std::size_t c = 0; c < std::size(paths); ++c) {
        IwCrvOnSurf* curve = nullptr;
        ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(nullptr, paths[c], surface, surface->GetUVDomain(), curve), 1000U);
        // Both ends of the paths, 0 and 2, are among the samples, as well as parameters inside.
        for (double t : {0.0, 0.3, 1.0, 1.61, 2.0}) {
            IwTA<IwVector3d> most;
            ASSERT_EQ(curve->Evaluate(t, kReference, false, most), 1000U);
            ASSERT_EQ(most.GetSize(), kReference + 1);
            for (std::uint32_t n = 0; n < kReference; ++n) {
                IwTA<IwVector3d> fewer;
                ASSERT_EQ(curve->Evaluate(t, n, false, fewer), 1000U);
                ASSERT_EQ(fewer.GetSize(), n + 1);
                for (std::uint32_t k = 0; k <= n; ++k) {
                    // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 as equal.
                    EXPECT_EQ(std::memcmp(&fewer[k], &most[k], sizeof(IwVector3d)), 0)
                        << "path " << c << " t " << t << " order " << k << " asked with " << n;
                }
            }
            IwVector3d point{};
            ASSERT_EQ(curve->EvaluatePoint(t, point), 1000U);
            EXPECT_EQ(std::memcmp(&point, &most[0], sizeof point), 0) << c << " " << t;
        }
        curve->Destroy(1);
        paths[c]->Destroy(1);
    }
    surface->Destroy(1);
}

// Two bilinear pieces folded along u = 1: at the fold the box says which
// piece's derivative the curve takes.
TEST(IwCrvOnSurf, TheBoxNamesThePieceAtABreak) {
    // The inner knot u = 1 has multiplicity 1, equal to the degree, so the surface is continuous
    // there but its u derivative jumps. With x = u, z is 0 up to the fold and u - 1 after it,
    // which gives the tangents (1, 0, 0) and (1, 0, 1).
    IwBSplineSurface* folded = Surface(1, 1, {0, 1, 2}, {2, 1, 2}, {0, 1}, {2, 2},
                                       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}});
    // The path stops exactly at the fold, at t = 1. It moves with du = 1 and dv = 0, so its
    // derivative is the surface's u derivative on the side the box picks.
    IwCurve* across = UVCurve(1, {0, 1}, {2, 2}, {{0, 0.5, 0}, {1, 0.5, 0}});
    struct Row {
        const char* name;
        IwExtent2d box;
        IwVector3d tangent;
    };
    for (const Row& row : {Row{"the piece below the fold", {{0, 1}, {0, 1}}, {1, 0, 0}},
                           Row{"the piece above it", {{1, 2}, {0, 1}}, {1, 0, 1}}}) {
        IwCrvOnSurf* curve = nullptr;
        ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(nullptr, across, folded, row.box, curve), 1000U);
        IwTA<IwVector3d> values;
        ASSERT_EQ(curve->Evaluate(1.0, 1, true, values), 1000U);
        EXPECT_LT((values[0] - IwVector3d{1, 0.5, 0}).Length(), 1e-14) << row.name;
        EXPECT_LT((values[1] - row.tangent).Length(), 1e-14) << row.name;
        curve->Destroy(1);
    }
    across->Destroy(1);
    folded->Destroy(1);
}

TEST(IwCrvOnSurf, Refusals) {
    IwBSplineSurface* patch =
        Surface(1, 1, {0, 1}, {2, 2}, {0, 1}, {2, 2}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}});
    IwCurve* uv = UVCurve(1, {0, 1}, {2, 2}, {{0, 0, 0}, {1, 1, 0}});
    // Built by hand because UVCurve makes curves of dimension 2, and this one has to be refused
    // for being of dimension 3.
    IwBSplineCurveDefinition d;
    d.degree = 1;
    d.knots = {0, 1};
    d.multiplicities = {2, 2};
    d.poles = {{0, 0, 0}, {1, 1, 1}};
    IwBSplineCurve* space = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, d, space), 1000U);
    struct Row {
        const char* name;
        const IwCurve* uv;
        const IwSurface* surface;
        IwExtent2d box;
    };
    const Row rows[] = {{"no UV curve", nullptr, patch, {{0, 1}, {0, 1}}},
                        {"no surface", uv, nullptr, {{0, 1}, {0, 1}}},
                        {"a 3D curve", space, patch, {{0, 1}, {0, 1}}},
                        {"inverted box", uv, patch, {{1, 0}, {0, 1}}},
                        {"NaN box", uv, patch, {{0, NAN}, {0, 1}}}};
    for (const Row& row : rows) {
        // Starts as a non-null pointer so that the null check proves the refusal cleared it. The
        // pointer is compared and not followed.
        IwCrvOnSurf* curve = reinterpret_cast<IwCrvOnSurf*>(patch);
        EXPECT_EQ(IwCrvOnSurf::CreateCrvOnSurf(nullptr, row.uv, row.surface, row.box, curve), 1007U) << row.name;
        EXPECT_EQ(curve, nullptr) << row.name;
    }
    // Moving it would move the surface it does not own: refused, unchanged.
    IwCrvOnSurf* curve = nullptr;
    ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(nullptr, uv, patch, {{0, 1}, {0, 1}}, curve), 1000U);
    IwAxis2Placement shift;
    // The axes stay those of the world and the origin moves by 5 in z. If the move took effect,
    // the end point below would be (1, 1, 6) and not (1, 1, 1).
    ASSERT_EQ(shift.Set({0, 0, 5}, {1, 0, 0}, {0, 1, 0}), 1000U);
    EXPECT_EQ(curve->Transform(shift), 1001U);
    IwVector3d p{};
    ASSERT_EQ(curve->EvaluatePoint(1, p), 1000U);
    EXPECT_EQ(p, (IwVector3d{1, 1, 1}));
    // Its copy traces the same surface.
    IwCurve* copy = nullptr;
    ASSERT_EQ(curve->Copy(nullptr, copy), 1000U);
    ASSERT_EQ(copy->EvaluatePoint(0.5, p), 1000U);
    // z on this patch is u * v, so the middle gives 0.5 * 0.5 = 0.25. These values are exact in
    // binary, which allows a plain equality.
    EXPECT_EQ(p, (IwVector3d{0.5, 0.5, 0.25}));
    copy->Destroy(1);
    curve->Destroy(1);
    space->Destroy(1);
    uv->Destroy(1);
    patch->Destroy(1);
}

}  // namespace
