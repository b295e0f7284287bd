// Curves built on other geometry: transformed, offset, on a surface and the
// degenerate point curve.

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgEquationCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

using rkgtest::At;
using rkgtest::Near;

namespace {

// A circle about the origin in the xy plane. Its parameter is in degrees: 0 lies on +x and 90 on
// +y.
RkgCountedPtr<RkgCurve> Circle(double radius) {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), radius, out), 0);
    return out;
}

// The matrix is given row by row, so (x, y, z) goes to (2x, y, 0.5y + z + 1). The uneven scale and
// the shear mean the image of a circle is no circle, which a mere change of radius could not
// reproduce.
RkgLinearFunction3d Stretch() {
    const double m[9] = {2, 0, 0, 0, 1, 0, 0, 0.5, 1};
    return RkgLinearFunction3d(m, Point3(0, 0, 1));
}

// The temporary Circle is released at the end of the maker's statement, so the result must keep
// its base alive by itself.
RkgCountedPtr<RkgCurve> TransformedCircle() {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeTransformedCurve(Circle(1.0).GetPointer(), Stretch(), out), 0);
    return out;
}

// With the normal on +z a positive distance goes outwards: radius 2 plus 1 gives 3.
RkgCountedPtr<RkgCurve> OffsetCircle() {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeOffsetCurve(Circle(2.0).GetPointer(), Point3(0, 0, 1), 1.0, out), 0);
    return out;
}

// The UV segment (0, 5) -> (360, 5) on the cylinder of radius 2.
RkgCountedPtr<RkgCurve> CircleOnCylinder() {
    RkgCountedPtr<RkgSurface> cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    RkgCountedPtr<RkgCurve> uv;
    // The first UV coordinate is the angle in degrees, the second the height. The 2 makes it a
    // two-dimensional curve, which the maker below requires; a 3D curve is refused.
    EXPECT_EQ(MakeLineSegment(Point3(0, 5, 0), Point3(360, 5, 0), 2, uv), 0);
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCurveOnSurface(cylinder, uv, out, 0), 0);
    return out;
}

// A slanted UV segment on the sphere of radius 3, away from the poles.
RkgCountedPtr<RkgCurve> SpiralOnSphere() {
    RkgCountedPtr<RkgSurface> sphere;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
    RkgCountedPtr<RkgCurve> uv;
    // Both UV coordinates change along the segment, so both partial derivatives of the surface
    // enter the curve's derivatives. On the cylinder above the height stays at 5 and just one of
    // them counts.
    EXPECT_EQ(MakeLineSegment(Point3(10, -40, 0), Point3(200, 60, 0), 2, uv), 0);
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCurveOnSurface(sphere, uv, out, 0), 0);
    return out;
}

RkgCountedPtr<RkgCurve> PointCurve() {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeDegenerateCurve(Point3(1, 2, 3), 3, out), 0);
    return out;
}

// The helix (cos s, sin s, s / 2) over two turns.
RkgCountedPtr<RkgCurve> Helix() {
    // Coefficients come in ascending powers: 0 + 0.5 s.
    RkgArray<double> height;
    height.Append(0.0);
    height.Append(0.5);
    RkgCountedPtr<RkgCurve> out;
    // The third argument is a phase: with -pi/2 the cosine becomes cos(s - pi/2) = sin s, which
    // gives y.
    EXPECT_EQ(MakeEquationCurve(Interval(0.0, 4.0 * rkgtest::kPi), RkgMathFunction1d::Trigonometric(1, 1, 0, 0),
                                RkgMathFunction1d::Trigonometric(1, 1, -rkgtest::kPi / 2.0, 0),
                                RkgMathFunction1d::Polynomial(height), out),
              0);
    return out;
}

// One row of the table that most tests here walk through, so a new kind added to Kinds() is picked
// up by them all at once.
struct CurveKind {
    const char* name;
    std::uint32_t type;
    std::function<RkgCountedPtr<RkgCurve>()> make;
    // Parameters sampled by the tables.
    Interval samples;
    // Highest derivative offered (0: any).
    std::uint32_t maxOrder;
};

// Built once and shared as const; tests that add the point curve take a copy first. It is not in
// the table because its interval [0, 0] leaves no room for the difference steps. The sample ranges
// stop short of the curves' ends for the same reason: the helix is sampled to 12, while its
// interval ends at 4 pi, about 12.57.
const std::vector<CurveKind>& Kinds() {
    static const std::vector<CurveKind> kinds = {
        {"transformed circle", RkgTypeTransformedCurve, TransformedCircle, Interval(5.0, 350.0), 0},
        {"offset circle", RkgTypeOffsetCurve, OffsetCircle, Interval(5.0, 350.0), 2},
        {"circle on cylinder", RkgTypeCurveOnSurface, CircleOnCylinder, Interval(5.0, 350.0), 2},
        {"spiral on sphere", RkgTypeCurveOnSurface, SpiralOnSphere, Interval(1.0, 200.0), 2},
        {"helix", RkgTypeEquationCurve, Helix, Interval(0.1, 12.0), 0},
    };
    return kinds;
}

// Seven evenly spaced values with both ends included: 5 to 350 gives 5, 62.5, 120 and so on up to
// 350.
std::vector<double> SampleParameters(const Interval& range) {
    std::vector<double> values;
    for (int k = 0; k <= 6; ++k) {
        values.push_back(range.min + (range.max - range.min) * k / 6.0);
    }
    return values;
}

}  // namespace

TEST(RkgProceduralCurves, MatchTheirClosedForms) {
    // Transformed: F(cos, sin, 0) with F = diag-ish map plus (0, 0, 1).
    RkgCountedPtr<RkgCurve> transformed = TransformedCircle();
    // The base point (1, 0, 0) doubles in x and moves up by 1.
    EXPECT_TRUE(Near(At(*transformed, 0.0), Point3(2, 0, 1), 1e-12));
    // The base point (0, 1, 0) gains 0.5 in z from the shear and 1 from the shift.
    EXPECT_TRUE(Near(At(*transformed, 90.0), Point3(0, 1, 1.5), 1e-12));
    EXPECT_EQ(transformed->GetInterval().max, 360.0);
    // Offset outwards: the circle of radius 3.
    RkgCountedPtr<RkgCurve> offset = OffsetCircle();
    EXPECT_TRUE(Near(At(*offset, 90.0), Point3(0, 3, 0), 1e-12));
    for (double t : SampleParameters(Interval(0.0, 360.0))) {
        EXPECT_NEAR(Point3Distance(At(*offset, t), Point3()), 3.0, 1e-12) << t;
    }
    RkgCountedPtr<RkgCurve> inwards;
    // A negative distance goes towards the centre: 2 - 0.5 = 1.5, seen at 180 degrees on the
    // negative x side.
    ASSERT_EQ(MakeOffsetCurve(Circle(2.0).GetPointer(), Point3(0, 0, 1), -0.5, inwards), 0);
    EXPECT_TRUE(Near(At(*inwards, 180.0), Point3(-1.5, 0, 0), 1e-12));
    // On the cylinder: the circle of radius 2 at height 5 over the UV interval.
    RkgCountedPtr<RkgCurve> onCylinder = CircleOnCylinder();
    EXPECT_TRUE(Near(At(*onCylinder, 90.0), Point3(0, 2, 5), 1e-12));
    EXPECT_EQ(onCylinder->GetInterval().min, 0.0);
    EXPECT_EQ(onCylinder->GetInterval().max, 360.0);
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    RkgCountedPtr<RkgCurve> uv;
    ASSERT_EQ(MakeLineSegment(Point3(0, 5, 0), Point3(360, 5, 0), 2, uv), 0);
    RkgCountedPtr<RkgCurve> aliased;
    // The Create form takes the same arguments and must give the same curve as the Make form.
    ASSERT_EQ(CreateCurveOnSurface(cylinder, uv, aliased, 0), 0);
    EXPECT_TRUE(Near(At(*aliased, 90.0), Point3(0, 2, 5), 1e-12));
    // The helix: x, y trigonometric, z a polynomial; a cubic's derivatives.
    RkgCountedPtr<RkgCurve> helix = Helix();
    EXPECT_TRUE(Near(At(*helix, rkgtest::kPi / 2.0), Point3(0, 1, rkgtest::kPi / 4.0), 1e-15));
    RkgArray<double> cubic;
    for (double c : {1.0, -2.0, 0.5, 3.0}) {
        cubic.Append(c);
    }
    double values[5];
    RkgMathFunction1d::Polynomial(cubic).Evaluate(2.0, 4, values);
    // The polynomial is 1 - 2x + 0.5x^2 + 3x^3 at x = 2: value 23, then -2 + x + 9x^2 = 36, 1 +
    // 18x = 37 and 18. The fourth derivative lies past the degree and must be written as 0, not
    // left unset.
    const double expected[5] = {1 - 4 + 2 + 24, -2 + 2 + 36, 1 + 36, 18, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(values[k], expected[k]) << k;
    }
    // The degenerate curve: one point over [0, 0], derivatives zero.
    RkgCountedPtr<RkgCurve> point = PointCurve();
    Point3 d[3];
    // Order 2 fills three entries: the point and two derivatives.
    ASSERT_EQ(point->Evaluate(0.0, 2, nullptr, 0, d), 0);
    EXPECT_TRUE(Near(d[0], Point3(1, 2, 3), 0.0));
    EXPECT_TRUE(Near(d[1], Point3(), 0.0));
    EXPECT_TRUE(Near(d[2], Point3(), 0.0));
    EXPECT_EQ(point->GetInterval().min, 0.0);
    EXPECT_EQ(point->GetInterval().max, 0.0);
    EXPECT_TRUE(point->IsDegenerate());
    EXPECT_FALSE(offset->IsDegenerate());
}

// Central differences of the value and of the first derivative check the first and second
// derivative, so no closed form is needed for any kind.
TEST(RkgProceduralCurves, DerivativesMatchFiniteDifferences) {
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        ASSERT_TRUE(curve) << kind.name;
        // The error of a central difference shrinks with h squared, about 1e-8 here, while a much
        // smaller step would lose digits to cancellation.
        const double h = 1e-4;
        for (double t : SampleParameters(kind.samples)) {
            Point3 d[3];
            ASSERT_EQ(curve->Evaluate(t, 2, nullptr, 0, d), 0) << kind.name;
            Point3 lo[2];
            Point3 hi[2];
            ASSERT_EQ(curve->Evaluate(t - h, 1, nullptr, 0, lo), 0);
            ASSERT_EQ(curve->Evaluate(t + h, 1, nullptr, 0, hi), 0);
            for (int k = 0; k < 2; ++k) {
                // Differencing order k gives order k + 1, hence the comparison with d[k + 1]
                // below.
                const Point3 fd = Vector3Scale(Vector3Difference(hi[k], lo[k]), 1.0 / (2.0 * h));
                EXPECT_TRUE(Near(d[k + 1], fd, 1e-7 * rkgtest::Size(d[k])))
                    << kind.name << " t " << t << " order " << k + 1;
            }
        }
        // Room for the point and three derivatives, as kinds without a limit do fill all four.
        Point3 beyond[4];
        // Kinds limited to order 2 must answer a request for order 3 with a status rather than
        // with made-up values; a maxOrder of 0 means the request succeeds.
        EXPECT_EQ(curve->Evaluate(kind.samples.min, 3, nullptr, 0, beyond),
                  kind.maxOrder == 2 ? RkgStatusUndefined : RkgStatusSuccess)
            << kind.name;
    }
}

TEST(RkgProceduralCurves, AnswerTheirOwnIdAndTheCurveBasesOnly) {
    std::vector<CurveKind> kinds = Kinds();
    // The point curve can join here, since types are asked for and no parameter range is needed.
    kinds.push_back({"point", RkgTypeDegenerateCurve, PointCurve, Interval(0.0, 0.0), 0});
    const std::uint32_t others[] = {RkgTypeBSplineCurve,   RkgTypeLine,            RkgTypeCircle,
                                    RkgTypeSurface,        RkgTypeOffsetCurve,     RkgTypeCurveOnSurface,
                                    RkgTypeDegenerateCurve, RkgTypeEquationCurve, RkgTypeTransformedCurve};
    for (const CurveKind& kind : kinds) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        EXPECT_EQ(curve->GetType(), kind.type) << kind.name;
        EXPECT_TRUE(curve->IsOfType(kind.type));
        EXPECT_TRUE(curve->IsOfType(RkgTypeCurve));
        EXPECT_TRUE(curve->IsOfType(RkgTypeCurveBase));
        for (std::uint32_t other : others) {
            // The list also holds the ids of the kinds themselves, so a curve's own id is skipped;
            // the remaining ids must be denied.
            if (other != kind.type) {
                EXPECT_FALSE(curve->IsOfType(other)) << kind.name << " " << other;
            }
        }
    }
}

// Evaluating and then mapping the point must equal mapping the curve and then evaluating at the
// same parameter: a transform may not shift the parametrisation.
TEST(RkgProceduralCurves, TransformsCommuteAndSpareTheSharedBase) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    for (const CurveKind& kind : Kinds()) {
        for (const Point3& scale : rkgtest::kScales) {
            RkgCountedPtr<RkgCurve> curve = kind.make();
            RkgCountedPtr<RkgCurve> moved;
            // The clone is moved and the original stays put, as it supplies the expected points.
            ASSERT_EQ(curve->Clone(moved), 0);
            ASSERT_EQ(moved->Transform(frame, &scale), 0) << kind.name;
            for (double t : SampleParameters(kind.samples)) {
                const Point3 expected = rkgtest::MapPoint(frame, scale, At(*curve, t));
                EXPECT_TRUE(Near(At(*moved, t), expected, 1e-11 * rkgtest::Size(expected))) << kind.name << " " << t;
            }
        }
    }
    // A base that another holder shares stays where it was.
    RkgCountedPtr<RkgCurve> base = Circle(2.0);
    RkgCountedPtr<RkgCurve> offset;
    // `base` is held both by the test and as the input of the offset curve, so moving the offset
    // must not move the circle seen through `base`.
    ASSERT_EQ(MakeOffsetCurve(base.GetPointer(), Point3(0, 0, 1), 1.0, offset), 0);
    const Point3 scale(2.5, 2.5, 2.5);
    ASSERT_EQ(offset->Transform(frame, &scale), 0);
    EXPECT_TRUE(Near(At(*base, 90.0), Point3(0, 2, 0), 1e-15));
    // The scale has to reach the offset distance as well as the base: 2.5 * 2 + 2.5 * 1 = 7.5.
    // With the distance left at 1 the radius would come out as 6.
    EXPECT_TRUE(Near(At(*offset, 90.0), rkgtest::MapPoint(frame, scale, Point3(0, 3, 0)), 1e-11));
    // The point curve folds any map into its point.
    RkgCountedPtr<RkgCurve> point = PointCurve();
    const Point3 stretch(1, 2, 3);
    ASSERT_EQ(point->Transform(frame, &stretch), 0);
    // The map went into the stored coordinates, so no placement remains to be applied on
    // evaluation.
    EXPECT_EQ(point->GetPlacement(), nullptr);
    EXPECT_TRUE(Near(At(*point, 0.0), rkgtest::MapPoint(frame, stretch, Point3(1, 2, 3)), 1e-12));
}

// The point lies on the curve, so one foot is expected, at distance zero up to rounding and at the
// parameter it came from. The samples keep clear of the seam, where 0 and 360 degrees are the same
// point and the answer would be ambiguous.
TEST(RkgProceduralCurves, ProjectingAnEvaluatedPointGivesItsParameterBack) {
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        for (double t : SampleParameters(kind.samples)) {
            RkgArray<CurveProjectionResult> feet;
            ASSERT_EQ(curve->ProjectPoint(curve->GetInterval(), At(*curve, t), 0, nullptr, nullptr, 0, feet), 0)
                << kind.name;
            ASSERT_EQ(feet.size, 1u) << kind.name;
            EXPECT_NEAR(feet.data[0].parameter, t, 1e-9) << kind.name;
            EXPECT_LT(feet.data[0].distance, 1e-9);
        }
    }
    // Off the offset circle of radius 3: the nearest foot at distance 2.
    RkgArray<CurveProjectionResult> feet;
    RkgCountedPtr<RkgCurve> offset = OffsetCircle();
    // The point (0, 5, 0) is 5 from the centre and the curve has radius 3: distance 2, reached at
    // 90 degrees.
    ASSERT_EQ(offset->ProjectPoint(offset->GetInterval(), Point3(0, 5, 0), 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].parameter, 90.0, 1e-9);
    EXPECT_NEAR(feet.data[0].distance, 2.0, 1e-12);
    // The point curve's one foot.
    RkgCountedPtr<RkgCurve> point = PointCurve();
    // `feet` still holds the result from the offset circle; a size of 1 shows that it was
    // replaced, not appended to. The distance is 7 - 3 = 4 along z.
    ASSERT_EQ(point->ProjectPoint(point->GetInterval(), Point3(1, 2, 7), 1, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].distance, 4.0, 1e-15);
}

// Where the test above uses a few chosen samples, this one draws from the whole interval, so feet
// close to the ends are tried too.
TEST(RkgProceduralCurves, InversionGivesRandomParametersBackWithinTheLimit) {
    rkgtest::UnitRandom next(2718);
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        const Interval range = curve->GetInterval();
        std::vector<double> ts;
        for (int i = 0; i < 50; ++i) {
            ts.push_back(range.min + next() * (range.max - range.min));
        }
        if (curve->IsPeriodic()) {
            // Just short of the seam at 360 degrees, where a search may end on the other side of
            // it.
            ts.push_back(359.9999);
        }
        for (double t : ts) {
            RkgArray<CurveProjectionResult> feet;
            ASSERT_EQ(curve->ProjectPoint(range, At(*curve, t), 0, nullptr, nullptr, 0, feet), 0) << kind.name;
            ASSERT_EQ(feet.size, 1u) << kind.name << " t " << t;
            double found = feet.data[0].parameter;
            if (curve->IsPeriodic()) {
                // Brings the answer to the turn of `t` before comparing. For t = 359.9999 and a
                // found value of -0.0001 the quotient rounds to 1, and adding 360 gives 359.9999.
                // An answer already in the right turn rounds to 0 and is unchanged.
                found += curve->GetPeriod() * std::round((t - found) / curve->GetPeriod());
            }
            // The limit grows with the parameter, since rounding does: about 3.6e-7 near 360, 1e-9
            // near 0.
            EXPECT_NEAR(found, t, 1e-9 * (1.0 + std::fabs(t))) << kind.name;
        }
    }
}

TEST(RkgProceduralCurves, BoxesHoldTheCurve) {
    std::vector<CurveKind> kinds = Kinds();
    kinds.push_back({"point", RkgTypeDegenerateCurve, PointCurve, Interval(0.0, 0.0), 0});
    for (const CurveKind& kind : kinds) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        // Tilting the curve first means its extremes no longer sit at the parameters where a
        // circle meets the coordinate axes.
        ASSERT_EQ(curve->Transform(rkgtest::TiltedFrame(), nullptr), 0);
        Box3 box;
        // The box is asked for the sampled range alone, so the points below are taken from that
        // range and not from the whole interval.
        ASSERT_EQ(curve->ComputeBoundingBox(kind.samples, box), 0) << kind.name;
        for (int k = 0; k <= 200; ++k) {
            const Point3 p = At(*curve, kind.samples.min + (kind.samples.max - kind.samples.min) * k / 200.0);
            const double tol = 1e-12 * rkgtest::Size(p);
            // Checks containment alone: a box that is too large passes, one that cuts the curve
            // off fails. The tolerance covers rounding in the evaluated point.
            EXPECT_TRUE(p.x >= box.min.x - tol && p.y >= box.min.y - tol && p.z >= box.min.z - tol &&
                        p.x <= box.max.x + tol && p.y <= box.max.y + tol && p.z <= box.max.z + tol)
                << kind.name << " " << k;
        }
    }
}

TEST(RkgProceduralCurves, ClonesOwnTheirReferences) {
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        const double t = kind.samples.min;
        const Point3 before = At(*curve, t);
        RkgCountedPtr<RkgCurve> copy;
        ASSERT_EQ(curve->Clone(copy), 0);
        ASSERT_EQ(copy->GetType(), curve->GetType());
        // A tolerance of zero: the clone must reproduce the point exactly.
        EXPECT_TRUE(Near(At(*copy, t), before, 0.0));
        // If the clone still shared its base with the source, moving it could move the source too;
        // the next check would catch that.
        ASSERT_EQ(copy->Transform(rkgtest::TiltedFrame(), nullptr), 0);
        EXPECT_TRUE(Near(At(*curve, t), before, 0.0)) << kind.name;
    }
    RkgCountedPtr<RkgCurve> onCylinder = CircleOnCylinder();
    RkgCountedPtr<RkgCurve> copy;
    ASSERT_EQ(onCylinder->Clone(copy), 0);
    // The casts rely on CircleOnCylinder building a curve on a surface, and Clone keeping that
    // type.
    const auto* source = static_cast<const RkgCurveOnSurface*>(onCylinder.GetPointer());
    const auto* cloned = static_cast<const RkgCurveOnSurface*>(copy.GetPointer());
    // Both inputs are duplicated by the clone; sharing even one of them would tie the two curves
    // together.
    EXPECT_NE(source->GetSurface(), cloned->GetSurface());
    EXPECT_NE(source->GetUVCurve(), cloned->GetUVCurve());
}

// Each row spoils one argument and leaves the others acceptable, so a refusal can be put down to
// that argument. The lambdas capture the locals by reference and must run within this test.
TEST(RkgProceduralCurves, MakersRefuseBadInputWithANullOut) {
    RkgCountedPtr<RkgCurve> circle = Circle(1.0);
    // Serves twice: as a base that the offset maker refuses for being two-dimensional, and as a
    // proper UV curve beside the null surface.
    RkgCountedPtr<RkgCurve> segment2d;
    ASSERT_EQ(MakeLineSegment(Point3(), Point3(1, 1, 0), 2, segment2d), 0);
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    const double nan = std::nan("");
    double badMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The middle of the diagonal; the other entries stay those of the identity, so the NaN is the
    // one thing to refuse.
    badMatrix[4] = nan;
    struct Case {
        const char* name;
        std::function<std::int32_t(RkgCountedPtr<RkgCurve>&)> make;
        std::int32_t status;
    };
    const Case cases[] = {
        {"transformed null base", [&](auto& out) { return MakeTransformedCurve(nullptr, Stretch(), out); }, 9001},
        {"transformed NaN matrix",
         [&](auto& out) {
             return MakeTransformedCurve(circle.GetPointer(), RkgLinearFunction3d(badMatrix, Point3()), out);
         },
         9001},
        {"offset zero normal",
         [&](auto& out) { return MakeOffsetCurve(circle.GetPointer(), Point3(), 1.0, out); }, 9001},
        {"offset 2D base",
         [&](auto& out) { return MakeOffsetCurve(segment2d.GetPointer(), Point3(0, 0, 1), 1.0, out); }, 9001},
        {"offset NaN distance",
         [&](auto& out) { return MakeOffsetCurve(circle.GetPointer(), Point3(0, 0, 1), nan, out); }, 9001},
        {"on surface 3D curve", [&](auto& out) { return MakeCurveOnSurface(plane, circle, out, 0); }, 9001},
        {"on surface null surface",
         [&](auto& out) { return MakeCurveOnSurface(RkgCountedPtr<RkgSurface>(), segment2d, out, 0); }, 9001},
        {"degenerate NaN point", [&](auto& out) { return MakeDegenerateCurve(Point3(nan, 0, 0), 3, out); }, 9001},
        {"degenerate dimension 4", [&](auto& out) { return MakeDegenerateCurve(Point3(), 4, out); }, 9001},
        {"equation NaN function",
         [&](auto& out) {
             const RkgMathFunction1d f = RkgMathFunction1d::Trigonometric(1, nan, 0, 0);
             return MakeEquationCurve(Interval(0, 1), f, f, f, out);
         },
         9001},
        {"equation inverted interval",
         [&](auto& out) {
             const RkgMathFunction1d f;
             // A default function is accepted over [0, 1] in the raw maker test below, so here the
             // reversed interval is what gets refused, with a status of its own.
             return MakeEquationCurve(Interval(1, -1), f, f, f, out);
         },
         9002},
    };
    for (const Case& c : cases) {
        // `out` starts with a live circle. A maker that returned early without touching it would
        // fail the null check below.
        RkgCountedPtr<RkgCurve> out = Circle(1.0);
        EXPECT_EQ(c.make(out), c.status) << c.name;
        EXPECT_FALSE(out) << c.name;
    }
    RkgCountedPtr<RkgCurve> point = PointCurve();
    // A refused interval must leave the old [0, 0] in place.
    EXPECT_EQ(point->SetInterval(Interval(1.0, -1.0)), RkgStatusEmptyInterval);
    EXPECT_EQ(point->GetInterval().max, 0.0);
}

// The makers also come in a form with a raw pointer as output. The object then arrives with count
// 0, held by nobody, and would leak unless the caller puts it into a holder.
TEST(RkgCurveMakers, EveryRawFormHandsOutAnUncountedObject) {
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    RkgCountedPtr<RkgCurve> uv;
    ASSERT_EQ(MakeLineSegment(Point3(0, 5, 0), Point3(360, 5, 0), 2, uv), 0);
    RkgCountedPtr<RkgCurve> circle = Circle(1.0);
    RkgArray<Point3> points;
    points.Append(Point3());
    points.Append(Point3(1, 0, 0));
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    // One closed member is enough for the composite maker to succeed.
    members.Append(circle);
    struct Case {
        const char* name;
        std::function<std::int32_t(RkgCurve*&)> make;
    };
    const Case cases[] = {
        {"ellipse", [&](RkgCurve*& out) { return MakeEllipse(RkgAxis2Placement(), 3.0, 1.0, out); }},
        {"polyline", [&](RkgCurve*& out) { return MakePolyline(points, 3, out); }},
        {"composite", [&](RkgCurve*& out) { return MakeCompositeCurve(members, true, nullptr, 3, out); }},
        {"transformed", [&](RkgCurve*& out) { return MakeTransformedCurve(circle.GetPointer(), Stretch(), out); }},
        {"offset",
         [&](RkgCurve*& out) { return MakeOffsetCurve(circle.GetPointer(), Point3(0, 0, 1), 1.0, out); }},
        {"on surface", [&](RkgCurve*& out) { return MakeCurveOnSurface(cylinder, uv, out, 0); }},
        {"degenerate", [&](RkgCurve*& out) { return MakeDegenerateCurve(Point3(1, 2, 3), 3, out); }},
        {"equation",
         [&](RkgCurve*& out) {
             const RkgMathFunction1d f;
             return MakeEquationCurve(Interval(0, 1), f, f, f, out);
         }},
    };
    for (const Case& c : cases) {
        RkgCurve* raw = nullptr;
        ASSERT_EQ(c.make(raw), 0) << c.name;
        ASSERT_NE(raw, nullptr) << c.name;
        EXPECT_EQ(raw->GetReferenceCount(), 0u) << c.name;
        // The holder takes the count from 0 to 1 and deletes the object at the end of the pass, so
        // nothing has to be freed by hand.
        RkgCountedPtr<RkgCurve> adopted(raw);
        EXPECT_EQ(adopted->GetReferenceCount(), 1u);
    }
    RkgCurve* raw = nullptr;
    ASSERT_EQ(MakeDegenerateCurve(Point3(), 3, raw), 0);
    // The holder must take the object before `raw` is passed in again: the failing call sets `raw`
    // to null, and the first object would then be out of reach.
    RkgCountedPtr<RkgCurve> kept(raw);
    EXPECT_EQ(MakeDegenerateCurve(Point3(), 5, raw), RkgStatusBadArgument);
    EXPECT_EQ(raw, nullptr);
}
