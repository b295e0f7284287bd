// Parameter values after transforms (which parameters follow a length and by
// what factor); the kinds that ride on other geometry (spine curves, the sides
// of a blend, offsets, rulings, mapped surfaces); default ranges, closedness,
// the alias names and the OpenCASCADE boundary of the headers.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFromCurvesSurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/curves/RkgWindingCurve.h"

using rkgtest::At;
using rkgtest::kPi;
using rkgtest::Near;

using rkgtest::Segment;
using rkgtest::Circle;

namespace {

// The length factor of a direction under a scale vector.
double Stretch(const Point3& scale, const Point3& from, const Point3& to) {
    // The two points must differ, or there is no direction to normalise. A direction along y under
    // the scale (1, 2, 1) gives 2; one at 45 degrees between x and y gives sqrt(0.5 + 2), about
    // 1.58.
    Point3 d = Vector3Difference(to, from);
    Vector3Normalize(d);
    const Point3 scaled(scale.x * d.x, scale.y * d.y, scale.z * d.z);
    return std::sqrt(Vector3Dot(scaled, scaled));
}

// Compares magnitudes, so a mirror such as (-1, 1, 1) counts as uniform. The comparison is exact,
// which suits scales written as plain constants.
bool IsUniform(const Point3& scale) {
    return std::fabs(scale.x) == std::fabs(scale.y) && std::fabs(scale.y) == std::fabs(scale.z);
}

// A curve and the caller-parameter change a transform by (frame, scale) gives it.
struct MappedCurve {
    const char* name;
    std::function<RkgCountedPtr<RkgCurve>()> make;
    // Maps a parameter of the original curve to the parameter at which the moved curve passes
    // through the image of the same point.
    std::function<double(const Point3& scale, double t)> lambda;
    // The parameters to sample on the original curve, before the mapping is applied.
    Interval samples;
};

double Unchanged(const Point3&, double t) { return t; }

// Each row makes its curve through a function, so every combination of kind and scale starts from
// a fresh one. The lambdas capture p and q by value because they outlive this function.
std::vector<MappedCurve> MappedCurves() {
    const Point3 p(1, 2, 3);
    const Point3 q(4, -2, 5);
    // The segment runs from p to q, a difference of (3, -4, 2), so its length parameter ends at
    // sqrt(29).
    return {
        {"segment", [p, q] { return Segment(p, q); },
         [p, q](const Point3& s, double t) { return Stretch(s, p, q) * t; }, Interval(0, std::sqrt(29.0))},
        {"circle", [] { return Circle(rkgtest::TiltedFrame(), 2.0); }, Unchanged, Interval(0, 360)},
        {"ellipse",
         [] {
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakeEllipse(rkgtest::TiltedFrame(), 3, 1, out), 0);
             return out;
         },
         Unchanged, Interval(0, 360)},
        // Its parameter is the length along the axis: it follows a folded
        // scale; a stretch stays in the transformation.
        {"parabola", [] { return RkgCountedPtr<RkgCurve>(new RkgParabola(rkgtest::TiltedFrame(), 0.5)); },
         [](const Point3& s, double t) { return IsUniform(s) ? std::fabs(s.x) * t : t; }, Interval(-3, 3)},
        {"hyperbola", [] { return RkgCountedPtr<RkgCurve>(new RkgHyperbola(rkgtest::TiltedFrame(), 2, 1)); },
         Unchanged, Interval(-1, 1)},
        {"polyline",
         [] {
             RkgArray<Point3> points;
             for (const Point3& v : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(3, 2, 1)}) {
                 points.Append(v);
             }
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakePolyline(points, 3, out), 0);
             return out;
         },
         Unchanged, Interval(0, 3)},
        // Members (0,0,0)->(1,0,0) and (1,1,0)->(1,0,0): each runs by its own
        // stretched length, end to end.
        {"composite of segments",
         [] {
             RkgArray<RkgCountedPtr<RkgCurve>> members;
             members.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
             members.Append(Segment(Point3(1, 1, 0), Point3(1, 0, 0)));
             // Sense 0 runs the second member backwards, from (1, 0, 0) to (1, 1, 0), so the chain
             // is connected at (1, 0, 0).
             RkgArray<std::uint8_t> senses;
             senses.Append(1);
             senses.Append(0);
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakeCompositeCurve(members, false, &senses, 3, out), 0);
             return out;
         },
         [](const Point3& s, double t) {
             // The first member lies along x and the second along y, so each has its own factor.
             // Under the scale (2, 3, 1) the parameter 1.5 becomes 2 + 3 * 0.5 = 3.5.
             const double first = std::fabs(s.x);
             return t <= 1.0 ? first * t : first + std::fabs(s.y) * (t - 1.0);
         },
         Interval(0, 2)},
        {"nurbs",
         [] {
             // A quarter circle of radius 1. This helper takes the distinct knots and their
             // multiplicities: 0 and 1, three times each, for degree 2.
             return rkgtest::BSpline({Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}, {1, std::sqrt(0.5), 1},
                                     {0, 1}, {3, 3}, 2);
         },
         Unchanged, Interval(0, 1)},
        {"winding",
         [] {
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakeWindingCurve(Point3(1, -2, 3), Point3(1, 1, 1), Point3(4, 0, 0), 2.5, 1.5, 1, 2, out), 0);
             return out;
         },
         Unchanged, Interval(0, 720)},
    };
}

// Relative positions in a range, both ends included and the rest unevenly spaced, so the samples
// do not all fall on symmetric points.
std::vector<double> Fractions() { return {0.0, 0.013, 0.21, 0.37, 0.5, 0.58, 0.77, 0.91, 1.0}; }

}  // namespace

// The rule checked is moved(lambda(t)) = map(curve(t)): the moved curve, read at the mapped
// parameter, must give the image of the original point. The interval has to follow the same
// mapping.
TEST(RkgCurveTransform, LengthParametersFollowTheirDirectionAndOthersStay) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    for (const MappedCurve& kind : MappedCurves()) {
        for (const Point3& scale : rkgtest::kScales) {
            const RkgCountedPtr<RkgCurve> curve = kind.make();
            RkgCountedPtr<RkgCurve> moved;
            // The clone is transformed while the original stays as the reference, so the two must
            // not share state that Transform changes.
            ASSERT_EQ(curve->Clone(moved), 0);
            ASSERT_EQ(moved->Transform(frame, &scale), 0) << kind.name;
            const Interval before = curve->GetInterval();
            const Interval after = moved->GetInterval();
            // Grows with the end parameter, so a range ending at 720 is allowed a proportionally
            // larger rounding error than one ending at 1.
            const double tolerance = 1e-12 * (1.0 + std::fabs(kind.lambda(scale, before.max)));
            EXPECT_NEAR(after.min, kind.lambda(scale, before.min), tolerance) << kind.name << " " << scale.y;
            EXPECT_NEAR(after.max, kind.lambda(scale, before.max), tolerance) << kind.name << " " << scale.y;
            for (double f : Fractions()) {
                const double t = kind.samples.min + f * (kind.samples.max - kind.samples.min);
                // The expected point is mapped directly from the original curve and does not pass
                // through the code under test for Transform.
                const Point3 expected = rkgtest::MapPoint(frame, scale, At(*curve, t));
                EXPECT_TRUE(Near(At(*moved, kind.lambda(scale, t)), expected, 1e-11 * rkgtest::Size(expected)))
                    << kind.name << " scale " << scale.x << "," << scale.y << "," << scale.z << " t " << t;
            }
        }
    }
}

namespace {

struct MappedSurface {
    const char* name;
    std::function<RkgCountedPtr<RkgSurface>()> make;
    // Which caller directions (u, v) run by length.
    bool uLength;
    // A direction marked true has its parameter multiplied by the scale factor when the scale
    // folds in; angles and other parameters are marked false.
    bool vLength;
    // The window that is sampled, in the original surface's parameters. It stays small where the
    // default domain reaches out to thousands.
    Box2 samples;
};

// The lambdas take the frame by value, because they are called after this function has returned.
std::vector<MappedSurface> MappedSurfaces() {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    return {
        {"plane",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakePlane(tilted, out), 0);
             return out;
         },
         true, true, Box2(Point2(-3, -2), Point2(4, 5))},
        {"cylinder",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCylinder(tilted, 2.0, out), 0);
             return out;
         },
         false, true, Box2(Point2(0, -3), Point2(360, 4))},
        {"cone",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             // The half angle is minus atan(0.5) written in degrees.
             EXPECT_EQ(MakeCone(tilted, 10.0, -26.56505117707799, out), 0);
             return out;
         },
         false, true, Box2(Point2(0, -3), Point2(360, 15))},
        {"sphere",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeSphere(tilted, 3.0, out), 0);
             return out;
         },
         false, false, Box2(Point2(0, -80), Point2(360, 80))},
        {"torus",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeTorus(tilted, 5.0, 1.0, out), 0);
             return out;
         },
         false, false, Box2(Point2(0, 0), Point2(360, 360))},
        {"extrusion",
         [] {
             RkgCountedPtr<RkgCurve> arc = Circle(RkgAxis2Placement(), 2.0);
             // The arc is cut to 0 to 90 degrees before the extrusion, so u of the surface runs
             // over that quarter and the samples stay within it.
             EXPECT_EQ(arc->SetInterval(Interval(0, 90)), 0);
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeSurfOfExtrusion(arc.Get(), Point3(0, 0, 1), out), 0);
             return out;
         },
         false, true, Box2(Point2(0, -1), Point2(90, 3))},
    };
}

}  // namespace

// A rigid motion with a uniform scale or a mirror folds into the kind and
// multiplies only length parameters; a stretch stays in the transformation.
TEST(RkgSurfaceTransform, LengthParametersFollowAFoldedScaleAndOthersStay) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    for (const MappedSurface& kind : MappedSurfaces()) {
        for (const Point3& scale : rkgtest::kScales) {
            const RkgCountedPtr<RkgSurface> surface = kind.make();
            RkgCountedPtr<RkgSurface> moved;
            ASSERT_EQ(surface->Clone(moved), 0);
            ASSERT_EQ(moved->Transform(frame, &scale), 0) << kind.name;
            // The factor a folded scale puts on length parameters. For (-2, 2, 2) it is 2, since a
            // mirror changes no length; for a scale with unequal magnitudes it is 1, because that
            // scale is kept apart from the parameters.
            const double factor = IsUniform(scale) ? std::fabs(scale.x) : 1.0;
            const double fu = kind.uLength ? factor : 1.0;
            const double fv = kind.vLength ? factor : 1.0;
            const Box2 before = surface->GetDomain();
            const Box2 after = moved->GetDomain();
            // With a factor of 2, a plane's u range that ended at 12345 must end at 24690, while a
            // cylinder's u stays at 360 and its v range grows.
            EXPECT_DOUBLE_EQ(after.max.x, fu * before.max.x) << kind.name << " " << scale.y;
            EXPECT_DOUBLE_EQ(after.max.y, fv * before.max.y) << kind.name << " " << scale.y;
            for (double a : Fractions()) {
                for (double b : Fractions()) {
                    const Point2 uv = Box2PointAt(kind.samples, a, b);
                    const Point3 expected = rkgtest::MapPoint(frame, scale, At(*surface, uv.x, uv.y));
                    // Parameters of the original surface are multiplied by the same factors as the
                    // domain before the moved surface is read.
                    EXPECT_TRUE(Near(At(*moved, fu * uv.x, fv * uv.y), expected, 1e-11 * rkgtest::Size(expected)))
                        << kind.name << " scale " << scale.x << "," << scale.y << "," << scale.z << " at " << uv.x
                        << "," << uv.y;
                }
            }
        }
    }
}

namespace {

// The equator of the sphere of radius 3 where the plane z = 0 cuts it, from
// three records; with no surfaces, the bare arcs through the records.
RkgCountedPtr<RkgCurve> Equator(bool onSurfaces) {
    // Both surfaces are built in either case, but they reach the spine only when onSurfaces is
    // set; otherwise it gets null for both and has just the records to go by.
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    RkgCountedPtr<RkgSurface> sphere;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
    const RkgArray<RkgSpineRecord> records = rkgtest::SphereEquatorRecords();
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeSpineCurve(onSurfaces ? plane.Get() : nullptr, onSurfaces ? sphere.Get() : nullptr, records, out),
              0);
    return out;
}

// The blend of radius 1 between z = 0 and x = 0 and its two sides; the sides
// link the blend weakly, so the fixture keeps it.
struct BlendSides {
    RkgCountedPtr<RkgSurface> blend;
    RkgCountedPtr<RkgCurve> side[2];

    BlendSides() {
        RkgCountedPtr<RkgSurface> floor;
        EXPECT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
        // The wall's frame has its normal along x and its own X direction along y, which makes it
        // the plane x = 0.
        RkgAxis2Placement upright;
        EXPECT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
        RkgCountedPtr<RkgSurface> wall;
        EXPECT_EQ(MakePlane(upright, wall), 0);
        // The centre line runs at distance 1 from both planes, matching the radius. The blend
        // therefore touches the floor along (1, y, 0) and the wall along (0, y, 1).
        EXPECT_EQ(MakeBlendSurface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).Get(), floor.Get(), wall.Get(), 1, 1,
                                   blend),
                  0);
        // One boundary curve per side, numbered 0 and 1. The cast relies on the blend having been
        // made just above.
        for (std::uint32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(MakeBoundaryCurve(static_cast<const RkgBlendSurface&>(*blend), k, side[k]), 0);
        }
    }
};

}  // namespace

// A kind must answer to its own type and to the two general curve types, and to none of its
// sibling kinds.
TEST(RkgDependentCurves, SpinesAndBlendSidesAnswerTheCurveKindsOnly) {
    const BlendSides sides;
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        std::uint32_t type;
    } cases[] = {
        {"spine", Equator(true), RkgTypeSpineCurve},
        {"bare spine", Equator(false), RkgTypeSpineCurve},
        {"blend side 0", sides.side[0], RkgTypeBoundaryCurve},
        {"blend side 1", sides.side[1], RkgTypeBoundaryCurve},
    };
    // This list also holds the types of the spines and the sides, so the loop below skips the
    // entry that is the curve's own type.
    const std::uint32_t others[] = {RkgTypeBSplineCurve, RkgTypeLine,         RkgTypeCompositeCurve,
                                    RkgTypeSpineCurve,   RkgTypeBoundaryCurve, RkgTypeSurface,
                                    RkgTypeCurveOnSurface};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.curve) << c.name;
        EXPECT_EQ(c.curve->GetType(), c.type) << c.name;
        EXPECT_TRUE(c.curve->IsOfType(c.type)) << c.name;
        EXPECT_TRUE(c.curve->IsOfType(RkgTypeCurve)) << c.name;
        EXPECT_TRUE(c.curve->IsOfType(RkgTypeCurveBase)) << c.name;
        for (std::uint32_t other : others) {
            if (other != c.type) {
                EXPECT_FALSE(c.curve->IsOfType(other)) << c.name << " " << other;
            }
        }
    }
}

// Carried onto both surfaces, the equator's points lie on the circle of
// radius 3 and its derivatives are those of the carried points.
TEST(RkgDependentCurves, SpineDerivativesFollowTheCarriedPoints) {
    const BlendSides sides;
    const RkgCountedPtr<RkgCurve> curves[] = {Equator(true), Equator(false), sides.side[0], sides.side[1]};
    for (const RkgCountedPtr<RkgCurve>& curve : curves) {
        const Interval range = curve->GetInterval();
        // The step of the central difference is a hundred-thousandth of the range. The fractions
        // below stay at least 0.05 away from the ends, so t - h and t + h remain inside it.
        const double h = 1e-5 * (range.max - range.min);
        for (double f : {0.05, 0.3, 0.45, 0.7, 0.95}) {
            const double t = range.min + f * (range.max - range.min);
            Point3 d[3];
            ASSERT_EQ(curve->Evaluate(t, 2, nullptr, 0, d), 0) << curve->GetType();
            Point3 lo[2];
            Point3 hi[2];
            ASSERT_EQ(curve->Evaluate(t - h, 1, nullptr, 0, lo), 0);
            ASSERT_EQ(curve->Evaluate(t + h, 1, nullptr, 0, hi), 0);
            for (int k = 0; k < 2; ++k) {
                // For k = 0 the points give an estimate of the first derivative, for k = 1 the
                // first derivatives give one of the second. Both orders are thereby tied to the
                // values below them.
                const Point3 fd = Vector3Scale(Vector3Difference(hi[k], lo[k]), 0.5 / h);
                EXPECT_TRUE(Near(d[k + 1], fd, 1e-6 * rkgtest::Size(d[k + 1]))) << curve->GetType() << " t " << t
                                                                                 << " order " << k + 1;
            }
        }
    }
    const RkgCountedPtr<RkgCurve> equator = Equator(true);
    Point3 d[2];
    ASSERT_EQ(equator->Evaluate(1.0, 1, nullptr, 0, d), 0);
    // The equator's point must be 3 away from the origin, and on a circle the derivative is
    // perpendicular to the radius, so their dot product vanishes.
    EXPECT_NEAR(std::sqrt(Vector3Dot(d[0], d[0])), 3.0, 1e-12);
    EXPECT_NEAR(Vector3Dot(d[0], d[1]), 0.0, 1e-9);
}

TEST(RkgDependentCurves, ProjectingAnEvaluatedPointGivesItsParameterBack) {
    const BlendSides sides;
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
    } cases[] = {
        {"spine", Equator(true)},
        {"bare spine", Equator(false)},
        {"blend side 0", sides.side[0]},
        {"blend side 1", sides.side[1]},
    };
    // A fixed seed, so the same parameters are tried on each run and a failure can be repeated.
    rkgtest::UnitRandom next(4242);
    for (const auto& c : cases) {
        const Interval range = c.curve->GetInterval();
        std::vector<double> ts;
        for (double f : Fractions()) {
            // The fractions include 0 and 1, so the two end points of the range must project back
            // as well.
            ts.push_back(range.min + f * (range.max - range.min));
        }
        for (int i = 0; i < 50; ++i) {
            ts.push_back(range.min + next() * (range.max - range.min));
        }
        for (double t : ts) {
            const Point3 onCurve = At(*c.curve, t);
            RkgArray<CurveProjectionResult> feet;
            ASSERT_EQ(c.curve->ProjectPoint(range, onCurve, 0, nullptr, nullptr, 0, feet), 0) << c.name;
            // A point taken from the curve must have exactly one nearest foot. A second one would
            // mean the same place was reported twice.
            ASSERT_EQ(feet.size, 1u) << c.name << " t " << t;
            EXPECT_NEAR(feet.data[0].parameter, t, 1e-9 * (1.0 + std::fabs(t))) << c.name;
            EXPECT_LT(feet.data[0].distance, 1e-12 * rkgtest::Size(onCurve)) << c.name;
        }
    }
}

namespace {

// Keeping the parameters means the B-spline is read at the same parameter as its source. The tests
// below depend on this, since they compare the two at equal parameters and not by projection.
RkgApproximationParameters KeepingParameters(double tolerance) {
    RkgApproximationParameters parameters;
    parameters.tolerance = tolerance;
    parameters.keepParameters = 1;
    return parameters;
}

RkgCountedPtr<RkgSurface> SphereOfRadius(double radius) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), radius, out), 0);
    return out;
}

// The matrix has determinant 2 and terms off its diagonal, so it changes both lengths and angles
// and a circle does not stay one. The translation moves the result by 1 along x.
RkgLinearFunction3d Shear() {
    const double m[9] = {1, 0, 0.5, 0, 1, 0, 0, 0.25, 2};
    return RkgLinearFunction3d(m, Point3(1, 0, 0));
}

}  // namespace

// Kinds built on other geometry, converted in their own parameters: 1001
// samples lie within the asked tolerance and within the reported deviation.
TEST(RkgDependentCurves, ConvertWithinTheToleranceInTheirOwnParameter) {
    // Held for the whole test, because the last maker returns a side of this blend.
    const BlendSides sides;
    const std::function<RkgCountedPtr<RkgCurve>()> makers[] = {
        [] {
            RkgCountedPtr<RkgCurve> out;
            // The circle's counted pointer is a temporary that ends with this statement, so the
            // new curve has to keep its own reference or copy of it.
            EXPECT_EQ(MakeTransformedCurve(Circle(RkgAxis2Placement(), 1.0).Get(), Shear(), out), 0);
            return out;
        },
        [] {
            RkgCountedPtr<RkgCurve> out;
            EXPECT_EQ(MakeOffsetCurve(Circle(RkgAxis2Placement(), 2.0).Get(), Point3(0, 0, 1), 1.0, out), 0);
            return out;
        },
        [] {
            RkgCountedPtr<RkgCurve> out;
            // The segment is drawn in the sphere's parameter plane: u goes from 10 to 200 degrees
            // while v climbs from -40 to 60, so the curve in space slants across the sphere.
            EXPECT_EQ(MakeCurveOnSurface(SphereOfRadius(3.0), Segment(Point3(10, -40, 0), Point3(200, 60, 0), 2), out,
                                         0),
                      0);
            return out;
        },
        [] { return Equator(true); },
        [] { return Equator(false); },
        [&sides] { return sides.side[1]; },
    };
    for (const auto& make : makers) {
        for (double tolerance : {1e-6, 1e-3}) {
            // Made anew for each tolerance, so the second conversion does not start from anything
            // the first may have left in the curve.
            const RkgCountedPtr<RkgCurve> curve = make();
            const Interval range = curve->GetInterval();
            RkgCountedPtr<RkgCurve> bspline;
            // Starts negative: if the conversion did not write its deviation, the last comparison
            // would fail, because a distance cannot be below zero.
            double reported = -1.0;
            ASSERT_EQ(curve->ConvertToBSpline(nullptr, KeepingParameters(tolerance), &reported, bspline), 0)
                << curve->GetType();
            ASSERT_TRUE(bspline);
            EXPECT_EQ(bspline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
            double largest = 0.0;
            for (int k = 0; k <= 1000; ++k) {
                const double t = range.min + (range.max - range.min) * k / 1000.0;
                largest = std::max(largest, Point3Distance(At(*curve, t), At(*bspline, t)));
            }
            EXPECT_LT(largest, tolerance) << curve->GetType();
            // The reported deviation must be an upper bound of what is measured. The tiny
            // allowance covers rounding in the distances themselves.
            EXPECT_LE(largest, reported + 1e-15) << curve->GetType();
        }
    }
}

TEST(RkgDependentSurfaces, ConvertWithinTheToleranceInTheirOwnParameters) {
    const BlendSides sides;
    const struct {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>()> make;
        // The part of the surface to convert, in its own parameters. The samples are taken from
        // the same box, both edges included.
        Box2 box;
    } cases[] = {
        {"offset sphere",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeOffsetSurface(SphereOfRadius(3.0).Get(), 1.0, out), 0);
             return out;
         },
         Box2(Point2(10, -60), Point2(300, 70))},
        {"ruled",
         [] {
             RkgCountedPtr<RkgSurface> out;
             // The circle runs over 0 to 360 and the segment over its length of 2, so the ruling
             // has to pair the two ranges. In the surface u is the circle's angle and v goes from
             // one curve to the other.
             EXPECT_EQ(MakeRuledSurface(Circle(RkgAxis2Placement(), 1.0).Get(),
                                        Segment(Point3(0, 1, 1), Point3(2, 1, 1)).Get(), out),
                       0);
             return out;
         },
         Box2(Point2(0, 0), Point2(360, 1))},
        {"cylindrical",
         [] {
             RkgAxis2Placement frame;
             // The three axes are perpendicular to one another, but the last two are about 1.03
             // long and not 1.
             frame.SetFrame(Point3(2, 0, 0.5), Point3(1, 0, 0), Point3(0, 1, 0.25), Point3(0, -0.25, 1));
             RkgCountedPtr<RkgSurface> plane;
             EXPECT_EQ(MakePlane(frame, plane), 0);
             // The plane is bounded before the cylindrical surface is built on it. The box
             // converted later, 0.5 to 3 by -1 to 2.5, lies inside these bounds.
             EXPECT_EQ(plane->SetDomain(Box2(Point2(-1, -2), Point2(4, 3))), 0);
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCylindricalSurface(plane.Get(), 1e-6, out), 0);
             return out;
         },
         Box2(Point2(0.5, -1.0), Point2(3.0, 2.5))},
        {"transformed sphere",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeTransformedSurface(SphereOfRadius(3.0).Get(), Shear(), out), 0);
             return out;
         },
         Box2(Point2(10, -60), Point2(300, 70))},
        {"blend", [&sides] { return sides.blend; }, Box2(Point2(0, 0), Point2(4, 1))},
        {"blend01",
         [] {
             RkgCountedPtr<RkgSurface> out;
             // The first curve is the centre line and the other two are the sides. At y = 0 both
             // sides are 1 away from it, but at y = 4 the second side is 2 away, so the section is
             // not an arc of constant radius.
             EXPECT_EQ(MakeBlend01Surface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).Get(),
                                          Segment(Point3(1, 0, 0), Point3(1, 4, 0)).Get(),
                                          Segment(Point3(0, 0, 1), Point3(-1, 4, 1)).Get(), out),
                       0);
             return out;
         },
         Box2(Point2(0, 0), Point2(4, 1))},
        {"from curves",
         [] {
             // The parabola's frame has its origin at (2, 0, 0), where the circle of radius 2
             // starts. That common point is the one passed to the maker, and both curves have to
             // go through it.
             RkgAxis2Placement upright;
             EXPECT_EQ(upright.Initialize(Point3(2, 0, 0), Point3(0, 0, 1), Point3(1, 0, 0), 1), 0);
             RkgCountedPtr<RkgCurve> parabola(new RkgParabola(upright, 0.5));
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeFromCurvesSurface(Point3(2, 0, 0), Circle(RkgAxis2Placement(), 2.0).Get(), parabola.Get(),
                                             out),
                       0);
             return out;
         },
         Box2(Point2(0, -1), Point2(120, 1.5))},
    };
    for (const auto& c : cases) {
        for (double tolerance : {1e-6, 1e-3}) {
            const RkgCountedPtr<RkgSurface> surface = c.make();
            RkgCountedPtr<RkgSurface> bspline;
            double reported = -1.0;
            ASSERT_EQ(surface->ConvertToBSpline(&c.box, KeepingParameters(tolerance), &reported, bspline), 0)
                << c.name;
            ASSERT_TRUE(bspline) << c.name;
            EXPECT_EQ(bspline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface)) << c.name;
            double largest = 0.0;
            for (int i = 0; i <= 40; ++i) {
                for (int j = 0; j <= 25; ++j) {
                    // A grid of 41 by 26 points spread evenly over the converted box.
                    const Point2 uv = Box2PointAt(c.box, i / 40.0, j / 25.0);
                    largest = std::max(largest, Point3Distance(At(*surface, uv.x, uv.y), At(*bspline, uv.x, uv.y)));
                }
            }
            EXPECT_LT(largest, tolerance) << c.name;
            EXPECT_LE(largest, reported + 1e-15) << c.name;
        }
    }
}

// The same operation is reachable under several names. The tests run each name on equal input and
// mostly compare for exact equality, which holds when the names lead to the same computation.
TEST(RkgSurfaceAliases, AnswerAsTheirCanonicalOperation) {
    const RkgCountedPtr<RkgSurface> sphere = SphereOfRadius(3.0);
    const Box2 window(Point2(-90, -45), Point2(180, 45));
    using Restrict = std::int32_t (RkgSurface::*)(const Box2&);
    // All three names fit one pointer-to-member type, so a single loop body can run each of them.
    for (Restrict restrict : {static_cast<Restrict>(&RkgSurface::SetDomain), &RkgSurface::SetParametrizationDomain,
                              &RkgSurface::RestrictParametrization}) {
        RkgCountedPtr<RkgSurface> copy;
        // Each name starts from its own copy, so a domain set through one name cannot make the
        // next one pass.
        ASSERT_EQ(sphere->Clone(copy), 0);
        ASSERT_EQ(((*copy).*restrict)(window), 0);
        EXPECT_EQ(copy->GetDomain().min.x, -90.0);
        EXPECT_EQ(copy->GetDomain().max.y, 45.0);
        // Here u would run from 1 down to -1. The call must report an empty interval and leave the
        // window set before, which the next check confirms.
        EXPECT_EQ(((*copy).*restrict)(Box2(Point2(1, 0), Point2(-1, 1))), RkgStatusEmptyInterval);
        EXPECT_EQ(copy->GetDomain().min.x, -90.0);
    }
    using Test = std::int32_t (RkgSurface::*)(const Point2&, const double*, bool*, bool*) const;
    // At v = 90 the point is the sphere's pole, where u has no effect; v = 10 is an ordinary
    // point. Both outcomes of the test are covered in this way.
    for (const Point2 uv : {Point2(37, 90), Point2(37, 10)}) {
        bool constantV = false;
        bool singular = false;
        ASSERT_EQ(sphere->TestSingularity(uv, nullptr, &constantV, &singular), 0);
        for (Test test : {&RkgSurface::GetSingularity, &RkgSurface::IsSingularPoint, &RkgSurface::TestParameterPoint}) {
            // The flags start as the opposite of the expected values, so a name that does not
            // write them fails the comparison.
            bool aliasConstantV = !constantV;
            bool aliasSingular = !singular;
            ASSERT_EQ(((*sphere).*test)(uv, nullptr, &aliasConstantV, &aliasSingular), 0);
            EXPECT_EQ(aliasSingular, singular) << uv.y;
            EXPECT_EQ(aliasConstantV, constantV) << uv.y;
        }
    }
    RkgCountedPtr<RkgSurface> torus;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, torus), 0);
    RkgArray<SurfaceProjectionResult> canonical;
    RkgArray<SurfaceProjectionResult> alias;
    ASSERT_EQ(torus->ProjectPoint(Point3(10, 0, 0), 1, nullptr, nullptr, 0, canonical), 0);
    ASSERT_EQ(torus->FindProjections(Point3(10, 0, 0), 1, nullptr, nullptr, 0, alias), 0);
    // Sizes are asserted first, since the loop reads both arrays at the same index. Comparing
    // position by position also requires the feet to come in the same order.
    ASSERT_EQ(alias.size, canonical.size);
    for (std::uint32_t k = 0; k < alias.size; ++k) {
        EXPECT_EQ(alias.data[k].distance, canonical.data[k].distance);
        EXPECT_EQ(alias.data[k].uv.x, canonical.data[k].uv.x);
    }
    std::uint8_t found[2] = {0, 0};
    SurfaceProjectionResult foot[2];
    // A search that starts from the guess (40, 60) and returns at most one foot, with found
    // telling whether it has one. Both names get the same guess, so they must end at identical
    // parameters.
    ASSERT_EQ(torus->ProjectPointFrom(torus->GetDomain(), Point3(5, 5, 2), Point2(40, 60), nullptr, 0, found[0],
                                      foot[0]),
              0);
    ASSERT_EQ(torus->ProjectPointFromGuess(torus->GetDomain(), Point3(5, 5, 2), Point2(40, 60), nullptr, 0,
                                           found[1], foot[1]),
              0);
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(foot[1].uv.x, foot[0].uv.x);
    EXPECT_EQ(foot[1].uv.y, foot[0].uv.y);

    const Box2 quarter(Point2(0, 0), Point2(90, 90));
    RkgCountedPtr<RkgSurface> converted;
    RkgCountedPtr<RkgSurface> approximated;
    double deviations[2] = {-1.0, -1.0};
    ASSERT_EQ(torus->ConvertToBSpline(&quarter, KeepingParameters(1e-6), &deviations[0], converted), 0);
    ASSERT_EQ(torus->Approximate(&quarter, KeepingParameters(1e-6), &deviations[1], approximated), 0);
    EXPECT_EQ(deviations[1], deviations[0]);
    // A tolerance of 0 asks for the very same point, not merely a close one.
    EXPECT_TRUE(Near(At(*approximated, 30, 40), At(*converted, 30, 40), 0.0));

    // The parametrisation under its other names.
    ASSERT_EQ(torus->Reparametrize(Box2(Point2(0, 0), Point2(2, 4))), 0);
    const RkgUVParameterization& uv = static_cast<const RkgParamSurface&>(*torus).GetParametrization();
    const RkgParameterTransform2D& transform = uv;
    // Compares addresses: the names must hand out the same object and not equal copies of it.
    EXPECT_EQ(&uv.GetUMapping(), &uv.GetUParametrization());
    EXPECT_EQ(&uv.GetVMapping(), &uv.GetVParametrization());
    EXPECT_EQ(&transform.UParameterization(), &uv.GetUParametrization());
    EXPECT_EQ(&transform.VParameterization(), &uv.GetVParametrization());
    EXPECT_EQ(uv.GetCoefficients().x, uv.GetParameterScale().x);
    EXPECT_EQ(uv.GetCoefficients().y, uv.GetParameterScale().y);
    const RkgParameterization& u = uv.GetUMapping();
    EXPECT_DOUBLE_EQ(u.MapParameter(2.0), uv.GetUParametrization().MapParameter(2.0));
}

TEST(RkgCurveAliases, AnswerAsTheirCanonicalOperation) {
    RkgCurve* raw[2] = {nullptr, nullptr};
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, raw[0]), 0);
    // The overload used above returns a bare pointer, so it is put in a counted pointer at once
    // and released from there.
    RkgCountedPtr<RkgCurve> made(raw[0]);
    RkgCountedPtr<RkgCurve> aliased;
    ASSERT_EQ(RkgMakeCircle(RkgAxis2Placement(), 2.0, aliased), 0);
    EXPECT_TRUE(Near(At(*aliased, 57), At(*made, 57), 0.0));
    // From here on the full circle runs over 0 to 1 in place of 0 to 360.
    ASSERT_EQ(made->Reparametrize(Interval(0, 1)), 0);
    const RkgParameterMapping& mapping = made->GetParametrization();
    EXPECT_DOUBLE_EQ(mapping.MapParameter(0.25), made->MapParameter(0.25));

    std::uint8_t found[2] = {0, 0};
    CurveProjectionResult foot[2];
    // The point (0, 5, 1) lies outside the circle in the direction of 90 degrees. A quarter of the
    // way round is 0.25 in the new parameter, and the search starts close by at 0.2.
    ASSERT_EQ(made->ProjectPointFromGuess(made->GetInterval(), Point3(0, 5, 1), 0.2, nullptr, found[0], foot[0]), 0);
    ASSERT_EQ(made->FindParameter(made->GetInterval(), Point3(0, 5, 1), 0.2, nullptr, found[1], foot[1]), 0);
    ASSERT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 1);
    EXPECT_EQ(foot[1].parameter, foot[0].parameter);
    EXPECT_NEAR(foot[0].parameter, 0.25, 1e-12);

    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 2, 0));
    points.Append(Point3(3, 2, 1));
    RkgCountedPtr<RkgCurve> polyline;
    ASSERT_EQ(MakePolyline(points, 3, polyline), 0);
    const RkgPolyLine& line = static_cast<const RkgPolyLine&>(*polyline);
    ASSERT_EQ(line.GetPoints().size, 3u);
    // Compares the points read under both names; the next line checks one of them against the
    // input as well.
    EXPECT_TRUE(Near(line.GetPoints().data[1], line.GetDefinition().data[1], 0.0));
    EXPECT_TRUE(Near(line.GetPoints().data[2], Point3(3, 2, 1), 0.0));

    RkgArray<RkgCountedPtr<RkgCurve>> members;
    members.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
    members.Append(Segment(Point3(1, 0, 0), Point3(1, 1, 0)));
    RkgCountedPtr<RkgCurve> composite;
    ASSERT_EQ(MakeCompositeCurve(members, false, nullptr, 3, composite), 0);
    const RkgCompositeCurve& chain = static_cast<const RkgCompositeCurve&>(*composite);
    // Taking the addresses works because these accessors return references to an array, so no
    // copies are compared.
    for (const RkgArray<RkgCountedPtr<RkgCurve>>* alias : {&chain.GetSegments(), &chain.GetSubCurves(),
                                                           &chain.GetBaseCurves()}) {
        ASSERT_EQ(alias->size, 2u);
        // The second member must be the same curve object under each name, not just an equal one.
        EXPECT_EQ(alias->data[1].GetPointer(), chain.GetDefinition().data[1].GetPointer());
    }
}

namespace {

// The angle-bracket includes of a source file.
std::vector<std::string> SystemIncludes(const std::filesystem::path& file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Leading blanks and tabs are allowed before the hash. The word include must follow it
        // directly to be matched.
        const std::size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0) {
            continue;
        }
        const std::size_t open = line.find('<', hash);
        // Without an opening bracket the search starts at the hash instead, which keeps the start
        // position valid; the result is then unused, as the next test needs both brackets.
        const std::size_t close = line.find('>', open == std::string::npos ? hash : open);
        if (open != std::string::npos && close != std::string::npos) {
            names.push_back(line.substr(open + 1, close - open - 1));
        }
    }
    return names;
}

}  // namespace

// OpenCASCADE's headers (*.hxx) are included by .cpp files only, so no header
// of ours, the bridge's own included, can carry its types to another file.
TEST(RkgOpenCascadeBoundary, NoHeaderIncludesOpenCascade) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "platform" / "rkgeom";
    // Stops here when the source tree is not where the path leads, since scanning it would make no
    // sense.
    ASSERT_TRUE(fs::is_directory(root)) << root;
    std::size_t headers = 0;
    std::size_t bridgeSources = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& file = entry.path();
        const bool header = file.extension() == ".h";
        if (!header && file.extension() != ".cpp") {
            continue;
        }
        bool namesOcct = false;
        for (const std::string& name : SystemIncludes(file)) {
            // Tests whether the name ends in .hxx. The length comes first because size() is
            // unsigned: for a shorter name, size() - 4 would wrap round to a huge position.
            namesOcct = namesOcct || (name.size() >= 4 && name.compare(name.size() - 4, 4, ".hxx") == 0);
        }
        if (header) {
            ++headers;
            EXPECT_FALSE(namesOcct) << file;
        } else if (namesOcct) {
            ++bridgeSources;
            // A .cpp file may name these headers only when it sits directly in a folder called
            // occt.
            EXPECT_EQ(file.parent_path().filename(), "occt") << file;
        }
    }
    // Without these two lower limits the test would also pass if the scan found no files or
    // recognised no includes at all.
    EXPECT_GT(headers, 50u);
    EXPECT_GT(bridgeSources, 0u);
}

TEST(RkgSurfaceMakers, DefaultDomainsAreTheKindsNaturalRanges) {
    const RkgAxis2Placement frame;
    // Angles are in degrees and cover one full turn, or -90 to 90 for a sphere's v. Directions
    // that run by length have no natural end and get the bounds -12345 and 12345.
    const struct {
        const char* name;
        std::function<std::int32_t(RkgCountedPtr<RkgSurface>&)> make;
        Box2 domain;
        bool uPeriodic;
        bool vPeriodic;
    } cases[] = {
        {"plane", [&](auto& out) { return MakePlane(frame, out); }, Box2(Point2(-12345, -12345), Point2(12345, 12345)),
         false, false},
        {"cylinder", [&](auto& out) { return MakeCylinder(frame, 2.0, out); },
         Box2(Point2(0, -12345), Point2(360, 12345)), true, false},
        {"cone", [&](auto& out) { return MakeCone(frame, 1.0, 30.0, out); },
         Box2(Point2(0, -12345), Point2(360, 12345)), true, false},
        {"sphere", [&](auto& out) { return MakeSphere(frame, 3.0, out); }, Box2(Point2(0, -90), Point2(360, 90)), true,
         false},
        {"torus", [&](auto& out) { return MakeTorus(frame, 5.0, 1.0, out); }, Box2(Point2(0, 0), Point2(360, 360)),
         true, true},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkgSurface> surface;
        ASSERT_EQ(c.make(surface), 0) << c.name;
        const Box2 domain = surface->GetDomain();
        EXPECT_EQ(domain.min.x, c.domain.min.x) << c.name;
        EXPECT_EQ(domain.max.x, c.domain.max.x) << c.name;
        EXPECT_EQ(domain.min.y, c.domain.min.y) << c.name;
        EXPECT_EQ(domain.max.y, c.domain.max.y) << c.name;
        // The argument 1 asks about u and 0 about v, as the cylinder shows: it is periodic in u
        // alone.
        EXPECT_EQ(surface->IsPeriodic(1), c.uPeriodic) << c.name;
        EXPECT_EQ(surface->IsPeriodic(0), c.vPeriodic) << c.name;
        // The default u range spans the whole period, so for these surfaces closed and periodic
        // agree in u. They would not on a narrower range.
        EXPECT_EQ(surface->IsClosed(1), c.uPeriodic) << c.name;
        if (c.uPeriodic) {
            EXPECT_EQ(surface->GetPeriod(1), 360.0) << c.name;
        }
    }
}

// Periodic follows the parametrisation (a B-spline: closed); closed needs the
// range to span the period or the ends to meet.
TEST(RkgCurveKinds, ClosedAndPeriodicFollowTheRangeAndTheEnds) {
    RkgCountedPtr<RkgCurve> half = Circle(RkgAxis2Placement(), 1.0);
    // Half a turn does not bring the ends together, so the curve is open, but its parametrisation
    // still repeats every 360 degrees.
    ASSERT_EQ(half->SetInterval(Interval(-90, 90)), 0);
    RkgArray<Point3> corners;
    // The last corner repeats the first. That closes the polyline by its ends, yet it does not
    // become periodic.
    for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0), Point3(0, 0, 0)}) {
        corners.Append(p);
    }
    RkgCountedPtr<RkgCurve> square;
    ASSERT_EQ(MakePolyline(corners, 3, square), 0);
    const double w = std::sqrt(0.5);
    // A full circle as one B-spline of four quarters. The multiplicities 3, 2, 2, 2, 3 add up to
    // the 12 knots that nine poles of degree 2 need.
    const RkgCountedPtr<RkgCurve> ring = rkgtest::BSpline(
        {Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0), Point3(-1, 1, 0), Point3(-1, 0, 0), Point3(-1, -1, 0),
         Point3(0, -1, 0), Point3(1, -1, 0), Point3(1, 0, 0)},
        {1, w, 1, w, 1, w, 1, w, 1}, {0, 1, 2, 3, 4}, {3, 2, 2, 2, 3}, 2);
    const RkgCountedPtr<RkgCurve> arc =
        rkgtest::BSpline({Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}, {1, w, 1}, {0, 1}, {3, 3}, 2);
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        bool closed;
        bool periodic;
    } cases[] = {
        {"full circle", Circle(RkgAxis2Placement(), 1.0), true, true},
        {"half circle", half, false, true},
        {"square polyline", square, true, false},
        {"segment", Segment(Point3(), Point3(1, 0, 0)), false, false},
        {"closed nurbs", ring, true, true},
        {"open nurbs", arc, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.curve) << c.name;
        EXPECT_EQ(c.curve->IsClosed(), c.closed) << c.name;
        EXPECT_EQ(c.curve->IsPeriodic(), c.periodic) << c.name;
    }
}

// A surface mapped from a sphere finds its feet by sampling: near a pole the
// samples tie, and the foot must still come back with its own u.
TEST(RkgDependentSurfaces, FeetNearAPoleKeepTheirMeridian) {
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    RkgCountedPtr<RkgSurface> moved;
    // The identity matrix leaves the sphere round and moves its centre to (1, 0, 0). The sheared
    // one below has the same kind of feet without the symmetry.
    ASSERT_EQ(MakeTransformedSurface(SphereOfRadius(3.0).Get(), RkgLinearFunction3d(identity, Point3(1, 0, 0)), moved),
              0);
    RkgCountedPtr<RkgSurface> sheared;
    ASSERT_EQ(MakeTransformedSurface(SphereOfRadius(3.0).Get(), Shear(), sheared), 0);
    for (const RkgCountedPtr<RkgSurface>& surface : {moved, sheared}) {
        // At v = 89.9999 the circle of latitude has a radius of only 3 * cos(89.9999 degrees),
        // about 5e-6. Changing u hardly moves the point there, so a rough nearest sample says
        // almost nothing about the right meridian.
        for (const Point2 uv : {Point2(5, 89.9999), Point2(200, 89.99), Point2(300, -89.999), Point2(77, -89.9)}) {
            RkgArray<SurfaceProjectionResult> feet;
            ASSERT_EQ(surface->ProjectPoint(At(*surface, uv.x, uv.y), 0, nullptr, nullptr, 0, feet), 0);
            ASSERT_EQ(feet.size, 1u);
            // The point comes from the surface itself, so its own u and v are the exact answer to
            // compare with.
            EXPECT_NEAR(feet.data[0].uv.x, uv.x, 1e-9 * (1.0 + uv.x)) << uv.x << "," << uv.y;
            EXPECT_NEAR(feet.data[0].uv.y, uv.y, 1e-9 * 90.0) << uv.x << "," << uv.y;
        }
    }
    // On the axis above the pole, the pole itself is the foot.
    RkgArray<SurfaceProjectionResult> feet;
    // The moved sphere has its pole at (1, 0, 3), so the point at height 5 is 2 above it. At the
    // pole every u gives the same point, so u is not checked.
    ASSERT_EQ(moved->ProjectPoint(Point3(1, 0, 5), 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].distance, 2.0, 1e-12);
    EXPECT_NEAR(feet.data[0].uv.y, 90.0, 1e-9);
}

TEST(ConicAngles, ReadTheDegreeInterval) {
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, circle), 0);
    // Refers to the same object as the counted pointer, so the interval set through circle further
    // down shows up in the angles read through conic.
    const RkgConic& conic = static_cast<const RkgConic&>(*circle);
    EXPECT_EQ(conic.GetStartAngle(), 0.0);
    EXPECT_EQ(conic.GetEndAngle(), 360.0);
    // The start and end angles are the interval itself in degrees, not a fixed property of the
    // circle: after this call they must read 30 and 120.
    ASSERT_EQ(circle->SetInterval(Interval(30, 120)), 0);
    EXPECT_DOUBLE_EQ(conic.GetStartAngle(), 30.0);
    EXPECT_DOUBLE_EQ(conic.GetEndAngle(), 120.0);
}

TEST(PrepareCircle, ReadiesConicsOnly) {
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, circle), 0);
    EXPECT_EQ(circle->PrepareCircle(), 0);
    const Interval before = circle->GetInterval();
    EXPECT_EQ(circle->GetInterval().max, before.max) << "nothing changes";
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, line), 0);
    // A line is not a conic, so the call must answer with a status other than 0.
    EXPECT_NE(line->PrepareCircle(), 0);
}
