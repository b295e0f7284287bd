// The analytic iso-curve and the analytic surface: a surface adapter seen in
// its native parameters, evaluated only through its native operations.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IwRkNativeFixtures.h"
#include "IwRkgFixtures.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkAnalyticIsoCurve.h"
#include "iw/rk/IwRkAnalyticSurface.h"
#include "iw/rk/IwRkgSurface.h"

namespace {

using namespace iwnative;
using IwRkAnalyticTest = NativeFixture;

// The scripted cylinder records what it is asked, so the test checks both the results and the
// requests that reach the native surface. Direction 1 fixes v and runs in u: value 4 at t 30 is
// the native point (30, 4). Direction 0 fixes u: value 60 at t 2.5 is (60, 2.5).
TEST_F(IwRkAnalyticTest, IsoCurveEvaluatesTheNativeSurfaceAlongItsDirection) {
    ScriptedCylinder* const c = Make();
    struct Row {
        std::uint32_t direction;
        double value, t;
        IwVector2d native;
    };
    for (const Row& r : {Row{1, 4.0, 30.0, {30.0, 4.0}}, Row{0, 60.0, 2.5, {60.0, 2.5}}}) {
        const IwRkAnalyticIsoCurve iso(c, r.direction, r.value, 1e-6);
        IwVector3d p{};
        ASSERT_EQ(iso.EvaluatePoint(r.t, p), 1000u) << r.direction;
        ExpectNear(p, CylinderDerivative(2, r.native.x, r.native.y, 0, 0), 1e-12);
        EXPECT_EQ(c->askedTolerance, 1e-6);
        IwTA<IwVector3d> d;
        // Order 2 yields three vectors, with d[k] the k-th derivative along the running direction
        // and d[0] the point itself.
        ASSERT_EQ(iso.Evaluate(r.t, 2, true, d), 1000u);
        ASSERT_EQ(d.GetSize(), 3u);
        // The running direction gets the order and the side, the fixed one none.
        EXPECT_EQ(c->askedOrders[0], r.direction != 0 ? 2u : 0u);
        EXPECT_EQ(c->askedOrders[1], r.direction != 0 ? 0u : 2u);
        EXPECT_EQ(c->askedSides[0], r.direction != 0);
        EXPECT_EQ(c->askedSides[1], r.direction == 0);
        for (std::uint32_t k = 0; k <= 2; ++k)
            ExpectNear(d[k],
                       CylinderDerivative(2, r.native.x, r.native.y, r.direction != 0 ? k : 0,
                                          r.direction != 0 ? 0 : k),
                       1e-12);
    }
    // Each iso-curve died at the end of its pass, so the reference left is the one that came with
    // Make.
    Release(c);
}

// Evaluation reports a bad set-up through its status: 1001 for a tolerance that is zero or
// negative, 1006 for a missing surface. The derivative array stays empty in both cases.
TEST_F(IwRkAnalyticTest, IsoCurveRefusesWithoutSurfaceOrPositiveTolerance) {
    ScriptedCylinder* const c = Make();
    struct Row {
        bool withSurface;
        double tolerance;
        std::uint32_t expected;
    };
    // The last row has a valid tolerance, so its 1006 can come from nothing but the null surface.
    for (const Row& r : {Row{true, -1.0, 1001}, Row{true, 0.0, 1001}, Row{false, 1e-6, 1006}}) {
        const IwRkAnalyticIsoCurve iso(r.withSurface ? c : nullptr, 1, 2.0, r.tolerance);
        IwVector3d p{};
        IwTA<IwVector3d> d;
        EXPECT_EQ(iso.EvaluatePoint(10.0, p), r.expected) << r.tolerance;
        EXPECT_EQ(iso.Evaluate(10.0, 1, false, d), r.expected) << r.tolerance;
        EXPECT_EQ(d.GetSize(), 0u);
    }
    // The default one has no surface, value 0, direction 0 and tolerance -1.
    const IwRkAnalyticIsoCurve none;
    EXPECT_EQ(none.GetTolerance(), -1.0);
    EXPECT_EQ(none.GetDirection(), 0u);
    EXPECT_EQ(none.GetIsoValue(), 0.0);
    EXPECT_EQ(none.GetSurface(), nullptr);
    EXPECT_EQ(none.GetTypeId(), 14311u);
    // 14311 is the curve's own id and the other four are accepted beside it; 14300 below shows
    // that a nearby id is not.
    for (std::uint32_t id : {14311u, 14001u, 12061u, 12060u, 11001u}) EXPECT_TRUE(none.IsKindOf(id)) << id;
    EXPECT_FALSE(none.IsKindOf(14300u));
    Release(c);
}

TEST_F(IwRkAnalyticTest, IsoCurveIntervalIsTheRunningNativeRangeOrEmpty) {
    // The v mapper has scale 2 and offset 1, so its range 0 to 10 becomes 2*0+1 = 1 to 2*10+1 = 21
    // in native terms. The u mapper leaves 0 to 360 as it is.
    ScriptedCylinder* const c = Make(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({0, 10}, 2, 1));
    // Direction 1 runs in u and must report the u range, direction 0 the v range; the fixed value
    // plays no part in the interval.
    const IwRkAnalyticIsoCurve along1(c, 1, 3.0, 1e-6);
    const IwRkAnalyticIsoCurve along0(c, 0, 30.0, 1e-6);
    EXPECT_EQ(along1.GetNaturalInterval(), (IwExtent1d{0, 360}));
    EXPECT_EQ(along0.GetNaturalInterval(), (IwExtent1d{1, 21}));
    // A surface without mappers has no native boxes: the empty extent, never
    // a status posing as an interval.
    ScriptedCylinder* const bare = new (&context) ScriptedCylinder();
    // This surface does not come from Make, so the reference that Release gives back is added by
    // hand.
    bare->AddReference();
    {
        // The inner block ends the curve, and with it the curve's reference, before the surface is
        // released.
        const IwRkAnalyticIsoCurve unmapped(bare, 1, 3.0, 1e-6);
        EXPECT_TRUE(unmapped.GetNaturalInterval().IsEmpty());
        EXPECT_EQ(unmapped.GetNaturalInterval(), IwExtent1d{});
    }
    Release(bare);
    EXPECT_TRUE(IwRkAnalyticIsoCurve().GetNaturalInterval().IsEmpty());
    Release(c);
}

// The counts follow the owners: 1 from Make, 2 with the curve, 3 with its copy, and back down as
// each of them goes.
TEST_F(IwRkAnalyticTest, IsoCurveHoldsOneReferencePerCurve) {
    ScriptedCylinder* const c = Make();
    {
        IwRkAnalyticIsoCurve iso(c, 1, 3.0, 1e-6);
        EXPECT_EQ(c->GetReferenceCount(), 2u);
        IwCurve* copy = nullptr;
        // A copy shares the surface instead of cloning it, which is why the count rises to 3 and
        // GetSurface returns the same pointer.
        ASSERT_EQ(iso.Copy(&context, copy), 1000u);
        EXPECT_EQ(c->GetReferenceCount(), 3u);
        auto* const same = static_cast<IwRkAnalyticIsoCurve*>(copy);
        EXPECT_EQ(same->GetSurface(), c);
        EXPECT_EQ(same->GetIsoValue(), 3.0);
        EXPECT_EQ(same->GetDirection(), 1u);
        EXPECT_EQ(same->GetTolerance(), 1e-6);
        IwTA<IwGeometry*> referenced;
        EXPECT_EQ(same->CollectReferencedGeometry(referenced), 1000u);
        ASSERT_EQ(referenced.GetSize(), 1u);
        EXPECT_EQ(referenced[0], c);
        copy->Destroy(1);
        EXPECT_EQ(c->GetReferenceCount(), 2u);
    }
    // The curve on the stack has dropped its reference in its destructor, with no call to Destroy.
    EXPECT_EQ(c->GetReferenceCount(), 1u);
    Release(c);
}

TEST_F(IwRkAnalyticTest, IsoCurveApproximationFollowsTheSettingsFlag) {
    ScriptedCylinder* const c = Make();
    // The curve's own tolerance is far tighter than the 1e-6 asked of the approximation, so the
    // two cannot be mistaken for each other in the checks on the result.
    const IwRkAnalyticIsoCurve iso(c, 1, 3.0, 1e-9);
    IwApproximationSettings settings;
    settings.tolerance = 1e-6;
    IwCurve* curve = nullptr;
    double achieved = -1;
    const IwExtent1d over{10, 170};
    ASSERT_EQ(iso.CreateApproximation(&context, &over, settings, &achieved, curve), 1000u);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->IsKindOf(IwBSplineCurve::kTypeId));
    EXPECT_LE(achieved, 1e-6);
    EXPECT_NEAR(curve->GetInterval().min, 10, 1e-12);
    EXPECT_NEAR(curve->GetInterval().max, 170, 1e-12);
    // The fitted curve is compared with the cylinder at the same t, so it has to keep the angle as
    // its parameter and not just follow the shape. The bound is twice the requested tolerance.
    for (double t = 10; t <= 170; t += 7.3) {
        IwVector3d p{};
        ASSERT_EQ(curve->EvaluatePoint(t, p), 1000u);
        ExpectNear(p, CylinderDerivative(2, t, 3, 0, 0), 2e-6);
    }
    // The approximation belongs to the caller and is destroyed before the next call reuses the
    // pointer.
    curve->Destroy(1);
    // Without an interval the natural one is approximated.
    ASSERT_EQ(iso.CreateApproximation(&context, nullptr, settings, nullptr, curve), 1000u);
    EXPECT_NEAR(curve->GetInterval().max, 360, 1e-12);
    curve->Destroy(1);
    settings.useApproximateCurve = 0;
    // Cleared because it still holds the address of the destroyed curve; the null check after the
    // refused call would fail on that old value.
    curve = nullptr;
    EXPECT_EQ(iso.CreateApproximation(&context, &over, settings, nullptr, curve), 1001u);
    EXPECT_EQ(curve, nullptr);
    Release(c);
}

// --- the analytic surface ---------------------------------------------------------

IwRkAnalyticSurface* MakeAnalytic(IwContext& context, IwRkSurface* s) {
    // Starts as null so that a failed creation can be told by the caller.
    IwRkAnalyticSurface* out = nullptr;
    // The temporary counted pointer gives up its reference at the end of this statement, so the
    // new surface has to hold one of its own. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_EQ(IwRkAnalyticSurface::CreateAnalyticSurface(&context, IwRkCstPtr<IwRkSurface>(s), out), 1000u);
    return out;
}

TEST_F(IwRkAnalyticTest, SurfaceEvaluatesNativelyOverTheNativeDomain) {
    ScriptedCylinder* const c = Make(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({0, 10}, 2, 1));
    IwRkAnalyticSurface* const a = MakeAnalytic(context, c);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(c->GetReferenceCount(), 2u);
    EXPECT_EQ(a->GetTypeId(), 15048u);
    for (std::uint32_t id : {15048u, 15001u, 12061u, 12060u, 11001u}) EXPECT_TRUE(a->IsKindOf(id)) << id;
    EXPECT_FALSE(a->IsKindOf(15031u));
    // The domain is the native one: v runs from 1 to 21 here, not over the mapper's 0 to 10.
    EXPECT_EQ(a->GetUVDomain(), (IwExtent2d{{0, 360}, {1, 21}}));
    IwVector3d p{};
    // The pair is read as native, so v = 7 gives height 7. Passed through the mapper it would be
    // 2*7+1 = 15.
    ASSERT_EQ(a->EvaluatePoint({90, 7}, p), 1000u);
    ExpectNear(p, {0, 2, 7}, 1e-12);
    IwTA<IwVector3d> d;
    ASSERT_EQ(a->Evaluate({90, 7}, 1, 1, false, false, d), 1000u);
    // Order 1 in both directions gives 2*2 vectors with the v order running fastest: d[1] is the v
    // derivative and d[2] the u derivative.
    ASSERT_EQ(d.GetSize(), 4u);
    ExpectNear(d[2], CylinderDerivative(2, 90, 7, 1, 0), 1e-12);
    ExpectNear(d[1], {0, 0, 1}, 1e-12);
    IwTA<double> breaks;
    EXPECT_EQ(a->GetBreakParameters(1, breaks), 1000u);
    EXPECT_EQ(breaks, (IwTA<double>{1, 21}));
    IwExtent3d box;
    IwOrientedBox oriented;
    // A full turn at radius 2 spans -2 to 2 in x and y, while z follows the v range asked for, 1
    // to 4, and not the whole domain.
    ASSERT_EQ(a->ComputeBoundingBox({{0, 360}, {1, 4}}, &box, &oriented), 1000u);
    EXPECT_EQ(box, (IwExtent3d{{-2, 2}, {-2, 2}, {1, 4}}));
    IwSurface* copy = nullptr;
    ASSERT_EQ(a->Copy(&context, copy), 1000u);
    EXPECT_EQ(c->GetReferenceCount(), 3u);
    EXPECT_EQ(copy->GetUVDomain(), a->GetUVDomain());
    // Copy and original hold one reference each, so destroying both takes the count from 3 to the
    // 1 of Make.
    copy->Destroy(1);
    a->Destroy(1);
    EXPECT_EQ(c->GetReferenceCount(), 1u);
    Release(c);
}

TEST_F(IwRkAnalyticTest, RestrictDomainAllowsOnlyTheRelativeSlack) {
    ScriptedCylinder* const c = Make();
    IwRkAnalyticSurface* const a = MakeAnalytic(context, c);
    const IwExtent2d native = a->GetUVDomain();
    struct Row {
        IwExtent2d box;
        std::uint32_t expected;
    };
    // The slack grows with the size of the bound: 1e-12 * 361 = 3.61e-10. Half of it past 360 is
    // accepted, three times it is refused, and so are boxes that leave the domain by a whole unit.
    const double slack = 1e-12 * (1 + 360);
    for (const Row& r : {Row{{{10, 20}, {1, 2}}, 1000}, Row{{{0, 360 + 0.5 * slack}, {0, 10}}, 1000},
                         Row{{{0, 360 + 3 * slack}, {0, 10}}, 1001}, Row{{{-1, 20}, {1, 2}}, 1001},
                         Row{{{10, 20}, {1, 11}}, 1001}}) {
        // A new surface for each row, since an accepted box replaces the domain and would narrow
        // what the next row is tested against.
        IwRkAnalyticSurface* const b = MakeAnalytic(context, c);
        EXPECT_EQ(b->RestrictDomain(r.box), r.expected) << r.box.u.max;
        // An accepted box is stored exactly as given, even the one that ends slightly past 360; a
        // refused one leaves the domain as it was.
        EXPECT_EQ(b->GetUVDomain(), r.expected == 1000 ? r.box : native);
        b->Destroy(1);
    }
    IwRkAnalyticSurface empty;
    EXPECT_EQ(empty.RestrictDomain({{0, 1}, {0, 1}}), 1006u);
    EXPECT_TRUE(empty.GetUVDomain().IsEmpty());
    a->Destroy(1);
    Release(c);
}

TEST_F(IwRkAnalyticTest, ExtendedSolveAddsPeriodTwinsAndEmptiesItsOutput) {
    struct Row {
        bool periodicV;
        bool swapped;
        IwVector2d candidate;
        std::vector<IwVector2d> expected;
    };
    // A candidate on the seam of a periodic direction is reported at both ends: u = 0 also gives u
    // = 360. With both directions periodic, (0, 0) yields four corners, the u twin coming before
    // the v twins.
    const std::vector<Row> rows = {
        {false, false, {0, 4}, {{0, 4}, {360, 4}}},
        {false, false, {45, 4}, {{45, 4}}},
        {true, false, {0, 0}, {{0, 0}, {360, 0}, {0, 10}, {360, 10}}},
        // On a swapped adapter the twin still follows the native direction
        // that is periodic.
        {false, true, {0, 4}, {{0, 4}, {360, 4}}},
        // Outside the box: clamped onto it first.
        {false, false, {45, 12}, {{45, 10}}},
    };
    for (const Row& r : rows) {
        ScriptedCylinder* const c =
            r.periodicV ? Make(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkPeriodicParam1d({0, 10}, 0, 10)) : Make();
        if (r.swapped) {
            ASSERT_EQ(c->SwapUV(), 1000u);
        }
        c->candidates = {r.candidate};
        IwRkAnalyticSurface* const a = MakeAnalytic(context, c);
        IwSolutionArray out;
        // An entry left over from earlier use: if the solve appended to its output, the size check
        // below would count one too many.
        IwSolution stale{};
        stale.kind = IW_SK_POINT;
        stale.parameterCount = 2;
        stale.parameters[0] = 123;
        out.Add(stale);
        ASSERT_EQ(a->GlobalPointSolveExtended(a->GetUVDomain(), 3, {3, 0, 4}, 1e-6, nullptr, 1, false, out), 1000u);
        ASSERT_EQ(out.GetSize(), r.expected.size()) << r.candidate.x << " " << r.candidate.y;
        IwVector3d p{};
        // Twins are the same point in space, so the distance from the first expected pair holds
        // for every entry. For (0, 4) the point is (2, 0, 4), at distance 1 from the query; it is
        // returned although the tolerance is 1e-6.
        ASSERT_EQ(c->EvaluatePointNative(r.expected[0], 1e-9, 0, p), 1000u);
        for (std::uint32_t i = 0; i < out.GetSize(); ++i) {
            EXPECT_EQ(out[i].kind, 1u);
            EXPECT_EQ(out[i].parameterCount, 2u);
            EXPECT_NEAR(out[i].parameters[0], r.expected[i].x, 1e-12);
            EXPECT_NEAR(out[i].parameters[1], r.expected[i].y, 1e-12);
            EXPECT_NEAR(out[i].distance, (p - IwVector3d{3, 0, 4}).Length(), 1e-12);
        }
        a->Destroy(1);
        Release(c);
    }
}

TEST_F(IwRkAnalyticTest, GlobalSolveSnapsNearCandidatesAndDropsFarOnes) {
    ScriptedCylinder* const c = Make();
    IwRkAnalyticSurface* const a = MakeAnalytic(context, c);
    const IwExtent2d box{{0, 90}, {0, 10}};
    struct Row {
        IwVector2d candidate;
        IwVector3d query;
        double tolerance;
        std::vector<IwVector2d> expected;
    };
    // The cylinder point at 45 degrees and height 5, so the first row's candidate matches its
    // query exactly.
    const IwVector3d at45{2 * std::cos(kPi / 4), 2 * std::sin(kPi / 4), 5};
    // Clamping alone does not save a candidate. At v = 10 + 1e-7 the point is 1e-7 from the query
    // and snaps to 10. At v = 12 it is 2 away and is dropped, although (45, 10) would hit the
    // query.
    const std::vector<Row> rows = {
        {{45, 5}, at45, 1e-6, {{45, 5}}},
        // Far beyond the box in both directions: dropped.
        {{120, 20}, at45, 1e-6, {}},
        // Far in one direction only, both points within the tolerance: snapped.
        {{45, 10 + 1e-7}, {at45.x, at45.y, 10}, 1e-6, {{45, 10}}},
        // Far in one direction, but the point beyond the box is not near.
        {{45, 12}, {at45.x, at45.y, 10}, 1e-6, {}},
    };
    for (const Row& r : rows) {
        c->candidates = {r.candidate};
        IwSolutionArray out;
        ASSERT_EQ(a->GlobalPointSolve(box, 3, r.query, r.tolerance, nullptr, 0, out), 1000u);
        ASSERT_EQ(out.GetSize(), r.expected.size()) << r.candidate.x << " " << r.candidate.y;
        for (std::uint32_t i = 0; i < out.GetSize(); ++i) {
            EXPECT_NEAR(out[i].parameters[0], r.expected[i].x, 1e-12);
            EXPECT_NEAR(out[i].parameters[1], r.expected[i].y, 1e-12);
            EXPECT_LE(out[i].distance, r.tolerance);
        }
    }
    // A failed native projection hands its status through unchanged.
    c->projectStatus = 1005;
    IwSolutionArray out;
    EXPECT_EQ(a->GlobalPointSolve(box, 3, at45, 1e-6, nullptr, 0, out), 1005u);
    a->Destroy(1);
    Release(c);
}

TEST_F(IwRkAnalyticTest, LocalSolveNeverAnswers) {
    ScriptedCylinder* const c = Make();
    IwRkAnalyticSurface* const a = MakeAnalytic(context, c);
    // A native success is turned into 1001 and another status passes as it is, so a caller cannot
    // get 1000 in either case.
    for (std::uint32_t native : {1000u, 1003u}) {
        c->localStatus = native;
        std::uint32_t found = 0;
        IwSolution solution{};
        // A marker value: it must still be there afterwards, as the solution is not written.
        solution.distance = -7;
        const IwVector2d guess{45, 5};
        EXPECT_EQ(a->LocalPointSolve(a->GetUVDomain(), 3, {2, 0, 5}, &guess, found, solution),
                  native == 1000 ? 1001u : native);
        EXPECT_EQ(solution.distance, -7);
    }
    IwRkAnalyticSurface empty;
    std::uint32_t found = 0;
    IwSolution solution{};
    EXPECT_EQ(empty.LocalPointSolve({{0, 1}, {0, 1}}, 3, {0, 0, 0}, nullptr, found, solution), 1006u);
    std::uint32_t direction = 0;
    EXPECT_FALSE(empty.IsPointDegenerate({0, 0}, direction, nullptr));
    a->Destroy(1);
    Release(c);
}

}  // namespace

namespace {

using iwnative::ExpectNear;

// As a base class the session is constructed before the context member and destroyed after it.
struct IwRkAnalyticRkg : iwrkg::KitSession {
    IwContext context{0, 0, 0, 0};
};

TEST_F(IwRkAnalyticRkg, IsoCurvesAreTrimmedToTheDomain) {
    IwSurface* made = nullptr;
    ASSERT_EQ(IwRkgSurface::Create(&context, iwrkg::Cylinder(), &made), 1000u);
    auto* const cylinder = static_cast<IwRkgSurface*>(made);
    // The test's own reference keeps the cylinder alive when the analytic surface goes; otherwise
    // that surface would hold the last one.
    cylinder->AddReference();
    IwRkAnalyticSurface* a = nullptr;
    ASSERT_EQ(IwRkAnalyticSurface::CreateAnalyticSurface(&context, IwRkCstPtr<IwRkSurface>(cylinder), a), 1000u);
    ASSERT_EQ(a->RestrictDomain({{30, 120}, {1, 4}}), 1000u);
    struct Row {
        IwSurfParamType direction;
        double value;
        IwExtent1d range;
        double at;
        IwVector2d native;
    };
    // The direction names the parameter that is fixed. U at 60 therefore runs over the restricted
    // v range 1 to 4, and V at 3 over the u range 30 to 120.
    for (const Row& r : {Row{IW_SP_U, 60, {1, 4}, 2, {60, 2}}, Row{IW_SP_V, 3, {30, 120}, 45, {45, 3}}}) {
        IwCurve* curve = nullptr;
        ASSERT_EQ(a->CreateIsoCurve(&context, r.direction, r.value, 1e-6, curve), 1000u) << r.direction;
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(curve->GetInterval().min, r.range.min, 1e-9);
        EXPECT_NEAR(curve->GetInterval().max, r.range.max, 1e-9);
        IwVector3d p{}, q{};
        // Trimming must not shift the parameter: t = 2 on the curve at u = 60 is still the native
        // point (60, 2).
        ASSERT_EQ(curve->EvaluatePoint(r.at, p), 1000u);
        ASSERT_EQ(cylinder->EvaluatePointNative(r.native, 1e-9, 0, q), 1000u);
        ExpectNear(p, q, 1e-9);
        curve->Destroy(1);
    }
    // A reversed range of the given box: nothing handed out.
    const IwExtent2d reversed{{30, 120}, {4, 1}};
    IwCurve* curve = nullptr;
    EXPECT_EQ(a->CreateIsoCurve(&context, IW_SP_U, 60, 1e-6, curve, &reversed), 1007u);
    EXPECT_EQ(curve, nullptr);
    a->Destroy(1);
    EXPECT_EQ(cylinder->GetReferenceCount(), 1u);
    cylinder->RemoveReference();
    cylinder->Destroy(1);
}

}  // namespace
