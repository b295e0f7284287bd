// Iso-curves, B-spline approximation and domain extension of the surface
// adapter in kit terms: over RKGEOM's cylinder (radius 2 about Z, u in
// degrees) and over a scripted native cylinder.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IwRkNativeFixtures.h"
#include "IwRkgFixtures.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/rk/IwRkCurve.h"
#include "iw/rk/IwRkgSurface.h"

namespace {

using iwnative::CylinderDerivative;
using iwnative::ExpectNear;
using iwnative::kPi;

// Supplies the two kinds of surface under test. The RKGEOM cylinder shows real geometry, and the
// scripted one lets a test choose the status of each native operation and read back what it was
// asked. Both are made in this context and ended by the test with Destroy(1).
struct IwRkIsoCurves : iwrkg::KitSession {
    IwContext context{0, 0, 0, 0};

    IwRkgSurface* RkgCylinder() {
        IwSurface* made = nullptr;
        EXPECT_EQ(IwRkgSurface::Create(&context, iwrkg::Cylinder(), &made), 1000u);
        return static_cast<IwRkgSurface*>(made);
    }
    // The mappers decide how kit parameters reach the native surface. A linear one takes its
    // interval, scale and offset, so ({0, 10}, -1, 10) sends kit v to native 10 - v.
    iwnative::ScriptedCylinder* Scripted(const IwRkParam1d& u, const IwRkParam1d& v) {
        auto* const c = new (&context) iwnative::ScriptedCylinder();
        EXPECT_EQ(c->SetMappers(u, v), 1000u);
        return c;
    }
    iwnative::ScriptedCylinder* Scripted() {
        return Scripted(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({0, 10}, 1, 0));
    }
};

// Keeps the notice codes in order, so a test can tell {3, 4}, a finished change, from {3}, one
// that failed after its notice, and from an empty list, where nothing was announced.
class Events : public IwChangeObserver {
public:
    void ObjectChanged(const IwObject*, int event) override { seen.push_back(event); }
    std::vector<int> seen;
};

// Compares a curve with the surface it was taken from, point by point at equal kit parameters.
// With alongU the curve runs in u and v is fixed, otherwise the reverse. A failed ASSERT in here
// leaves only this helper, and the calling test goes on.
void ExpectFollows(const IwCurve& curve, const IwSurface& surface, bool alongU, double fixed, double lo, double hi,
                   double tolerance) {
    EXPECT_NEAR(curve.GetInterval().min, lo, 1e-9);
    EXPECT_NEAR(curve.GetInterval().max, hi, 1e-9);
    // Twenty-one samples with both ends included. Over [270, 450] the step is 9 degrees, so sample
    // 10 falls exactly on the seam at 360.
    for (int i = 0; i <= 20; ++i) {
        const double t = lo + (hi - lo) * i / 20;
        IwVector3d p{}, q{};
        ASSERT_EQ(curve.EvaluatePoint(t, p), 1000u) << t;
        ASSERT_EQ(surface.EvaluatePoint(alongU ? IwVector2d{t, fixed} : IwVector2d{fixed, t}, q), 1000u);
        ExpectNear(p, q, tolerance);
    }
}

TEST_F(IwRkIsoCurves, RkgCylinderGivesItsExactIsoCurves) {
    IwRkgSurface* const s = RkgCylinder();
    ASSERT_NE(s, nullptr);
    IwCurve* line = nullptr;
    // The direction names the parameter that is held: u stays at 90 degrees and the curve runs in
    // v. At radius 2 that is the line (0, 2, v).
    ASSERT_EQ(s->CreateIsoCurve(&context, IW_SP_U, 90, 1e-6, line), 1000u);
    for (double v : {0.5, 3.0, 7.25}) {
        IwVector3d p{};
        ASSERT_EQ(line->EvaluatePoint(v, p), 1000u);
        ExpectNear(p, {0, 2, v}, 1e-9);
    }
    line->Destroy(1);

    // Across the seam: the adapter curve takes the surface mapper.
    ASSERT_EQ(s->RestrictDomain({{270, 450}, s->GetUVDomain().v}), 1000u);
    IwCurve* circle = nullptr;
    ASSERT_EQ(s->CreateIsoCurve(&context, IW_SP_V, 3, 1e-6, circle), 1000u);
    // The circle comes back as a curve adapter and not as a B-spline, so it stays exact even
    // though its interval crosses 360.
    EXPECT_TRUE(circle->IsKindOf(IwRkCurve::kTypeId));
    IwVector3d p{};
    // 405 is 45 degrees past the seam, a parameter the curve has only if it kept the kit interval
    // [270, 450].
    ASSERT_EQ(circle->EvaluatePoint(405, p), 1000u);
    ExpectNear(p, {2 * std::cos(kPi / 4), 2 * std::sin(kPi / 4), 3}, 1e-9);
    ExpectFollows(*circle, *s, true, 3, 270, 450, 1e-9);
    circle->Destroy(1);
    s->Destroy(1);
}

TEST_F(IwRkIsoCurves, PlacedAdapterGivesPlacedIsoCurves) {
    // Moved, turned a quarter about Z and scaled by 2: the iso-curves follow
    // the adapter's own points.
    const double record[15] = {1, 2, 3, 0, 1, 0, -1, 0, 0, 0, 0, 1, 2, 2, 2};
    for (const bool acrossSeam : {false, true}) {
        SCOPED_TRACE(acrossSeam);
        IwRkgSurface* const s = RkgCylinder();
        ASSERT_EQ(s->SetPlacementFromRecord(record), 1000u);
        ASSERT_TRUE(s->HasPlacement());
        ASSERT_EQ(s->RestrictDomain({acrossSeam ? IwExtent1d{270, 450} : IwExtent1d{0, 360}, {0, 10}}), 1000u);
        IwCurve* line = nullptr;
        // 300 lies in both [0, 360] and [270, 450], so one value serves both passes.
        ASSERT_EQ(s->CreateIsoCurve(&context, IW_SP_U, 300, 1e-6, line), 1000u);
        ExpectFollows(*line, *s, false, 300, 0, 10, 1e-9);
        line->Destroy(1);
        IwCurve* circle = nullptr;
        ASSERT_EQ(s->CreateIsoCurve(&context, IW_SP_V, 4, 1e-6, circle), 1000u);
        const IwExtent1d u = s->GetUVDomain().u;
        ExpectFollows(*circle, *s, true, 4, u.min, u.max, 1e-9);
        circle->Destroy(1);
        s->Destroy(1);
    }
}

TEST_F(IwRkIsoCurves, ScriptedIsoCurvesInKitTerms) {
    // Each row sets what the scripted surface answers to a native iso-curve request, then states
    // which native direction and value it should have been asked for and whether the result is a
    // B-spline.
    struct Row {
        const char* name;
        std::uint32_t isoStatus;
        bool swapped;
        bool reversedV;
        IwExtent2d restrictTo;
        IwSurfParamType direction;
        double value;
        std::uint32_t nativeDirection;
        double nativeValue;
        bool bspline;
    };
    const std::vector<Row> rows = {
        // The native evaluation along the line is no adapter curve: two
        // pieces across the seam, joined into one B-spline.
        {"seam, joined", 1000, false, false, {{270, 450}, {0, 10}}, IW_SP_V, 3, 1, 3, true},
        {"one piece", 1000, false, false, {{0, 360}, {0, 10}}, IW_SP_U, 60, 0, 60, false},
        // A kit iso-curve at u is the native iso-curve of the second parameter.
        {"swapped", 1000, true, false, {{0, 10}, {0, 360}}, IW_SP_U, 4, 1, 4, false},
        // Kit v runs against native v: reversed, then reparametrised.
        {"reversed", 1000, false, true, {{0, 360}, {0, 10}}, IW_SP_U, 30, 0, 30, false},
        // A native construction that fails: the native evaluation approximated.
        {"approximated", 1001, false, false, {{0, 360}, {0, 10}}, IW_SP_V, 2, 1, 2, true},
        // No native iso-curve: the toolkit's generic construction.
        {"generic", 1008, false, false, {{0, 360}, {0, 10}}, IW_SP_U, 60, 0, 60, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        iwnative::ScriptedCylinder* const c =
            Scripted(IwRkPeriodicParam1d({0, 360}, 0, 360),
                     r.reversedV ? IwRkParam1d({0, 10}, -1, 10) : IwRkParam1d({0, 10}, 1, 0));
        // Raises the count to 1. It must be 1 again once the curve is destroyed, so nothing that
        // the construction held on the surface may remain.
        c->AddReference();
        c->isoStatus = r.isoStatus;
        // The swap has to come before the restriction, because restrictTo is given in kit terms:
        // after it, u is the height [0, 10] and v the angle [0, 360].
        if (r.swapped) {
            ASSERT_EQ(c->SwapUV(), 1000u);
        }
        ASSERT_EQ(c->RestrictDomain(r.restrictTo), 1000u);
        IwCurve* curve = nullptr;
        ASSERT_EQ(c->CreateIsoCurve(&context, r.direction, r.value, 1e-6, curve), 1000u);
        ASSERT_NE(curve, nullptr);
        // Checks the translation and not just the result. In the swapped row a kit request for u =
        // 4 must arrive as native direction 1 with value 4.
        EXPECT_EQ(c->askedIsoDirection, r.nativeDirection);
        EXPECT_NEAR(c->askedIsoValue, r.nativeValue, 1e-12);
        EXPECT_EQ(curve->IsKindOf(IwBSplineCurve::kTypeId), r.bspline);
        const IwExtent2d kit = c->GetUVDomain();
        // Holding u leaves v to run, so the expected interval is that of the other direction.
        const IwExtent1d run = r.direction == IW_SP_U ? kit.v : kit.u;
        // The bound is twice the 1e-6 asked for, which leaves some room for the rows whose curve
        // is approximated.
        ExpectFollows(*curve, *c, r.direction == IW_SP_V, r.value, run.min, run.max, 2e-6);
        curve->Destroy(1);
        EXPECT_EQ(c->GetReferenceCount(), 1u);
        c->RemoveReference();
        c->Destroy(1);
    }
}

TEST_F(IwRkIsoCurves, RefusalsLeaveNoCurve) {
    iwnative::ScriptedCylinder* const c = Scripted();
    c->AddReference();
    c->isoStatus = 1000;
    IwCurve* curve = nullptr;
    // Both extents run from high to low, so the box is refused whichever direction is held.
    const IwExtent2d inverted{{50, 10}, {5, 1}};
    EXPECT_EQ(c->CreateIsoCurve(&context, IW_SP_U, 30, 1e-6, curve, &inverted), 1007u);
    EXPECT_EQ(c->CreateIsoCurve(&context, IW_SP_V, 3, 1e-6, curve, &inverted), 1007u);
    EXPECT_EQ(curve, nullptr);
    // A failing approximation of the native evaluation is reported.
    c->isoStatus = 1001;
    // Two failures are chained: 1001 sends the construction to the approximation, and 1005 then
    // breaks the evaluations that this depends on. Only success is ruled out here, not a
    // particular status.
    c->evaluateStatus = 1005;
    EXPECT_NE(c->CreateIsoCurve(&context, IW_SP_V, 3, 1e-6, curve), 1000u);
    EXPECT_EQ(curve, nullptr);
    EXPECT_EQ(c->GetReferenceCount(), 1u);
    c->RemoveReference();
    c->Destroy(1);
    // No mappers: the kit domain has no native boxes.
    iwnative::ScriptedCylinder* const bare = new (&context) iwnative::ScriptedCylinder();
    EXPECT_NE(bare->CreateIsoCurve(&context, IW_SP_U, 0, 1e-6, curve), 1000u);
    EXPECT_EQ(curve, nullptr);
    bare->Destroy(1);
}

TEST_F(IwRkIsoCurves, ApproximatedIsoCurvesLeaveTheCountAsItWas) {
    // A count of 0 is the delicate start: a reference taken and dropped during the construction
    // brings it back to 0, and the surface must survive that. A start of 2 shows that other
    // holders keep theirs.
    for (std::uint32_t held : {0u, 2u}) {
        SCOPED_TRACE(held);
        iwnative::ScriptedCylinder* const c = Scripted();
        for (std::uint32_t i = 0; i < held; ++i) c->AddReference();
        c->isoStatus = 1001;
        // With this many rounds, even one reference left over per call would put the count at 1000
        // or more. The values 1 to 7 stay inside the v range [0, 10].
        for (int i = 0; i < 1000; ++i) {
            IwCurve* curve = nullptr;
            ASSERT_EQ(c->CreateIsoCurve(&context, IW_SP_V, 1 + i % 7, 1e-3, curve), 1000u);
            curve->Destroy(1);
        }
        // Still alive (ASan would see a freed surface) and counted as before.
        EXPECT_EQ(c->GetReferenceCount(), held);
        IwVector3d p{};
        EXPECT_EQ(c->EvaluatePoint({0, 1}, p), 1000u);
        while (c->GetReferenceCount() > 0) c->RemoveReference();
        c->Destroy(1);
    }
}

TEST_F(IwRkIsoCurves, ApproximationNeedsOneNativeBox) {
    IwRkgSurface* const s = RkgCylinder();
    ASSERT_EQ(s->RestrictDomain({{270, 450}, {0, 5}}), 1000u);
    IwSurfaceApproximationSettings settings;
    settings.tolerance = 1e-6;
    IwBSplineSurface* bs = nullptr;
    // A negative start shows later that the achieved error was really written.
    double achieved = -1;
    // Across the seam: two native pieces.
    EXPECT_EQ(s->ApproximateAsBSpline(&context, nullptr, settings, bs, &achieved), 1001u);
    EXPECT_EQ(bs, nullptr);
    // On the seam edge: the sliver box is dropped, one native approximation.
    const IwExtent2d edge{{360, 450}, {0, 5}};
    ASSERT_EQ(s->ApproximateAsBSpline(&context, &edge, settings, bs, &achieved), 1000u);
    ASSERT_NE(bs, nullptr);
    // The result keeps the kit box. The native piece lies at 0 to 90 degrees, but the B-spline
    // must answer to 360 to 450, the parameters its caller uses.
    EXPECT_EQ(bs->GetUVDomain(), edge);
    EXPECT_GE(achieved, 0.0);
    EXPECT_LE(achieved, 1e-6);
    for (double u : {360.0, 371.0, 405.0, 450.0})
        for (double v : {0.0, 2.5, 5.0}) {
            IwVector3d p{}, q{};
            ASSERT_EQ(bs->EvaluatePoint({u, v}, p), 1000u);
            ASSERT_EQ(s->EvaluatePoint({u, v}, q), 1000u);
            ExpectNear(p, q, 1e-6);
        }
    bs->Destroy(1);
    s->Destroy(1);
}

TEST_F(IwRkIsoCurves, ApproximationToleranceFollowsTheScale) {
    // A placement scale of k also magnifies the native error by k, so the native tolerance has to
    // shrink: for k = 4, 1e-4 becomes 2.5e-5. The achieved error is compared with the full 1e-4
    // again, in kit units.
    for (double k : {1.0, 4.0}) {
        SCOPED_TRACE(k);
        iwnative::ScriptedCylinder* const c = Scripted();
        const double record[15] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, k, k, k};
        ASSERT_EQ(c->SetPlacementFromRecord(record), 1000u);
        IwSurfaceApproximationSettings settings;
        settings.tolerance = 1e-4;
        IwBSplineSurface* bs = nullptr;
        double achieved = -1;
        const IwExtent2d box{{0, 90}, {0, 5}};
        // The scripted native surface offers none: the toolkit's answers.
        ASSERT_EQ(c->ApproximateAsBSpline(&context, &box, settings, bs, &achieved), 1000u);
        EXPECT_NEAR(c->askedApproximationTolerance, 1e-4 / k, 1e-16);
        EXPECT_LE(achieved, 1e-4);
        IwVector3d p{}, q{};
        ASSERT_EQ(bs->EvaluatePoint({45, 2}, p), 1000u);
        ASSERT_EQ(c->EvaluatePoint({45, 2}, q), 1000u);
        ExpectNear(p, q, 1e-4);
        bs->Destroy(1);
        c->Destroy(1);
    }
}

TEST_F(IwRkIsoCurves, ExtendDomainKeepsAPeriodicDirectionWithinOnePeriod) {
    const double twoPi = 2 * kPi;
    struct Row {
        const char* name;
        IwExtent2d box;
        std::uint32_t expected;
        IwExtent1d u;
    };
    // Half a unit short of a full period and lying across its end at 2 pi, so small additions in u
    // already reach the limit of one period.
    const IwExtent2d start{{2, twoPi + 1.5}, {0, 10}};
    // Joining [0, 1] to the start would give [0, 2 pi + 1.5], more than a period, so u becomes one
    // period centred on the new box, 0.5 - pi to 0.5 + pi. A box that exceeds a period by a factor
    // of 1e-13 is taken as it is, while one of 1.01 periods is refused.
    const std::vector<Row> rows = {
        {"inside", {{2.5, 3}, {1, 2}}, 1000, start.u},
        {"centred in one period", {{0, 1}, {0, 10}}, 1000, {0.5 - kPi, 0.5 + kPi}},
        {"a period within the margin", {{0, twoPi * (1 + 1e-13)}, {0, 10}}, 1000, {0, twoPi * (1 + 1e-13)}},
        {"beyond a period", {{0, twoPi * 1.01}, {0, 10}}, 1001, start.u},
        {"linear direction grows", {{3, 4}, {-2, 12}}, 1000, start.u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        iwnative::ScriptedCylinder* const c =
            Scripted(IwRkPeriodicParam1d({0, twoPi}, 0, twoPi), IwRkParam1d({-5, 15}, 1, 0));
        ASSERT_EQ(c->RestrictDomainUnchecked(start), 1000u);
        Events events;
        context.AddObserver(c, &events);
        EXPECT_EQ(c->ExtendDomain(r.box, nullptr), r.expected);
        const IwExtent2d now = c->GetUVDomain();
        EXPECT_NEAR(now.u.min, r.u.min, 1e-12);
        EXPECT_NEAR(now.u.max, r.u.max, 1e-12);
        // The only row whose v box leaves [0, 10]. The v mapper has scale 1 and offset 0, so the
        // native surface is asked for the same numbers as the kit domain shows.
        if (std::string(r.name) == "linear direction grows") {
            EXPECT_EQ(now.v, (IwExtent1d{-2, 12}));
            EXPECT_EQ(c->extendedTo.v, (IwExtent1d{-2, 12}));
        }
        // Two cases stay silent: a box already covered, where nothing changes, and one longer than
        // a period, which is refused before observers are told.
        if (std::string(r.name) == "inside" || r.expected != 1000) {
            EXPECT_TRUE(events.seen.empty());
        } else {
            EXPECT_EQ(events.seen, (std::vector<int>{3, 4}));
        }
        c->Destroy(1);
    }
}

TEST_F(IwRkIsoCurves, ExtendDomainFailuresChangeNothing) {
    iwnative::ScriptedCylinder* const c = Scripted(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({0, 10}, 1, 0));
    ASSERT_EQ(c->RestrictDomain({{0, 90}, {0, 5}}), 1000u);
    Events events;
    context.AddObserver(c, &events);
    // The status of the native surface comes up unchanged, and the kit domain stays at [0, 90],
    // because it must not promise a range that the native surface did not provide.
    c->extendStatus = 1008;
    EXPECT_EQ(c->ExtendDomain({{0, 180}, {0, 5}}, nullptr), 1008u);
    EXPECT_EQ(c->GetUVDomain(), (IwExtent2d{{0, 90}, {0, 5}}));
    // Notice of the coming change only.
    EXPECT_EQ(events.seen, (std::vector<int>{3}));
    c->extendStatus = 1000;
    // The first extension stores its 5 as the property. The second brings a 6 against that stored
    // 5 and is refused with 1007, and u stays at [0, 180] although the script would now accept the
    // extension.
    const std::uint32_t first = 5, other = 6;
    EXPECT_EQ(c->ExtendDomain({{0, 180}, {0, 5}}, &first), 1000u);
    EXPECT_EQ(c->GetProperty(), 5u);
    EXPECT_EQ(c->ExtendDomain({{0, 270}, {0, 5}}, &other), 1007u);
    EXPECT_EQ(c->GetUVDomain(), (IwExtent2d{{0, 180}, {0, 5}}));
    c->Destroy(1);
}

}  // namespace
