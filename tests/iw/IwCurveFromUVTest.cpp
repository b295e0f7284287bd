// 3D curves traced by UV curves on surfaces: the iso-line shortcut, the
// split at knot lines (not on adapters) and at the UV curve's own breaks,
// the one-point result and the combination of the pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "IwProjectionFixtures.h"
#include "IwResultChecks.h"
#include "IwSurfaceFixtures.h"
#include "iw/core/IwContext.h"
#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/solvers/IwCurveFromUV.h"
#include "iw/solvers/IwSurfaceCache.h"

namespace {

using iwcheck::At;
using iwcheck::Own;

// The largest distance between the 3D curve and the surface at the UV
// curve, at 200 parameters of the interval.
double Trace(const IwSurface& surface, const IwCurve& uv, const IwCurve& curve, const IwExtent1d& over) {
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        // Both ends are sampled, and the two points are taken at the same t. A curve of the right
        // shape but with another parametrisation would therefore show a distance too.
        const double t = over.min + over.GetLength() * i / 200;
        const IwVector3d q = At(uv, t);
        worst = std::fmax(worst, (At(curve, t) - At(surface, q.x, q.y)).Length());
    }
    return worst;
}

// Looks at inner breaks only, because the two ends of the interval are always breaks and would say
// nothing about a split. Writing the bound as i + 1 < size keeps an empty list from wrapping the
// unsigned size around.
bool HasBreakNear(const IwCurve& curve, double t, double within) {
    IwTA<double> breaks;
    EXPECT_EQ(curve.GetBreakParameters(breaks), 1000u);
    for (std::uint32_t i = 1; i + 1 < breaks.GetSize(); ++i)
        if (std::fabs(breaks[i] - t) < within) return true;
    return false;
}

IwCurve* Segment(IwContext* context, IwVector3d from, IwVector3d to, IwExtent1d over) {
    // Double knots at both ends and degree 1 make the parameter run evenly from the first point to
    // the second. Over [3, 5], a segment from v = 2 to v = 7 is at v = 4.5 when t = 4.
    return iwfix::BSpline(context, 2, 1, {over.min, over.max}, {2, 2}, {from, to});
}

// A bicubic over [0, 1]² whose u = 0.37 line is a crease (a knot of full
// multiplicity): z rises with u before it and falls after it.
IwBSplineSurface* Creased(IwContext* context) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = 3;
    d.degreeV = 3;
    d.knotsU = {0, 0.37, 1};
    // The multiplicities fix the pole counts: 4 + 3 + 4 - 3 - 1 = 7 in u and 4 + 4 - 3 - 1 = 4 in
    // v. Because the inner multiplicity equals the degree, the fourth pole row lies on the surface
    // at u = 0.37 and the slopes on its two sides are independent.
    d.multiplicitiesU = {4, 3, 4};
    d.knotsV = {0, 1};
    d.multiplicitiesV = {4, 4};
    const double us[] = {0, 0.12, 0.25, 0.37, 0.55, 0.8, 1};
    const double zs[] = {0, 0.2, 0.4, 0.6, 0.3, 0.1, 0};
    // The v index runs fastest in the pole list. The term in j² bends the surface across v, so a
    // diagonal does not see the u profile alone.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j) d.poles.Add({us[i], j / 3.0, zs[i] + 0.05 * j * j});
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(context, d, s), 1000u);
    return s;
}

// The cylinder adapter that reports an interior break at u = 90: a surface
// that is split at knot lines would cut there.
class BrokenCylinder : public iwfix::NativeCylinder {
public:
    using NativeCylinder::NativeCylinder;
    // The breaks are appended in ascending order, which holds as long as the u domain contains 90.
    // Other directions append nothing and still succeed.
    std::uint32_t GetBreakParameters(std::uint32_t direction, IwTA<double>& breaks) const override {
        const IwExtent2d domain = GetUVDomain();
        if (direction == 0) {
            breaks.Add(domain.u.min);
            breaks.Add(90);
            breaks.Add(domain.u.max);
        } else if (direction == 1) {
            breaks.Add(domain.v.min);
            breaks.Add(domain.v.max);
        }
        return 1000;
    }
};

// As a member of the fixture the context outlives the locals of a test body, so curves and
// surfaces made from it are gone before it is.
struct FromUVFixture : ::testing::Test {
    IwContext context{0, 0, 0, 0};
};

using IwCurveFromUV = FromUVFixture;

TEST_F(IwCurveFromUV, AxisParallelSegmentsGiveTheSurfacesIsoCurve) {
    Own<IwSurface> cylinder(iwfix::Adapter(&context, new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    struct Row {
        const char* what;
        IwVector3d from, to;
    };
    const Row rows[] = {
        {"u constant, rising", {45, 2, 0}, {45, 7, 0}},
        {"u constant, falling", {45, 7, 0}, {45, 2, 0}},
        {"v constant, rising", {30, 4, 0}, {200, 4, 0}},
        {"v constant, falling", {200, 4, 0}, {30, 4, 0}},
    };
    // An interval other than [0, 1] shows that the iso curve is brought to the parameters of the
    // UV curve and does not keep its own.
    const IwExtent1d over{3, 5};
    for (const Row& row : rows) {
        Own<IwCurve> uv(Segment(&context, row.from, row.to, over));
        IwCurve* curve = nullptr;
        // The start value -1 is no possible error, so the check for 0 below also proves that the
        // call wrote a result.
        double error = -1;
        ASSERT_EQ(cylinder->CreateCurveFromUVCurve(&context, cylinder->GetUVDomain(), *uv, over, 1e-6, &error, curve),
                  1000u)
            << row.what;
        Own<IwCurve> owner(curve);
        // Exactly zero, not just small: an iso curve is taken from the surface itself and involves
        // no approximation.
        EXPECT_EQ(error, 0.0) << row.what;
        EXPECT_EQ(curve->GetInterval(), over) << row.what;
        // The ends tell the direction. In the falling row with u constant, t = 3 must give the
        // point at v = 7 and t = 5 the one at v = 2, so the iso curve has to be reversed.
        EXPECT_LE((At(*curve, over.min) - At(*cylinder, row.from.x, row.from.y)).Length(), 1e-9) << row.what;
        EXPECT_LE((At(*curve, over.max) - At(*cylinder, row.to.x, row.to.y)).Length(), 1e-9) << row.what;
        EXPECT_LE(Trace(*cylinder, *uv, *curve, over), 1e-6) << row.what;
    }
}

TEST_F(IwCurveFromUV, ADiagonalIsSplitAtACreaseUnlessAskedNotTo) {
    Own<IwSurface> surface(Creased(&context));
    // The diagonal crosses the crease at t = 0.37.
    Own<IwCurve> uv(Segment(&context, {0, 0, 0}, {1, 1, 0}, {0, 1}));
    const double tolerance = 1e-6;
    {
        IwCurve* curve = nullptr;
        double error = -1;
        ASSERT_EQ(surface->CreateCurveFromUVCurve(&context, surface->GetUVDomain(), *uv, {0, 1}, tolerance, &error,
                                                  curve),
                  1000u);
        Own<IwCurve> owner(curve);
        EXPECT_TRUE(curve->IsKindOf(IwTypeIds::BSplineCurve));
        EXPECT_EQ(curve->GetInterval(), (IwExtent1d{0, 1}));
        EXPECT_LE(error, tolerance);
        EXPECT_LE(Trace(*surface, *uv, *curve, {0, 1}), tolerance);
        EXPECT_TRUE(HasBreakNear(*curve, 0.37, 1e-9));
        // Continuous across the crease, with the kink kept.
        IwTA<IwVector3d> left, right;
        // The third argument selects the side of the break: true evaluates from the left and false
        // from the right.
        ASSERT_EQ(curve->Evaluate(0.37, 1, true, left), 1000u);
        ASSERT_EQ(curve->Evaluate(0.37, 1, false, right), 1000u);
        EXPECT_LE((left[0] - right[0]).Length(), 1e-12);
        // With the poles of Creased, the z slope in u is 3 · 0.2 / 0.37 = 1.62 before the crease
        // and 3 · (-0.3) / 0.63 = -1.43 after it. The jump is about 3, far above the limit.
        EXPECT_GT((left[1] - right[1]).Length(), 0.1);
        // The same through MakeCurveFromUV.
        IwCurve* same = nullptr;
        ASSERT_EQ(surface->MakeCurveFromUV(&context, surface->GetUVDomain(), *uv, {0, 1}, tolerance, nullptr, same),
                  1000u);
        Own<IwCurve> sameOwner(same);
        EXPECT_TRUE(HasBreakNear(*same, 0.37, 1e-9));
        EXPECT_LE(iwfix::SameParameterGap(*curve, *same, 100), 1e-12);
    }
    {
        IwCurve* curve = nullptr;
        // The trailing 1 turns off the split at knot lines. The fitted curve may break elsewhere
        // but not at the crease, and its distance from the surface is not checked here.
        ASSERT_EQ(surface->CreateCurveFromUVCurve(&context, surface->GetUVDomain(), *uv, {0, 1}, tolerance, nullptr,
                                                  curve, 1),
                  1000u);
        Own<IwCurve> owner(curve);
        EXPECT_EQ(curve->GetInterval(), (IwExtent1d{0, 1}));
        EXPECT_FALSE(HasBreakNear(*curve, 0.37, 1e-6));
    }
}

TEST_F(IwCurveFromUV, OnAnAdapterOnlyTheUVCurvesOwnBreaksCut) {
    Own<IwSurface> adapter(iwfix::Adapter(&context, new (&context) BrokenCylinder(2.0), {0, 10}));
    // A polyline with a corner at t = 1; it crosses u = 90 at t = 0.8.
    Own<IwCurve> uv(iwfix::BSpline(&context, 2, 1, {0, 1, 2}, {2, 1, 2}, {{10, 1, 0}, {110, 5, 0}, {200, 2, 0}}));
    IwCurve* curve = nullptr;
    double error = -1;
    ASSERT_EQ(adapter->CreateCurveFromUVCurve(&context, adapter->GetUVDomain(), *uv, {0, 2}, 1e-6, &error, curve),
              1000u);
    Own<IwCurve> owner(curve);
    EXPECT_LE(Trace(*adapter, *uv, *curve, {0, 2}), 1e-6);
    // The polyline turns at t = 1, so this cut is needed whatever the surface is. The crossing of
    // u = 90 at t = 0.8 comes only from the surface's break list and must leave no trace.
    EXPECT_TRUE(HasBreakNear(*curve, 1.0, 1e-9));
    EXPECT_FALSE(HasBreakNear(*curve, 0.8, 1e-6));
    // No evaluation cache was asked for the adapter.
    IwCacheMgrSrf* manager = IwCacheMgrSrf::Of(&context);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->FindCache(*adapter, 0), nullptr);

    // A toolkit surface is split at its knot lines: the rational cylinder's
    // quarter-turn knots (u = 0.25 crossed at t = 0.5 here).
    IwBSplineSurface* bspline = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(&context, iwtest::Cylinder(2.0, 10.0), bspline), 1000u);
    Own<IwSurface> toolkit(bspline);
    Own<IwCurve> across(Segment(&context, {0.1, 1, 0}, {0.4, 5, 0}, {0, 1}));
    IwCurve* split = nullptr;
    ASSERT_EQ(toolkit->CreateCurveFromUVCurve(&context, toolkit->GetUVDomain(), *across, {0, 1}, 1e-6, nullptr, split),
              1000u);
    Own<IwCurve> splitOwner(split);
    EXPECT_TRUE(HasBreakNear(*split, 0.5, 1e-9));
    EXPECT_LE(Trace(*toolkit, *across, *split, {0, 1}), 1e-6);
    // The same manager now holds a cache for the toolkit surface, so the null found for the
    // adapter above was not due to caches being off altogether.
    EXPECT_NE(manager->FindCache(*toolkit, 0), nullptr);
}

TEST_F(IwCurveFromUV, AnIntervalTooShortForAnyPieceGivesAPointCurve) {
    Own<IwSurface> surface(Creased(&context));
    Own<IwCurve> uv(Segment(&context, {0, 0, 0}, {1, 1, 0}, {0, 1}));
    // The length 5e-7 is below the tolerance 1e-6, so no piece is built. What comes back is a
    // degree 1 curve with two equal poles that still covers the requested interval.
    const IwExtent1d over{0.3, 0.3 + 5e-7};
    IwCurve* curve = nullptr;
    ASSERT_EQ(surface->CreateCurveFromUVCurve(&context, surface->GetUVDomain(), *uv, over, 1e-6, nullptr, curve),
              1000u);
    Own<IwCurve> owner(curve);
    ASSERT_TRUE(curve->IsKindOf(IwTypeIds::BSplineCurve));
    EXPECT_EQ(curve->GetDegree(), 1u);
    EXPECT_EQ(curve->GetInterval(), over);
    IwTA<IwVector3d> poles;
    ASSERT_EQ(static_cast<IwBSplineCurve*>(curve)->GetControlPoints(poles), 1000u);
    ASSERT_EQ(poles.GetSize(), 2u);
    EXPECT_EQ(poles[0], poles[1]);
    // The UV curve is (t, t), so the middle parameter serves as both u and v of the expected
    // point.
    const double mid = over.min + 0.5 * over.GetLength();
    EXPECT_LE((poles[0] - At(*surface, mid, mid)).Length(), 1e-12);
}

TEST_F(IwCurveFromUV, ASinglePieceThatIsNoBSplineIsAFailure) {
    Own<IwSurface> surface(Creased(&context));
    Own<IwCurve> uv(Segment(&context, {0, 0, 0}, {1, 1, 0}, {0, 1}));
    struct Row {
        const char* what;
        bool line;
        std::uint32_t status;
    };
    for (const Row& row : {Row{"a line", true, 1001}, Row{"a B-spline", false, 1000}}) {
        // The pieces are handed over: the list is empty after the call on success and on failure
        // alike, and the test destroys none of them itself.
        IwTA<IwCurve*> pieces;
        if (row.line) {
            IwLine* line = nullptr;
            ASSERT_EQ(IwLine::CreateLine(&context, 3, {0, 0, 0}, {1, 1, 0}, {0, 1}, line), 1000u);
            pieces.Add(line);
        } else {
            pieces.Add(iwfix::BSpline(&context, 3, 1, {0, 1}, {2, 2}, {{0, 0, 0}, {1, 1, 0}}));
        }
        IwCurve* curve = uv.p;  // must be cleared or replaced
        EXPECT_EQ(IwCombineUVCurvePieces(&context, *surface, *uv, {0, 1}, 1e-6, false, pieces, curve), row.status)
            << row.what;
        // Takes the result only on success. If a failing call left the pointer alone, it would
        // still be the UV curve, which already has an owner and would be released twice.
        Own<IwCurve> owner(row.status == 1000 ? curve : nullptr);
        if (row.status != 1000) {
            EXPECT_EQ(curve, nullptr) << row.what;
        }
        EXPECT_EQ(pieces.GetSize(), 0u) << row.what;
    }
    // No piece without the all-skipped case is a failure too.
    IwTA<IwCurve*> none;
    IwCurve* curve = nullptr;
    // The argument false says that the pieces were not all skipped as too short, so an empty list
    // is an error here and not a reason for a point curve.
    EXPECT_EQ(IwCombineUVCurvePieces(&context, *surface, *uv, {0, 1}, 1e-6, false, none, curve), 1001u);
    EXPECT_EQ(curve, nullptr);
}

TEST_F(IwCurveFromUV, BadArgumentsAreRefused) {
    Own<IwSurface> surface(Creased(&context));
    Own<IwCurve> uv(Segment(&context, {0, 0, 0}, {1, 1, 0}, {0, 1}));
    Own<IwCurve> space(iwfix::BSpline(&context, 3, 1, {0, 1}, {2, 2}, {{0, 0, 0}, {1, 1, 0}}));
    struct Row {
        const char* what;
        const IwCurve* curve;
        IwExtent1d over;
        double tolerance;
    };
    // Each row spoils one argument and leaves the others valid: the UV curve must be
    // two-dimensional, the interval not empty and the tolerance above zero.
    const Row rows[] = {
        {"a 3D curve", space.p, {0, 1}, 1e-6},
        {"an empty interval", uv.p, IwExtent1d{}, 1e-6},
        {"a zero tolerance", uv.p, {0, 1}, 0.0},
    };
    for (const Row& row : rows) {
        IwCurve* curve = uv.p;  // must be cleared
        EXPECT_EQ(surface->CreateCurveFromUVCurve(&context, surface->GetUVDomain(), *row.curve, row.over,
                                                  row.tolerance, nullptr, curve),
                  1007u)
            << row.what;
        EXPECT_EQ(curve, nullptr) << row.what;
    }
}

}  // namespace
