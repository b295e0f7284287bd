// Curves between RKGEOM and the toolkit: exact B-splines, adapters, and the
// way back, which must give a curve whose point at t is the kit's at t.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkgCurve.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

// Builds RKGEOM curves, converts them to kit curves, changes some of them there and converts them
// back, judging successful results by sampling. Both sides are evaluated at the same raw
// parameter, so a wrong parameter map shows up as a distance just as wrong geometry does. The
// fixture installs the context the kit curves are made in, so it must be in place before a
// conversion runs. RKGEOM and the conversions report success as 0, the toolkit as 1000. Kit curves
// that a conversion hands out are ended by an explicit Destroy, while RKGEOM curves are reference
// counted.
IwVector3d Kit(const Point3& p) { return IwVector3d{p.x, p.y, p.z}; }

// A cubic over the given distinct knots (clamped ends), its poles on a
// twisted path.
RkgCountedPtr<RkgCurve> Cubic(const std::vector<double>& knots, std::uint32_t dimension = 3) {
    std::vector<std::uint32_t> multiplicities(knots.size(), 1);
    // The end knots count degree + 1 = 4 times, which clamps the curve to its first and last pole.
    // At least two distinct knots are needed, or both ends would be the same entry.
    multiplicities.front() = multiplicities.back() = 4;
    std::uint32_t count = 0;
    for (std::uint32_t m : multiplicities) count += m;
    // Poles = sum of multiplicities - (degree + 1). Knots {0, 1, 2} have multiplicities 4, 1, 4,
    // so 9 - 4 = 5 poles; two knots give the minimum of 4.
    count -= 4;
    std::vector<Point3> points;
    for (std::uint32_t i = 0; i < count; ++i)
        points.emplace_back(std::cos(0.7 * i) * (2 + i), std::sin(0.9 * i) * 3, dimension == 2 ? 0.0 : 0.5 * i);
    RkgCountedPtr<RkgCurve> curve;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. After a failure the caller may therefore hold an empty pointer.
    EXPECT_EQ(MakeBSplineCurve(RkgArray<Point3>(count, points.data()), nullptr,
                               RkgArray<double>(static_cast<std::uint32_t>(knots.size()), knots.data()),
                               RkgArray<std::uint32_t>(static_cast<std::uint32_t>(knots.size()), multiplicities.data()),
                               3, dimension, 0, curve),
              0);
    return curve;
}

// The largest distance between the RKGEOM curve and the kit curve at n + 1
// parameters spread over the kit curve's interval.
double Deviation(const RkgCurve& rkg, const IwCurve& kit, int n = 24) {
    // Sampling the kit interval matters where the kit curve covers less than the RKGEOM curve, as
    // after dropped end spans: the removed pieces are not compared.
    const IwExtent1d interval = kit.GetInterval();
    double worst = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double t = interval.min + (interval.max - interval.min) * i / n;
        Point3 p;
        IwVector3d q{};
        // The two libraries signal success differently, 0 and 1000. A failed evaluation on either
        // side returns a distance far above the tolerances used here, so it fails the caller's
        // check instead of being skipped.
        if (rkg.EvaluatePoint(t, nullptr, 0, p) != 0 || kit.EvaluatePoint(t, q) != 1000) return 1e300;
        worst = std::max(worst, (Kit(p) - q).Length());
    }
    return worst;
}

struct IwRkCurveConversionsTest : ::testing::Test {
    IwRkContext context{0, 0, 0, 0};
    // The conversions take no context argument, so they depend on this global one. It points at a
    // member of the fixture and has to be cleared again before that member dies.
    void SetUp() override { IwRkSetKitContext(&context); }
    void TearDown() override { IwRkSetKitContext(nullptr); }

    // The distance between the end points is sqrt(3² + 4²) = 5, which is why the parameter
    // interval has that length.
    static RkgCountedPtr<RkgCurve> Segment() {
        RkgCountedPtr<RkgCurve> line;
        EXPECT_EQ(MakeLineSegment(Point3(1, 2, 3), Point3(4, 6, 3), 3, line), 0);  // over [0, 5]
        return line;
    }
    static RkgCountedPtr<RkgCurve> Circle() {
        RkgAxis2Placement frame;
        EXPECT_EQ(frame.Initialize(Point3(0, 0, 1), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
        return RkgCountedPtr<RkgCurve>(new RkgCircle(frame, 2.0));
    }
    // A circle whose own transformation stretches it into an ellipse.
    static RkgCountedPtr<RkgCurve> StretchedCircle() {
        // Circle() builds a new object on each call, so the in-place Transform below cannot leak
        // into another row.
        RkgCountedPtr<RkgCurve> curve = Circle();
        const Point3 scale(1.0, 2.5, 1.0);
        EXPECT_EQ(curve->Transform(RkgAxis2Placement(), &scale), 0);
        return curve;
    }
};

TEST_F(IwRkCurveConversionsTest, BSplinesLoseDegenerateEndSpansOnly) {
    struct Row {
        const char* name;
        std::vector<double> knots;
        IwExtent1d want;
    };
    // The rows bracket the limit: end spans of 1e-13 to 2e-12 are dropped, one of 1e-6 is kept. In
    // the last row the 1e-9 span is the whole curve, so dropping it would leave nothing.
    const Row rows[] = {
        {"first span degenerate", {0.0, 1e-13, 1.0, 2.0}, {1e-13, 2.0}},
        {"last span degenerate", {0.0, 1.0, 2.0, 2.0 + 2e-12}, {0.0, 2.0}},
        {"both degenerate", {-1.0, -1.0 + 1e-13, 0.5, 3.0 - 1e-12, 3.0}, {-1.0 + 1e-13, 3.0 - 1e-12}},
        {"spans far apart", {0.0, 1e-6, 1.0}, {0.0, 1.0}},
        {"two knots close together stay", {5.0, 5.0 + 1e-9}, {5.0, 5.0 + 1e-9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkgCurve> curve = Cubic(row.knots);
        ASSERT_TRUE(curve);
        IwCurve* kit = nullptr;
        ASSERT_EQ(ConvertRkgCurveToKit(curve, true, &kit), 0);
        ASSERT_NE(kit, nullptr);
        EXPECT_EQ(kit->GetTypeId(), 14033u);
        EXPECT_EQ(kit->GetContext(), &context);
        // The wanted bounds are written with the same expressions as the knots, such as -1.0 +
        // 1e-13, so they are the identical doubles. A kept end must be an original knot, not a
        // rounded one.
        EXPECT_EQ(kit->GetNaturalInterval(), row.want);
        // On what is kept the curves agree.
        EXPECT_LT(Deviation(*curve, *kit), 1e-9);
        kit->Destroy(1);
    }
}

// An RKGEOM B-spline that maps its caller's parameter onto its knots:
// the kit parameters are the caller's, forwards and backwards.
TEST_F(IwRkCurveConversionsTest, BSplinesWithAParameterMapKeepTheCallersParameter) {
    struct Row {
        const char* name;
        double a, b;
    };
    // The map is knot = a * t + b. Forwards, t = 10 gives 0.5 * 10 - 5 = 0 and t = 14 gives 2;
    // backwards, t = 10 gives -5 + 7 = 2 and t = 14 gives 0. Both rows cover the full knot range
    // [0, 2].
    for (const Row& row : {Row{"forwards", 0.5, -5.0}, Row{"backwards", -0.5, 7.0}}) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkgCurve> curve = Cubic({0, 0.5, 2});
        // SetParametrization changes the curve in place, so each row needs its own Cubic.
        curve->SetParametrization(RkgParam1d(Interval(10, 14), row.a, row.b));
        IwCurve* kit = nullptr;
        ASSERT_EQ(ConvertRkgCurveToKit(curve, true, &kit), 0);
        EXPECT_EQ(kit->GetTypeId(), 14033u);
        EXPECT_EQ(kit->GetInterval(), (IwExtent1d{10, 14}));
        EXPECT_LT(Deviation(*curve, *kit), 1e-9);
        kit->Destroy(1);
    }
}

TEST_F(IwRkCurveConversionsTest, WhatBecomesAnAdapter) {
    struct Row {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        bool exact;
        std::uint32_t type;
    };
    // Only a B-spline converted with the exact flag becomes a toolkit B-spline (14033). The flag
    // is a request: a circle still succeeds with it, but as an adapter (14336).
    const Row rows[] = {
        {"B-spline, exact", Cubic({0, 1, 2}), true, 14033},
        {"B-spline, not exact", Cubic({0, 1, 2}), false, 14336},
        {"circle, exact asked", Circle(), true, 14336},
        {"line", Segment(), false, 14336},
        {"parameter-space B-spline, exact", Cubic({0, 1, 2}, 2), true, 14033},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* kit = nullptr;
        ASSERT_EQ(ConvertCurveToIw(row.curve, row.exact, &kit), 0);
        EXPECT_EQ(kit->GetTypeId(), row.type);
        // The last row has dimension 2, so this also catches a conversion that lifts a
        // parameter-space curve to 3D.
        EXPECT_EQ(kit->GetDimension(), row.curve->GetDimension());
        EXPECT_LT(Deviation(*row.curve, *kit), 1e-12);
        kit->Destroy(1);
    }
    // No input.
    IwCurve* kit = reinterpret_cast<IwCurve*>(&context);
    EXPECT_EQ(ConvertRkgCurveToKit(RkgCountedPtr<RkgCurve>(), true, &kit), 200);
    EXPECT_EQ(kit, nullptr);
    kit = reinterpret_cast<IwCurve*>(&context);
    EXPECT_EQ(MakeRkgCurveAdapter(RkgCountedPtr<RkgCurve>(), &kit), 200);
    EXPECT_EQ(kit, nullptr);
    EXPECT_EQ(ConvertRkgBSplineCurveToKit(nullptr, &kit), 200);
    EXPECT_EQ(ConvertRkgCurveToKit(Circle(), true, nullptr), 200);
}

TEST_F(IwRkCurveConversionsTest, AnUntouchedAdapterGivesBackItsOwnCurve) {
    const RkgCountedPtr<RkgCurve> circle = Circle();
    IwCurve* kit = nullptr;
    ASSERT_EQ(ConvertRkgCurveToKit(circle, false, &kit), 0);
    // Counted after the conversion, so the adapter's own reference is already included and the way
    // back may add exactly one more.
    const std::uint32_t count = circle->GetReferenceCount();
    RkgCountedPtr<RkgCurve> back(Segment());  // released first
    ASSERT_EQ(ConvertIwCurveToCurve(kit, back), 0);
    EXPECT_EQ(back.GetPointer(), circle.GetPointer());
    EXPECT_EQ(circle->GetReferenceCount(), count + 1);
    back.Release();
    kit->Destroy(1);
}

// However the toolkit changed the adapter, the curve that comes back has
// the kit's point at every kit parameter, and the adapter's own curve stays
// as it was.
TEST_F(IwRkCurveConversionsTest, AChangedAdapterGivesAMatchingClone) {
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({1, -2, 0.5}, {0, 0, 1}, {1, 0, 0}), 1000u);
    const IwVector3d uniform{2, 2, 2}, stretch{1, 3, 0.5};
    struct Row {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        // Each change returns a toolkit status. Two-step changes stop at the first status other
        // than 1000 and return it, so the assertion in the loop reports the step that failed.
        std::function<std::uint32_t(IwCurve&)> change;
    };
    const Row rows[] = {
        {"line reversed", Segment(), [](IwCurve& c) { return c.ReverseParameter(); }},
        {"line trimmed", Segment(), [](IwCurve& c) { return c.TrimWithInterval({1, 4}); }},
        {"line reparametrised and reversed",
         Segment(),
         [](IwCurve& c) {
             // Stretches the parameter length from 5 to 10, so kit and native speed differ by a
             // factor of 2 and a lost scale would show in the sampled points.
             const std::uint32_t s = c.ReparametrizeWithInterval({-3, 7});
             return s != 1000 ? s : c.ReverseParameter();
         }},
        {"line placed", Segment(), [&](IwCurve& c) { return c.Transform(frame, &uniform); }},
        {"circle reversed and trimmed",
         Circle(),
         [](IwCurve& c) {
             // The order matters: the bounds 30 and 200 are given in the already reversed
             // parameter, so they select a different arc than they would on the original circle.
             const std::uint32_t s = c.ReverseParameter();
             return s != 1000 ? s : c.TrimWithInterval({30, 200});
         }},
        {"circle placed and stretched", Circle(), [&](IwCurve& c) { return c.Transform(frame, &stretch); }},
        {"stretched circle placed", StretchedCircle(), [&](IwCurve& c) { return c.Transform(frame, &uniform); }},
        {"circle placed, then reparametrised",
         Circle(),
         [&](IwCurve& c) {
             const std::uint32_t s = c.Transform(frame, &uniform);
             return s != 1000 ? s : c.ReparametrizeWithInterval({0, 1});
         }},
        {"B-spline adapter reversed and trimmed",
         Cubic({0, 0.5, 1.5, 2}),
         [](IwCurve& c) {
             const std::uint32_t s = c.ReverseParameter();
             return s != 1000 ? s : c.TrimWithInterval({0.25, 1.75});
         }},
        {"B-spline adapter placed", Cubic({0, 0.5, 1.5, 2}), [&](IwCurve& c) { return c.Transform(frame, &stretch); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* kit = nullptr;
        // Without the exact flag even the B-spline rows get an adapter, which is what this test is
        // about.
        ASSERT_EQ(ConvertRkgCurveToKit(row.curve, false, &kit), 0);
        const Interval before = row.curve->GetInterval();
        Point3 startBefore;
        // Taken before the change, because the adapter shares this curve and a change written
        // through to it would otherwise go unnoticed.
        ASSERT_EQ(row.curve->EvaluatePoint(before.min, nullptr, 0, startBefore), 0);
        ASSERT_EQ(row.change(*kit), 1000u);
        RkgCountedPtr<RkgCurve> back;
        ASSERT_EQ(ConvertKitCurveToRkg(kit, back), 0);
        ASSERT_TRUE(back);
        // A changed adapter must not hand out the shared object, unlike the untouched one. The
        // type still has to match, so a stretched circle comes back as the circle type and not as
        // a B-spline.
        EXPECT_NE(back.GetPointer(), row.curve.GetPointer());
        EXPECT_EQ(back->GetType(), row.curve->GetType());
        const Interval interval = back->GetInterval();
        EXPECT_NEAR(interval.min, kit->GetInterval().min, 1e-12);
        EXPECT_NEAR(interval.max, kit->GetInterval().max, 1e-12);
        EXPECT_LT(Deviation(*back, *kit), 1e-9);
        // The shared curve is untouched.
        Point3 startAfter;
        // Evaluated at the old start parameter, not the current one, so both a moved curve and a
        // changed parametrisation are caught.
        ASSERT_EQ(row.curve->EvaluatePoint(before.min, nullptr, 0, startAfter), 0);
        EXPECT_EQ(row.curve->GetInterval().min, before.min);
        EXPECT_EQ(row.curve->GetInterval().max, before.max);
        EXPECT_LT((Kit(startAfter) - Kit(startBefore)).Length(), 1e-15);
        kit->Destroy(1);
    }
}

// An exact toolkit B-spline keeps its parameter as a map over its knots;
// the RKGEOM curve made from it takes the kit parameters.
TEST_F(IwRkCurveConversionsTest, ToolkitBSplinesComeBackInKitParameters) {
    struct Row {
        const char* name;
        std::function<std::uint32_t(IwCurve&)> change;
    };
    const Row rows[] = {
        {"as made", [](IwCurve&) { return 1000u; }},
        {"reversed", [](IwCurve& c) { return c.ReverseParameter(); }},
        {"reparametrised", [](IwCurve& c) { return c.ReparametrizeWithInterval({10, 14}); }},
        {"trimmed", [](IwCurve& c) { return c.TrimWithInterval({0.3, 1.2}); }},
        {"reversed, reparametrised, trimmed",
         [](IwCurve& c) {
             // Reversed over [-2, 0], kit parameter -1.5 lies at knot value 1.5 and -0.25 at 0.25.
             // The trimmed piece thus runs backwards through part of the knot range, with all
             // three changes combined in one map.
             std::uint32_t s = c.ReverseParameter();
             if (s == 1000) s = c.ReparametrizeWithInterval({-2, 0});
             return s != 1000 ? s : c.TrimWithInterval({-1.5, -0.25});
         }},
    };
    const RkgCountedPtr<RkgCurve> source = Cubic({0, 0.5, 1.5, 2});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* kit = nullptr;
        // Every row converts the source afresh, so changes do not add up from row to row.
        ASSERT_EQ(ConvertRkgCurveToKit(source, true, &kit), 0);
        ASSERT_EQ(row.change(*kit), 1000u);
        RkgCountedPtr<RkgCurve> back;
        ASSERT_EQ(ConvertKitCurveToRkg(kit, back), 0);
        EXPECT_EQ(back->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
        EXPECT_NEAR(back->GetInterval().min, kit->GetInterval().min, 1e-12);
        EXPECT_NEAR(back->GetInterval().max, kit->GetInterval().max, 1e-12);
        EXPECT_LT(Deviation(*back, *kit), 1e-9);
        kit->Destroy(1);
    }
}

TEST_F(IwRkCurveConversionsTest, KindsWithoutConversionAndFailures) {
    // Starts out filled, here and before later calls, so that an empty result shows the failing
    // call released the old curve.
    RkgCountedPtr<RkgCurve> out(Segment());
    EXPECT_EQ(ConvertKitCurveToRkg(nullptr, out), 200);
    EXPECT_FALSE(out);
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {0, 0, 0}, {1, 0, 0}, {0, 1}, line), 1000u);
    out = Segment();
    // A valid kit curve of a kind that has no way back gives 20, distinct from the 200 reported
    // for missing input.
    EXPECT_EQ(ConvertKitCurveToRkg(line, out), 20);
    EXPECT_FALSE(out);
    line->Destroy(1);
    // An adapter without curve.
    IwRkgCurve empty;
    EXPECT_EQ(ConvertKitCurveToRkg(&empty, out), 200);
    EXPECT_EQ(ConvertRkgCurveAdapterToRkg(nullptr, out), 200);
    // A toolkit B-spline without control data (the plain adapter) is a
    // reported toolkit failure.
    IwRkCurve plain;
    ASSERT_EQ(plain.SetParam(IwRkParam1d({0, 1}, 1.0, 0.0)), 1000u);
    out = Segment();
    EXPECT_EQ(ConvertKitCurveToRkg(&plain, out), -1);
    EXPECT_FALSE(out);
    // A kit interval beyond what the B-spline can be trimmed to: RKGEOM's refusal comes through.
    IwCurve* kit = nullptr;
    ASSERT_EQ(ConvertRkgCurveToKit(Cubic({0, 1, 2}), false, &kit), 0);
    // The curve covers [0, 2], so the start -1 lies outside it. The unchecked setter is needed to
    // get the adapter into this state, and the cast to IwRkgCurve holds only because the
    // conversion above was not asked to be exact.
    ASSERT_EQ(static_cast<IwRkgCurve*>(kit)->SetIntervalUnchecked({-1, 2}), 1000u);
    EXPECT_EQ(ConvertKitCurveToRkg(kit, out), static_cast<std::int32_t>(RkgStatusEmptyInterval));
    EXPECT_FALSE(out);
    kit->Destroy(1);
}

}  // namespace
