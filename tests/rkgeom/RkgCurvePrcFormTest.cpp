/*
 * Writes curves of many kinds to a PRC bit stream, reads them back and writes them again,
 * expecting the same definition, matching points and the same bytes. CurveCases supplies the
 * curves, ExpectSameCurve compares a pair, and the round-trip and damaged-bits tests both run over
 * that list. Other tests build the expected stream by hand, field by field, to pin the layout
 * itself, which a round trip cannot do since writer and reader could share a mistake. Later ones
 * feed in definitions that must be refused, and a compressed section that must not be inflated to
 * its end.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryStreamTestSupport.h"
#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/curves/RkgEquationCurve.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

using namespace rkgtest;

RkgCountedPtr<RkgCurve> Held(RkgCurve* curve) { return RkgCountedPtr<RkgCurve>(curve); }

RkgArray<Point3> Points(std::vector<Point3> list) {
    return RkgArray<Point3>(static_cast<std::uint32_t>(list.size()), list.data());
}

// Gives the curve a parameter range and extend info of the caller's choice, so that a reader
// falling back on a kind's natural range would be caught. A circle over [0, 360] mapped to [0, 1]
// answers at 0.25 what it answered at 90. The change is made in place: the returned pointer holds
// the same object as the argument.
RkgCountedPtr<RkgCurve> Mapped(RkgCountedPtr<RkgCurve> curve, const Interval& range, std::uint32_t extend = 2) {
    EXPECT_EQ(curve->SetParameterInterval(range), 0);
    curve->SetExtendInfo(extend);
    return curve;
}

RkgCountedPtr<RkgCurve> Composite(std::vector<RkgCountedPtr<RkgCurve>> members, bool closed,
                                  std::vector<std::uint8_t> senses, std::uint32_t dimension = 3) {
    RkgArray<RkgCountedPtr<RkgCurve>> list;
    for (auto& m : members) {
        list.Append(m);
    }
    RkgArray<std::uint8_t> s(static_cast<std::uint32_t>(senses.size()), senses.data());
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCompositeCurve(list, closed, &s, dimension, out), 0);
    return out;
}

// Four poles of degree 3 need 4 + 3 + 1 = 8 knots, here 0 and 1 four times each, so this is one
// span over [0, 1]. The weights are powers of two: multiplying a pole by its weight and dividing
// again is then exact, which the bit comparisons in the tests below depend on.
RkgCountedPtr<RkgCurve> RationalCubic() {
    return BSpline({Point3(0, 0, 0), Point3(1, 2, 3), Point3(3, 1, 0), Point3(4, 0, 1)}, {1, 2, 0.5, 1}, {0, 1},
                   {4, 4}, 3);
}

// make builds a new curve on each call, so a test can change its curve without affecting another
// that uses the same case.
struct CurveCase {
    const char* name;
    std::function<RkgCountedPtr<RkgCurve>()> make;
};

// The lambdas capture by value because they run after this function has returned; a reference to
// tilted would dangle. A row added here is picked up by both the round-trip test and the
// damaged-bits test.
std::vector<CurveCase> CurveCases() {
    const RkgAxis2Placement tilted = TiltedFrame();
    return {
        {"line", [=] { return Mapped(Segment(Point3(1, 2, 3), Point3(4, -1, 2)), Interval(-2, 5)); }},
        {"circle", [=] { return Mapped(Circle(tilted, 2.5), Interval(0, 1)); }},
        {"ellipse",
         [=] {
             RkgCountedPtr<RkgCurve> e;
             EXPECT_EQ(MakeEllipse(tilted, 3, 1.25, e), 0);
             return Mapped(e, Interval(10, 20));
         }},
        {"parabola", [=] { return Mapped(Held(new RkgParabola(tilted, 0.75)), Interval(-3, 2)); }},
        {"hyperbola", [=] { return Mapped(Held(new RkgHyperbola(tilted, 2, 0.5)), Interval(-1, 1.5)); }},
        {"polyline",
         [=] {
             RkgCountedPtr<RkgCurve> p;
             EXPECT_EQ(MakePolyline(Points({Point3(0, 0, 0), Point3(1, 1, 0.5), Point3(2, 0, -1)}), 3, p), 0);
             EXPECT_EQ(p->SetPlacement(&tilted), 0);
             return Mapped(p, Interval(4, 8));
         }},
        {"polyline 2d",
         [=] {
             RkgCountedPtr<RkgCurve> p;
             EXPECT_EQ(MakePolyline(Points({Point3(0, 0, 0), Point3(1, 1, 0), Point3(3, 0, 0)}), 2, p), 0);
             // Turned in its plane and moved: a 2D transformation.
             RkgAxis2Placement turn;
             EXPECT_EQ(turn.Initialize(Point3(2, -1, 0), Point3(0.6, 0.8, 0), Point3(-0.8, 0.6, 0), 0), 0);
             EXPECT_EQ(p->SetPlacement(&turn), 0);
             // Without this the case could pass as a polyline that was never moved.
             EXPECT_NE(p->GetTransformationData(), nullptr);
             return Mapped(p, Interval(0, 1));
         }},
        {"composite",
         [=] {
             // The last member is itself a composite, so writing and reading have to recurse. The
             // members' end points meet at (0, 0, 0) and (4, 0, 1).
             return Mapped(Composite({Segment(Point3(-2.5, 0, 0), Point3(0, 0, 0)), RationalCubic(),
                                      Composite({Segment(Point3(4, 0, 1), Point3(5, 5, 5))}, false, {1})},
                                     false, {1, 0, 1}),
                           Interval(1, 3));
         }},
        {"offset curve",
         [=] {
             RkgCountedPtr<RkgCurve> o;
             // The circle's only owner here is a temporary that goes at the end of the statement,
             // so the offset curve must keep its basis alive by itself.
             EXPECT_EQ(MakeOffsetCurve(Circle(RkgAxis2Placement(), 2.0).GetPointer(), Point3(0, 0, 1), 0.5, o), 0);
             return Mapped(o, Interval(0, 2));
         }},
        {"curve on surface",
         [=] {
             RkgCountedPtr<RkgSurface> sphere;
             EXPECT_EQ(MakeSphere(tilted, 2.0, sphere), 0);
             // A curve in the sphere's parameter plane: longitude runs from 10 to 200 degrees and
             // latitude from -20 to 40, while z stays 0 in two dimensions.
             RkgCountedPtr<RkgCurve> uv = Segment(Point3(10, -20, 0), Point3(200, 40, 0), 2);
             RkgCountedPtr<RkgCurve> c;
             EXPECT_EQ(MakeCurveOnSurface(sphere, uv, c), 0);
             return Mapped(c, Interval(-1, 1));
         }},
        {"equation",
         [=] {
             RkgArray<double> cubic;
             for (double c : {1.0, -0.5, 0.25, 0.125}) {
                 cubic.Append(c);
             }
             const RkgMathFunction1d poly = RkgMathFunction1d::Polynomial(cubic);
             const RkgMathFunction1d trig = RkgMathFunction1d::Trigonometric(2.0, 1.5, 0.25, -1.0);
             const RkgMathFunction1d atan = RkgMathFunction1d::ArctanCos(0.5, 2.0, 1.0, 0.1);
             RkgArray<double> weights;
             weights.Append(2.0);
             weights.Append(-1.0);
             // A combination and a fraction both contain other functions, so the stream holds
             // function trees and not just single laws. poly appears twice, inside ratio and alone
             // as the third function.
             const RkgMathFunction1d sum = RkgMathFunction1d::Combination(weights, {trig, atan});
             const RkgMathFunction1d ratio = RkgMathFunction1d::Fraction(poly, trig, 3.0, 1.0);
             RkgCountedPtr<RkgCurve> e;
             EXPECT_EQ(MakeEquationCurve(Interval(0, 1), sum, ratio, poly, e), 0);
             return Mapped(e, Interval(2, 5));
         }},
        {"transformed curve",
         [=] {
             // This matrix shears and scales unevenly: neither its rows nor its columns are all
             // perpendicular, so it could not be stored as a placement with orthogonal axes.
             const double m[9] = {1, 0.5, 0, 0, 2, 0, 0.25, 0, 1};
             RkgCountedPtr<RkgCurve> t;
             EXPECT_EQ(MakeTransformedCurve(RationalCubic().GetPointer(), RkgLinearFunction3d(m, Point3(1, 2, 3)), t), 0);
             return Mapped(t, Interval(0, 4));
         }},
        {"bent curve",
         [=] {
             const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 2};
             RkgNonLinearFunction3d bend;
             bend.left = RkgLinearFunction3d(m, Point3(0, 0, 1));
             bend.d2 = 0.125;
             RkgCountedPtr<RkgCurve> t;
             EXPECT_EQ(MakeTransformedCurve(Circle(tilted, 1.0).GetPointer(), bend, t), 0);
             // This case skips Mapped, as do the helix of laws and the B-splines, so curves also
             // travel with the range and extend info they were built with.
             return t;
         }},
        {"helix",
         [=] {
             RkgCountedPtr<RkgCurve> h;
             EXPECT_EQ(MakeWindingCurve(Point3(1, 2, 3), Point3(0, 0, 1), Point3(3, 2, 3), 0.5, 2.0, 1, 3.0, h), 0);
             return Mapped(h, Interval(0, 10));
         }},
        {"helix of laws",
         [=] {
             RkgArray<double> c;
             c.Append(1.0);
             c.Append(0.25);
             const RkgMathFunction1d radius = RkgMathFunction1d::Polynomial(c);
             return Held(new RkgWindingCurve(Point3(0, 1, 0), Point3(0, 0, 1), Point3(1, 0, 0), 0, Interval(0, 6),
                                             radius, radius, RkgMathFunction1d::Trigonometric(1, 1, 0, 0)));
         }},
        {"intersection",
         [=] {
             RkgCountedPtr<RkgSurface> plane, sphere;
             EXPECT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
             EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
             RkgCountedPtr<RkgCurve> spine;
             EXPECT_EQ(MakeSpineCurve(plane.GetPointer(), sphere.GetPointer(), SphereEquatorRecords(), spine), 0);
             // The cast relies on MakeSpineCurve having made an RkgSpineCurve. The fields are set
             // directly because the call above takes no such arguments; (3, 0, 0) lies on the
             // intersection, the circle of radius 3 in the plane z = 0.
             auto& s = static_cast<RkgSpineCurve&>(*spine.GetPointer());
             s.senses[1] = 1;
             s.startLimit = Point3(3, 0, 0);
             s.endLimitType = 2;
             s.chordError = 1e-3;
             return Mapped(spine, Interval(0, 1));
         }},
        {"bspline", [=] { return BSpline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(3, 1, 2), Point3(4, 4, 4),
                                          Point3(5, 0, 1)},
                                         {}, {0, 0.5, 2}, {4, 1, 4}, 3); }},
        {"rational bspline", [=] { return RationalCubic(); }},
        {"rational bspline 2d",
         [=] {
             std::vector<Point3> pts = {Point3(0, 0, 0), Point3(1, 2, 0), Point3(3, 1, 0)};
             std::vector<double> w = {1, 0.5, 2}, knots = {0, 2};
             std::vector<std::uint32_t> mults = {3, 3};
             // The counts are written out by hand and must match the vectors: 3 poles of degree 2
             // need 3 + 2 + 1 = 6 knots, given as two values three times each.
             RkgArray<Point3> p(3, pts.data());
             RkgArray<double> weights(3, w.data()), k(2, knots.data());
             RkgArray<std::uint32_t> m(2, mults.data());
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakeBSplineCurve(p, &weights, k, m, 2, 2, 0, out), 0);
             return out;
         }},
    };
}

// The curve at five parameters across its interval.
std::vector<Point3> Samples(const RkgCurve& curve) {
    // Dividing by 4 makes the first and last samples the ends of the range themselves: [4, 8]
    // gives 4, 5, 6, 7, 8. The range must be finite for the samples to mean anything.
    const Interval range = curve.GetInterval();
    std::vector<Point3> out;
    for (int k = 0; k < 5; ++k) {
        out.push_back(At(curve, range.min + (range.max - range.min) * k / 4.0));
    }
    return out;
}

// The range, coefficient and offset must match to the last bit, because they are stored as such in
// the stream, while the period and the points are computed and get 1e-12 of slack. Adding 1 to the
// period keeps some slack when it is 0. The fatal type check leaves only this function, so the
// caller still goes on to its byte comparison.
void ExpectSameCurve(const RkgCurve& read, const RkgCurve& written, const std::string& context) {
    SCOPED_TRACE(context);
    ASSERT_EQ(read.GetType(), written.GetType());
    EXPECT_EQ(read.GetDimension(), written.GetDimension());
    EXPECT_EQ(read.GetExtendInfo(), written.GetExtendInfo());
    const RkgParam1d& a = read.GetParametrization();
    const RkgParam1d& b = written.GetParametrization();
    EXPECT_TRUE(SameBits(a.GetInterval().min, b.GetInterval().min));
    EXPECT_TRUE(SameBits(a.GetInterval().max, b.GetInterval().max));
    EXPECT_TRUE(SameBits(a.GetCoefficient(), b.GetCoefficient()));
    EXPECT_TRUE(SameBits(a.GetOffset(), b.GetOffset()));
    EXPECT_EQ(a.IsPeriodic(), b.IsPeriodic());
    EXPECT_NEAR(a.GetPeriod(), b.GetPeriod(), 1e-12 * (1.0 + b.GetPeriod()));
    const std::vector<Point3> p = Samples(read);
    const std::vector<Point3> q = Samples(written);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(Near(p[i], q[i], 1e-12 * Size(q[i]))) << "sample " << i;
    }
}

}  // namespace

// Point samples could miss a field that does not move the curve; writing the curve read back and
// comparing bytes covers whatever the stream holds.
TEST(RkgCurvePrcForm, EveryKindReadsBackInEachFormAndWritesTheSameBytes) {
    for (const CurveCase& c : CurveCases()) {
        const RkgCountedPtr<RkgCurve> curve = c.make();
        ASSERT_TRUE(curve) << c.name;
        for (GeometryForm form : {GeometryForm::Pointer, GeometryForm::Entity, GeometryForm::Plain}) {
            const std::string context = std::string(c.name) + ", " + FormName(form);
            const std::vector<std::uint8_t> bytes = WriteGeometry(*curve, form);
            if (form == GeometryForm::Entity) {
                // Rules out 0 first: if both sides of the next comparison were 0, it would pass
                // and prove nothing.
                EXPECT_NE(ExpectedPrcType(curve->GetType()), 0u);
                EXPECT_EQ(curve->GetPRCType(), ExpectedPrcType(curve->GetType()));
                EXPECT_EQ(LeadingCode(bytes), curve->GetPRCType());
            }
            const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, form, false);
            ASSERT_TRUE(read) << context;
            const auto& back = static_cast<const RkgCurve&>(*read.GetPointer());
            ExpectSameCurve(back, *curve, context);
            EXPECT_EQ(WriteGeometry(back, form), bytes) << context;
        }
    }
}

TEST(RkgCurvePrcForm, DefinitionsReadBackBitEqual) {
    const RkgCountedPtr<RkgCurve> rational = RationalCubic();
    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(WriteGeometry(*rational, GeometryForm::Pointer),
                                                         GeometryForm::Pointer, false);
    const auto& a = static_cast<const RkgBSplineCurve&>(*read.GetPointer());
    const auto& b = static_cast<const RkgBSplineCurve&>(*rational.GetPointer());
    ASSERT_EQ(a.GetControlPoints().size, b.GetControlPoints().size);
    ASSERT_EQ(a.GetKnots().size, b.GetKnots().size);
    EXPECT_EQ(a.GetDegree(), 3u);
    EXPECT_TRUE(a.IsRational());
    for (std::uint32_t i = 0; i < a.GetKnots().size; ++i) {
        EXPECT_TRUE(SameBits(a.GetKnots().data[i], b.GetKnots().data[i]));
    }
    for (std::uint32_t i = 0; i < a.GetControlPoints().size; ++i) {
        // Weights 1, 2, 0.5, 1 divide back exactly.
        EXPECT_TRUE(SameBits(a.GetControlPoints().data[i], b.GetControlPoints().data[i])) << i;
    }

    RkgCountedPtr<RkgCurve> circle = Circle(TiltedFrame(), 2.5);
    const RkgCountedPtr<RkgGeometry> circleRead =
        ReadGeometry(WriteGeometry(*circle, GeometryForm::Entity), GeometryForm::Entity, false);
    const auto& c = static_cast<const RkgCircle&>(*circleRead.GetPointer());
    EXPECT_TRUE(SameBits(c.GetRadius(), 2.5));
    const RkgAxis2Placement* frame = c.GetPlacement();
    ASSERT_NE(frame, nullptr);
    const RkgAxis2Placement* written = circle->GetPlacement();
    EXPECT_TRUE(SameBits(frame->GetOrigin(), written->GetOrigin()));
    EXPECT_TRUE(SameBits(frame->GetXDirection(), written->GetXDirection()));
    EXPECT_TRUE(SameBits(frame->GetYDirection(), written->GetYDirection()));
    EXPECT_EQ(c.GetTransformationData()->GetBehaviour(), circle->GetTransformationData()->GetBehaviour());
    EXPECT_EQ(c.GetParametrization().GetType(), static_cast<std::uint32_t>(RkgTypeDegreeParam1d));
}

// The curve read back is not flagged as reversed, yet it gives the same points at the same
// parameters and writes the same bytes. The direction therefore has to travel in the geometry and
// parametrization that are written, and code that reads such a curve cannot expect IsReversed to
// tell how it was made.
TEST(RkgCurvePrcForm, ReversedCircleReadsBackUnreversedAndTheSame) {
    RkgCountedPtr<RkgCurve> circle = Circle(TiltedFrame(), 2.0);
    ASSERT_EQ(circle->Reverse(), 0);
    const std::vector<std::uint8_t> bytes = WriteGeometry(*circle, GeometryForm::Pointer);
    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Pointer, false);
    const auto& back = static_cast<const RkgCurve&>(*read.GetPointer());
    EXPECT_FALSE(back.IsReversed());
    EXPECT_EQ(WriteGeometry(back, GeometryForm::Pointer), bytes);
    const std::vector<Point3> p = Samples(back);
    const std::vector<Point3> q = Samples(*circle);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(Near(p[i], q[i], 1e-12 * 4.0)) << i;
    }
}

TEST(RkgCurvePrcForm, DegenerateCurveTravelsAsOnePointPolyline) {
    RkgCountedPtr<RkgCurve> point;
    ASSERT_EQ(MakeDegenerateCurve(Point3(1, -2, 0.5), 3, point), 0);
    // 25 is also the type code of the polyline in a test below; the reader tells the two apart by
    // content and gives back a degenerate curve for this one.
    EXPECT_EQ(point->GetPRCType(), 25u);
    const std::vector<std::uint8_t> bytes = WriteGeometry(*point, GeometryForm::Entity);

    // A polyline head over [0, 0] (coefficients 1, 0), one point.
    MemorySerialization expected;
    expected.WriteUnsignedInteger(25);
    expected.WriteBoolean(0);
    expected.WriteUnsignedInteger(0);
    expected.WriteBoolean(1);
    expected.WriteBoolean(0);
    for (double v : {0.0, 0.0, 1.0, 0.0}) {
        expected.WriteDouble(v);
    }
    expected.WriteUnsignedInteger(1);
    for (double v : {1.0, -2.0, 0.5}) {
        expected.WriteDouble(v);
    }
    // The trailing 0xBEEF is not part of the curve: WriteGeometry appends it after the entity, so
    // a hand-built stream must end with it too.
    expected.WriteUnsignedInteger(0xBEEF);
    EXPECT_EQ(bytes, Finished(expected));

    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Entity, false);
    const auto& back = static_cast<const RkgCurve&>(*read.GetPointer());
    EXPECT_EQ(back.GetType(), static_cast<std::uint32_t>(RkgTypeDegenerateCurve));
    EXPECT_TRUE(SameBits(At(back, 0.0), Point3(1, -2, 0.5)));
    EXPECT_EQ(WriteGeometry(back, GeometryForm::Entity), bytes);
}

TEST(RkgCurvePrcForm, CircleWritesItsFieldsInLayoutOrder) {
    RkgCountedPtr<RkgCurve> circle = Circle(RkgAxis2Placement(), 2.0);
    MemorySerialization expected;
    expected.WriteUnsignedInteger(14);
    expected.WriteBoolean(0);         // no base information
    expected.WriteUnsignedInteger(0);  // extend info
    expected.WriteBoolean(1);         // is_3d
    expected.WriteBoolean(0);         // no transformation
    // The interval in degrees, the coefficient and offset that turn a parameter into radians, then
    // the radius. With these values 90 becomes 90 * pi / 180 + 0 = pi / 2.
    for (double v : {0.0, 360.0, kPi / 180.0, 0.0, 2.0}) {
        expected.WriteDouble(v);
    }
    expected.WriteUnsignedInteger(0xBEEF);
    EXPECT_EQ(WriteGeometry(*circle, GeometryForm::Entity), Finished(expected));

    // A null pointer is a value that can be written, not an error: both calls report success and
    // leave nothing but zero bits at the head of the stream.
    MemorySerialization null;
    EXPECT_EQ(null.SerializeCurve(nullptr), 1u);
    EXPECT_EQ(null.SerializeSurface(nullptr), 1u);
    null.EndSection();
    EXPECT_EQ(BitString(null.bytes.data, 4), "0000");
    EXPECT_EQ(BitString(null.bytes.data, 8), "00000000");
}

TEST(RkgCurvePrcForm, TurnedPlaneCurveWritesBothRotationAxes) {
    RkgCountedPtr<RkgCurve> p;
    ASSERT_EQ(MakePolyline(Points({Point3(0, 0, 0), Point3(1, 0, 0)}), 2, p), 0);
    RkgAxis2Placement turn;
    // X goes to (0, 1) and Y to (-1, 0), a quarter turn, followed by a shift of (2, -1). The point
    // (1, 0) of the polyline thus lands on (0, 1) + (2, -1) = (2, 0), which the last line checks.
    ASSERT_EQ(turn.Initialize(Point3(2, -1, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    ASSERT_EQ(p->SetPlacement(&turn), 0);
    MemorySerialization expected;
    expected.WriteUnsignedInteger(25);
    expected.WriteBoolean(0);
    expected.WriteUnsignedInteger(0);
    expected.WriteBoolean(0);  // 2D
    expected.WriteBoolean(1);
    // One character holds both flags, and the values after it keep a fixed order: the translation
    // first, then the axes.
    expected.WriteCharacter(RkgTransformation::kTranslate | RkgTransformation::kRotate);
    // Translation, then the X axis and the Y axis (X turned by +90 degrees).
    for (double v : {2.0, -1.0, 0.0, 1.0, -1.0, 0.0}) {
        expected.WriteDouble(v);
    }
    // Interval [0, 1] with coefficient 1 and offset 0; then come the point count and two doubles
    // per point, since a 2D curve stores no z.
    for (double v : {0.0, 1.0, 1.0, 0.0}) {
        expected.WriteDouble(v);
    }
    expected.WriteUnsignedInteger(2);
    for (double v : {0.0, 0.0, 1.0, 0.0}) {
        expected.WriteDouble(v);
    }
    expected.WriteUnsignedInteger(0xBEEF);
    EXPECT_EQ(WriteGeometry(*p, GeometryForm::Entity), Finished(expected));
    // Reads the hand-built stream, not the writer's output, so the reader is held to the layout
    // independently.
    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(Finished(expected), GeometryForm::Entity, false);
    EXPECT_TRUE(Near(At(static_cast<const RkgCurve&>(*read.GetPointer()), 1.0), Point3(2, 0, 0), 1e-15));
}

TEST(RkgCurvePrcForm, RationalPolesTravelHomogeneous) {
    const RkgCountedPtr<RkgCurve> curve = RationalCubic();
    MemorySerialization s;
    ASSERT_EQ(curve->SerializePRC(s), 1u);
    const std::vector<std::uint8_t> bytes = Finished(s);
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    std::uint32_t code = 0, flag = 0, extend = 0, is3d = 0, rational = 0, degree = 0, n = 0, k = 0;
    // The && chain fixes the order of the reads and stops at the first that fails, since each
    // value starts where the previous one ended.
    ASSERT_TRUE(d.ReadUnsignedInteger(code) && d.ReadBoolean(flag) && d.ReadUnsignedInteger(extend) &&
                d.ReadBoolean(is3d) && d.ReadBoolean(rational) && d.ReadUnsignedInteger(degree) &&
                d.ReadUnsignedInteger(n) && d.ReadUnsignedInteger(k));
    EXPECT_EQ(code, 13u);
    EXPECT_EQ(rational, 1u);
    EXPECT_EQ(degree, 3u);
    // The stream stores the highest index and not the count: 3 for four poles and 7 for eight
    // knots.
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(k, 7u);
    double pole[8] = {};
    for (double& v : pole) {
        ASSERT_EQ(d.ReadDouble(v), 1u);
    }
    // The second pole is (1, 2, 3) with weight 2 and travels as (1 * 2, 2 * 2, 3 * 2, 2) = (2, 4,
    // 6, 2). The first has weight 1 and sits at the origin, so it would look the same in either
    // form.
    EXPECT_EQ(std::vector<double>(pole + 4, pole + 8), (std::vector<double>{2, 4, 6, 2}));
    // The other poles, the eight knots, then knot type 1 (unspecified) and form 0.
    double rest = 0;
    // Eight doubles for the two remaining poles at four each, then eight knots; they are read only
    // to reach the two integers behind them.
    for (int i = 0; i < 8 + 8; ++i) {
        ASSERT_EQ(d.ReadDouble(rest), 1u);
    }
    std::uint32_t knotType = 9, form = 9;
    ASSERT_TRUE(d.ReadUnsignedInteger(knotType) && d.ReadUnsignedInteger(form));
    EXPECT_EQ(knotType, 1u);
    EXPECT_EQ(form, 0u);

    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(WriteGeometry(*curve, GeometryForm::Entity),
                                                         GeometryForm::Entity, false);
    const auto& back = static_cast<const RkgBSplineCurve&>(*read.GetPointer());
    RkgArray<Point3> points;
    RkgArray<double> weights, knots;
    RkgArray<std::uint32_t> mults;
    ASSERT_EQ(back.GetDefinition(points, weights, knots, mults, nullptr, nullptr, nullptr), 0);
    // Reading divides the weight out again: (2, 4, 6) / 2 is (1, 2, 3), exactly, because the
    // weight is a power of two.
    EXPECT_TRUE(SameBits(points.data[1], Point3(1, 2, 3)));
    EXPECT_EQ(weights.data[1], 2.0);
}

namespace {

// Writes base information 1 and a marker for every object, and reads it back.
class MarkingSerialization : public MemorySerialization {
public:
    // The object is added before the marker is computed, so the first one gets 1001.
    // MarkingDeserialization must read exactly these two fields, the flag and the marker, or
    // everything after them is read at the wrong bit.
    std::uint32_t WriteBaseData(const void* object) override {
        objects.push_back(object);
        WriteBoolean(1);
        WriteUnsignedInteger(static_cast<std::uint32_t>(1000 + objects.size()));
        return 1;
    }
    std::vector<const void*> objects;
};

class MarkingDeserialization : public RkgDeserialization {
public:
    using RkgDeserialization::RkgDeserialization;
    // Returning 0 reports failure to the reader. On success the object and its marker are kept at
    // the same index, in the order in which objects are met.
    std::uint32_t ReadBaseDataWithAttributes(RkgGeometry* object) override {
        std::uint32_t present = 0, marker = 0;
        if (ReadBoolean(present) == 0 || present != 1 || ReadUnsignedInteger(marker) == 0) {
            return 0;
        }
        markers.push_back(marker);
        objects.push_back(object);
        return 1;
    }
    std::vector<std::uint32_t> markers;
    std::vector<const RkgGeometry*> objects;
};

}  // namespace

TEST(RkgCurvePrcForm, BaseDataHookRunsOncePerObjectBeforeExtendInfo) {
    RkgCountedPtr<RkgCurve> circle = Circle(RkgAxis2Placement(), 1.0);
    circle->SetExtendInfo(6);
    RkgCountedPtr<RkgCurve> composite = Composite({Segment(Point3(), Point3(1, 0, 0)), circle}, false, {1, 1});
    MarkingSerialization s;
    ASSERT_EQ(s.SerializeCurve(composite.GetPointer()), 1u);
    // Three objects: the composite itself, then its segment and its circle. A parent comes before
    // its members.
    ASSERT_EQ(s.objects.size(), 3u);
    EXPECT_EQ(s.objects[0], composite.GetPointer());
    EXPECT_EQ(s.objects[2], circle.GetPointer());
    const std::vector<std::uint8_t> bytes = Finished(s);

    // Base information sits between the type code and extend info.
    MarkingDeserialization head(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    std::uint32_t stored = 9, code = 0, present = 0, marker = 0;
    ASSERT_TRUE(head.ReadBoolean(stored) && head.ReadUnsignedInteger(code) && head.ReadBoolean(present) &&
                head.ReadUnsignedInteger(marker));
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(code, 15u);
    EXPECT_EQ(present, 1u);
    EXPECT_EQ(marker, 1001u);

    MarkingDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    RkgCountedPtr<RkgCurve> read;
    ASSERT_EQ(RkgDeserialization::DeserializeCurve(d, read), 1u);
    EXPECT_EQ(d.markers, (std::vector<std::uint32_t>{1001, 1002, 1003}));
    ASSERT_EQ(d.objects.size(), 3u);
    EXPECT_EQ(d.objects[0], read.GetPointer());
    const auto& members = static_cast<const RkgCompositeCurve&>(*read.GetPointer()).GetDefinition();
    EXPECT_EQ(d.objects[2], members.data[1].GetPointer());
    // The member's extend info of 6 comes right after its base information, so it is intact only
    // if the marker was consumed in full.
    EXPECT_EQ(members.data[1]->GetExtendInfo(), 6u);

    // The base stream refuses base information it cannot hold.
    RkgDeserialization plain(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    RkgCountedPtr<RkgCurve> refused;
    EXPECT_EQ(RkgDeserialization::DeserializeCurve(plain, refused), 0u);
    EXPECT_FALSE(refused);
    EXPECT_EQ(plain.GetStatus(), 1u);
}

TEST(RkgCurvePrcForm, DamagedBitsOfEveryKindReadCleanly) {
    for (const CurveCase& c : CurveCases()) {
        const RkgCountedPtr<RkgCurve> curve = c.make();
        ExpectFlippedBitsReadCleanly(WriteGeometry(*curve, GeometryForm::Pointer), false, c.name);
    }
}

TEST(RkgCurvePrcForm, AWindingCurveOfSkewAxesReadsBackTheAxesItWasWrittenWith) {
    // The axes a helix of laws keeps are made unit and orthogonal; read
    // again they must come back bit for bit, or every write-read round
    // drifts in the last bits (found by the geometry target).
    const RkgMathFunction1d one = RkgMathFunction1d::Polynomial(RkgArray<double>(1, std::vector<double>{1.0}.data()));
    // The temporary vector lives until the end of the full expression, so its data is valid while
    // the array and the polynomial are made. A single coefficient gives a constant law of value 1.
    const struct {
        const char* name;
        Point3 axis;
        Point3 radial;
    } rows[] = {
        {"the found axes", Point3(0.26678460494344275, 0.5335692098868855, 0.80257701987152363),
         Point3(-0.87328200943293666, -0.21843285328121334, 0.43550616598183817)},
        {"skew, not unit", Point3(1, 2, 3), Point3(-4, -1, 2.5)},
        {"nearly along each other", Point3(0.3, -0.7, 0.2), Point3(0.31, -0.69, 0.2)},
        {"a tilted axis", Point3(1e-3, 0, 1), Point3(1, 1e-9, 0)},
        {"thirds", Point3(1.0 / 3, 2.0 / 3, 2.0 / 3), Point3(2.0 / 3, 1.0 / 3, -2.0 / 3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkgCurve> written(
            new RkgWindingCurve(Point3(0, 1.75, 1), row.axis, row.radial, 1, Interval(0, 1080), one, one, one));
        const auto& helix = static_cast<const RkgWindingCurve&>(*written);
        const std::vector<std::uint8_t> first = WriteGeometry(helix, GeometryForm::Pointer);
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(first, GeometryForm::Pointer, false);
        const auto* back = dynamic_cast<const RkgWindingCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        // The second row shows why the axes the curve keeps are compared and not the ones given:
        // (1, 2, 3) is not a unit vector and its dot product with (-4, -1, 2.5) is 1.5, so neither
        // can be kept as it stands.
        EXPECT_TRUE(SameBits(back->GetDirection(), helix.GetDirection()));
        EXPECT_TRUE(SameBits(back->GetXAxis(), helix.GetXAxis()));
        EXPECT_EQ(WriteGeometry(*back, GeometryForm::Pointer), first);
    }
    // A helix of constant radius keeps the unit axis its direction gives.
    for (const Point3& direction : {Point3(1, 0, 1), Point3(0.1, 0.2, 0.3), Point3(-3, 4, 12), Point3(1e-3, 1, 1e-3),
                                    Point3(0.70710678118654746, 0, 0.70710678118654746)}) {
        SCOPED_TRACE(::testing::Message() << direction.x << " " << direction.y << " " << direction.z);
        RkgCountedPtr<RkgCurve> written;
        // (z, 0, -x) is perpendicular to the direction, as x z - z x = 0, and it moves the third
        // argument off the axis so that a radial direction exists. For (1, 0, 1) the point is (1,
        // 1, 1) + (1, 0, -1) = (2, 1, 0).
        ASSERT_EQ(MakeWindingCurve(Point3(1, 1, -0.4), direction, Vector3Add(Point3(1, 1, 1), Point3(direction.z, 0, -direction.x)),
                                   1.0, 1.0, 0, 3.0, written),
                  0);
        const auto& helix = static_cast<const RkgWindingCurve&>(*written);
        const std::vector<std::uint8_t> first = WriteGeometry(helix, GeometryForm::Pointer);
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(first, GeometryForm::Pointer, false);
        const auto* back = dynamic_cast<const RkgWindingCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SameBits(back->GetDirection(), helix.GetDirection()));
        EXPECT_EQ(WriteGeometry(*back, GeometryForm::Pointer), first);
    }
}

TEST(RkgCurvePrcForm, AnOffsetCurveReadsBackThePlaneNormalItWasWrittenWith) {
    // Normalised again on every read, a unit normal drifted in its last bits
    // (found by the geometry target).
    for (const Point3& normal : {Point3(0, 0, 1), Point3(1, 0, 1), Point3(0.1, 0.2, 0.3), Point3(-3, 4, 12),
                                 Point3(0.70710678118654746, 0, 0.70710678118654746)}) {
        SCOPED_TRACE(::testing::Message() << normal.x << " " << normal.y << " " << normal.z);
        const RkgCountedPtr<RkgCurve> written(
            new RkgOffsetCurve(Segment(Point3(0, 0, 0), Point3(1, 2, 0.5)).GetPointer(), normal, 0.25));
        const std::vector<std::uint8_t> first = WriteGeometry(*written, GeometryForm::Entity);
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(first, GeometryForm::Entity, false);
        const auto* back = dynamic_cast<const RkgOffsetCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        // Compared with the normal the written curve holds, not with the loop value: (-3, 4, 12)
        // has length 13 and is kept as a unit vector.
        EXPECT_TRUE(SameBits(back->GetPlaneNormal(), static_cast<const RkgOffsetCurve&>(*written).GetPlaneNormal()));
        EXPECT_EQ(WriteGeometry(*back, GeometryForm::Entity), first);
    }
}

TEST(RkgCurvePrcForm, AWindingCurveWithoutAnAxisIsNeitherReadNorWritten) {
    // Found by the geometry target: a helix of laws whose radial direction
    // runs along its axis, so the axis pair it keeps has a zero radial one.
    const std::vector<std::uint8_t> found = palvex::test::ReadFileBytes(
        std::string(PALVEX_TEST_FIXTURES) + "/hostile/helix-zero-axis-roundtrip.bin");
    ASSERT_EQ(found.size(), 17u);
    // The curve's bits start at the second byte; the first is stepped over, and the size passed
    // drops by one to match.
    RkgDeserialization d(found.data() + 1, static_cast<std::uint32_t>(found.size() - 1), 1);
    RkgCountedPtr<RkgCurve> read;
    EXPECT_EQ(RkgDeserialization::DeserializeCurve(d, read), 0u);
    EXPECT_EQ(d.GetStatus(), 1u);
    EXPECT_FALSE(read);

    const RkgMathFunction1d one = RkgMathFunction1d::Polynomial(RkgArray<double>(1, std::vector<double>{1.0}.data()));
    const struct {
        const char* name;
        Point3 axis;
        Point3 radial;
    } degenerate[] = {
        {"radial along the axis", Point3(0, 0, 1), Point3(0, 0, 2)},
        {"radial against the axis", Point3(0, 0, 1), Point3(0, 0, -1)},
        {"no axis", Point3(0, 0, 0), Point3(1, 0, 0)},
    };
    for (const auto& c : degenerate) {
        SCOPED_TRACE(c.name);
        // The constructor reports nothing for such axes; it is the write that refuses them.
        const RkgCountedPtr<RkgCurve> helix(
            new RkgWindingCurve(Point3(0, 0, 0), c.axis, c.radial, 0, Interval(0, 6), one, one, one));
        MemorySerialization s;
        EXPECT_EQ(helix->SerializePRC(s), 0u) << "no form that reads back: the write fails";
        EXPECT_NE(s.GetOutput()->GetStatus(), 0u);
    }
}

TEST(RkgCurvePrcForm, AnEquationCurveWhoseHeadMapsToNoRangeIsRefused) {
    // Found by the geometry target: the head's interval [1, 1] maps to the
    // single value 1.5, the range the writer would store for the functions,
    // and a written range that is no range does not read back.
    const char* hex = "4480004000b8681986819868d9c48b21e080012a1008bbf789e8da00a8ae1a060d3380004000b8681986819868d918";
    std::vector<std::uint8_t> found;
    // Takes two hex digits per byte. Testing both characters keeps the loop from running past the
    // terminator should the digits be odd in number.
    for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2) {
        found.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    }
    ASSERT_EQ(found.size(), 47u);
    RkgDeserialization d(found.data(), static_cast<std::uint32_t>(found.size()), 1);
    RkgCountedPtr<RkgCurve> read;
    EXPECT_EQ(RkgDeserialization::DeserializeCurve(d, read), 0u);
    EXPECT_EQ(d.GetStatus(), 1u);
    EXPECT_FALSE(read);
}

TEST(RkgCurvePrcForm, ABSplineInAZlibSectionInflatesItOnlyAsFarAsItsPolesReach) {
    // Rational: the poles' count test covers x, y, z and w.
    const RkgCountedPtr<RkgCurve> curve =
        BSpline({Point3(0, 0, 0), Point3(1, 2, 3), Point3(3, 1, 0), Point3(4, 0, 1)}, {1, 2, 0.5, 1}, {0, 1}, {4, 4},
                3);
    ASSERT_TRUE(curve);
    MemorySerialization s;
    ASSERT_EQ(s.SerializeCurve(curve.GetPointer()), 1u);
    s.WriteUnsignedInteger(0xBEEF);
    // The curve and 4 MiB more of the same zlib section.
    constexpr std::size_t kRest = std::size_t{4} << 20;
    // The zeros follow the curve in the same compressed section, so a reader that inflated the
    // section to its end would go through more than 4 MiB.
    const std::vector<std::uint8_t> bytes = DeflatePrefixAndZeros(Finished(s), kRest);
    // The last argument is 0 for this deflated input, where the tests on plain bytes pass 1.
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    RkgCountedPtr<RkgCurve> read;
    ASSERT_EQ(RkgDeserialization::DeserializeCurve(d, read), 1u);
    ASSERT_TRUE(read);
    std::uint32_t sentinel = 0;
    // Finding the marker right after the curve shows that the read stopped at the curve's last
    // bit.
    ASSERT_EQ(d.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, 0xBEEFu);
    for (const double t : {0.0, 0.3, 0.75, 1.0}) {
        const Point3 want = At(*curve, t);
        const Point3 got = At(*read, t);
        EXPECT_NEAR(got.x, want.x, 1e-12) << t;
        EXPECT_NEAR(got.y, want.y, 1e-12) << t;
        EXPECT_NEAR(got.z, want.z, 1e-12) << t;
    }
    // The reader holds its chunk and what the count tests look at, never
    // the section to its end.
    EXPECT_LE(d.GetInput()->BufferedHighWater(), kRkgCountLookAheadBytes + 32 * 1024);
    EXPECT_EQ(d.GetStatus(), 0u);
}
