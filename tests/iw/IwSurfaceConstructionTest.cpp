// Iso-curves, B-spline forms and the domain extension of the toolkit's
// surfaces, and the evaluation caches of the context: exact answers checked
// against the surface's own evaluation, approximations by sampling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "IwResultChecks.h"
#include "IwNativeRevolutionFixture.h"
#include "IwSurfaceFixtures.h"
#include "iw/core/IwContext.h"
#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"
#include "iw/solvers/IwSurfaceCache.h"

namespace {

using iwcheck::At;

using iwtest::MakeRevolution;

// Records the event codes in the order they arrive. The object is ignored, so one instance should
// watch one surface only.
struct Events : IwChangeObserver {
    std::vector<int> seen;
    void ObjectChanged(const IwObject*, int event) override { seen.push_back(event); }
};

// The caller owns the surface and has to destroy it. A failed creation is recorded as a test
// failure, but the function still returns, with null if the call wrote nothing.
IwBSplineSurface* Make(IwContext& context, const IwBSplineSurfaceDefinition& d) {
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(&context, d, s), 1000u);
    return s;
}

// The largest distance between the iso-curve and the surface along the
// iso-line over samples of the curve's interval.
double IsoDeviation(const IwSurface& s, const IwCurve& iso, IwSurfParamType direction, double value, int samples) {
    const IwExtent1d range = iso.GetInterval();
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const double t = range.min + range.GetLength() * i / samples;
        // The direction names the parameter held fixed. For IW_SP_U and 0.3 the curve at t is
        // compared with the surface at (0.3, t), so a curve of the right shape but another
        // parametrisation counts as a deviation.
        const IwVector3d on = direction == IW_SP_U ? At(s, value, t) : At(s, t, value);
        worst = std::max(worst, (At(iso, t) - on).Length());
    }
    return worst;
}

TEST(IwSurfaceIsoCurve, ExactForBSplinesAndPlanesAlongEitherDirection) {
    IwContext context(0, 0, 0, 0);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, IwAxis2Placement{}, plane), 1000u);
    // Unequal scales and a restricted domain make sure that the plane's iso-lines follow its
    // parameters and not plain lengths.
    ASSERT_EQ(plane->SetParameterScale(2.0, 0.5), 1000u);
    ASSERT_EQ(plane->RestrictDomain({{-1, 3}, {0, 4}}), 1000u);
    IwBSplineSurface* plain = Make(context, iwtest::Bicubic(false));
    IwBSplineSurface* rational = Make(context, iwtest::Bicubic(true));
    // A changed parametrisation must show in the iso-curve too.
    IwBSplineSurface* turned = Make(context, iwtest::Bicubic(true));
    // After the swap the former u range [0, 3] is read as v. That is why the row with v = 2.2 is
    // in range here, although 2.2 lies beyond the former v range [-1, 2].
    ASSERT_EQ(turned->ReverseParameter(0), 1000u);
    ASSERT_EQ(turned->SwapUV(), 1000u);
    struct Row {
        const char* name;
        const IwSurface* surface;
        IwSurfParamType direction;
        double value;
    };
    // The values include the places where picking a knot span is delicate: 1.6 lies on an inner
    // knot and 3.0 is the last parameter of all, where no span follows.
    const Row rows[] = {
        {"plain u = 0.3", plain, IW_SP_U, 0.3},        {"plain v = 0.7", plain, IW_SP_V, 0.7},
        {"plain at the C1 knot", plain, IW_SP_U, 1.6}, {"plain at the top end", plain, IW_SP_U, 3.0},
        {"rational u = 0.3", rational, IW_SP_U, 0.3},  {"rational v = -0.4", rational, IW_SP_V, -0.4},
        {"reversed and swapped", turned, IW_SP_V, 2.2}, {"reversed and swapped, u", turned, IW_SP_U, 1.1},
        {"plane u = 1.5", plane, IW_SP_U, 1.5},        {"plane v = 0.25", plane, IW_SP_V, 0.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* iso = nullptr;
        ASSERT_EQ(row.surface->CreateIsoCurve(&context, row.direction, row.value, 1e-3, iso), 1000u);
        ASSERT_NE(iso, nullptr);
        const IwExtent2d dom = row.surface->GetUVDomain();
        // With u fixed the curve runs over v, and the other way round. For the plain surface at u
        // = 0.3 the interval must be [-1, 2].
        EXPECT_EQ(iso->GetInterval(), row.direction == IW_SP_U ? dom.v : dom.u);
        // Exact: far below the tolerance handed in.
        EXPECT_LT(IsoDeviation(*row.surface, *iso, row.direction, row.value, 60), 1e-12);
        EXPECT_EQ(iso->IsKindOf(IwTypeIds::Line), row.surface == plane);
        iso->Destroy(1);
    }
    // A domain argument bounds the running direction only.
    IwCurve* part = nullptr;
    // The box's u range [5, 6] misses both the surface and the fixed value 0.3, and the call must
    // still succeed. Only its v range [0, 1.25] is used.
    const IwExtent2d box{{5, 6}, {0.0, 1.25}};
    ASSERT_EQ(plain->CreateIsoCurve(&context, IW_SP_U, 0.3, 1e-6, part, &box), 1000u);
    EXPECT_EQ(part->GetInterval(), (IwExtent1d{0.0, 1.25}));
    EXPECT_LT(IsoDeviation(*plain, *part, IW_SP_U, 0.3, 40), 1e-12);
    part->Destroy(1);
    for (IwSurface* s : std::initializer_list<IwSurface*>{plane, plain, rational, turned}) s->Destroy(1);
}

TEST(IwSurfaceIsoCurve, AnyOtherSurfaceIsApproximatedWithinTheTolerance) {
    IwContext context(0, 0, 0, 0);
    IwSurface* torus = MakeRevolution(context, 5.0, 1.0, {0, 360});
    ASSERT_NE(torus, nullptr);
    // The torus is no B-spline, so its iso-curves are fitted. Both directions are asked for, and
    // one row has a looser tolerance to show that the bound follows the argument.
    for (const auto& [direction, value, tolerance] :
         {std::tuple{IW_SP_U, 40.0, 1e-6}, std::tuple{IW_SP_V, 30.0, 1e-6}, std::tuple{IW_SP_V, 200.0, 1e-4}}) {
        SCOPED_TRACE(value);
        IwCurve* iso = nullptr;
        ASSERT_EQ(torus->CreateIsoCurve(&context, direction, value, tolerance, iso), 1000u);
        EXPECT_TRUE(iso->IsKindOf(IwTypeIds::BSplineCurve));
        EXPECT_EQ(iso->GetInterval(), (IwExtent1d{0, 360}));
        // The interval of 360 is sampled in steps of 1.8. As the curve is compared at equal
        // parameters, the tolerance must hold for its parametrisation as well as its shape.
        EXPECT_LE(IsoDeviation(*torus, *iso, direction, value, 200), tolerance);
        iso->Destroy(1);
    }
    torus->Destroy(1);
}

TEST(IwSurfaceIsoCurve, BadRequestsLeaveTheCurveUntouched) {
    IwContext context(0, 0, 0, 0);
    IwBSplineSurface* s = Make(context, iwtest::Bicubic(false));
    IwSurface* torus = MakeRevolution(context, 5.0, 1.0, {0, 360});
    const IwExtent2d inverted{{0, 3}, {2.0, -1.0}}, outside{{0, 3}, {-1.0, 9.0}};
    struct Row {
        const char* name;
        IwContext* context;
        const IwSurface* surface;
        IwSurfParamType direction;
        double value, tolerance;
        const IwExtent2d* box;
        std::uint32_t status;
    };
    // The B-spline's domain is [0, 3] x [-1, 2], so u = 3.5 and a v range up to 9 lie outside it.
    // The row with zero tolerance needs the torus, because its curve is approximated.
    const Row rows[] = {
        {"no context", nullptr, s, IW_SP_U, 0.5, 1e-6, nullptr, 1006},
        {"value beyond the knots", &context, s, IW_SP_U, 3.5, 1e-6, nullptr, 1007},
        {"value not finite", &context, s, IW_SP_V, std::nan(""), 1e-6, nullptr, 1007},
        {"inverted range", &context, s, IW_SP_U, 0.5, 1e-6, &inverted, 1007},
        {"range beyond the knots", &context, s, IW_SP_U, 0.5, 1e-6, &outside, 1007},
        {"no direction", &context, s, static_cast<IwSurfParamType>(2), 0.5, 1e-6, nullptr, 1007},
        {"approximation without a tolerance", &context, torus, IW_SP_U, 10.0, 0.0, nullptr, 1007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An address that is only compared and never followed. Being non-null, it also reveals a
        // call that sets the output to null before it refuses.
        IwCurve* sentinel = reinterpret_cast<IwCurve*>(&context);
        IwCurve* curve = sentinel;
        EXPECT_EQ(row.surface->CreateIsoCurve(row.context, row.direction, row.value, row.tolerance, curve, row.box),
                  row.status);
        EXPECT_EQ(curve, sentinel);
    }
    s->Destroy(1);
    torus->Destroy(1);
}

// The largest distance between two surfaces at a grid of the first's domain.
double GridDistance(const IwSurface& a, const IwSurface& b, int n) {
    // The grid covers the first surface's domain, and both surfaces are evaluated at the same (u,
    // v). Callers pass the converted form first: its domain is the box, while the original may
    // reach further and would then be compared outside the form.
    const IwExtent2d d = a.GetUVDomain();
    double worst = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double u = d.u.min + d.u.GetLength() * i / n, v = d.v.min + d.v.GetLength() * j / n;
            worst = std::max(worst, (At(a, u, v) - At(b, u, v)).Length());
        }
    return worst;
}

TEST(IwSurfaceBSplineForm, ExactForBSplinesAndPlanesOverTheBox) {
    IwContext context(0, 0, 0, 0);
    IwPlane* plane = nullptr;
    IwAxis2Placement tilted;
    // The axis (0, 0.6, 0.8) has length 1 and is perpendicular to the x direction. A tilted,
    // shifted plane makes all three coordinates take part in the conversion.
    ASSERT_EQ(tilted.Set({1, 2, 3}, {0, 0.6, 0.8}, {1, 0, 0}), 1000u);
    ASSERT_EQ(IwPlane::CreatePlane(&context, tilted, plane), 1000u);
    IwBSplineSurface* cubic = Make(context, iwtest::Bicubic(true));
    const IwSurfaceApproximationSettings settings;
    struct Row {
        const char* name;
        const IwSurface* surface;
        IwExtent2d box;
    };
    const Row rows[] = {
        {"plane", plane, {{-2, 5}, {1, 1.5}}},
        {"bicubic across the double knot", cubic, {{0.4, 2.1}, {-0.5, 1.9}}},
        {"bicubic whole", cubic, {{0, 3}, {-1, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwBSplineSurface* form = nullptr;
        ASSERT_EQ(row.surface->ConvertToBSpline(&context, row.box, settings, form), 1000u);
        EXPECT_EQ(form->GetUVDomain(), row.box);
        // The form's own data begin and end at the box.
        EXPECT_EQ(form->GetNaturalUVDomain(), row.box);
        EXPECT_LT(GridDistance(*form, *row.surface, 16), 1e-12);
        form->Destroy(1);
    }
    // The first box starts at u = -1, below the surface's 0, and the second runs backwards from 2
    // to 1. Both are refused and the output stays null, so there is nothing to destroy.
    IwBSplineSurface* none = nullptr;
    EXPECT_EQ(cubic->ConvertToBSpline(&context, {{-1, 2}, {0, 1}}, settings, none), 1007u);
    EXPECT_EQ(cubic->ConvertToBSpline(&context, {{2, 1}, {0, 1}}, settings, none), 1007u);
    EXPECT_EQ(none, nullptr);
    plane->Destroy(1);
    cubic->Destroy(1);
}

TEST(IwSurfaceBSplineForm, AnAdapterIsApproximatedWithinTheTolerance) {
    IwContext context(0, 0, 0, 0);
    IwSurface* torus = MakeRevolution(context, 5.0, 1.0, {0, 360});
    // The same patch is fitted with a loose and a tight tolerance, so a fit of fixed quality that
    // meets only the loose one fails.
    for (double tolerance : {1e-3, 1e-6}) {
        SCOPED_TRACE(tolerance);
        IwSurfaceApproximationSettings settings;
        settings.tolerance = tolerance;
        const IwExtent2d quarter{{0, 90}, {0, 90}};
        IwBSplineSurface* form = nullptr;
        ASSERT_EQ(torus->ConvertToBSpline(&context, quarter, settings, form), 1000u);
        EXPECT_EQ(form->GetUVDomain(), quarter);
        EXPECT_LE(GridDistance(*form, *torus, 40), tolerance);
        // A negative start value is no possible error, so the check for at least 0 below fails if
        // the call never reports what it achieved.
        double achieved = -1.0;
        IwBSplineSurface* direct = nullptr;
        ASSERT_EQ(torus->ApproximateAsBSpline(&context, &quarter, settings, direct, &achieved), 1000u);
        EXPECT_GE(achieved, 0.0);
        EXPECT_LE(achieved, tolerance);
        form->Destroy(1);
        direct->Destroy(1);
    }
    torus->Destroy(1);
}

TEST(IwSurfaceExtendDomain, ABSplineCannotGrowBeyondItsKnots) {
    IwContext context(0, 0, 0, 0);
    IwBSplineSurface* s = Make(context, iwtest::Bicubic(false));
    // Restricting first leaves room to grow inside the knots, from u in [0.5, 2.5] to [0, 3]. The
    // observer is added afterwards, so this change is not among the events recorded.
    ASSERT_EQ(s->RestrictDomain({{0.5, 2.5}, {0, 1}}), 1000u);
    Events events;
    context.AddObserver(s, &events);
    // The end u = 3.5 lies beyond the last knot at 3. The refusal must be complete: the part of
    // the request that would fit is not applied, the domain stays as it was and no event is sent.
    EXPECT_EQ(s->ExtendDomain({{0, 3.5}, {0, 1}}, nullptr), 1001u);
    EXPECT_EQ(s->GetUVDomain(), (IwExtent2d{{0.5, 2.5}, {0, 1}}));
    EXPECT_TRUE(events.seen.empty());
    // Within the knots it grows as any surface does.
    EXPECT_EQ(s->ExtendDomain({{0, 3}, {-1, 1}}, nullptr), 1000u);
    EXPECT_EQ(s->GetUVDomain(), (IwExtent2d{{0, 3}, {-1, 1}}));
    // One successful change sends two events, 3 and then 4. The order is part of the check.
    EXPECT_EQ(events.seen, (std::vector<int>{3, 4}));
    context.RemoveObserver(s, &events);
    s->Destroy(1);
}

TEST(IwSurfaceCache, BreaksCarryTheirContinuityAndPatchesComeFromTheTree) {
    IwContext context(0, 0, 0, 0);
    IwBSplineSurface* s = Make(context, iwtest::Bicubic(false));
    IwCacheMgrSrf* manager = IwCacheMgrSrf::Of(&context);
    ASSERT_NE(manager, nullptr);
    // A context has one manager, and asking again returns the same one. The same holds below for
    // the cache of an unchanged surface.
    EXPECT_EQ(IwCacheMgrSrf::Of(&context), manager);
    IwSurfaceCache* cache = manager->GetCache(*s, 1);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(manager->GetCache(*s, 1), cache);
    EXPECT_EQ(cache->GetAdapterFlag(), 0u);
    EXPECT_TRUE(cache->HasPatchTree());
    EXPECT_EQ(cache->GetEnableSwitch(), 1u);
    // Degree 3 in both: a simple knot leaves 2, the double one 1.
    IwTA<double> breaks;
    IwTA<std::uint32_t> types;
    ASSERT_EQ(cache->GetBreaks(0, breaks, types), 1000u);
    // The double knot at 1.6 appears once, its multiplicity showing only in the type 1. The arrays
    // are reused for v below, so GetBreaks must replace their content and not append to it.
    EXPECT_EQ(breaks, (IwTA<double>{0.0, 1.0, 1.6, 3.0}));
    EXPECT_EQ(types, (IwTA<std::uint32_t>{IW_CT_SMOOTH, 2, 1, IW_CT_SMOOTH}));
    ASSERT_EQ(cache->GetBreaks(1, breaks, types), 1000u);
    EXPECT_EQ(breaks, (IwTA<double>{-1.0, 0.5, 2.0}));
    EXPECT_EQ(types, (IwTA<std::uint32_t>{IW_CT_SMOOTH, 2, IW_CT_SMOOTH}));
    EXPECT_EQ(cache->GetBreaks(2, breaks, types), 1007u);
    struct Row {
        IwVector2d uv;
        IwExtent2d patch;
    };
    // A parameter on an inner knot belongs to the patch above it: (1.0, 0.5) gives [1.0, 1.6] x
    // [0.5, 2.0]. At the domain's maximum there is none above, so (3.0, 2.0) falls back to the
    // last patch.
    const Row rows[] = {
        {{1.2, 0.7}, {{1.0, 1.6}, {0.5, 2.0}}},  {{1.0, 0.5}, {{1.0, 1.6}, {0.5, 2.0}}},
        {{3.0, 2.0}, {{1.6, 3.0}, {0.5, 2.0}}},  {{0.0, -1.0}, {{0.0, 1.0}, {-1.0, 0.5}}},
        {{1.59, 0.49}, {{1.0, 1.6}, {-1.0, 0.5}}},
    };
    for (const Row& row : rows) {
        IwExtent2d fromCache, fromSurface;
        ASSERT_EQ(cache->GetPatchDomain(row.uv, fromCache), 1000u);
        ASSERT_EQ(s->GetPatchDomain(row.uv, fromSurface), 1000u);
        EXPECT_EQ(fromCache, row.patch);
        EXPECT_EQ(fromSurface, row.patch);
    }
    IwExtent2d patch;
    EXPECT_EQ(cache->GetPatchDomain({3.5, 0}, patch), 1007u);
    cache->SetEnableSwitch(0);
    // The switch is read through a new request to show that the manager hands out the same cache
    // with its state kept.
    EXPECT_EQ(manager->GetCache(*s, 1)->GetEnableSwitch(), 0u);
    // A change of the surface drops its cache; the next request builds anew
    // over the new domain.
    ASSERT_EQ(s->RestrictDomain({{0.5, 2}, {0, 1}}), 1000u);
    // FindCache only looks, while GetCache builds what is missing. The old pointer must not be
    // used after a change of the surface, so it is fetched again below.
    EXPECT_EQ(manager->FindCache(*s, 1), nullptr);
    cache = manager->GetCache(*s, 1);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetDomain(), (IwExtent2d{{0.5, 2}, {0, 1}}));
    ASSERT_EQ(cache->GetBreaks(0, breaks, types), 1000u);
    // The ends are now those of the restricted domain, 0.5 and 2.0, and the inner knots 1.0 and
    // 1.6 remain because they lie between them.
    EXPECT_EQ(breaks, (IwTA<double>{0.5, 1.0, 1.6, 2.0}));
    EXPECT_EQ(manager->GetCache(*s, 4), nullptr);
    // Another context would never hear of the surface's changes.
    IwContext other(0, 0, 0, 0);
    EXPECT_EQ(IwCacheMgrSrf::Of(&other)->GetCache(*s, 1), nullptr);
    EXPECT_EQ(IwCacheMgrSrf::Of(nullptr), nullptr);
    s->Destroy(1);
    // Destroying the surface takes its cache out of the manager, so no entry is left for a surface
    // that is gone.
    EXPECT_EQ(manager->GetCacheCount(1), 0u);
}

TEST(IwSurfaceCache, EachKindKeepsTheContextsSizeAndDropsTheLeastRecent) {
    // The context's second argument sets the size: 0 stands for the default of 20, and 25 is taken
    // as given.
    for (const auto& [asked, kept] : {std::pair{0u, 20u}, std::pair{25u, 25u}}) {
        SCOPED_TRACE(asked);
        IwContext context(0, asked, 0, 0);
        IwCacheMgrSrf* manager = IwCacheMgrSrf::Of(&context);
        std::vector<IwBSplineSurface*> surfaces;
        // Three surfaces more than fit. With a size of 20 there are 23, and entering numbers 20,
        // 21 and 22 pushes out 1, 2 and 3. Number 0 would be the oldest, but it is requested again
        // after each new one.
        for (std::uint32_t i = 0; i < kept + 3; ++i) {
            surfaces.push_back(Make(context, iwtest::FlatPatch(0, 1 + i)));
            ASSERT_NE(manager->GetCache(*surfaces.back(), 1), nullptr);
            // The first stays in use and so stays kept.
            ASSERT_NE(manager->GetCache(*surfaces.front(), 1), nullptr);
        }
        EXPECT_EQ(manager->GetCacheCount(1), kept);
        EXPECT_EQ(manager->GetCacheCount(0), 0u);
        EXPECT_NE(manager->FindCache(*surfaces[0], 1), nullptr);
        for (std::uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(manager->FindCache(*surfaces[i], 1), nullptr) << i;
        EXPECT_NE(manager->FindCache(*surfaces.back(), 1), nullptr);
        // A surface dropped from the cache and changed later is no trouble.
        EXPECT_EQ(surfaces[1]->ReverseParameter(0), 1000u);
        for (IwBSplineSurface* s : surfaces) s->Destroy(1);
        EXPECT_EQ(manager->GetCacheCount(1), 0u);
    }
}

TEST(IwSurfaceCache, AnAdapterBuildsNothing) {
    IwContext context(0, 0, 0, 0);
    // A minor radius of 0 makes the revolution a cylinder, with the second parameter as its
    // height.
    IwSurface* cylinder = MakeRevolution(context, 2.0, 0.0, {0, 10});
    const double settings[IwSurfaceCache::kSettingCount] = {1e-6, 0, 0, 0, 0, 0};
    IwSurfaceCache cache(*cylinder, cylinder->GetUVDomain(), settings);
    EXPECT_EQ(cache.GetAdapterFlag(), 1u);
    EXPECT_EQ(cache.GetSetting(0), 1e-6);
    // Build succeeds with nothing to do, but the single steps and queries below answer 1001. A
    // caller therefore cannot take a successful Build as a sign that there is a patch tree.
    EXPECT_EQ(cache.Build(), 1000u);
    EXPECT_FALSE(cache.HasPatchTree());
    EXPECT_EQ(cache.BuildPatchTree(), 1001u);
    EXPECT_EQ(cache.ComputeBreakContinuity(), 1001u);
    IwExtent2d patch;
    EXPECT_EQ(cache.GetPatchDomain({10, 1}, patch), 1001u);
    IwTA<double> breaks;
    IwTA<std::uint32_t> types;
    EXPECT_EQ(cache.GetBreaks(0, breaks, types), 1001u);
    // The manager hands it out all the same.
    IwSurfaceCache* kept = IwCacheMgrSrf::Of(&context)->GetCache(*cylinder, 2);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetAdapterFlag(), 1u);
    EXPECT_FALSE(kept->HasPatchTree());
    cylinder->Destroy(1);
}

// The adapters' native surface evaluates each order's factors once per
// grid; every entry must stay, bit for bit, the entry as first formulated
// (each entry from its own angles and powers), or the results of the
// operations run on it would move.
IwVector3d FormulatedEntry(double major, double minor, double theta, double phi, std::uint32_t j, std::uint32_t i) {
    using iwtest::kDegree;
    using iwtest::kPi;
    // Each derivative of a cosine or sine by an angle adds a quarter turn, and an angle in degrees
    // adds a factor kDegree. For j = 1 the cosine becomes cos(theta + 90 degrees) = -sin(theta),
    // times kDegree once.
    const double turn = theta * kDegree + j * kPi / 2, ft = std::pow(kDegree, j);
    // On the cylinder phi is the height itself. The first derivative by phi is (0, 0, 1), and
    // higher ones and those mixed with theta are zero.
    if (minor == 0.0) {
        if (i > 1 || (i == 1 && j > 0)) return {0, 0, 0};
        if (i == 1) return {0, 0, 1};
        return {major * ft * std::cos(turn), major * ft * std::sin(turn), j == 0 ? phi : 0.0};
    }
    const double fp = std::pow(kDegree, i), bend = phi * kDegree + i * kPi / 2;
    // The major radius is a constant, so it counts only for i = 0. In the same way z does not
    // depend on theta and is zero for each j above 0. The order of the products matters too:
    // regrouping them can change the last bit and fail the comparison.
    const double ring = i == 0 ? major + minor * std::cos(bend) : minor * fp * std::cos(bend);
    const double z = j == 0 ? minor * fp * std::sin(bend) : 0.0;
    return {ring * ft * std::cos(turn), ring * ft * std::sin(turn), z};
}

TEST(IwNativeRevolution, GridsEqualTheirEntriesAsFormulatedBitForBit) {
    const struct {
        double major, minor;
    } shapes[] = {{5.0, 1.0}, {2.0, 0.0}, {2.0, 0.5}};
    // The fixed seed gives the same angles for a given standard library's distribution, so a
    // failing trial can be run again.
    std::mt19937_64 random(126);
    std::uniform_real_distribution<double> angle(-720.0, 720.0);
    for (const auto& shape : shapes) {
        const iwtest::NativeRevolution surface(shape.major, shape.minor);
        for (int trial = 0; trial < 400; ++trial) {
            // Every seventh trial sets phi to a multiple of 90 degrees, where a sine or cosine is
            // close to zero: trial 7 gives 180 and trial 14 gives 360. Random angles would hardly
            // ever land there.
            const IwVector2d uv{angle(random), trial % 7 == 0 ? 90.0 * (trial % 5) : angle(random)};
            for (std::uint32_t o1 = 0; o1 <= 3; ++o1)
                for (std::uint32_t o2 = 0; o2 <= 3; ++o2) {
                    // Orders go up to 3 in each direction, so the largest grid has 4 x 4 = 16
                    // entries.
                    IwVector3d grid[16];
                    ASSERT_EQ(surface.EvaluateNative(uv, o1, o2, false, false, 0, 0.0, 0, grid), 1000U);
                    for (std::uint32_t j = 0; j <= o1; ++j)
                        for (std::uint32_t i = 0; i <= o2; ++i) {
                            const IwVector3d want = FormulatedEntry(shape.major, shape.minor, uv.x, uv.y, j, i);
                            // The grid is packed for the orders asked, with o2 + 1 entries to a
                            // row. For o2 = 2 the entry j = 1, i = 2 is at 1 * 3 + 2 = 5.
                            const IwVector3d& got = grid[j * (o2 + 1) + i];
                            // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as
                            // equal.
                            ASSERT_EQ(std::memcmp(&got, &want, sizeof want), 0)
                                << shape.major << "/" << shape.minor << " at (" << uv.x << ", " << uv.y << ") entry "
                                << j << "," << i << " of " << o1 << "x" << o2;
                        }
                }
            IwVector3d point{};
            // The point has its own evaluation call, so it is checked separately against the entry
            // of order 0, 0.
            ASSERT_EQ(surface.EvaluatePointNative(uv, 0.0, 0, point), 1000U);
            const IwVector3d want = FormulatedEntry(shape.major, shape.minor, uv.x, uv.y, 0, 0);
            ASSERT_EQ(std::memcmp(&point, &want, sizeof want), 0);
        }
    }
}

}  // namespace
