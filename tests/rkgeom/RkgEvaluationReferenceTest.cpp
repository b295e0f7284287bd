// The evaluation of the placed kinds (line, circle, plane, cylinder, sphere,
// torus) against a plain reference: the kind's closed form in its own frame,
// the caller's parameter clamped and mapped, derivatives scaled by the map's
// powers, then the frame and any later transform applied point by point. The
// table crosses world and rotated frames, rigid, non-uniform and uniform
// scales, stretched, reversed and swapped parameters, and parameters at and
// beyond the ends (clamped, or extended across the period). B-splines of
// degrees 1 to 5, plain and rational, against the Cox-de Boor recursion.

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBSplineSurfaceEvaluator.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/RkgSurfaceEvaluator.h"

using rkgtest::kPi;
using rkgtest::MapPoint;
using rkgtest::Near;
using rkgtest::TiltedFrame;

namespace {

// Relative, not absolute: Same multiplies it by the size of the expected vector and by a map
// factor above 1. It is about 45 times the double epsilon of 2.2e-16, so a reference has room for
// a few dozen roundings and little more.
constexpr double kTolerance = 1e-14;

// cos and sin of x + k pi / 2, straight from the library functions.
double CosTurn(double x, std::uint32_t k) { return std::cos(x + k * (kPi / 2.0)); }
// Differentiating a sine or cosine k times only turns its angle by k quarter turns and leaves the
// amplitude alone, so one call serves the value and its derivatives. For example CosTurn(x, 1) is
// cos(x + pi/2) = -sin x, and CosTurn(x, 2) is -cos x. The angle is in radians, while callers pass
// degrees or a stretched range; the object's map has to bring that factor in before x gets here.
double SinTurn(double x, std::uint32_t k) { return std::sin(x + k * (kPi / 2.0)); }

// What was applied after the kind was made: p -> further(scale * p).
struct Applied {
    // Applied last, after the scale. With a non-uniform scale the two steps do not commute, so
    // ToWorld and the object's Transform must agree on this order.
    RkgAxis2Placement further;
    // Factors along the world axes, not along the kind's own axes, because ToWorld applies them
    // after the kind's frame.
    Point3 scale{1, 1, 1};
    // While this is false, ToWorld ignores the two fields above and the case builders make no
    // Transform call. A helper that fills in a map must set it too.
    bool any = false;
};

// A frame, then the applied map, on a point (vector: no origins).
Point3 ToWorld(const RkgAxis2Placement& frame, const Applied& applied, const Point3& local, bool vector) {
    // A derivative is a direction, so it goes through the linear part of both frames and takes no
    // origin, but the scale still applies to it. Adding an origin to a derivative would shift it
    // by a constant and fail wherever the frame is off the world origin.
    const Point3 placed = vector ? frame.ToGlobalVector(local) : frame.ToGlobal(local);
    if (!applied.any) {
        return placed;
    }
    const Point3 scaled(applied.scale.x * placed.x, applied.scale.y * placed.y, applied.scale.z * placed.z);
    return vector ? applied.further.ToGlobalVector(scaled) : applied.further.ToGlobal(scaled);
}

// fmax and fmin return the other operand when one is NaN, so a NaN would come out here as
// range.min and an infinity as an end. The reference may therefore be used with finite parameters
// only; refusals of other values are tested by status, without it.
double Clamp(double t, const Interval& range) { return std::fmin(std::fmax(t, range.min), range.max); }

// Tolerance relative to the size of the expected vector, and to the map's
// factor on a derivative (the reference's own rounding of the angle grows by
// it where the exact entry is near 0).
::testing::AssertionResult Same(const Point3& actual, const Point3& expected, double factor = 1.0) {
    // A factor below 1 does not tighten the bound, and the sign of a reversed map is dropped. With
    // a coefficient of -6.28, for example, the second derivative's factor is 39.5 and so is the
    // widening, while a degrees-to-radians coefficient of 0.0175 leaves the plain tolerance.
    return Near(actual, expected, kTolerance * rkgtest::Size(expected) * std::fmax(1.0, std::fabs(factor)));
}

Applied Rigid() {
    Applied a;
    a.further.Initialize(Point3(-4, 1, 2), Point3(0, 1, 0), Point3(0, 0, 1), 0);
    a.any = true;
    return a;
}

// The unequal factors act on the world axes after a tilted frame, so a circle turns into an
// ellipse that no change of radius can describe. The object has to carry the scale through to its
// derivatives, which is what these rows test.
Applied Stretched() {
    Applied a = Rigid();
    a.scale = Point3(2, 1, 0.5);
    return a;
}

// The placement stays the default one, so the whole map is p -> 3p about the world origin. Origins
// are scaled too: a circle centred at c ends up centred at 3c.
Applied Uniform() {
    Applied a;
    a.scale = Point3(3, 3, 3);
    a.any = true;
    return a;
}

// ---------------------------------------------------------------------------
// Curves

// The kind's local d^k/ds^k of its implicit form.
using CurveForm = std::function<Point3(double s, std::uint32_t k)>;

// One row: the object, its frame and closed form, what was applied after it
// was made, and the caller parameters to try (each clamped and extended).
template <class Object, class Form, class Parameter>
struct Case {
    std::string name;
    RkgCountedPtr<Object> object;
    // The kind's frame before `applied` acts. A frame read after the transform would count the
    // transform twice, since ToWorld adds it again.
    RkgAxis2Placement frame;
    Form local;
    Applied applied;
    // Parameters as a caller passes them, in the object's final parametrization. They have to be
    // worked out after stretching, reversing and swapping.
    std::vector<Parameter> at;
};

using CurveCase = Case<RkgCurve, CurveForm, double>;

// Asks the object for each order separately, then rebuilds each returned derivative from the
// closed form: clamp or keep t, map it to s, take the local derivative, scale it, and place it.
// The map is read from the object under test, so a stretch or reversal enters the reference
// through its coefficient and offset. A failed ASSERT leaves this function only, and the caller
// goes on to the next row.
void CheckCurve(const CurveCase& c) {
    const RkgParam1d& map = c.object->GetParametrization();
    for (double t : c.at) {
        for (std::uint8_t extend : {0, 1}) {
            // Orders are asked one by one rather than taken from a single order-2 call, so that
            // code written for one order cannot hide behind another.
            for (std::uint32_t order = 0; order <= 2; ++order) {
                Point3 out[3];
                ASSERT_EQ(c.object->Evaluate(t, order, nullptr, extend, out), RkgStatusSuccess) << c.name;
                const double callerT = extend != 0 ? t : Clamp(t, map.GetInterval());
                const double s = map.GetCoefficient() * callerT + map.GetOffset();
                for (std::uint32_t k = 0; k <= order; ++k) {
                    // The map is affine, so the chain rule gives just the coefficient to the k-th
                    // power with no further terms. A reversed map has a negative coefficient: the
                    // first derivative changes sign and the second does not. For k = 0 the factor
                    // is 1 and the point stays unscaled.
                    const double factor = std::pow(map.GetCoefficient(), k);
                    const Point3 d = Vector3Scale(c.local(s, k), factor);
                    EXPECT_TRUE(Same(out[k], ToWorld(c.frame, c.applied, d, k != 0), factor))
                        << c.name << " t " << t << " extend " << int(extend) << " derivative " << k << " of "
                        << order;
                }
            }
        }
    }
}

CurveForm CircleForm(double r) {
    return [r](double s, std::uint32_t k) { return Point3(r * CosTurn(s, k), r * SinTurn(s, k), 0.0); };
}

// Each builder makes the object, transforms it, then stretches and reverses its parameter, and
// reads the interval last. Failures in the setup use EXPECT, because gtest's ASSERT macros return
// nothing and cannot stand in the body of a function that returns a value.
std::vector<CurveCase> CurveCases() {
    std::vector<CurveCase> cases;
    const RkgAxis2Placement world;
    const RkgAxis2Placement tilted = TiltedFrame();
    // Both sides of a full turn: -30 and 400 lie outside and tell clamping from extending, 0 and
    // 360 are the ends, and 359 sits just before the seam.
    const std::vector<double> degrees = {-30.0, 0.0, 47.5, 180.0, 359.0, 360.0, 400.0};

    // Lines: the frame is the point and the unit direction.
    auto line = [&](const std::string& name, const Applied& applied, bool reversed, bool stretched) {
        CurveCase c;
        c.name = name;
        const Point3 point(1, 2, -1);
        Point3 unit(1, -2, 0.5);
        Vector3Normalize(unit);
        EXPECT_EQ(MakeLineSegment(point, Vector3Add(point, Vector3Scale(unit, 4.0)), 3, c.object), 0);
        // Copied before Transform is called below, because ToWorld applies that map itself. The
        // closed form (s, 0, 0) holds in this frame, whose x axis is the line's direction.
        c.frame = *c.object->GetPlacement();
        if (applied.any) {
            // No scale is passed for a line, so a row here must use an Applied whose scale is 1,
            // 1, 1. With Stretched, ToWorld would scale the reference and the object would stay as
            // it was.
            EXPECT_EQ(c.object->Transform(applied.further, nullptr), 0);
            c.applied = applied;
        }
        if (stretched) {
            // The segment is 4 long, so on [-1, 1] one unit of t covers two units of s. The local
            // form stays the same, and the factor of 2 reaches the reference through the map's
            // coefficient.
            EXPECT_EQ(c.object->SetParameterInterval(Interval(-1.0, 1.0)), 0);
        }
        if (reversed) {
            // Neither the frame nor the closed form is changed to match, so the reversal must show
            // in the object's map: the same s is reached from the other end of the interval.
            EXPECT_EQ(c.object->Reverse(), 0);
        }
        c.local = [](double s, std::uint32_t k) { return k == 0 ? Point3(s, 0, 0) : Point3(k == 1 ? 1.0 : 0.0, 0, 0); };
        const Interval range = c.object->GetInterval();
        const double w = range.max - range.min;
        // One width before the start, the start, an inner point, the end, and half a width past
        // it. On [-1, 1] that gives -3, -1, -0.4, 1 and 2, so both ends are tried from inside and
        // outside.
        c.at = {range.min - w, range.min, range.min + 0.3 * w, range.max, range.max + 0.5 * w};
        cases.push_back(c);
    };
    line("segment", Applied(), false, false);
    line("segment moved", Rigid(), false, false);
    line("segment stretched parameter", Applied(), false, true);
    line("segment reversed and moved", Rigid(), true, true);

    auto circle = [&](const std::string& name, const RkgAxis2Placement& frame, const Applied& applied, bool reversed,
                      bool stretched) {
        CurveCase c;
        c.name = name;
        EXPECT_EQ(MakeCircle(frame, 2.5, c.object), 0);
        c.frame = frame;
        // Stays at the radius the circle was made with, even under a scale, because ToWorld scales
        // the finished points. With the uniform scale of 3 the reference is 3 times a circle of
        // 2.5, which an object may equally well hold as a circle of 7.5.
        double radius = 2.5;
        if (applied.any) {
            EXPECT_EQ(c.object->Transform(applied.further, &applied.scale), 0);
            c.applied = applied;
        }
        if (stretched) {
            EXPECT_EQ(c.object->SetParameterInterval(Interval(0.0, 1.0)), 0);
        }
        if (reversed) {
            EXPECT_EQ(c.object->Reverse(), 0);
        }
        c.local = CircleForm(radius);
        const Interval range = c.object->GetInterval();
        for (double d : degrees) {
            // The degree values are used as fractions of the current interval, so one list fits
            // any parametrization. On [0, 1], -30 becomes -0.083, 180 becomes 0.5 and 400 becomes
            // 1.11.
            c.at.push_back(range.min + (range.max - range.min) * d / 360.0);
        }
        cases.push_back(c);
    };
    circle("circle", world, Applied(), false, false);
    circle("circle tilted", tilted, Applied(), false, false);
    circle("circle tilted, moved", tilted, Rigid(), false, false);
    circle("circle tilted, non-uniform scale", tilted, Stretched(), false, false);
    circle("circle tilted, uniform scale", tilted, Uniform(), false, false);
    circle("circle reversed", tilted, Applied(), true, false);
    // Combines all three changes on one object, so that a sign, a factor or a scale lost in one of
    // them cannot be hidden by the others being absent.
    circle("circle on [0, 1], reversed, non-uniform scale", tilted, Stretched(), true, true);

    // An ellipse's two radii must not trade places in any frame.
    for (const Applied& applied : {Applied(), Rigid()}) {
        CurveCase c;
        c.name = applied.any ? "ellipse tilted, moved" : "ellipse tilted";
        EXPECT_EQ(MakeEllipse(tilted, 3.0, 1.25, c.object), 0);
        c.frame = tilted;
        if (applied.any) {
            EXPECT_EQ(c.object->Transform(applied.further, nullptr), 0);
            c.applied = applied;
        }
        // The larger radius belongs to the frame's x axis and the smaller to its y axis. At s = 0
        // the point is (3, 0, 0) and the first derivative is (0, 1.25, 0), so swapped radii fail
        // at the first parameter on either entry.
        c.local = [](double s, std::uint32_t k) { return Point3(3.0 * CosTurn(s, k), 1.25 * SinTurn(s, k), 0.0); };
        for (double d : degrees) {
            // The degrees go in as they stand, because no ellipse row changes the parameter
            // interval. A row that does would need the fractions used for circles.
            c.at.push_back(d);
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(RkgPlacedEvaluation, CurvesMatchTheClosedFormThroughTheirMapAndTransform) {
    for (const CurveCase& c : CurveCases()) {
        CheckCurve(c);
    }
}

// ---------------------------------------------------------------------------
// Surfaces

// The kind's local d^i/du^i d^j/dv^j of its implicit form.
using SurfaceForm = std::function<Point3(const Point2& s, std::uint32_t i, std::uint32_t j)>;

// rho(v) (cos u, sin u) + height(v) Z, with the v derivatives of rho and height.
SurfaceForm Revolved(std::function<double(double, std::uint32_t)> rho, std::function<double(double, std::uint32_t)> h) {
    // The two functions are captured by value, as the form outlives this call inside a case. A u
    // derivative turns the angle alone and a v derivative acts on rho and h alone, so any mixed
    // derivative is a product of the two. The height does not depend on u and drops out for i > 0.
    // For the cylinder of radius 2, (1, 0) gives (-2 sin u, 2 cos u, 0), (0, 1) gives (0, 0, 1)
    // and (1, 1) gives zero.
    return [rho, h](const Point2& s, std::uint32_t i, std::uint32_t j) {
        const double r = rho(s.y, j);
        return Point3(r * CosTurn(s.x, i), r * SinTurn(s.x, i), i == 0 ? h(s.y, j) : 0.0);
    };
}

using SurfaceCase = Case<RkgSurface, SurfaceForm, Point2>;

// The surface counterpart of CheckCurve, with one map per direction and a possible swap between
// them. The parametrization is reached through RkgParamSurface, so each row's object must derive
// from it; the check below stops the case before a null pointer is used.
void CheckSurface(const SurfaceCase& c) {
    const auto* placed = dynamic_cast<const RkgParamSurface*>(c.object.GetPointer());
    ASSERT_NE(placed, nullptr) << c.name;
    const RkgParam2d& map = placed->GetParametrization();
    const RkgParam1d& pu = map.GetUParametrization();
    const RkgParam1d& pv = map.GetVParametrization();
    for (const Point2& uv : c.at) {
        for (std::uint8_t extend : {0, 1}) {
            for (std::uint32_t order = 0; order <= 2; ++order) {
                // The result is an n by n grid stored row by row, with the u order as the row and
                // the v order as the column. It holds the full square, not just entries with i + j
                // up to the order: an order-2 call also fills (2, 2), hence 9 points.
                const std::uint32_t n = order + 1;
                Point3 grid[9];
                ASSERT_EQ(c.object->Evaluate(uv, order, nullptr, extend, grid), RkgStatusSuccess) << c.name;
                const double u = extend != 0 ? uv.x : Clamp(uv.x, pu.GetInterval());
                const double v = extend != 0 ? uv.y : Clamp(uv.y, pv.GetInterval());
                const double p = pu.MapParameter(u);
                const double q = pv.MapParameter(v);
                const bool swapped = map.IsUVSwapped();
                // pu and pv belong to the caller's first and second parameter. On a swapped
                // surface the caller's first parameter drives the kind's second, so the mapped
                // pair changes places before it reaches the closed form.
                const Point2 s = swapped ? Point2(q, p) : Point2(p, q);
                for (std::uint32_t i = 0; i < n; ++i) {
                    for (std::uint32_t j = 0; j < n; ++j) {
                        // Caller (i, j) is the kind's (j, i) when swapped.
                        const Point3 d = swapped ? c.local(s, j, i) : c.local(s, i, j);
                        // The factors follow the caller's directions, swapped or not, because pu
                        // and pv are already in the caller's order. Swapping them along with the
                        // local derivative would give the wrong factor wherever the two
                        // coefficients differ.
                        const double factor = std::pow(pu.GetCoefficient(), i) * std::pow(pv.GetCoefficient(), j);
                        const Point3 expected = ToWorld(c.frame, c.applied, Vector3Scale(d, factor), i + j != 0);
                        EXPECT_TRUE(Same(grid[i * n + j], expected, factor))
                            << c.name << " at (" << uv.x << ", " << uv.y << ") extend " << int(extend) << " entry ("
                            << i << ", " << j << ") of order " << order;
                    }
                }
            }
        }
    }
}

// These rows also feed the RkgSurfaceEvaluators test further down, so a row added here is checked
// against the closed form and against the caller-owned evaluator.
std::vector<SurfaceCase> SurfaceCases() {
    std::vector<SurfaceCase> cases;
    const RkgAxis2Placement world;
    const RkgAxis2Placement tilted = TiltedFrame();

    enum Kind { kPlane, kCylinder, kSphere, kTorus };
    // reshape: 0 none, 1 stretched domain, 2 reversed first direction, 3
    // swapped, 4 all three.
    auto add = [&](const std::string& name, Kind kind, const RkgAxis2Placement& frame, const Applied& applied,
                   int reshape) {
        SurfaceCase c;
        c.name = name;
        c.frame = frame;
        switch (kind) {
            case kPlane:
                EXPECT_EQ(MakePlane(frame, c.object), 0);
                // The sample points below are fractions of the domain's width, so the domain must
                // be bounded. The origin lies inside it and off centre, which keeps an ignored
                // offset from going unnoticed.
                EXPECT_EQ(c.object->SetDomain(Box2(Point2(-3, -2), Point2(4, 5))), 0);
                c.local = [](const Point2& s, std::uint32_t i, std::uint32_t j) {
                    if (i + j == 0) {
                        return Point3(s.x, s.y, 0.0);
                    }
                    // A plane has two constant first derivatives, the frame's axes. Mixed and
                    // second derivatives are zero, and the expected size is then zero too.
                    return Point3(i == 1 && j == 0 ? 1.0 : 0.0, i == 0 && j == 1 ? 1.0 : 0.0, 0.0);
                };
                break;
            case kCylinder:
                EXPECT_EQ(MakeCylinder(frame, 2.0, c.object), 0);
                // The first direction is in degrees for the caller and the second is a height.
                // Revolved works in radians, so the factor pi/180 must come from the map of u,
                // while v keeps a coefficient of 1.
                EXPECT_EQ(c.object->SetDomain(Box2(Point2(0, -1), Point2(360, 3))), 0);
                c.local = Revolved([](double, std::uint32_t j) { return j == 0 ? 2.0 : 0.0; },
                                   [](double v, std::uint32_t j) { return j == 0 ? v : (j == 1 ? 1.0 : 0.0); });
                break;
            case kSphere:
                EXPECT_EQ(MakeSphere(frame, 3.0, c.object), 0);
                // The angle v is measured from the equator: at v = 0 the point is 3 from the axis
                // at height 0, and at 90 degrees rho is 0 and the height 3. There the u derivative
                // vanishes.
                c.local = Revolved([](double v, std::uint32_t j) { return 3.0 * CosTurn(v, j); },
                                   [](double v, std::uint32_t j) { return 3.0 * SinTurn(v, j); });
                break;
            case kTorus:
                EXPECT_EQ(MakeTorus(frame, 5.0, 1.5, c.object), 0);
                // The major radius is a constant, so it counts in the value and drops out of the v
                // derivatives. At v = 0 rho is 6.5, its first derivative is 0 and its second is
                // -1.5.
                c.local = Revolved([](double v, std::uint32_t j) { return (j == 0 ? 5.0 : 0.0) + 1.5 * CosTurn(v, j); },
                                   [](double v, std::uint32_t j) { return 1.5 * SinTurn(v, j); });
                break;
        }
        if (applied.any) {
            EXPECT_EQ(c.object->Transform(applied.further, &applied.scale), 0) << name;
            c.applied = applied;
        }
        if (reshape == 1 || reshape == 4) {
            // Changes the parameters and not the patch. On the cylinder a full turn now spans 0 to
            // 1 and the height of 4 spans 0 to 2, so the coefficients become 2 pi for u and 2 for
            // v. The unequal pair shows up any mix-up of the two directions.
            EXPECT_EQ(c.object->SetParameterDomain(Box2(Point2(0, 0), Point2(1, 2))), 0) << name;
        }
        if (reshape == 2 || reshape == 4) {
            EXPECT_EQ(c.object->Reverse(1), 0) << name;
        }
        if (reshape == 3 || reshape == 4) {
            // Comes after the reversal, so the direction reversed in row type 4 is the one that
            // was first before the swap. Doing the two in the other order would reverse the other
            // direction of the kind.
            EXPECT_EQ(c.object->SwapUV(), 0) << name;
        }
        const Box2 d = c.object->GetDomain();
        for (const Point2 f : {Point2(0, 0), Point2(1, 1), Point2(0.3, 0.7), Point2(-0.2, 0.5), Point2(1.25, 1.1),
                               Point2(0.5, -0.4)}) {
            // Taken from the domain as it is after all changes. Fractions outside 0 to 1 give
            // points beyond it: for the plane on [-3, 4] x [-2, 5], (1.25, 1.1) becomes (5.75,
            // 5.7), past both upper bounds, and (-0.2, 0.5) is past one bound only.
            c.at.push_back(Point2(d.min.x + f.x * (d.max.x - d.min.x), d.min.y + f.y * (d.max.y - d.min.y)));
        }
        cases.push_back(c);
    };
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"plane", kPlane}, {"cylinder", kCylinder}, {"sphere", kSphere}, {"torus", kTorus}};
    for (const auto& k : kinds) {
        const std::string base = k.name;
        add(base + " world", k.kind, world, Applied(), 0);
        add(base + " tilted", k.kind, tilted, Applied(), 0);
        add(base + " tilted, moved", k.kind, tilted, Rigid(), 0);
        add(base + " tilted, non-uniform scale", k.kind, tilted, Stretched(), 0);
        add(base + " tilted, stretched domain", k.kind, tilted, Applied(), 1);
        add(base + " tilted, reversed u", k.kind, tilted, Rigid(), 2);
        add(base + " tilted, swapped", k.kind, tilted, Stretched(), 3);
        add(base + " tilted, stretched, reversed and swapped", k.kind, tilted, Stretched(), 4);
    }
    // Uniform scales fold into the kind; angles keep their parameter.
    add("sphere tilted, uniform scale", kSphere, tilted, Uniform(), 0);
    add("torus world, uniform scale, swapped", kTorus, world, Uniform(), 3);
    return cases;
}

TEST(RkgPlacedEvaluation, SurfacesMatchTheClosedFormThroughTheirMapAndTransform) {
    for (const SurfaceCase& c : SurfaceCases()) {
        CheckSurface(c);
    }
}

// A kind's subclass that brings its own implicit form is evaluated through
// it: the closed forms that skip the implicit call serve the kinds' own
// classes only.
constexpr std::int32_t kOwnFormStatus = 9004;

// Inherits the kind's constructors and replaces its implicit form with one that writes no point
// and returns a status of its own. If Evaluate took the kind's closed form for a subclass, it
// would succeed and this status would not appear.
template <class Kind>
class OwnCurveForm : public Kind {
public:
    using Kind::Kind;

protected:
    std::int32_t EvaluateImplicit(double, std::uint32_t, std::uint8_t, Point3*) const override {
        return kOwnFormStatus;
    }
};

template <class Kind>
class OwnSurfaceForm : public Kind {
public:
    using Kind::Kind;

protected:
    // Marked override so that a change of the base signature stops the build. Without it the
    // function could quietly become an unrelated overload, and the tests would no longer replace
    // the form at all.
    std::int32_t EvaluateImplicit(const Point2&, std::uint32_t, Point3*) const override { return kOwnFormStatus; }
};

TEST(RkgPlacedEvaluation, SubclassesWithTheirOwnImplicitFormAreEvaluatedThroughIt) {
    const RkgAxis2Placement tilted = TiltedFrame();
    const OwnCurveForm<RkgLine> line(Point3(1, 2, 3), Point3(0, 1, 0));
    const OwnCurveForm<RkgCircle> circle(tilted, 2.0);
    const OwnCurveForm<RkgEllipse> ellipse(tilted, 2.0, 1.0);
    // The element type is spelled out because the three addresses have different types, from which
    // a braced list could not deduce a common one.
    for (const RkgCurve* curve : std::initializer_list<const RkgCurve*>{&line, &circle, &ellipse}) {
        for (std::uint32_t order = 0; order <= 2; ++order) {
            Point3 out[3];
            EXPECT_EQ(curve->Evaluate(0.5, order, nullptr, 0, out), kOwnFormStatus) << curve->GetType() << " " << order;
        }
    }
    const OwnSurfaceForm<RkgPlane> plane(tilted);
    const OwnSurfaceForm<RkgCylinder> cylinder(tilted, 2.0);
    const OwnSurfaceForm<RkgSphere> sphere(tilted, 2.0);
    const OwnSurfaceForm<RkgTorus> torus(tilted, 3.0, 1.0);
    for (const RkgSurface* surface : std::initializer_list<const RkgSurface*>{&plane, &cylinder, &sphere, &torus}) {
        for (std::uint32_t order = 0; order <= 2; ++order) {
            Point3 grid[9];
            EXPECT_EQ(surface->Evaluate(Point2(10.0, 0.5), order, nullptr, 0, grid), kOwnFormStatus)
                << surface->GetType() << " " << order;
        }
    }
}

// The closed forms read the frame each object keeps ready in world
// coordinates: a placement set, removed or composed after a first evaluation
// is the one evaluated next.
template <class Object, class Form, class Parameter, class Make, class Check>
void CheckAfterEachChange(const std::string& name, Make make, const Form& local, const std::vector<Parameter>& at,
                          Check check) {
    // Makes a new object for each of three changes, evaluates it once, changes its placement and
    // then runs the full check. A frame prepared by the first evaluation and not renewed by the
    // change would give points in the old place, which the reference does not share.
    const RkgAxis2Placement world;
    const RkgAxis2Placement tilted = TiltedFrame();
    const char* const changes[] = {" placed after", " placement removed after", " moved after"};
    for (int change = 0; change < 3; ++change) {
        Case<Object, Form, Parameter> c;
        c.name = name + changes[change] + " a first evaluation";
        // The first change starts in the world frame so that there is a placement to gain; the
        // other two start tilted so that there is one to remove or to compose with.
        c.object = make(change == 0 ? world : tilted);
        c.local = local;
        c.at = at;
        Point3 first[9];
        // The points are thrown away. The call is here because it uses the object's frame before
        // the change, and at order 2 so that the derivatives are involved too.
        ASSERT_EQ(c.object->Evaluate(at.front(), 2, nullptr, 0, first), RkgStatusSuccess) << c.name;
        switch (change) {
            case 0:
                ASSERT_EQ(c.object->SetPlacement(&tilted), RkgStatusSuccess) << c.name;
                c.frame = tilted;
                break;
            case 1:
                ASSERT_EQ(c.object->SetPlacement(nullptr), RkgStatusSuccess) << c.name;
                c.frame = world;
                break;
            default:
                // The reference keeps the tilted frame and adds the rigid map on top, while the
                // object may compose the two into one placement. Both must give the same points.
                c.applied = Rigid();
                ASSERT_EQ(c.object->Transform(c.applied.further, nullptr), RkgStatusSuccess) << c.name;
                c.frame = tilted;
                break;
        }
        check(c);
    }
}

TEST(RkgPlacedEvaluation, APlacementChangedAfterAnEvaluationIsTheOneEvaluated) {
    const std::vector<double> lengths = {-3.0, 0.5, 7.0};
    const std::vector<double> degrees = {-30.0, 47.5, 400.0};
    // The form is wrapped in CurveForm because Form is deduced from that argument. A bare lambda
    // would make Case a type of its own, different from the CurveCase that CheckCurve takes. The
    // object type cannot be deduced and is named.
    CheckAfterEachChange<RkgCurve>(
        "line",
        [](const RkgAxis2Placement& frame) {
            RkgCountedPtr<RkgCurve> made;
            // The line runs along the frame's x axis from its origin, so (s, 0, 0) is its closed
            // form in `frame` itself. That is why the helper can use the frame it passed in,
            // without asking the object for its placement.
            EXPECT_EQ(MakeLine(frame.GetOrigin(), frame.GetXDirection(), made), 0);
            return made;
        },
        CurveForm([](double s, std::uint32_t k) {
            return k == 0 ? Point3(s, 0, 0) : Point3(k == 1 ? 1.0 : 0.0, 0, 0);
        }),
        lengths, CheckCurve);
    CheckAfterEachChange<RkgCurve>(
        "circle",
        [](const RkgAxis2Placement& frame) {
            RkgCountedPtr<RkgCurve> made;
            EXPECT_EQ(MakeCircle(frame, 2.5, made), 0);
            return made;
        },
        CircleForm(2.5), degrees, CheckCurve);
    CheckAfterEachChange<RkgCurve>(
        "ellipse",
        [](const RkgAxis2Placement& frame) {
            RkgCountedPtr<RkgCurve> made;
            EXPECT_EQ(MakeEllipse(frame, 3.0, 1.25, made), 0);
            return made;
        },
        CurveForm([](double s, std::uint32_t k) { return Point3(3.0 * CosTurn(s, k), 1.25 * SinTurn(s, k), 0.0); }),
        degrees, CheckCurve);

    // Shared by three kinds with different meanings for the second number: an angle in degrees on
    // the sphere and torus, a height on the cylinder. On the sphere -100 and 200 lie beyond the
    // poles, so clamping and extending give different points.
    const std::vector<Point2> angles = {Point2(47.5, 30.0), Point2(400.0, -100.0), Point2(-20.0, 200.0)};
    CheckAfterEachChange<RkgSurface>(
        "plane",
        [](const RkgAxis2Placement& frame) {
            RkgCountedPtr<RkgSurface> made;
            EXPECT_EQ(MakePlane(frame, made), 0);
            return made;
        },
        SurfaceForm([](const Point2& s, std::uint32_t i, std::uint32_t j) {
            if (i + j == 0) {
                return Point3(s.x, s.y, 0.0);
            }
            return Point3(i == 1 && j == 0 ? 1.0 : 0.0, i == 0 && j == 1 ? 1.0 : 0.0, 0.0);
        }),
        std::vector<Point2>{Point2(-3.0, 2.0), Point2(1.5, -0.5)}, CheckSurface);
    CheckAfterEachChange<RkgSurface>(
        "cylinder",
        [](const RkgAxis2Placement& frame) {
            RkgCountedPtr<RkgSurface> made;
            EXPECT_EQ(MakeCylinder(frame, 2.0, made), 0);
            return made;
        },
        Revolved([](double, std::uint32_t j) { return j == 0 ? 2.0 : 0.0; },
                 [](double v, std::uint32_t j) { return j == 0 ? v : (j == 1 ? 1.0 : 0.0); }),
        angles, CheckSurface);
    CheckAfterEachChange<RkgSurface>(
        "sphere",
        [](const RkgAxis2Placement& frame) {
            RkgCountedPtr<RkgSurface> made;
            EXPECT_EQ(MakeSphere(frame, 3.0, made), 0);
            return made;
        },
        Revolved([](double v, std::uint32_t j) { return 3.0 * CosTurn(v, j); },
                 [](double v, std::uint32_t j) { return 3.0 * SinTurn(v, j); }),
        angles, CheckSurface);
    CheckAfterEachChange<RkgSurface>(
        "torus",
        [](const RkgAxis2Placement& frame) {
            RkgCountedPtr<RkgSurface> made;
            EXPECT_EQ(MakeTorus(frame, 5.0, 1.5, made), 0);
            return made;
        },
        Revolved([](double v, std::uint32_t j) { return (j == 0 ? 5.0 : 0.0) + 1.5 * CosTurn(v, j); },
                 [](double v, std::uint32_t j) { return 1.5 * SinTurn(v, j); }),
        angles, CheckSurface);
}

// NaN and infinities in either parameter are refused by every placed kind,
// clamped or extended: clamping must not turn an infinity into an end.
TEST(RkgPlacedEvaluation, NonFiniteParametersAreRefusedByEveryKind) {
    const RkgAxis2Placement tilted = TiltedFrame();
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    RkgCountedPtr<RkgCurve> curves[3];
    ASSERT_EQ(MakeLineSegment(Point3(1, 2, 3), Point3(2, 0, 1), 3, curves[0]), 0);
    ASSERT_EQ(MakeCircle(tilted, 2.0, curves[1]), 0);
    ASSERT_EQ(MakeEllipse(tilted, 2.0, 1.0, curves[2]), 0);
    RkgCountedPtr<RkgSurface> surfaces[4];
    ASSERT_EQ(MakePlane(tilted, surfaces[0]), 0);
    ASSERT_EQ(MakeCylinder(tilted, 2.0, surfaces[1]), 0);
    ASSERT_EQ(MakeSphere(tilted, 2.0, surfaces[2]), 0);
    ASSERT_EQ(MakeTorus(tilted, 3.0, 1.0, surfaces[3]), 0);
    for (const double value : bad) {
        for (std::uint8_t extend : {0, 1}) {
            for (std::uint32_t order = 0; order <= 2; ++order) {
                for (const RkgCountedPtr<RkgCurve>& curve : curves) {
                    Point3 out[3];
                    EXPECT_EQ(curve->Evaluate(value, order, nullptr, extend, out), RkgStatusBadArgument)
                        << curve->GetType() << " at " << value << " extend " << int(extend) << " order " << order;
                }
                for (const RkgCountedPtr<RkgSurface>& surface : surfaces) {
                    // Each parameter is bad alone and then both together, so a test of just one of
                    // them, or of their combination, would be found out.
                    for (const Point2 uv : {Point2(value, 0.5), Point2(0.5, value), Point2(value, value)}) {
                        Point3 grid[9];
                        EXPECT_EQ(surface->Evaluate(uv, order, nullptr, extend, grid), RkgStatusBadArgument)
                            << surface->GetType() << " at (" << uv.x << ", " << uv.y << ") extend " << int(extend)
                            << " order " << order;
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// B-splines

// The d-th derivative of the basis function N(i, p) at t by the recursion.
double Basis(const std::vector<double>& U, int i, int p, double t, int d) {
    // The widths of the supports of the two lower-degree functions. Repeated knots make them zero,
    // and the terms divided by them then count as 0, which is the recursion's usual convention;
    // without the guards below a clamped knot vector would divide by zero at its ends.
    const double a = U[i + p] - U[i];
    const double b = U[i + p + 1] - U[i + 1];
    if (d > 0) {
        if (p == 0) {
            return 0.0;
        }
        // Each step lowers both the degree and the derivative order. On the knots 0, 0, 1, 1 with
        // p = 1, function 0 has a = 0 and b = 1, so its derivative is 1 * (0 - 1) = -1, matching 1
        // - t. Once the order exceeds the degree, the recursion ends in the zero above.
        return p * ((a != 0.0 ? Basis(U, i, p - 1, t, d - 1) / a : 0.0) -
                    (b != 0.0 ? Basis(U, i + 1, p - 1, t, d - 1) / b : 0.0));
    }
    if (p == 0) {
        // Half open, so neighbouring spans never both count at a shared knot, which belongs to the
        // span on its right. At the very last knot all functions are 0, so tests using this
        // reference must stay below the end of the domain.
        return U[i] <= t && t < U[i + 1] ? 1.0 : 0.0;
    }
    return (a != 0.0 ? (t - U[i]) / a * Basis(U, i, p - 1, t, 0) : 0.0) +
           (b != 0.0 ? (U[i + p + 1] - t) / b * Basis(U, i + 1, p - 1, t, 0) : 0.0);
}

// Clamped, with interior knots of multiplicity 1 except a double one.
struct Knots {
    std::vector<double> distinct;
    std::vector<std::uint32_t> multiplicities;
    // The same knots with each repeated by its multiplicity, as Basis indexes them. Its length
    // must be points + degree + 1, while the two lists above are what the B-spline makers take.
    std::vector<double> full;
};

// For degree 3 and 8 points there are 4 interior places, one of them used by the double knot, so 3
// distinct ones. The knots are 0, 1.37, 2, 3.37, 4 with multiplicities 4, 2, 1, 1, 4, which add up
// to 12 = 8 + 3 + 1.
Knots MakeKnots(int degree, int points) {
    Knots k;
    const int interior = points - degree - 1;
    // One interior knot doubled when there is room (a span of lower continuity).
    const int doubled = interior >= 3 && degree >= 2 ? 1 : 0;
    const int distinctInterior = interior - doubled;
    for (int j = 0; j <= distinctInterior + 1; ++j) {
        // Odd knots are moved by 0.37, so neighbouring spans differ in width, 1.37 and 0.63 by
        // turns. On equal spans a wrong knot difference could still give the right answer.
        const double value = j + 0.37 * (j % 2);
        // Multiplicity degree + 1 at both ends clamps the spline to its end points. The double
        // knot is the first interior one, 1.37, and is left out at degree 1, where it would let
        // the curve break apart.
        const std::uint32_t m = j == 0 || j == distinctInterior + 1 ? degree + 1 : (j == 1 && doubled != 0 ? 2 : 1);
        k.distinct.push_back(value);
        k.multiplicities.push_back(m);
        for (std::uint32_t r = 0; r < m; ++r) {
            k.full.push_back(value);
        }
    }
    return k;
}

// A wavy net of (pu + 4) x (pv + extraV) points over MakeKnots' knots, its
// weights 1 or varying; `surface` stays null when it cannot be made.
struct TestNet {
    int nu = 0;
    int nv = 0;
    // Stored row by row with v running fastest, so point (i, j) is at i * nv + j; the weights use
    // the same order. The sums in the surface test depend on it.
    std::vector<Point3> points;
    std::vector<double> weights;
    Knots ku;
    Knots kv;
    RkgCountedPtr<RkgSurface> surface;
};

TestNet MakeTestNet(int pu, int pv, int extraV, bool rational) {
    TestNet net;
    net.nu = pu + 4;
    net.nv = pv + extraV;
    for (int i = 0; i < net.nu; ++i) {
        for (int j = 0; j < net.nv; ++j) {
            net.points.push_back(Point3(i + 0.1 * j, j, std::sin(0.9 * i) * std::cos(0.6 * j)));
            // The varying weights stay between 0.75 and 1.25, so the denominator is positive
            // everywhere. A plain net gets weights of 1 here as well, and the reference can then
            // use one formula for both.
            net.weights.push_back(rational ? 1.0 + 0.25 * std::cos(1.7 * i + 0.9 * j) : 1.0);
        }
    }
    net.ku = MakeKnots(pu, net.nu);
    net.kv = MakeKnots(pv, net.nv);
    auto array = [](const auto& v) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        return RkgArray<T>(static_cast<std::uint32_t>(v.size()), v.data());
    };
    // Needs a name because its address is passed below; the other arrays can be temporaries, which
    // live until the call has returned.
    const RkgArray<double> wa = array(net.weights);
    if (MakeBSplineSurface(array(net.points), rational ? &wa : nullptr, array(net.ku.distinct), array(net.kv.distinct),
                           array(net.ku.multiplicities), array(net.kv.multiplicities), pu, pv, 0, 0,
                           net.surface) != 0) {
        // Failure is reported by the null pointer and not by an assertion, as this function
        // returns a value. Tests must check it before they use the net.
        net.surface = nullptr;
    }
    return net;
}

// Homogeneous sums A(d) and w(d) of the d-th derivatives at t.
void CurveSums(const std::vector<Point3>& P, const std::vector<double>& W, const std::vector<double>& U, int p,
               double t, int d, Point3& a, double& w) {
    // Both results are reset first, so the caller may pass uninitialized storage. With all weights
    // 1, w is 1 for d = 0 and 0 for the derivatives, up to rounding, and the quotient rule in the
    // caller reduces to the plain sum.
    a = Point3();
    w = 0.0;
    for (int i = 0; i < static_cast<int>(P.size()); ++i) {
        const double n = Basis(U, i, p, t, d) * W[i];
        a = Vector3Add(a, Vector3Scale(P[i], n));
        w += n;
    }
}

TEST(RkgBSplineEvaluation, CurvesMatchTheRecursiveBasisAtEveryDegree) {
    for (int degree = 1; degree <= 5; ++degree) {
        for (bool rational : {false, true}) {
            const int count = degree + 5;
            std::vector<Point3> points;
            std::vector<double> weights;
            for (int i = 0; i < count; ++i) {
                points.push_back(Point3(i, std::sin(1.3 * i), std::cos(0.7 * i) + 0.1 * i * i));
                weights.push_back(rational ? 1.0 + 0.3 * std::sin(2.0 * i) : 1.0);
            }
            const Knots k = MakeKnots(degree, count);
            RkgArray<Point3> pa(static_cast<std::uint32_t>(points.size()), points.data());
            RkgArray<double> wa(static_cast<std::uint32_t>(weights.size()), weights.data());
            RkgArray<double> ka(static_cast<std::uint32_t>(k.distinct.size()), k.distinct.data());
            RkgArray<std::uint32_t> ma(static_cast<std::uint32_t>(k.multiplicities.size()), k.multiplicities.data());
            RkgCountedPtr<RkgCurve> curve;
            ASSERT_EQ(MakeBSplineCurve(pa, rational ? &wa : nullptr, ka, ma, degree, 3, 0, curve), 0);
            const double end = k.distinct.back();
            // No sample falls on a knot or on the end, where the half-open basis would matter.
            // From degree 2 up the end is 4, so 0.5001 gives t = 2.0004, just past the knot at 2.
            for (double f : {0.013, 0.29, 0.5001, 0.77, 0.991}) {
                const double t = f * end;
                Point3 out[3];
                ASSERT_EQ(curve->Evaluate(t, 2, nullptr, 0, out), 0);
                Point3 a[3];
                double w[3];
                for (int d = 0; d < 3; ++d) {
                    CurveSums(points, weights, k.full, degree, t, d, a[d], w[d]);
                }
                // The quotient rule for C = A / w, solved in order: C' = (A' - w' C) / w and C'' =
                // (A'' - 2 w' C' - w'' C) / w. Each line uses the results above it.
                const Point3 c0 = Vector3Scale(a[0], 1.0 / w[0]);
                const Point3 c1 = Vector3Scale(Vector3Difference(a[1], Vector3Scale(c0, w[1])), 1.0 / w[0]);
                const Point3 c2 = Vector3Scale(
                    Vector3Difference(Vector3Difference(a[2], Vector3Scale(c1, 2.0 * w[1])), Vector3Scale(c0, w[2])),
                    1.0 / w[0]);
                const std::string at = "degree " + std::to_string(degree) + (rational ? " rational" : "") + " at " +
                                       std::to_string(t);
                EXPECT_TRUE(Same(out[0], c0)) << at;
                // The factor serves here as extra room rather than as a map's coefficient.
                // Derivatives are differences of larger terms and lose digits, so the first is
                // allowed a relative 1e-13 and the second 1e-12.
                EXPECT_TRUE(Same(out[1], c1, 10.0)) << at;
                EXPECT_TRUE(Same(out[2], c2, 100.0)) << at;
            }
        }
    }
}

TEST(RkgBSplineEvaluation, SurfacesMatchTheRecursiveBasisAtEveryDegreePair) {
    // Unequal degrees appear with the larger one in either direction, so code that takes the u
    // degree or count for the v one does not pass by symmetry.
    const int pairs[][2] = {{1, 1}, {2, 3}, {3, 3}, {3, 1}, {4, 2}, {5, 3}};
    for (const auto& pair : pairs) {
        for (bool rational : {false, true}) {
            const int pu = pair[0];
            const int pv = pair[1];
            const TestNet net = MakeTestNet(pu, pv, 3, rational);
            ASSERT_FALSE(net.surface.IsNull());
            const int nu = net.nu;
            const int nv = net.nv;
            const std::vector<Point3>& points = net.points;
            const std::vector<double>& weights = net.weights;
            const Knots& ku = net.ku;
            const Knots& kv = net.kv;
            const RkgCountedPtr<RkgSurface>& surface = net.surface;
            for (const Point2 f : {Point2(0.11, 0.83), Point2(0.5003, 0.27), Point2(0.93, 0.61)}) {
                const Point2 uv(f.x * ku.distinct.back(), f.y * kv.distinct.back());
                Point3 grid[9];
                ASSERT_EQ(surface->Evaluate(uv, 2, nullptr, 0, grid), 0);
                // Homogeneous sums of every (i, j) derivative, then the
                // quotient rule entry by entry.
                Point3 a[3][3];
                double w[3][3];
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) {
                        a[i][j] = Point3();
                        w[i][j] = 0.0;
                        for (int r = 0; r < nu; ++r) {
                            const double bu = Basis(ku.full, r, pu, uv.x, i);
                            for (int c = 0; c < nv; ++c) {
                                // The weight is folded into the basis product once, and the same n
                                // then builds both the numerator and the denominator. bu is fixed
                                // for a whole row of the net, hence its place outside this loop.
                                const double n = bu * Basis(kv.full, c, pv, uv.y, j) * weights[r * nv + c];
                                a[i][j] = Vector3Add(a[i][j], Vector3Scale(points[r * nv + c], n));
                                w[i][j] += n;
                            }
                        }
                    }
                }
                const double binomial[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
                Point3 s[3][3];
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) {
                        Point3 v = a[i][j];
                        for (int k = 0; k <= i; ++k) {
                            for (int l = 0; l <= j; ++l) {
                                if (k + l > 0) {
                                    // Leibniz's rule for A = w S, solved for S(i, j): take away
                                    // the terms in which w is differentiated at least once. For
                                    // (1, 1) these are w(0,1) S(1,0), w(1,0) S(0,1) and w(1,1)
                                    // S(0,0). The loops run upwards, so each entry of s needed
                                    // here is already there.
                                    v = Vector3Difference(
                                        v, Vector3Scale(s[i - k][j - l], binomial[i][k] * binomial[j][l] * w[k][l]));
                                }
                            }
                        }
                        s[i][j] = Vector3Scale(v, 1.0 / w[0][0]);
                        const std::string at = "degrees " + std::to_string(pu) + ", " + std::to_string(pv) +
                                               (rational ? " rational" : "") + " entry (" + std::to_string(i) + ", " +
                                               std::to_string(j) + ")";
                        EXPECT_TRUE(Same(grid[i * 3 + j], s[i][j], std::pow(10.0, i + j))) << at;
                    }
                }
            }
        }
    }
}


// A derivative's bits do not depend on the order asked: callers that need
// only the first derivatives (a normal) ask for order 1 and must get the
// bits an order-2 call gives, and the bicubic net's own paths for orders 0
// to 2 must agree with the general one of order 3. Plain, rational and
// swapped nets, inside spans, on inner knots and at the domain's corners.
TEST(RkgBSplineEvaluation, LowerOrdersGiveTheHigherOrdersBits) {
    const int pairs[][2] = {{3, 3}, {2, 3}, {3, 1}};
    for (const auto& pair : pairs) {
        for (bool rational : {false, true}) {
            for (bool swap : {false, true}) {
                const int pu = pair[0];
                const int pv = pair[1];
                TestNet net = MakeTestNet(pu, pv, 3, rational);
                ASSERT_FALSE(net.surface.IsNull());
                const Knots& ku = net.ku;
                const Knots& kv = net.kv;
                RkgCountedPtr<RkgSurface>& surface = net.surface;
                if (swap) {
                    ASSERT_EQ(surface->SwapUV(), 0);
                }
                const Box2 d = surface->GetDomain();
                // The two knot samples stay on inner knots after a swap because both directions
                // have 1.37 as their first inner knot. If MakeKnots ever gave the directions
                // different values, the swapped case would need its samples exchanged.
                const Point2 at[] = {Point2(0.11 * d.max.x, 0.83 * d.max.y), Point2(ku.distinct[1], 0.27 * d.max.y),
                                     Point2(0.61 * d.max.x, kv.distinct[1]), d.min, d.max};
                for (const Point2& uv : at) {
                    Point3 full[16];
                    ASSERT_EQ(surface->Evaluate(uv, 3, nullptr, 0, full), 0);
                    for (std::uint32_t order = 0; order <= 2; ++order) {
                        Point3 grid[9];
                        ASSERT_EQ(surface->Evaluate(uv, order, nullptr, 0, grid), 0);
                        const std::uint32_t n = order + 1;
                        for (std::uint32_t k = 0; k < n; ++k) {
                            for (std::uint32_t l = 0; l < n; ++l) {
                                // Compares bytes, so even 0 and -0 count as different. The two
                                // grids have different row lengths: entry (1, 1) is at index 3 in
                                // an order-1 grid and at index 5 in the order-3 grid.
                                EXPECT_EQ(std::memcmp(&grid[k * n + l], &full[k * 4 + l], sizeof(Point3)), 0)
                                    << "degrees " << pu << ", " << pv << (rational ? " rational" : "")
                                    << (swap ? " swapped" : "") << " at (" << uv.x << ", " << uv.y << ") order "
                                    << order << " entry (" << k << ", " << l << ")";
                            }
                        }
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Evaluators that keep a span's polynomial

// Parameters over [lo - w/5, hi + w/5]: every distinct knot, then a walk up,
// the same walk down, and a scattered order, so that the kept span is both
// reused and left in each direction.
std::vector<double> Walk(const std::vector<double>& distinct) {
    const double lo = distinct.front();
    const double hi = distinct.back();
    const double w = hi - lo;
    std::vector<double> up;
    for (int k = 0; k <= 60; ++k) {
        // 61 even steps from a fifth of the width below the domain to a fifth above it, so a walk
        // also crosses both ends, where the answer depends on clamping or extending.
        up.push_back(lo - 0.2 * w + 1.4 * w * k / 60.0);
    }
    std::vector<double> out(distinct);
    out.insert(out.end(), up.begin(), up.end());
    out.insert(out.end(), up.rbegin(), up.rend());
    for (std::size_t k = 0; k < up.size(); ++k) {
        // 37 and 61 have no common factor, so the stride visits each sample once while moving far
        // between calls. The knots put in between make the evaluator leave its span and come back.
        out.push_back(up[(k * 37) % up.size()]);
        out.push_back(distinct[(k * 5) % distinct.size()]);
    }
    return out;
}

// The evaluator's answer against the object's own, derivative by derivative:
// the same status, and values within rounding of the polynomial's terms.
::testing::AssertionResult SameAnswer(std::int32_t status, std::int32_t expectedStatus, const Point3* actual,
                                      const Point3* expected, std::uint32_t count, double size) {
    // The status is compared first, and points are compared only when both calls succeeded,
    // because a refused call need not have filled its output.
    if (status != expectedStatus) {
        return ::testing::AssertionFailure() << "status " << status << " against " << expectedStatus;
    }
    for (std::uint32_t k = 0; status == RkgStatusSuccess && k < count; ++k) {
        ::testing::AssertionResult near = Near(actual[k], expected[k], 1e-13 * size * std::pow(8.0, k));
        if (!near) {
            return near << " at entry " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(RkgBSplineEvaluators, CurvesAnswerAsTheCurveAlongAnyWalk) {
    for (int degree = 1; degree <= 5; ++degree) {
        const int count = degree + 5;
        std::vector<Point3> points;
        for (int i = 0; i < count; ++i) {
            points.push_back(Point3(i, std::sin(1.3 * i), std::cos(0.7 * i) + 0.1 * i * i));
        }
        const Knots k = MakeKnots(degree, count);
        RkgArray<Point3> pa(static_cast<std::uint32_t>(points.size()), points.data());
        RkgArray<double> ka(static_cast<std::uint32_t>(k.distinct.size()), k.distinct.data());
        RkgArray<std::uint32_t> ma(static_cast<std::uint32_t>(k.multiplicities.size()), k.multiplicities.data());
        RkgCountedPtr<RkgCurve> curve;
        ASSERT_EQ(MakeBSplineCurve(pa, nullptr, ka, ma, degree, 3, 0, curve), 0);
        // One evaluator serves the whole walk, as its kept span is the state under test; a new one
        // per call would never reuse anything. It is declared after the curve and is therefore
        // destroyed before it.
        RkgBSplineCurveEvaluator evaluator(*curve);
        for (double t : Walk(k.distinct)) {
            for (std::uint8_t extend : {0, 1}) {
                // The side matters at a knot where the curve is less smooth. With degree 2 and a
                // double knot the first derivative may jump, and the two sides give different
                // answers. Walk lists the knots exactly so that such parameters do occur.
                for (std::uint8_t side : {0, 1}) {
                    // Goes up to order 3 at all degrees, so at degrees 1 and 2 it also asks for
                    // derivatives above the degree. They must match the curve's own answer like
                    // the others.
                    for (std::uint32_t order = 0; order <= 3; ++order) {
                        Point3 expected[4];
                        Point3 actual[4];
                        const std::int32_t status = curve->Evaluate(t, order, nullptr, extend, expected, side);
                        EXPECT_TRUE(SameAnswer(evaluator.Evaluate(t, order, extend, actual, side), status, actual,
                                               expected, order + 1, 1.0 + count))
                            << "degree " << degree << " t " << t << " extend " << int(extend) << " side "
                            << int(side) << " order " << order;
                    }
                }
            }
        }
    }
}

TEST(RkgBSplineEvaluators, SurfacesAnswerAsTheSurfaceAlongAnyWalk) {
    const int pairs[][2] = {{1, 1}, {2, 3}, {3, 3}, {5, 2}};
    for (const auto& pair : pairs) {
        const int pu = pair[0];
        const int pv = pair[1];
        const TestNet net = MakeTestNet(pu, pv, 4, false);
        ASSERT_FALSE(net.surface.IsNull());
        const int nu = net.nu;
        const int nv = net.nv;
        const Knots& ku = net.ku;
        const Knots& kv = net.kv;
        const RkgCountedPtr<RkgSurface>& surface = net.surface;
        RkgBSplineSurfaceEvaluator evaluator(*surface);
        const std::vector<double> us = Walk(ku.distinct);
        const std::vector<double> vs = Walk(kv.distinct);
        // Rows of constant v as a tessellator walks them, with every u.
        for (std::size_t r = 0; r < vs.size(); r += 3) {
            for (std::size_t c = 0; c < us.size(); ++c) {
                const Point2 uv(us[c], vs[r]);
                // Extending, order and sides are varied together with the position instead of
                // being crossed in full. This keeps the number of calls down and makes successive
                // calls on one kept span differ in what they ask for.
                const std::uint8_t extend = (r + c) % 3 == 0 ? 1 : 0;
                for (std::uint8_t sides = 0; sides < 4; ++sides) {
                    // The low bit is the u side and the high bit the v side, so the four values
                    // cover each pairing once: 2, for example, means side 0 in u and side 1 in v.
                    const std::uint8_t uSide = sides & 1;
                    const std::uint8_t vSide = sides >> 1;
                    const std::uint32_t order = static_cast<std::uint32_t>((r + c + sides) % 4);
                    const std::uint32_t n = order + 1;
                    Point3 expected[16];
                    Point3 actual[16];
                    const std::int32_t status = surface->Evaluate(uv, order, nullptr, extend, expected, uSide, vSide);
                    EXPECT_TRUE(SameAnswer(evaluator.Evaluate(uv, order, extend, actual, uSide, vSide), status,
                                           actual, expected, n * n, 1.0 + nu + nv))
                        << "degrees " << pu << ", " << pv << " at (" << uv.x << ", " << uv.y << ") extend "
                        << int(extend) << " sides " << int(uSide) << int(vSide) << " order " << order;
                }
            }
        }
    }
}

// Objects the polynomial does not stand for are evaluated by the object, so
// every answer is its own, bad arguments included.
// (Rational B-splines keep their spans too: RkgSpanEvaluatorTest.)
TEST(RkgBSplineEvaluators, OtherObjectsAnswerThemselves) {
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(TiltedFrame(), 2.0, circle), 0);
    for (const RkgCurve* curve : {circle.GetPointer()}) {
        RkgBSplineCurveEvaluator evaluator(*curve);
        for (double t : {-1.0, 0.25, 0.5, 90.0, 400.0, std::nan("")}) {
            Point3 expected[3];
            Point3 actual[3];
            const std::int32_t status = curve->Evaluate(t, 2, nullptr, 0, expected);
            ASSERT_EQ(evaluator.Evaluate(t, 2, 0, actual), status) << t;
            for (int k = 0; k < 3 && status == RkgStatusSuccess; ++k) {
                // The distance must be exactly 0, not small: the evaluator is expected to pass the
                // call on to the circle, and the same computation gives the same numbers.
                EXPECT_EQ(Point3Distance(actual[k], expected[k]), 0.0) << t;
            }
        }
    }
    RkgCountedPtr<RkgCurve> plain =
        rkgtest::BSpline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 1)}, {}, {0.0, 1.0}, {3, 3}, 2);
    RkgBSplineCurveEvaluator evaluator(*plain);
    Point3 out[1];
    // This curve is a plain B-spline, so the evaluator has to refuse bad arguments on its own
    // account. A NaN belongs to no span, and a missing output is refused even at a valid
    // parameter.
    EXPECT_EQ(evaluator.Evaluate(std::nan(""), 0, 0, out), RkgStatusBadArgument);
    EXPECT_EQ(evaluator.Evaluate(0.5, 0, 0, nullptr), RkgStatusBadArgument);
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(TiltedFrame(), 2.0, sphere), 0);
    RkgBSplineSurfaceEvaluator onSphere(*sphere);
    Point3 expected[9];
    Point3 actual[9];
    ASSERT_EQ(onSphere.Evaluate(Point2(30.0, 20.0), 2, 0, actual), sphere->Evaluate(Point2(30.0, 20.0), 2, nullptr, 0, expected));
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(Point3Distance(actual[k], expected[k]), 0.0);
    }
    EXPECT_EQ(onSphere.Evaluate(Point2(std::nan(""), 0.0), 0, 0, actual), RkgStatusBadArgument);
}

// ---------------------------------------------------------------------------
// The caller-owned surface evaluator

// Both answers for one call, the grids first filled alike so that an entry
// written by one side only shows too.
::testing::AssertionResult SameAsTheSurface(RkgSurfaceEvaluator& evaluator, const RkgSurface& surface,
                                            const Point2& uv, std::uint32_t order, std::uint8_t extend) {
    constexpr int kEntries = 16;
    Point3 expected[kEntries];
    Point3 actual[kEntries];
    for (int k = 0; k < kEntries; ++k) {
        // An order-n call fills (n + 1) squared entries and the rest must keep this value. At
        // order 1, entries 4 to 15 still have to read 7, -7, 7 on both sides, so a write past the
        // grid is noticed.
        expected[k] = actual[k] = Point3(7.0, -7.0, 7.0);
    }
    const std::int32_t want = surface.Evaluate(uv, order, nullptr, extend, expected);
    const std::int32_t got = evaluator.Evaluate(uv, order, extend, actual);
    if (got != want) {
        return ::testing::AssertionFailure() << "status " << got << " against " << want;
    }
    for (int k = 0; k < kEntries; ++k) {
        // Exact comparison by value: 0 and -0 pass as equal, while a NaN fails even against
        // another NaN. All 16 entries are compared after a refused call too, so both sides must
        // leave the same grid behind when they refuse.
        if (actual[k].x != expected[k].x || actual[k].y != expected[k].y || actual[k].z != expected[k].z) {
            return ::testing::AssertionFailure()
                   << "entry " << k << " (" << actual[k].x << ", " << actual[k].y << ", " << actual[k].z
                   << ") against (" << expected[k].x << ", " << expected[k].y << ", " << expected[k].z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Every row of the placed table (frames, transforms, stretched, reversed and
// swapped maps): the same values as the surface inside the domain, on its
// bounds, just past them and far beyond (clamped or extended), orders 0 to 3,
// and the same refusals of non-numbers and a missing grid.
TEST(RkgSurfaceEvaluators, PlacedKindsAnswerAsTheSurfaceEverywhere) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const SurfaceCase& c : SurfaceCases()) {
        RkgSurfaceEvaluator evaluator(*c.object);
        const Box2 d = c.object->GetDomain();
        const Point2 mid((d.min.x + d.max.x) / 2.0, (d.min.y + d.max.y) / 2.0);
        std::vector<Point2> at = c.at;
        // nextafter gives the closest doubles outside and inside a bound, where a comparison with
        // the wrong strictness would show. The point three widths past the end tests extension
        // over several periods on the angular kinds.
        for (const Point2& p : {d.min, d.max, Point2(d.min.x, d.max.y), Point2(std::nextafter(d.min.x, -inf), mid.y),
                                Point2(mid.x, std::nextafter(d.max.y, inf)), Point2(std::nextafter(d.min.x, inf), mid.y),
                                Point2(d.max.x + 3.0 * (d.max.x - d.min.x), mid.y), Point2(std::nan(""), mid.y),
                                Point2(mid.x, inf), Point2(-inf, mid.y)}) {
            at.push_back(p);
        }
        for (const Point2& uv : at) {
            for (std::uint8_t extend : {0, 1}) {
                for (std::uint32_t order = 0; order <= 3; ++order) {
                    EXPECT_TRUE(SameAsTheSurface(evaluator, *c.object, uv, order, extend))
                        << c.name << " at (" << uv.x << ", " << uv.y << ") order " << order << " extend "
                        << int(extend);
                }
            }
        }
        // With no grid there is nothing to compare, so the status alone is checked, against
        // whatever the surface itself answers.
        EXPECT_EQ(evaluator.Evaluate(mid, 1, 0, nullptr), c.object->Evaluate(mid, 1, nullptr, 0, nullptr)) << c.name;
    }
}

// The closed forms serve the kinds' own classes only; B-spline nets go
// through their span cache, other kinds through themselves.
TEST(RkgSurfaceEvaluators, OtherSurfacesAnswerThroughWhatEvaluatesThem) {
    const RkgAxis2Placement tilted = TiltedFrame();
    const OwnSurfaceForm<RkgPlane> plane(tilted);
    const OwnSurfaceForm<RkgCylinder> cylinder(tilted, 2.0);
    const OwnSurfaceForm<RkgSphere> sphere(tilted, 2.0);
    const OwnSurfaceForm<RkgTorus> torus(tilted, 3.0, 1.0);
    for (const RkgSurface* surface : std::initializer_list<const RkgSurface*>{&plane, &cylinder, &sphere, &torus}) {
        RkgSurfaceEvaluator evaluator(*surface);
        Point3 grid[9];
        EXPECT_EQ(evaluator.Evaluate(Point2(10.0, 0.5), 1, 0, grid), kOwnFormStatus) << surface->GetType();
    }

    RkgCountedPtr<RkgSurface> ball;
    ASSERT_EQ(MakeSphere(tilted, 2.0, ball), 0);
    RkgCountedPtr<RkgSurface> offset;
    ASSERT_EQ(MakeOffsetSurface(ball.GetPointer(), 0.5, offset), 0);
    RkgSurfaceEvaluator onOffset(*offset);
    // The second point lies outside the ball's range in both directions and the third is not a
    // number, so clamping and refusal are compared along with an ordinary point.
    for (const Point2& uv : {Point2(30.0, 20.0), Point2(400.0, -95.0), Point2(std::nan(""), 0.0)}) {
        for (std::uint32_t order = 0; order <= 2; ++order) {
            EXPECT_TRUE(SameAsTheSurface(onOffset, *offset, uv, order, 0)) << uv.x << " " << order;
        }
    }

    std::vector<Point3> points;
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 6; ++j) {
            points.push_back(Point3(i + 0.1 * j, j, std::sin(0.9 * i) * std::cos(0.6 * j)));
        }
    }
    // 7 points at degree 3 and 6 at degree 2 leave 3 interior places each, enough for MakeKnots to
    // double a knot. Both directions thus have a place where the two sides can differ.
    const Knots ku = MakeKnots(3, 7);
    const Knots kv = MakeKnots(2, 6);
    auto array = [](const auto& v) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        return RkgArray<T>(static_cast<std::uint32_t>(v.size()), v.data());
    };
    RkgCountedPtr<RkgSurface> net;
    ASSERT_EQ(MakeBSplineSurface(array(points), nullptr, array(ku.distinct), array(kv.distinct),
                                 array(ku.multiplicities), array(kv.multiplicities), 3, 2, 0, 0, net),
              0);
    RkgSurfaceEvaluator onNet(*net);
    // Compared with a second span evaluator and not with the surface. Both get the same calls in
    // the same order and so hold the same spans, which is what lets the test below ask for a
    // distance of exactly 0.
    RkgBSplineSurfaceEvaluator spans(*net);
    const std::vector<double> us = Walk(ku.distinct);
    const std::vector<double> vs = Walk(kv.distinct);
    for (std::size_t k = 0; k < us.size(); ++k) {
        // The two walks are taken in step rather than crossed, so u and v move and change span
        // together, and one pass through the lists is enough.
        const Point2 uv(us[k], vs[k % vs.size()]);
        for (std::uint8_t side = 0; side < 2; ++side) {
            Point3 expected[9];
            Point3 actual[9];
            const std::int32_t want = spans.Evaluate(uv, 2, 1, expected, side, side);
            ASSERT_EQ(onNet.Evaluate(uv, 2, 1, actual, side, side), want) << uv.x << " " << uv.y;
            for (int e = 0; e < 9 && want == RkgStatusSuccess; ++e) {
                EXPECT_EQ(Point3Distance(actual[e], expected[e]), 0.0) << uv.x << " " << uv.y << " entry " << e;
            }
        }
    }
}

}  // namespace
