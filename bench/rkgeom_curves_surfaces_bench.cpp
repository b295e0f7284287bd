// Evaluation speed of every curve and surface kind (point, and point with
// first derivatives), and Newton inversion on a bicubic rational NURBS patch.
// The "allocations" counter reports operator new calls inside the timed loop.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/CountingNew.h"

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgEquationCurve.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgFromCurvesSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgWindingCurve.h"

namespace {

// The kind number must agree with the position of the name in kCurveNames, since CurveEvaluate
// uses one number for both. Kind 5 has no case of its own and reaches the default branch, which
// builds the "nurbs_cubic" entry. A new kind needs a case here, a name there and a number in the
// registration at the end.
RkgCountedPtr<RkgCurve> MakeCurveKind(int kind) {
    RkgCountedPtr<RkgCurve> out;
    RkgAxis2Placement frame;
    switch (kind) {
        case 0:
            MakeLineSegment(Point3(0, 0, 0), Point3(3, 4, 0), 3, out);
            break;
        case 1:
            MakeCircle(frame, 2.0, out);
            break;
        case 2:
            MakeEllipse(frame, 3.0, 1.0, out);
            break;
        // The second coordinate cycles through 0, 1, 2, so the chain climbs (0,0), (1,1), (2,2)
        // and then drops to (3,0). No two neighbouring segments of the ten points coincide.
        case 3: {
            RkgArray<Point3> points;
            for (int i = 0; i < 10; ++i) {
                points.Append(Point3(i, i % 3, 0));
            }
            MakePolyline(points, 3, out);
            break;
        }
        // Four unit segments laid end to end along x, from 0 to 4; each starts exactly where the
        // previous one stops, so the members join without gaps.
        case 4: {
            RkgArray<RkgCountedPtr<RkgCurve>> members;
            for (int i = 0; i < 4; ++i) {
                RkgCountedPtr<RkgCurve> side;
                MakeLineSegment(Point3(i, 0, 0), Point3(i + 1, 0, 0), 3, side);
                members.Append(side);
            }
            MakeCompositeCurve(members, false, nullptr, 3, out);
            break;
        }
        case 6: {
            RkgCountedPtr<RkgCurve> circle;
            MakeCircle(frame, 2.0, circle);
            // The entries scale one axis by 2 and add an off-diagonal 0.5, so the map is neither
            // rigid nor a uniform scaling and the result is no longer a circle.
            const double m[9] = {2, 0, 0, 0, 1, 0, 0, 0.5, 1};
            MakeTransformedCurve(circle.Get(), RkgLinearFunction3d(m, Point3(0, 0, 1)), out);
            break;
        }
        case 7: {
            RkgCountedPtr<RkgCurve> circle;
            MakeCircle(frame, 2.0, circle);
            MakeOffsetCurve(circle.Get(), Point3(0, 0, 1), 1.0, out);
            break;
        }
        case 8: {
            RkgCountedPtr<RkgSurface> sphere;
            MakeSphere(frame, 3.0, sphere);
            RkgCountedPtr<RkgCurve> uv;
            // The segment lives in the sphere's parameter plane, in degrees, hence dimension 2 and
            // an unused third coordinate. Latitude runs from -40 to 60, so the curve stays clear
            // of both poles.
            MakeLineSegment(Point3(10, -40, 0), Point3(200, 60, 0), 2, uv);
            MakeCurveOnSurface(sphere, uv, out, 0);
            break;
        }
        case 9:
            MakeDegenerateCurve(Point3(1, 2, 3), 3, out);
            break;
        case 10:
            MakeWindingCurve(Point3(), Point3(0, 0, 1), Point3(2, 0, 0), 1.5, 2.0, 1, 3, out);
            break;
        case 11: {
            RkgCountedPtr<RkgCurve> circle;
            MakeCircle(frame, 2.0, circle);
            RkgNonLinearFunction3d bend;
            // One coefficient differs from the defaults; that is enough to send the circle through
            // the non-linear transform path, where kind 6 takes the linear one.
            bend.d2 = 0.2;
            MakeTransformedCurve(circle.Get(), bend, out);
            break;
        }
        case 12: {
            const double n[] = {1.0, 1.0};
            // Read in either coefficient order, the denominator is 2 + t^2 or 2t^2 + 1. Neither
            // has a real zero, so the fraction stays finite over the interval 0 to 4.
            const double d[] = {2.0, 0.0, 1.0};
            const RkgMathFunction1d fraction =
                RkgMathFunction1d::Fraction(RkgMathFunction1d::Polynomial(RkgArray<double>(2, n)),
                                            RkgMathFunction1d::Polynomial(RkgArray<double>(3, d)));
            const RkgMathFunction1d arctan = RkgMathFunction1d::ArctanCos(1.5, 2.0, 0.8, 0.3);
            const double c[] = {1.0, 0.5};
            // The third coordinate is built from the other two functions with factors 1 and 0.5,
            // so the equation curve also covers a nested function.
            const RkgMathFunction1d sum = RkgMathFunction1d::Combination(RkgArray<double>(2, c), {fraction, arctan});
            MakeEquationCurve(Interval(0.0, 4.0), fraction, arctan, sum, out);
            break;
        }
        // Serves kind 5. The weights cycle through 1.0, 1.1 and 1.2; if they were all equal the
        // curve would be polynomial in effect.
        default: {
            RkgArray<Point3> points;
            RkgArray<double> weights;
            for (int i = 0; i < 10; ++i) {
                points.Append(Point3(i, std::sin(i), std::cos(i)));
                weights.Append(1.0 + 0.1 * (i % 3));
            }
            const double k[] = {0, 1, 2, 3, 4, 5, 6, 7};
            // The multiplicities sum to 4 + 6 + 4 = 14, which is the 10 poles plus degree 3 plus
            // 1. Changing the pole count means changing the knots too. The fourfold end knots
            // clamp the curve to its first and last pole.
            const std::uint32_t m[] = {4, 1, 1, 1, 1, 1, 1, 4};
            RkgArray<double> knots(8, k);
            RkgArray<std::uint32_t> mults(8, m);
            MakeBSplineCurve(points, &weights, knots, mults, 3, 3, 0, out);
            break;
        }
    }
    return out;
}

// Indexed by the same kind number as MakeCurveKind, so the order of the entries is fixed by the
// cases there.
const char* const kCurveNames[] = {"line",        "circle",      "ellipse",     "polyline",   "composite",  "nurbs_cubic",
                                   "transformed", "offset",      "on_surface", "degenerate", "winding",
                                   "bent",        "equation_fraction"};

// Builds the 10 x 10 net with j running fastest, and the weights in the same order, so entry i *
// 10 + j belongs to row i in both arrays. The knots run from 0 to 7 in both directions, which
// makes the domain 7 by 7. The surface table and both projection benchmarks share this patch.
RkgCountedPtr<RkgSurface> RationalPatch() {
    RkgArray<Point3> net;
    RkgArray<double> weights;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            net.Append(Point3(i, j, 0.5 * std::sin(0.7 * i) * std::cos(0.6 * j)));
            // The weight depends on i + j, giving 1.0, 1.2 or 1.4, so it is not a product of a row
            // factor and a column factor.
            weights.Append(1.0 + 0.2 * ((i + j) % 3));
        }
    }
    const double k[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::uint32_t m[] = {4, 1, 1, 1, 1, 1, 1, 4};
    RkgArray<double> knots(8, k);
    RkgArray<std::uint32_t> mults(8, m);
    RkgCountedPtr<RkgSurface> out;
    MakeBSplineSurface(net, &weights, knots, knots, mults, mults, 3, 3, 0, 0, out);
    return out;
}

// Works like MakeCurveKind: the number also indexes kSurfaceNames, and kind 7, which has no case,
// falls to the default branch and gets the rational patch.
RkgCountedPtr<RkgSurface> MakeSurfaceKind(int kind) {
    RkgCountedPtr<RkgSurface> out;
    RkgAxis2Placement frame;
    switch (kind) {
        case 0:
            MakePlane(frame, out);
            break;
        case 1:
            MakeCylinder(frame, 2.0, out);
            break;
        case 2:
            MakeCone(frame, 10.0, 20.0, out);
            break;
        case 3:
            MakeSphere(frame, 3.0, out);
            break;
        case 4:
            MakeTorus(frame, 5.0, 1.0, out);
            break;
        case 8: {
            RkgCountedPtr<RkgSurface> sphere;
            MakeSphere(frame, 3.0, sphere);
            MakeOffsetSurface(sphere.Get(), 1.0, out);
            break;
        }
        case 9: {
            RkgCountedPtr<RkgCurve> first;
            RkgCountedPtr<RkgCurve> second;
            MakeLineSegment(Point3(), Point3(2, 0, 0), 3, first);
            MakeCircle(frame, 1.0, second);
            MakeRuledSurface(first.Get(), second.Get(), out);
            break;
        }
        case 10: {
            RkgCountedPtr<RkgSurface> plane;
            RkgAxis2Placement shifted;
            shifted.SetFrame(Point3(2, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
            MakePlane(shifted, plane);
            // The plane gets a finite domain before it is wrapped. With the origin moved to x = 2,
            // the range -1 to 4 covers x from 1 to 6 and never reaches 0.
            plane->SetDomain(Box2(Point2(-1, -2), Point2(4, 3)));
            MakeCylindricalSurface(plane.Get(), 1e-6, out);
            break;
        }
        case 11: {
            RkgCountedPtr<RkgSurface> sphere;
            MakeSphere(frame, 3.0, sphere);
            const double m[9] = {1, 0, 0.5, 0, 1, 0, 0, 0, 2};
            MakeTransformedSurface(sphere.Get(), RkgLinearFunction3d(m, Point3(1, 0, 0)), out);
            break;
        }
        case 12:
        case 13: {
            RkgCountedPtr<RkgCurve> arc;
            MakeCircle(frame, 5.0, arc);
            // Circle parameters are degrees, so both arcs are cut to the same third of a turn and
            // their ends face each other.
            arc->SetInterval(Interval(0, 120));
            RkgCountedPtr<RkgCurve> outer;
            MakeCircle(frame, 6.0, outer);
            outer->SetInterval(Interval(0, 120));
            if (kind == 12) {
                // The fixed point (5, 0, 0) lies at distance 5 from the centre, on the circle of
                // the first arc.
                MakeFromCurvesSurface(Point3(5, 0, 0), arc.Get(), outer.Get(), out);
            } else {
                // The arcs have radii 5 and 6, so they lie 1 apart, which equals the pipe radius
                // passed here.
                MakePipeSurface(arc.Get(), outer.Get(), 1.0, out);
            }
            break;
        }
        case 14:
        case 15: {
            RkgCountedPtr<RkgCurve> spine;
            RkgCountedPtr<RkgCurve> origin;
            RkgCountedPtr<RkgCurve> tangent;
            // The three lines run side by side along y from 0 to 4. From the spine at (1, y, 1),
            // the second lies 1 below and the third 1 to the side, so matching points are at equal
            // distance from the spine and at a right angle to each other.
            MakeLineSegment(Point3(1, 0, 1), Point3(1, 4, 1), 3, spine);
            MakeLineSegment(Point3(1, 0, 0), Point3(1, 4, 0), 3, origin);
            MakeLineSegment(Point3(0, 0, 1), Point3(0, 4, 1), 3, tangent);
            RkgAxis2Placement upright;
            upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1);
            RkgCountedPtr<RkgSurface> floor;
            RkgCountedPtr<RkgSurface> wall;
            MakePlane(frame, floor);
            MakePlane(upright, wall);
            if (kind == 14) {
                MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 1.0, 1.0, out);
            } else {
                MakeBlend01Surface(spine.Get(), origin.Get(), tangent.Get(), out);
            }
            break;
        }
        case 5: {
            RkgCountedPtr<RkgCurve> arc;
            MakeCircle(frame, 2.0, arc);
            MakeSurfOfExtrusion(arc.Get(), Point3(0, 0, 1), out);
            break;
        }
        case 6: {
            RkgCountedPtr<RkgCurve> segment;
            // The distance from the z axis grows from 2 to 3 along the segment, so the surface of
            // revolution has no point on its axis and no degenerate pole.
            MakeLineSegment(Point3(2, 0, 0), Point3(3, 0, 4), 3, segment);
            out = new RkgSurfOfRevolution(frame, segment.Get());
            break;
        }
        case 16: {
            RkgFilletDefinition fillet;
            // The three arrays below are flat, section after section: 5 sections of 4 points give
            // 20 entries in each, against 5 parameters. This value must equal the inner loop's
            // count, or the sections would be cut at the wrong places.
            fillet.pointsPerSection = 4;
            for (int i = 0; i < 5; ++i) {
                fillet.parameters.Append(i);
                for (int j = 0; j < 4; ++j) {
                    // Points of a section sit at 0, 0.5, 1.0 and 1.5 radians on a unit arc, close
                    // to a quarter turn. Each further section is lifted by 0.1.
                    fillet.positions.Append(Point3(i, std::cos(0.5 * j), std::sin(0.5 * j) + 0.1 * i));
                    fillet.tangents.Append(Point3(1, 0.05 * j, 0.1));
                    fillet.secondDerivatives.Append(Point3(0, 0.01 * j, 0));
                }
            }
            MakeFilletSurface(fillet, out);
            break;
        }
        default:
            out = RationalPatch();
            break;
    }
    return out;
}

// Follows the kind numbers of MakeSurfaceKind, not the order in which its cases are written.
const char* const kSurfaceNames[] = {"plane",  "cylinder",    "cone",        "sphere",      "torus", "extrusion",
                                     "revolution", "nurbs_bicubic", "offset", "ruled", "cylindrical", "transformed",
                                     "from_curves", "pipe",        "blend",       "blend01", "fillet"};

// Takes the kind from range(0) and the derivative order from range(1). Building the curve and its
// parameters happens before the timed loop.
void CurveEvaluate(benchmark::State& state) {
    RkgCountedPtr<RkgCurve> curve = MakeCurveKind(static_cast<int>(state.range(0)));
    const std::uint32_t order = static_cast<std::uint32_t>(state.range(1));
    const Interval range = curve->GetInterval();
    double ts[64];
    for (int i = 0; i < 64; ++i) {
        // The parameters are midpoints of 64 equal cells, from 0.5/64 to 63.5/64 of the interval,
        // so neither end of the curve is ever evaluated.
        ts[i] = range.min + (range.max - range.min) * (i + 0.5) / 64.0;
    }
    // Order 1 writes the point and one derivative, which fills this array exactly. Registering
    // order 2 would need a third element.
    Point3 out[2];
    int i = 0;
    // Read after the set-up, so the allocations made while building the curve do not count.
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        // The mask replaces a modulo and works because 64 is a power of two; it must change
        // together with the size of the array.
        curve->Evaluate(ts[i++ & 63], order, nullptr, 0, out);
        benchmark::DoNotOptimize(out);
    }
    // This is the total over the run, not a figure per evaluation: one allocation per call would
    // show up as the iteration count.
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before);
    state.SetLabel(kCurveNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}

void SurfaceEvaluate(benchmark::State& state) {
    RkgCountedPtr<RkgSurface> surface = MakeSurfaceKind(static_cast<int>(state.range(0)));
    const std::uint32_t order = static_cast<std::uint32_t>(state.range(1));
    Box2 domain = surface->GetDomain();
    // A range of v longer than 1000 is treated as unbounded and replaced by 0 to 4, because cell
    // centres of a huge range would lie far from the useful part of the surface. The u range is
    // kept.
    if (domain.max.y - domain.min.y > 1000.0) {
        domain = Box2(Point2(domain.min.x, 0.0), Point2(domain.max.x, 4.0));
    }
    Point2 uvs[64];
    for (int i = 0; i < 64; ++i) {
        // Cell centres of an 8 x 8 grid, with u changing fastest. For i = 10 the column is 2 and
        // the row 1, giving fractions 2.5/8 = 0.3125 and 1.5/8 = 0.1875.
        uvs[i] = Box2PointAt(domain, (i % 8 + 0.5) / 8.0, (i / 8 + 0.5) / 8.0);
    }
    // Order 1 fills a 2 x 2 grid of derivatives, (order + 1) squared entries; order 2 would need
    // nine.
    Point3 grid[4];
    int i = 0;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        surface->Evaluate(uvs[i++ & 63], order, nullptr, 0, grid);
        benchmark::DoNotOptimize(grid);
    }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before);
    state.SetLabel(kSurfaceNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations());
}

// 1000 points within 0.1 of the patch and guesses near their feet.
void InversionPoints(const RkgSurface& patch, std::vector<Point3>& points, std::vector<Point2>& guesses) {
    const Box2 domain = patch.GetDomain();
    for (int i = 0; i < 1000; ++i) {
        // Both 37 and 91 share no factor with 1000, so each product runs through all 1000 residues
        // once and the points spread over the patch without a random generator. For i = 30 the
        // fractions are 0.1105 and 0.7305.
        const Point2 uv = Box2PointAt(domain, ((i * 37) % 1000 + 0.5) / 1000.0, ((i * 91) % 1000 + 0.5) / 1000.0);
        Point3 p;
        Point3 n;
        patch.Evaluate(uv, 0, nullptr, 0, &p);
        patch.EvaluateNormal(uv, nullptr, 0, n);
        // The factor (i % 7) - 3 runs from -3 to 3, so the offset along the normal goes from -0.1
        // to 0.1, and every seventh point lies on the patch itself.
        points.push_back(Vector3Add(p, Vector3Scale(n, 0.1 * ((i % 7) - 3) / 3.0)));
        // Near the border the shift can leave the domain: u = 6.9965 becomes 7.0165 on the range 0
        // to 7. The projection therefore also meets starts slightly outside.
        guesses.push_back(Point2(uv.x + 0.02, uv.y - 0.02));
    }
}

void NurbsInversionFromGuess(benchmark::State& state) {
    RkgCountedPtr<RkgSurface> patch = RationalPatch();
    const Box2 domain = patch->GetDomain();
    std::vector<Point3> points;
    std::vector<Point2> guesses;
    InversionPoints(*patch, points, guesses);
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        // Reset for each call so that an earlier success cannot be counted again.
        std::uint8_t ok = 0;
        SurfaceProjectionResult foot;
        patch->ProjectPointFrom(domain, points[i], guesses[i], nullptr, 0, ok, foot);
        found += ok;
        i = (i + 1) % points.size();
    }
    // A rate is of little use if the searches fail, so the share of calls that reported a foot is
    // shown beside it.
    state.counters["found_ratio"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

// Global projection: OpenCASCADE's extrema, polished by Newton.
void NurbsGlobalProjection(benchmark::State& state) {
    RkgCountedPtr<RkgSurface> patch = RationalPatch();
    std::vector<Point3> points;
    std::vector<Point2> guesses;
    // Uses the same points as NurbsInversionFromGuess, so the two rates can be compared. The
    // guesses are filled as well, but the global search takes none.
    InversionPoints(*patch, points, guesses);
    std::size_t i = 0;
    long found = 0;
    RkgArray<SurfaceProjectionResult> feet;
    for (auto _ : state) {
        patch->ProjectPoint(points[i], 0, nullptr, nullptr, 0, feet);
        // Counts a call that returned at least one foot; whether that foot is the nearest is not
        // checked here.
        found += feet.size != 0 ? 1 : 0;
        i = (i + 1) % points.size();
    }
    state.counters["found_ratio"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

// Conversions at 1e-6: an ellipse (approximated) and a cylinder patch.
void ConvertToBSpline(benchmark::State& state) {
    RkgApproximationParameters parameters;
    parameters.tolerance = 1e-6;
    const bool surface = state.range(0) != 0;
    RkgCountedPtr<RkgCurve> ellipse;
    MakeEllipse(RkgAxis2Placement(), 3.0, 1.0, ellipse);
    RkgCountedPtr<RkgSurface> cylinder;
    MakeCylinder(RkgAxis2Placement(), 2.0, cylinder);
    // Half a turn by a height of 4. The ellipse passes a null range instead.
    const Box2 box(Point2(0, 0), Point2(180, 4));
    for (auto _ : state) {
        if (surface) {
            // The result is declared inside the loop, so releasing it is part of the measured
            // time.
            RkgCountedPtr<RkgSurface> out;
            cylinder->ConvertToBSpline(&box, parameters, nullptr, out);
            benchmark::DoNotOptimize(out.GetPointer());
        } else {
            RkgCountedPtr<RkgCurve> out;
            ellipse->ConvertToBSpline(nullptr, parameters, nullptr, out);
            benchmark::DoNotOptimize(out.GetPointer());
        }
    }
    state.SetLabel(surface ? "cylinder_patch" : "ellipse");
    state.SetItemsProcessed(state.iterations());
}

// Making a segment line and a plane on a rotated frame, as the mesh's
// conversion into B-rep does for every edge and face.
void MakeLineAndPlane(benchmark::State& state) {
    const bool plane = state.range(0) != 0;
    std::uint32_t k = 0;
    for (auto _ : state) {
        // The value cycles through 1024 steps from 0 to 1.023, so successive inputs differ and the
        // work cannot be folded into a constant.
        const double a = 0.001 * static_cast<double>(k++ & 1023u);
        const Point3 p(a, 1.0 - a, 0.5 * a);
        const Point3 q(1.0 + a, 2.0, -a);
        if (plane) {
            RkgAxis2Placement frame;
            // The direction q - p is (1, 1 + a, -1.5a). It is never zero, and its cross product
            // with (0, a, 1) has the first component 1 + a + 1.5a^2, which stays positive, so the
            // two directions are never parallel.
            frame.Initialize(p, Vector3Difference(q, p), Point3(0.0, a, 1.0), 0);
            RkgSurface* made = nullptr;
            MakePlane(frame, made);
            benchmark::DoNotOptimize(made);
            // This overload hands back a raw pointer that the caller owns. Deleting it here keeps
            // memory flat and puts the release into the timing.
            delete made;
        } else {
            RkgCurve* made = nullptr;
            MakeLineSegment(p, q, 3, made);
            benchmark::DoNotOptimize(made);
            delete made;
        }
    }
    state.SetLabel(plane ? "plane" : "line");
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// The second list holds the orders; the output arrays of both evaluation benchmarks are sized for
// order 1 at most.
BENCHMARK(CurveEvaluate)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1}});
BENCHMARK(SurfaceEvaluate)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {0, 1}});
BENCHMARK(NurbsInversionFromGuess);
BENCHMARK(NurbsGlobalProjection);
BENCHMARK(ConvertToBSpline)->Arg(0)->Arg(1);
BENCHMARK(MakeLineAndPlane)->Arg(0)->Arg(1);
