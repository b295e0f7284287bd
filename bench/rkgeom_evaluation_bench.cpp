// Evaluation speed of the analytic kinds and the B-splines against
// OpenCASCADE's Geom_* classes on the same objects and the same 10^6
// parameters (point, D1, D2), B-splines at sorted parameters through our
// span-keeping evaluators against GeomAdaptor's cached spans, and the B-spline curve's length against
// GCPnts_AbscissaPoint. After the runs a table gives each pair's rates and
// the ratio ours / OpenCASCADE (above 1: ours is faster). Projection: 10^4
// points near the rotated torus and far over the bicubic patch, ours against
// GeomAPI_ProjectPointOnSurf initialised once on the surface. Each case checks
// once that both answer the same points; "deviation" is the largest distance
// seen. The "allocations" counter reports operator new calls in timed loops.
// The Trig rows time the inline sine/cosine pair against glibc's sincos
// (outside the ratio table).
//
// Every evaluation row runs in two loop shapes, the same on both sides: "call"
// makes one evaluation per benchmark iteration, "batch" walks all 10^6
// parameters per iteration summing a coordinate of the point and of the last
// derivative, so that the cheapest kinds are not decided by the harness's
// loop. The caller-owned evaluators also run on unordered parameters against
// our own direct Evaluate ("evaluator" / "direct", ratio above 1: the
// evaluator is faster).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <math.h>
#include <memory>
#include <new>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "support/CountingNew.h"

#include <BSplCLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include "rkgeom/core/RkgSinCos.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBSplineSurfaceEvaluator.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/RkgSurfaceEvaluator.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

// Radians per degree. Our angular parameters are degrees and OpenCASCADE's are radians, so this
// factor ends up in the scale of the angular cases.
constexpr double kDegree = std::numbers::pi / 180.0;
// SurfaceParameters fills its sorted grid as 1000 x 1000, so this count and the grid's side have
// to change together.
constexpr std::size_t kParameters = 1000000;

Point3 FromGp(const gp_Pnt& p) { return Point3(p.X(), p.Y(), p.Z()); }
Point3 FromGp(const gp_Vec& v) { return Point3(v.X(), v.Y(), v.Z()); }

// The world frame and a rotated, moved one, built the same way on both sides.
struct Frame {
    Point3 origin;
    // z and x must be unit vectors at right angles. The third axis is not stored; it is derived as
    // z cross x wherever it is needed.
    Point3 z;
    Point3 x;
};

Frame WorldFrame() { return Frame{Point3(0, 0, 0), Point3(0, 0, 1), Point3(1, 0, 0)}; }

// The vectors are perpendicular by construction: (1,2,2) . (2,-1,0) = 2 - 2 + 0 = 0. After
// normalising they form a frame in which no axis lines up with the world's z axis, so shortcuts
// for the world frame cannot apply.
Frame RotatedFrame() {
    Point3 z(1, 2, 2);
    Vector3Normalize(z);
    Point3 x(2, -1, 0);
    Vector3Normalize(x);
    return Frame{Point3(1, -2, 3), z, x};
}

RkgAxis2Placement Ours(const Frame& f) {
    RkgAxis2Placement placement;
    // Initialize takes the x and y axes here, so y is computed first. For the world frame, (0,0,1)
    // x (1,0,0) gives (0,1,0), a right-handed frame.
    placement.Initialize(f.origin, f.x, Vector3Cross(f.z, f.x), 0);
    return placement;
}

// gp_Ax3 takes the main direction and the x direction and derives y itself as their right-handed
// product, the same y that Ours passes explicitly.
gp_Ax3 Theirs(const Frame& f) {
    return gp_Ax3(gp_Pnt(f.origin.x, f.origin.y, f.origin.z), gp_Dir(f.z.x, f.z.y, f.z.z),
                  gp_Dir(f.x.x, f.x.y, f.x.z));
}

// Ours and OpenCASCADE's parameters for one case: ours[i] maps to theirs[i]
// by theirs = ours * scale (degrees against radians), per direction.
struct CurveCase {
    RkgCountedPtr<RkgCurve> ours;
    Handle(Geom_Curve) theirs;
    // The bounds are in our parameters; multiply by the scale to get OpenCASCADE's.
    double lo = 0.0;
    double hi = 1.0;
    double scale = 1.0;
};

struct SurfaceCase {
    RkgCountedPtr<RkgSurface> ours;
    Handle(Geom_Surface) theirs;
    Box2 box;
    // One factor per direction, because a cylinder has an angle in u but a length in v.
    Point2 scale = Point2(1.0, 1.0);
};

// Fills our curve through the reference and returns OpenCASCADE's, both from the same poles in one
// loop so that they cannot drift apart. OpenCASCADE's arrays start at 1, hence the i + 1 and k + 1
// below.
Handle(Geom_BSplineCurve) TheirCubic(RkgCountedPtr<RkgCurve>& ours) {
    // 100 poles on a wavy space curve, uniform interior knots.
    constexpr int kPoles = 100;
    RkgArray<Point3> points;
    TColgp_Array1OfPnt poles(1, kPoles);
    for (int i = 0; i < kPoles; ++i) {
        const Point3 p(i, 3.0 * std::sin(0.4 * i), 2.0 * std::cos(0.3 * i));
        points.Append(p);
        poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
    }
    // 100 poles of degree 3 need 98 distinct knots. The flat count confirms it: 4 + 96 + 4 = 104 =
    // 100 + 3 + 1. The domain is then 0 to 97, which MakeCurveCase and CurveLength repeat as a
    // plain number.
    constexpr int kKnots = kPoles - 3 + 1;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    TColStd_Array1OfReal knotArray(1, kKnots);
    TColStd_Array1OfInteger multArray(1, kKnots);
    for (int k = 0; k < kKnots; ++k) {
        const int m = k == 0 || k == kKnots - 1 ? 4 : 1;
        knots.Append(k);
        mults.Append(m);
        knotArray.SetValue(k + 1, k);
        multArray.SetValue(k + 1, m);
    }
    MakeBSplineCurve(points, nullptr, knots, mults, 3, 3, 0, ours);
    return new Geom_BSplineCurve(poles, knotArray, multArray, 3);
}

// The surface counterpart of TheirCubic. Our flat array has j running fastest and OpenCASCADE's is
// indexed by u first, so entry i * 20 + j and pole (i + 1, j + 1) are the same point.
Handle(Geom_BSplineSurface) TheirBicubic(RkgCountedPtr<RkgSurface>& ours) {
    constexpr int kPoles = 20;
    RkgArray<Point3> points;
    TColgp_Array2OfPnt poles(1, kPoles, 1, kPoles);
    for (int i = 0; i < kPoles; ++i) {
        for (int j = 0; j < kPoles; ++j) {
            const Point3 p(i, j, std::sin(0.5 * i) * std::cos(0.4 * j));
            points.Append(p);
            poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
        }
    }
    // 18 distinct knots per direction, so the domain runs from 0 to 17 both ways. The same knots
    // and multiplicities serve u and v.
    constexpr int kKnots = kPoles - 3 + 1;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    TColStd_Array1OfReal knotArray(1, kKnots);
    TColStd_Array1OfInteger multArray(1, kKnots);
    for (int k = 0; k < kKnots; ++k) {
        const int m = k == 0 || k == kKnots - 1 ? 4 : 1;
        knots.Append(k);
        mults.Append(m);
        knotArray.SetValue(k + 1, k);
        multArray.SetValue(k + 1, m);
    }
    MakeBSplineSurface(points, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, ours);
    return new Geom_BSplineSurface(poles, knotArray, knotArray, multArray, multArray, 3, 3);
}

// A full circle of radius 2.5 as a rational quadratic (9 poles, weights 1
// and sqrt(2)/2, knots 0 to 4), in the rotated frame.
Handle(Geom_BSplineCurve) TheirNurbsCircle(RkgCountedPtr<RkgCurve>& ours) {
    const Frame f = RotatedFrame();
    const Point3 y = Vector3Cross(f.z, f.x);
    // The corners and edge midpoints of a square around the unit circle, walked once round, with
    // the first point repeated as the ninth to close it. The even entries lie on the circle; the
    // odd ones are corners where tangents meet.
    const double unit[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    RkgArray<Point3> points;
    RkgArray<double> weights;
    TColgp_Array1OfPnt poles(1, 9);
    TColStd_Array1OfReal weightArray(1, 9);
    for (int i = 0; i < 9; ++i) {
        const Point3 p = Vector3Add(f.origin, Vector3Add(Vector3Scale(f.x, 2.5 * unit[i][0]),
                                                         Vector3Scale(y, 2.5 * unit[i][1])));
        // The corner weight is the cosine of 45 degrees, which makes each quarter an exact arc.
        // Halfway through the first quarter x = (0.25 + 0.3536) / (0.5 + 0.3536) = 0.7071, as on
        // the circle.
        const double w = i % 2 == 0 ? 1.0 : std::sqrt(0.5);
        points.Append(p);
        weights.Append(w);
        poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
        weightArray.SetValue(i + 1, w);
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    TColStd_Array1OfReal knotArray(1, 5);
    TColStd_Array1OfInteger multArray(1, 5);
    for (int k = 0; k < 5; ++k) {
        // Triple ends and double inner knots sum to 12 = 9 poles + degree 2 + 1 and split the
        // curve into four quadratic pieces, one per quarter.
        const int m = k == 0 || k == 4 ? 3 : 2;
        knots.Append(k);
        mults.Append(m);
        knotArray.SetValue(k + 1, k);
        multArray.SetValue(k + 1, m);
    }
    MakeBSplineCurve(points, &weights, knots, mults, 2, 3, 0, ours);
    return new Geom_BSplineCurve(poles, weightArray, knotArray, multArray, 2);
}

// Builds the same curve on both sides along with its parameter range. Kind numbers follow
// kCurveNames, and the default branch is kind 3.
CurveCase MakeCurveCase(int kind) {
    CurveCase c;
    const Frame f = RotatedFrame();
    switch (kind) {
        case 0: {
            // Our line gets this direction at its length of about 1.118, while OpenCASCADE's gets
            // a unit vector. The scale stays 1, so the two match only if MakeLine measures its
            // parameter by length; the deviation counter would reveal a difference.
            const Point3 d = Vector3Add(f.x, Vector3Scale(f.z, 0.5));
            MakeLine(f.origin, d, c.ours);
            Point3 unit = d;
            Vector3Normalize(unit);
            c.theirs = new Geom_Line(gp_Pnt(f.origin.x, f.origin.y, f.origin.z), gp_Dir(unit.x, unit.y, unit.z));
            c.lo = -10.0;
            c.hi = 10.0;
            break;
        }
        case 1:
            MakeCircle(Ours(f), 2.5, c.ours);
            c.theirs = new Geom_Circle(Theirs(f).Ax2(), 2.5);
            c.lo = 0.0;
            c.hi = 360.0;
            c.scale = kDegree;
            break;
        case 2: {
            Handle(Geom_BSplineCurve) spline = TheirCubic(c.ours);
            c.theirs = spline;
            c.lo = 0.0;
            // The last knot of TheirCubic, 100 poles minus degree 3.
            c.hi = 97.0;
            break;
        }
        default: {
            Handle(Geom_BSplineCurve) spline = TheirNurbsCircle(c.ours);
            c.theirs = spline;
            c.lo = 0.0;
            c.hi = 4.0;
            break;
        }
    }
    return c;
}

SurfaceCase MakeSurfaceCase(int kind) {
    SurfaceCase c;
    // Even kinds use the world frame and odd kinds the rotated one, so every analytic surface
    // appears twice. The names in kSurfaceNames follow the same pairing. The default branch, kind
    // 8, ignores the frame.
    const Frame f = kind % 2 == 0 ? WorldFrame() : RotatedFrame();
    switch (kind) {
        case 0:
        case 1:
            MakePlane(Ours(f), c.ours);
            c.theirs = new Geom_Plane(Theirs(f));
            c.box = Box2(Point2(-10, -10), Point2(10, 10));
            break;
        case 2:
        case 3:
            MakeCylinder(Ours(f), 2.0, c.ours);
            c.theirs = new Geom_CylindricalSurface(Theirs(f), 2.0);
            c.box = Box2(Point2(0, -5), Point2(360, 5));
            // Just u is an angle here; v is a height and keeps the factor 1.
            c.scale = Point2(kDegree, 1.0);
            break;
        case 4:
        case 5:
            MakeSphere(Ours(f), 3.0, c.ours);
            c.theirs = new Geom_SphericalSurface(Theirs(f), 3.0);
            // u is the longitude and v the latitude, so the box covers the whole sphere up to both
            // poles.
            c.box = Box2(Point2(0, -90), Point2(360, 90));
            c.scale = Point2(kDegree, kDegree);
            break;
        case 6:
        case 7:
            MakeTorus(Ours(f), 5.0, 1.5, c.ours);
            c.theirs = new Geom_ToroidalSurface(Theirs(f), 5.0, 1.5);
            c.box = Box2(Point2(0, 0), Point2(360, 360));
            c.scale = Point2(kDegree, kDegree);
            break;
        default: {
            Handle(Geom_BSplineSurface) spline = TheirBicubic(c.ours);
            c.theirs = spline;
            c.box = Box2(Point2(0, 0), Point2(17, 17));
            break;
        }
    }
    return c;
}

// Indexed by the kind of MakeCurveCase. RegisterAll also relies on entries 2 and 3 being the
// B-splines.
const char* const kCurveNames[] = {"line", "circle_rotated", "bspline_cubic_100", "nurbs_circle"};
const char* const kSurfaceNames[] = {"plane_world",  "plane_rotated",  "cylinder_world", "cylinder_rotated",
                                     "sphere_world", "sphere_rotated", "torus_world",    "torus_rotated",
                                     "bspline_bicubic_20x20"};

// Uniform random parameters (fixed seed), or the same count in increasing
// order as a tessellator visits them.
std::vector<double> CurveParameters(double lo, double hi, bool sorted) {
    // The generator is seeded afresh for each call, so both sides of a pair get identical
    // parameters in separate runs. The sorted list holds the same values as the unsorted one,
    // which leaves the order as the sole difference.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> pick(lo, hi);
    std::vector<double> out(kParameters);
    for (double& t : out) {
        t = pick(random);
    }
    if (sorted) {
        std::sort(out.begin(), out.end());
    }
    return out;
}

// Sorted surface parameters run along rows of constant v, u increasing.
std::vector<Point2> SurfaceParameters(const Box2& box, bool sorted) {
    std::vector<Point2> out(kParameters);
    if (sorted) {
        constexpr std::size_t kSide = 1000;
        for (std::size_t j = 0; j < kSide; ++j) {
            for (std::size_t i = 0; i < kSide; ++i) {
                // Cell centres of a 1000 x 1000 grid, with u running fastest. On the bicubic patch
                // the step is 0.017, so about 59 neighbouring parameters fall into the same knot
                // span before the next one starts.
                out[j * kSide + i] = Point2(box.min.x + (box.max.x - box.min.x) * (i + 0.5) / kSide,
                                            box.min.y + (box.max.y - box.min.y) * (j + 0.5) / kSide);
            }
        }
        return out;
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> pickU(box.min.x, box.max.x);
    std::uniform_real_distribution<double> pickV(box.min.y, box.max.y);
    for (Point2& uv : out) {
        uv = Point2(pickU(random), pickV(random));
    }
    return out;
}

double CurveDeviation(const CurveCase& c, const std::vector<double>& ts) {
    double worst = 0.0;
    // The stride of 997 picks 1004 of the million parameters, enough to spot a mismatch without
    // evaluating them all again.
    for (std::size_t i = 0; i < ts.size(); i += 997) {
        Point3 ours[3];
        c.ours->Evaluate(ts[i], 2, nullptr, 0, ours);
        gp_Pnt p;
        gp_Vec d1;
        gp_Vec d2;
        c.theirs->D2(ts[i] * c.scale, p, d1, d2);
        worst = std::max(worst, Point3Distance(ours[0], FromGp(p)));
        // OpenCASCADE differentiates by radians and ours by degrees, so the chain rule brings in
        // one factor of the scale per derivative. On the circle of radius 2.5 the first derivative
        // has length 2.5 * pi / 180 = 0.0436 per degree.
        worst = std::max(worst, Point3Distance(ours[1], Vector3Scale(FromGp(d1), c.scale)));
        worst = std::max(worst, Point3Distance(ours[2], Vector3Scale(FromGp(d2), c.scale * c.scale)));
    }
    return worst;
}

double SurfaceDeviation(const SurfaceCase& c, const std::vector<Point2>& uvs) {
    double worst = 0.0;
    for (std::size_t i = 0; i < uvs.size(); i += 997) {
        // Our surface output is a grid with three entries per u order, so the entry at 3 * (u
        // order) + (v order) holds that derivative: 3 is du, 1 is dv, 6 is duu, 2 is dvv and 4 is
        // duv.
        Point3 g[9];
        c.ours->Evaluate(uvs[i], 2, nullptr, 0, g);
        gp_Pnt p;
        gp_Vec du;
        gp_Vec dv;
        gp_Vec duu;
        gp_Vec dvv;
        gp_Vec duv;
        const double su = c.scale.x;
        const double sv = c.scale.y;
        // D2 returns the mixed derivative last, after duu and dvv, unlike its place in our grid.
        c.theirs->D2(uvs[i].x * su, uvs[i].y * sv, p, du, dv, duu, dvv, duv);
        worst = std::max(worst, Point3Distance(g[0], FromGp(p)));
        worst = std::max(worst, Point3Distance(g[3], Vector3Scale(FromGp(du), su)));
        worst = std::max(worst, Point3Distance(g[1], Vector3Scale(FromGp(dv), sv)));
        worst = std::max(worst, Point3Distance(g[6], Vector3Scale(FromGp(duu), su * su)));
        worst = std::max(worst, Point3Distance(g[2], Vector3Scale(FromGp(dvv), sv * sv)));
        worst = std::max(worst, Point3Distance(g[4], Vector3Scale(FromGp(duv), su * sv)));
    }
    return worst;
}

// Sides of an evaluation row.
enum Side : int { kOurs = 0, kGeom = 1, kAdaptor = 2, kEvaluator = 3 };

// What a batch loop adds per evaluation: a coordinate of the point and of the
// last derivative asked for, on both sides.
inline double Picked(const Point3* out, int order) { return out[0].x + out[order].z; }
// At order 0 the last derivative is the point itself, so its z is added. Our overload does the
// same through out[0], which keeps the additions equal on both sides.
inline double Picked(const gp_Pnt& p, const gp_Vec& d1, const gp_Vec& d2, int order) {
    return p.X() + (order == 0 ? p.Z() : order == 1 ? d1.Z() : d2.Z());
}

// One curve evaluation of the given side and order at t (ours) or theirT.
// Outputs of both sides, made once outside the timed loops: their
// constructors clear them, which is not the evaluation's cost.
struct Outputs {
    // Nine points hold a surface grid at order 2, the largest request; a curve at order 2 uses
    // three.
    Point3 out[9];
    gp_Pnt p;
    gp_Vec d1;
    gp_Vec d2;
    gp_Vec dv;
    gp_Vec dvv;
    gp_Vec duv;
};

// The order is a template argument and the function is forced inline, so neither side pays for a
// choice of order or an extra call inside the timed loop. The side remains a run-time test,
// carried by ours and theirs alike.
template <int kOrder>
[[gnu::always_inline]] inline double CurveStep(const CurveCase& c, int side, RkgBSplineCurveEvaluator& evaluator,
                                               GeomAdaptor_Curve& adaptor, double t, double theirT, Outputs& o) {
    if (side == kOurs || side == kEvaluator) {
        Point3* out = o.out;
        if (side == kOurs) {
            c.ours->Evaluate(t, kOrder, nullptr, 0, out);
        } else {
            evaluator.Evaluate(t, kOrder, 0, out);
        }
        return Picked(out, kOrder);
    }
    gp_Pnt& p = o.p;
    gp_Vec& d1 = o.d1;
    gp_Vec& d2 = o.d2;
    if (side == kGeom) {
        // kOrder is known at compile time, so this chain reduces to a single D0, D1 or D2 call.
        kOrder == 0 ? c.theirs->D0(theirT, p) : kOrder == 1 ? c.theirs->D1(theirT, p, d1) : c.theirs->D2(theirT, p, d1, d2);
    } else {
        kOrder == 0 ? adaptor.D0(theirT, p) : kOrder == 1 ? adaptor.D1(theirT, p, d1) : adaptor.D2(theirT, p, d1, d2);
    }
    return Picked(p, d1, d2, kOrder);
}

// Runs one row in the chosen loop shape. Both lists must be of the same length and not empty,
// since theirs[i] is read for every ts[i] and the call loop reads element 0 before testing
// anything.
template <int kOrder>
void RunCurve(benchmark::State& state, const CurveCase& c, int side, bool batch, const std::vector<double>& ts,
              const std::vector<double>& theirs) {
    // The evaluator and the adaptor are made for whichever side runs, ahead of the loop, so that
    // CurveStep has one signature. Building them is therefore not timed.
    RkgBSplineCurveEvaluator evaluator(*c.ours);
    GeomAdaptor_Curve adaptor(c.theirs);
    Outputs o;
    if (batch) {
        for (auto _ : state) {
            double sum = 0.0;
            for (std::size_t i = 0; i < ts.size(); ++i) {
                // Adding up the picked coordinates makes every evaluation contribute to a result
                // the optimiser has to keep, so none can be dropped.
                sum += CurveStep<kOrder>(c, side, evaluator, adaptor, ts[i], theirs[i], o);
            }
            benchmark::DoNotOptimize(sum);
        }
        // An iteration here covers the whole list, so the items are multiplied by its length. The
        // rate then means evaluations per second, as in the call shape.
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ts.size()));
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const double picked = CurveStep<kOrder>(c, side, evaluator, adaptor, ts[i], theirs[i], o);
        benchmark::DoNotOptimize(picked);
        // Wraps with a comparison, because a modulo would add a division to each timed evaluation.
        i = i + 1 == ts.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// range(0): kind; range(1): order; range(2): side; range(3): 1 for sorted
// parameters; range(4): 1 for the batch loop.
void CurveEvaluate(benchmark::State& state) {
    // The case and both parameter lists are built anew for each run of the row, before any timing.
    const CurveCase c = MakeCurveCase(static_cast<int>(state.range(0)));
    const int order = static_cast<int>(state.range(1));
    const int side = static_cast<int>(state.range(2));
    const bool batch = state.range(4) != 0;
    const std::vector<double> ts = CurveParameters(c.lo, c.hi, state.range(3) != 0);
    std::vector<double> theirs(ts.size());
    for (std::size_t i = 0; i < ts.size(); ++i) {
        // Converted in advance, so the multiplication by the scale is not charged to OpenCASCADE's
        // side.
        theirs[i] = ts[i] * c.scale;
    }
    // The count covers the whole of RunCurve, so whatever the evaluator and the adaptor allocate
    // when they are built is included along with the loop.
    const long before = palvex::bench::AllocationCount();
    // Turns the run-time order into one of three instantiations; any order other than 0 or 1 runs
    // as 2.
    order == 0   ? RunCurve<0>(state, c, side, batch, ts, theirs)
    : order == 1 ? RunCurve<1>(state, c, side, batch, ts, theirs)
                 : RunCurve<2>(state, c, side, batch, ts, theirs);
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before);
    // Computed once the timing and the allocation count are finished, so the check affects
    // neither.
    state.counters["deviation"] = CurveDeviation(c, ts);
}

// The surface counterpart of CurveStep, with two evaluators of ours: one that accepts any surface
// kind and one for B-spline spans. Both get the same parameters and write into the same buffer as
// the direct call.
template <int kOrder>
[[gnu::always_inline]] inline double SurfaceStep(const SurfaceCase& c, int side, RkgBSplineSurfaceEvaluator& spans,
                                                 RkgSurfaceEvaluator& held, GeomAdaptor_Surface& adaptor,
                                                 const Point2& uv, const Point2& their, Outputs& o) {
    constexpr int n = kOrder + 1;
    // The sum kAdaptor + 10 is the value named kSpans further down, written out because that
    // constant is declared after this function. The two must stay equal.
    if (side == kOurs || side == kEvaluator || side == kAdaptor + 10) {
        Point3* grid = o.out;
        if (side == kOurs) {
            c.ours->Evaluate(uv, kOrder, nullptr, 0, grid);
        } else if (side == kEvaluator) {
            held.Evaluate(uv, kOrder, 0, grid);
        } else {
            spans.Evaluate(uv, kOrder, 0, grid);
        }
        // The entry kOrder * n is the highest pure u derivative: index 2 at order 1 and index 6 at
        // order 2. It matches du and duu picked on OpenCASCADE's side below.
        return grid[0].x + (kOrder == 0 ? grid[0].z : grid[kOrder * n].z);
    }
    gp_Pnt& p = o.p;
    gp_Vec& du = o.d1;
    gp_Vec& dv = o.dv;
    gp_Vec& duu = o.d2;
    gp_Vec& dvv = o.dvv;
    gp_Vec& duv = o.duv;
    if (side == kGeom) {
        kOrder == 0   ? c.theirs->D0(their.x, their.y, p)
        : kOrder == 1 ? c.theirs->D1(their.x, their.y, p, du, dv)
                      : c.theirs->D2(their.x, their.y, p, du, dv, duu, dvv, duv);
    } else {
        // Reached by kAdaptor, the one side left once ours and kGeom have been handled.
        kOrder == 0   ? adaptor.D0(their.x, their.y, p)
        : kOrder == 1 ? adaptor.D1(their.x, their.y, p, du, dv)
                      : adaptor.D2(their.x, their.y, p, du, dv, duu, dvv, duv);
    }
    return p.X() + (kOrder == 0 ? p.Z() : kOrder == 1 ? du.Z() : duu.Z());
}

// Side 12: ours through the B-spline net's own span evaluator.
constexpr int kSpans = kAdaptor + 10;

template <int kOrder>
void RunSurface(benchmark::State& state, const SurfaceCase& c, int side, bool batch, const std::vector<Point2>& uvs,
                const std::vector<Point2>& theirs) {
    RkgBSplineSurfaceEvaluator spans(*c.ours);
    // Held on the heap, so making it allocates, and this falls within the stretch counted by
    // SurfaceEvaluate. Compare the allocations of surface rows with that in mind.
    const auto held = std::make_unique<RkgSurfaceEvaluator>(*c.ours);
    GeomAdaptor_Surface adaptor(c.theirs);
    Outputs o;
    if (batch) {
        for (auto _ : state) {
            double sum = 0.0;
            for (std::size_t i = 0; i < uvs.size(); ++i) {
                // All sides go through this same call, so the loop's own cost is alike for each of
                // them.
                sum += SurfaceStep<kOrder>(c, side, spans, *held, adaptor, uvs[i], theirs[i], o);
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(uvs.size()));
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const double picked = SurfaceStep<kOrder>(c, side, spans, *held, adaptor, uvs[i], theirs[i], o);
        benchmark::DoNotOptimize(picked);
        i = i + 1 == uvs.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// Reads its arguments in the same order as CurveEvaluate: kind, order, side, sorted, loop shape.
void SurfaceEvaluate(benchmark::State& state) {
    const SurfaceCase c = MakeSurfaceCase(static_cast<int>(state.range(0)));
    const int order = static_cast<int>(state.range(1));
    const int side = static_cast<int>(state.range(2));
    const bool batch = state.range(4) != 0;
    const std::vector<Point2> uvs = SurfaceParameters(c.box, state.range(3) != 0);
    std::vector<Point2> theirs(uvs.size());
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        // Each direction has its own factor; on a cylinder u becomes radians while v passes
        // unchanged.
        theirs[i] = Point2(uvs[i].x * c.scale.x, uvs[i].y * c.scale.y);
    }
    const long before = palvex::bench::AllocationCount();
    order == 0   ? RunSurface<0>(state, c, side, batch, uvs, theirs)
    : order == 1 ? RunSurface<1>(state, c, side, batch, uvs, theirs)
                 : RunSurface<2>(state, c, side, batch, uvs, theirs);
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before);
    state.counters["deviation"] = SurfaceDeviation(c, uvs);
}

// The cubic B-spline's whole length: ours at its default tolerance, and
// GCPnts_AbscissaPoint at its own; "relative_error" is against a 64-point
// Gauss-Legendre sum per span (exact to rounding for this polynomial speed's
// smooth square root).
void CurveLength(benchmark::State& state) {
    // Kind 2 is the cubic with 100 poles, whose 97 spans the reference sum below relies on.
    const CurveCase c = MakeCurveCase(2);
    const bool ours = state.range(0) == 0;
    const double first = c.theirs->FirstParameter();
    const double last = c.theirs->LastParameter();
    double length = 0.0;
    for (auto _ : state) {
        double measured = 0.0;
        if (ours) {
            // The null argument leaves the tolerance at its default.
            c.ours->GetLength(c.ours->GetInterval(), nullptr, measured);
        } else {
            // A fresh adaptor per call: repeated calls on one adaptor
            // answered 0 here.
            const GeomAdaptor_Curve fresh(c.theirs);
            measured = GCPnts_AbscissaPoint::Length(fresh, first, last);
        }
        benchmark::DoNotOptimize(measured);
        // Keeps the last result for the accuracy counters, which are worked out after the timing.
        length = measured;
    }
    double reference = 0.0;
    for (int span = 0; span < 97; ++span) {
        // Composite Gauss-Legendre: 16 panels of 8 points per span.
        static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
        // The positive half of the 8-point rule; the sign loop supplies the mirrored half. These
        // weights add up to 1, so both halves give 2, and 2 * h = 1/16 is the width of a panel.
        static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
        for (int panel = 0; panel < 16; ++panel) {
            const double a = span + panel / 16.0;
            // Half the panel's width, so a + h is its centre and the nodes spread to either side
            // of it.
            const double h = 1.0 / 32.0;
            for (int k = 0; k < 4; ++k) {
                for (double sign : {-1.0, 1.0}) {
                    gp_Pnt p;
                    gp_Vec d1;
                    c.theirs->D1(a + h + sign * h * x[k], p, d1);
                    // The length is the integral of the speed, the magnitude of the first
                    // derivative. In total 97 * 16 * 8 = 12416 samples go into the sum.
                    reference += h * w[k] * d1.Magnitude();
                }
            }
        }
    }
    state.counters["relative_error"] = std::fabs(length - reference) / reference;
    state.counters["length"] = length;
    state.SetItemsProcessed(state.iterations());
}

// range(0): 0 torus, 1 bicubic far points; range(1): 0 ours, 1 OpenCASCADE.
// "farther" counts the answers farther than the other side's by 1e-9;
// "not_nearest" those farther than a dense sampling's nearest point.
void Projection(benchmark::State& state) {
    const bool torus = state.range(0) == 0;
    const bool ours = state.range(1) == 0;
    // Kind 7 is the rotated torus and kind 8 the bicubic patch, as numbered by MakeSurfaceCase.
    const SurfaceCase c = MakeSurfaceCase(torus ? 7 : 8);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Point3> points;
    for (int k = 0; k < 10000; ++k) {
        const Point2 uv(c.box.min.x + unit(random) * (c.box.max.x - c.box.min.x),
                        c.box.min.y + unit(random) * (c.box.max.y - c.box.min.y));
        Point3 g[4];
        c.ours->Evaluate(uv, 1, nullptr, 0, g);
        // At order 1 the grid has two entries per u order, so g[2] is du and g[1] is dv. Their
        // product is the normal along which the point is moved.
        Point3 normal = Vector3Cross(g[2], g[1]);
        Vector3Normalize(normal);
        // On the torus the offset stays between -1 and 1, less than the tube radius 1.5, so the
        // starting point remains the nearest foot. Over the patch the distance is 3 to 20 on
        // either side, where the nearest foot may be a quite different point.
        const double offset = torus ? 2.0 * (unit(random) - 0.5) : (unit(random) < 0.5 ? -1.0 : 1.0) * (3.0 + 17.0 * unit(random));
        points.push_back(Vector3Add(g[0], Vector3Scale(normal, offset)));
    }
    GeomAPI_ProjectPointOnSurf projector;
    // Initialised once, outside the loop, with the box converted to OpenCASCADE's units, so the
    // timed part is Perform alone and not the preparation of the surface.
    projector.Init(c.theirs, c.box.min.x * c.scale.x, c.box.max.x * c.scale.x, c.box.min.y * c.scale.y,
                   c.box.max.y * c.scale.y);
    RkgArray<SurfaceProjectionResult> feet;
    auto ourDistance = [&](const Point3& p) {
        c.ours->ProjectPoint(p, 0, nullptr, nullptr, 0, feet);
        // The first foot is taken as the answer. With no foot the distance becomes 1e300, which
        // loses against any real answer; if both sides fail, neither is counted as farther.
        return feet.size != 0 ? feet.data[0].distance : 1e300;
    };
    auto theirDistance = [&](const Point3& p) {
        projector.Perform(gp_Pnt(p.x, p.y, p.z));
        return projector.NbPoints() != 0 ? projector.LowerDistance() : 1e300;
    };
    std::size_t i = 0;
    for (auto _ : state) {
        // Just the side under test runs inside the loop; the comparisons with the other side come
        // after it.
        const double d = ours ? ourDistance(points[i]) : theirDistance(points[i]);
        benchmark::DoNotOptimize(d);
        i = i + 1 == points.size() ? 0 : i + 1;
    }
    long farther = 0;
    // Every tenth of the 10000 points is compared, which gives the 1000 in the counter's name. The
    // margin of 1e-9 keeps rounding differences from counting.
    for (std::size_t k = 0; k < points.size(); k += 10) {
        const double mine = ours ? ourDistance(points[k]) : theirDistance(points[k]);
        const double other = ours ? theirDistance(points[k]) : ourDistance(points[k]);
        farther += mine > other + 1e-9 ? 1 : 0;
    }
    state.counters["farther_of_1000"] = static_cast<double>(farther);
    // Done for the patch alone; the torus points have a known nearest foot by the choice of their
    // offset.
    if (!torus) {
        // Answers farther than the nearest of a dense sampling (steps of
        // 0.05 over the 17 x 17 spans): not the nearest point.
        constexpr int kDense = 340;
        std::vector<Point3> samples;
        // 341 samples per direction make 116281 points. Each of the 1000 tested points is compared
        // with all of them, which takes noticeable time although it is not timed.
        samples.reserve((kDense + 1) * (kDense + 1));
        for (int a = 0; a <= kDense; ++a) {
            for (int b = 0; b <= kDense; ++b) {
                const Point2 uv(c.box.min.x + (c.box.max.x - c.box.min.x) * a / kDense,
                                c.box.min.y + (c.box.max.y - c.box.min.y) * b / kDense);
                Point3 q;
                c.ours->Evaluate(uv, 0, nullptr, 0, &q);
                samples.push_back(q);
            }
        }
        long notNearest = 0;
        for (std::size_t k = 0; k < points.size(); k += 10) {
            double dense = 1e300;
            for (const Point3& q : samples) {
                dense = std::min(dense, Point3Distance(points[k], q));
            }
            const double answer = ours ? ourDistance(points[k]) : theirDistance(points[k]);
            // The nearest sample bounds the true distance from above. An answer beyond it is
            // certainly not the nearest point, but one within it is not thereby proved to be the
            // nearest.
            notNearest += answer > dense + 1e-9 ? 1 : 0;
        }
        state.counters["not_nearest_of_1000"] = static_cast<double>(notNearest);
    }
    state.SetItemsProcessed(state.iterations());
}

// One sine/cosine pair per iteration on the same 10^6 angles in [-2 pi, 2 pi]:
// the inline pair the analytic kinds use (range(0) = 0) against glibc's sincos.
void TrigSinCos(benchmark::State& state) {
    // A fixed seed gives both functions the same angles.
    std::mt19937_64 random(1729);
    std::uniform_real_distribution<double> pick(-2.0 * std::numbers::pi, 2.0 * std::numbers::pi);
    std::vector<double> angles(kParameters);
    for (double& a : angles) {
        a = pick(random);
    }
    std::size_t i = 0;
    double s = 0.0;
    double c = 0.0;
    // The choice is made outside the loops, so neither of them tests it per angle.
    if (state.range(0) == 0) {
        for (auto _ : state) {
            palvex::detail::SinCos(angles[i], s, c);
            // Both results are kept alive separately; otherwise the inline version could skip
            // computing one of them.
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
            i = i + 1 == angles.size() ? 0 : i + 1;
        }
    } else {
        for (auto _ : state) {
            sincos(angles[i], &s, &c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
            i = i + 1 == angles.size() ? 0 : i + 1;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Indexed by the loop shape, which is also range(4): 0 runs one evaluation per iteration and 1 the
// whole list.
const char* const kShapes[] = {"call", "batch"};

// Gives names such as "Curve/line/D0/call/ours". The table pairs rows by cutting off the last
// part, so two rows to be compared must agree in everything before it.
std::string RowName(const char* family, const char* name, int order, int shape, const char* side) {
    return std::string(family) + name + "/D" + std::to_string(order) + "/" + kShapes[shape] + "/" + side;
}

// The order of the arguments defines range(0) to range(4) as CurveEvaluate and SurfaceEvaluate
// read them.
void Register(const std::string& name, void (*run)(benchmark::State&), int kind, int order, int side, int sorted,
              int shape) {
    benchmark::RegisterBenchmark(name.c_str(), run)->Args({kind, order, side, sorted, shape});
}

// Every kind at orders 0 to 2 on both sides in both loop shapes; then the
// B-spline kinds at sorted parameters, ours through the caller-owned span
// evaluator against OpenCASCADE's cached adaptor; then the evaluators on
// unordered parameters against our direct Evaluate.
void RegisterAll() {
    // The loops register 56 rows for each pair of shape and order, 336 in all, and 8 more follow
    // after them.
    for (int shape = 0; shape < 2; ++shape) {
        for (int order = 0; order < 3; ++order) {
            for (int kind = 0; kind < 4; ++kind) {
                Register(RowName("Curve/", kCurveNames[kind], order, shape, "ours"), CurveEvaluate, kind, order, kOurs,
                         0, shape);
                Register(RowName("Curve/", kCurveNames[kind], order, shape, "occt"), CurveEvaluate, kind, order, kGeom,
                         0, shape);
            }
            // The span-keeping curve evaluator is measured on the two B-spline kinds alone; the
            // line and the circle have no knot spans.
            for (int kind : {2, 3}) {
                const std::string stem = std::string(kCurveNames[kind]) + "_sorted";
                Register(RowName("Curve/", stem.c_str(), order, shape, "ours"), CurveEvaluate, kind, order,
                         kEvaluator, 1, shape);
                Register(RowName("Curve/", stem.c_str(), order, shape, "occt"), CurveEvaluate, kind, order, kAdaptor,
                         1, shape);
                const std::string unordered = std::string(kCurveNames[kind]) + "_unordered";
                Register(RowName("Curve/", unordered.c_str(), order, shape, "evaluator"), CurveEvaluate, kind, order,
                         kEvaluator, 0, shape);
                Register(RowName("Curve/", unordered.c_str(), order, shape, "direct"), CurveEvaluate, kind, order,
                         kOurs, 0, shape);
            }
            for (int kind = 0; kind < 9; ++kind) {
                Register(RowName("Surface/", kSurfaceNames[kind], order, shape, "ours"), SurfaceEvaluate, kind, order,
                         kOurs, 0, shape);
                Register(RowName("Surface/", kSurfaceNames[kind], order, shape, "occt"), SurfaceEvaluate, kind, order,
                         kGeom, 0, shape);
            }
            // The analytic kinds through the evaluator a tessellator keeps
            // per face (the kind and frame checked once).
            for (int kind = 0; kind < 8; ++kind) {
                const std::string stem = std::string(kSurfaceNames[kind]) + "_evaluator";
                // Here "ours" goes through the held evaluator. The suffix "_evaluator" in the stem
                // keeps these rows apart from the direct ones, which use the same last part.
                Register(RowName("Surface/", stem.c_str(), order, shape, "ours"), SurfaceEvaluate, kind, order,
                         kEvaluator, 0, shape);
                Register(RowName("Surface/", stem.c_str(), order, shape, "occt"), SurfaceEvaluate, kind, order, kGeom,
                         0, shape);
            }
            Register(RowName("Surface/", "bspline_bicubic_20x20_sorted", order, shape, "ours"), SurfaceEvaluate, 8,
                     order, kSpans, 1, shape);
            Register(RowName("Surface/", "bspline_bicubic_20x20_sorted", order, shape, "occt"), SurfaceEvaluate, 8,
                     order, kAdaptor, 1, shape);
            Register(RowName("Surface/", "bspline_bicubic_20x20_unordered", order, shape, "evaluator"),
                     SurfaceEvaluate, 8, order, kEvaluator, 0, shape);
            Register(RowName("Surface/", "bspline_bicubic_20x20_unordered", order, shape, "direct"), SurfaceEvaluate,
                     8, order, kOurs, 0, shape);
            // The suffix "_spans" separates this evaluator from the one above. The direct row is
            // registered again under the same stem, because the table looks for a peer with an
            // identical beginning.
            Register(RowName("Surface/", "bspline_bicubic_20x20_unordered_spans", order, shape, "evaluator"),
                     SurfaceEvaluate, 8, order, kSpans, 0, shape);
            Register(RowName("Surface/", "bspline_bicubic_20x20_unordered_spans", order, shape, "direct"),
                     SurfaceEvaluate, 8, order, kOurs, 0, shape);
        }
    }
    for (int kind = 0; kind < 2; ++kind) {
        for (int side = 0; side < 2; ++side) {
            // These names also end in "/ours" and "/occt", so projections and lengths enter the
            // ratio table like the evaluation rows.
            std::string name = std::string("Projection/") + (kind == 0 ? "torus_rotated" : "bspline_bicubic_far") +
                               (side == 0 ? "/ours" : "/occt");
            benchmark::RegisterBenchmark(name.c_str(), Projection)->Args({kind, side});
        }
    }
    benchmark::RegisterBenchmark("Length/bspline_cubic_100/ours", CurveLength)->Arg(0);
    benchmark::RegisterBenchmark("Length/bspline_cubic_100/occt", CurveLength)->Arg(1);
    // The endings "/palvex" and "/glibc" match no pair the table knows, which is what keeps these
    // two rows out of it.
    benchmark::RegisterBenchmark("Trig/sincos/palvex", TrigSinCos)->Arg(0);
    benchmark::RegisterBenchmark("Trig/sincos/glibc", TrigSinCos)->Arg(1);
}

// Prints as the console does and keeps each run's rate (the median when
// repeated) for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: logs and pipes get plain rows.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the rows first; the code after it just collects rates.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library reports single runs and several aggregates. Taking the
            // median, or a run that was not repeated, leaves one rate per row and skips the mean,
            // the deviation and the individual repetitions.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const auto rate = run.counters.find("items_per_second");
            if ((median || single) && rate != run.counters.end()) {
                // Keyed by the registered name without the appended arguments, so its last part is
                // still the side. A later run under the same name replaces the earlier rate.
                rates[run.run_name.function_name] = rate->second.value;
            }
        }
    }

    void PrintTable() const {
        std::printf("\n%-52s %14s %14s %8s\n", "case", "ours /s", "peer /s", "ratio");
        // Ours against OpenCASCADE, then the evaluators against our direct
        // calls (the peer column holds the direct rate there).
        for (const auto& [mine, peerSide] : {std::pair<std::string, std::string>{"/ours", "/occt"},
                                             std::pair<std::string, std::string>{"/evaluator", "/direct"}}) {
            for (const auto& [name, value] : rates) {
                const std::size_t cut = name.rfind(mine);
                // The ending has to sit at the very end of the name. In "Curve/line/D0/call/ours"
                // it is found at 18, and 18 + 5 equals the length of 23.
                if (cut == std::string::npos || cut + mine.size() != name.size()) {
                    continue;
                }
                const std::string stem = name.substr(0, cut);
                const auto peer = rates.find(stem + peerSide);
                // A filter on the command line may run one side alone, and then the pair is left
                // out. The test for a positive rate also prevents a division by zero.
                if (peer == rates.end() || peer->second <= 0.0) {
                    continue;
                }
                std::printf("%-52s %14.4g %14.4g %8.2f\n", (stem + mine).c_str(), value, peer->second,
                            value / peer->second);
            }
        }
    }

private:
    // Being a map, it also sorts the table by name, whatever the order of the runs.
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    // Rows are registered at run time, so this has to come before the benchmarks are run, or the
    // filter would find none of them.
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; anything left over is an error and ends the program
    // before any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table needs the rates that the reporter gathered, so it is printed after the runs and
    // from the same object.
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
