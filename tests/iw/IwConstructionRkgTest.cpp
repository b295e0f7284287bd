// The surface construction operations and the marching intersector on
// RKGEOM surfaces converted as adapters (both exactness flags clear): a
// B-spline form of the torus, the evaluation cache that builds nothing, and
// the cylinder's meeting with a tilted plane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "IwResultChecks.h"
#include "IwRkgFixtures.h"
#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/solvers/IwAdvSurfaceIntersector.h"
#include "iw/solvers/IwSurfaceCache.h"

namespace {

using iwcheck::At;

using namespace iwrkg;

// Takes surfaces through the adapter conversion and puts them to three uses: B-spline conversion,
// caching and intersection. Each test gets its surface from Adapter, which also checks the kind of
// object that came back, and destroys it at the end. Results are judged by evaluating them against
// the adapter or against the equations of the cylinder and plane. The intersection test solves for
// its seeds on the cylinder, queues two and traces only the first, both ways.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct IwConstructionRkg : KitSession {
    // Both flags are false, and the type check proves that an adapter came back rather than a
    // native surface. Failures are only reported here, so callers test the pointer for null.
    IwSurface* Adapter(const RkgCountedPtr<RkgSurface>& surface) {
        IwSurface* out = nullptr;
        EXPECT_EQ(ConvertRkgSurfaceToKit(surface, false, false, &out), 0);
        EXPECT_NE(out, nullptr);
        if (out != nullptr) {
            EXPECT_TRUE(out->IsKindOf(IwTypeIds::RkgSurface));
        }
        return out;
    }
};

TEST_F(IwConstructionRkg, TheTorusOverAQuarterBecomesABSplineWithinTheTolerance) {
    IwSurface* torus = Adapter(Torus());
    ASSERT_NE(torus, nullptr);
    const IwExtent2d d = torus->GetUVDomain();
    // A quarter of each parameter range, so a sixteenth of the whole UV box.
    const IwExtent2d quarter{{d.u.min, d.u.min + d.u.GetLength() / 4}, {d.v.min, d.v.min + d.v.GetLength() / 4}};
    IwSurfaceApproximationSettings settings;
    settings.tolerance = 1e-6;
    IwBSplineSurface* form = nullptr;
    ASSERT_EQ(torus->ConvertToBSpline(kit, quarter, settings, form), 1000u);
    EXPECT_EQ(form->GetUVDomain(), quarter);
    // The largest distance at equal parameters, so the form must follow the torus's
    // parametrisation and not only its shape.
    double worst = 0;
    for (const Point2& uv : Grid(Box2(Point2(quarter.u.min, quarter.v.min), Point2(quarter.u.max, quarter.v.max)), 41))
        worst = std::max(worst, (At(*form, uv.x, uv.y) - At(*torus, uv.x, uv.y)).Length());
    EXPECT_LE(worst, settings.tolerance);
    form->Destroy(1);
    torus->Destroy(1);
}

TEST_F(IwConstructionRkg, TheCacheOfAnAdapterBuildsNoPatchTree) {
    IwSurface* cylinder = Adapter(Cylinder());
    ASSERT_NE(cylinder, nullptr);
    IwSurfaceCache* cache = IwCacheMgrSrf::Of(kit)->GetCache(*cylinder, 1);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetAdapterFlag(), 1u);
    // Build succeeds without making a tree, while asking for the tree or the break continuity
    // outright is refused with 1001.
    EXPECT_EQ(cache->Build(), 1000u);
    EXPECT_FALSE(cache->HasPatchTree());
    EXPECT_EQ(cache->BuildPatchTree(), 1001u);
    EXPECT_EQ(cache->ComputeBreakContinuity(), 1001u);
    cylinder->Destroy(1);
    // Destroying the surface also removes its cache from the manager, so the cache pointer must
    // not be used after that.
    EXPECT_EQ(IwCacheMgrSrf::Of(kit)->GetCacheCount(1), 0u);
}

TEST_F(IwConstructionRkg, TheCylinderMeetsATiltedPlaneInOneClosedCurve) {
    IwSurface* cylinder = Adapter(Cylinder());
    ASSERT_NE(cylinder, nullptr);
    const IwExtent2d d = cylinder->GetUVDomain();
    // Keeps the u range and limits the height. The section needs only ±2 tan 30° = ±1.155, so it
    // stays a closed ellipse.
    ASSERT_EQ(cylinder->RestrictDomain({d.u, {-5, 5}}), 1000u);
    IwAxis2Placement placement;
    const double a = 30 * kDeg;
    ASSERT_EQ(placement.Set({0, 0, 0}, {std::cos(a), 0, std::sin(a)}, {0, 1, 0}), 1000u);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(kit, placement, plane), 1000u);
    ASSERT_EQ(plane->RestrictDomain({{-4, 4}, {-4, 4}}), 1000u);
    {
        const double tolerance = 1e-6;
        IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
        ASSERT_EQ(x.SetTolerances(&tolerance, nullptr), 1000u);
        x.SetContext(kit);
        IwTsectPnt* seeds[2] = {};
        for (int i = 0; i < 2; ++i) {
            // Two seeds half a turn apart on the same ellipse.
            const double t = (i == 0 ? 40 : 220) * kDeg;
            const IwVector3d p{2 * std::cos(t), 2 * std::sin(t), 2 * std::cos(t) * std::tan(a)};
            IwSolutionArray onA;
            // Solves for the parameters instead of assuming angle and height, as the test does not
            // rely on how the adapter is parametrised.
            ASSERT_EQ(cylinder->GlobalPointSolve(cylinder->GetUVDomain(), 3, p, tolerance, nullptr, 0, onA), 1000u);
            // More than one solution is allowed, and the first is taken.
            ASSERT_GE(onA.GetSize(), 1u);
            IwVector2d onB{};
            ASSERT_EQ(plane->PointToUV(p, onB), 1000u);
            seeds[i] = x.NewStartPoint();
            ASSERT_EQ(x.SetStartPoint(*seeds[i], {onA[0].parameters[0], onA[0].parameters[1]}, onB), 1000u);
            ASSERT_TRUE(x.Queue(seeds[i]));
        }
        IwTsectPnt* head = x.GetQueueHead();
        // The first seed leaves the queue but is still traced from below; the second becomes the
        // head that the on-branch check reads.
        x.RemoveQueueHead();
        ASSERT_EQ(x.Trace(*head), 1000u);
        ASSERT_EQ(x.ReverseBranch(), 1000u);
        ASSERT_EQ(x.SetMarchingDirection(-1), 1000u);
        ASSERT_EQ(x.Trace(*head), 1000u);
        // The second seed lies on what the first traced.
        EXPECT_TRUE(x.IsOnTracedBranch(*x.GetQueueHead()));
        EXPECT_TRUE(x.IsBranchClosed(0));
        IwTA<IwCurve*> curves, onA, onB;
        IwTA<IwTsectCurveType> types;
        IwTA<double> tolerances;
        ASSERT_EQ(x.ExtractCurves(curves, &onA, &onB, &types, &tolerances), 1000u);
        ASSERT_EQ(curves.GetSize(), 1u);
        EXPECT_EQ(types[0], IW_TCT_TRANSVERSAL);
        EXPECT_LE(tolerances[0], 10 * tolerance);
        const IwExtent1d range = curves[0]->GetInterval();
        double worst = 0;
        for (int k = 0; k <= 200; ++k) {
            const double s = range.min + range.GetLength() * k / 200;
            const IwVector3d p = At(*curves[0], s), uv = At(*onA[0], s);
            // Space curve and cylinder UV curve are read at the same s, so the image must keep in
            // step with the curve.
            worst = std::max({worst, std::fabs(std::hypot(p.x, p.y) - 2.0),
                              std::fabs(p.z * std::cos(a) - p.x * std::sin(a)), (At(*cylinder, uv.x, uv.y) - p).Length()});
        }
        EXPECT_LE(worst, 10 * tolerance);
        // The lists hold plain pointers, so each extracted curve is destroyed by hand, before the
        // surfaces are.
        for (IwTA<IwCurve*>* list : {&curves, &onA, &onB})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i) (*list)[i]->Destroy(1);
    }
    plane->Destroy(1);
    cylinder->Destroy(1);
}

}  // namespace
