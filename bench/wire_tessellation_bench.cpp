// Wire tessellation of curve items: RkCurve::GetTessellation over 10 000
// curves of one kind (circles, cubic B-splines of 100 poles, composites of a
// circle, a 20-pole cubic B-spline and a line) beside OpenCASCADE's
// GCPnts_TangentialDeflection on the same curves at the same chord height and
// angle. Each iteration tessellates all 10 000; "points" is their total.
// Beside them, RkDrawingBlock::GetTessellation on one block of 10 000 2D
// cubic B-spline curves and 1 000 filled areas (a square loop each; their
// loops carry no triangles until poly faces triangulate).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include <GCPnts_TangentialDeflection.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>

#include "geometry/RkCurve.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "session/RkStepSession.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "topology/RkTopoContext.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"

namespace {

// Sets both how many pairs each kind holds and how many curves one iteration walks, so changing it
// scales build time, memory and the reported "points" together.
constexpr int kCurves = 10000;
constexpr double kChord = 0.01;
// Kept in degrees, the unit RkGraphicParameters::Angle is given here; the OpenCASCADE run converts
// it to radians itself.
constexpr double kAngleDegrees = 20.0;

// The values double as benchmark arguments and as indexes into the cache in Curves, so they must
// stay 0, 1, 2 in the order its initialiser lists the kinds.
enum Kind { kCircle = 0, kBSpline = 1, kComposite = 2 };

// The same curve in both libraries.
struct Pair {
    RkgCountedPtr<RkRepresentationItem> item;
    std::vector<Handle(Geom_Curve)> occt;  // a composite's members one by one
};

// The phase moves with the curve number, so neighbouring curves differ slightly in shape while x
// stays at whole steps. Curve 0 has its first pole at (0, 0, 1); curve 1000 has a phase of 1
// there.
Point3 Pole(int curve, int i) {
    const double phase = 0.001 * curve;
    return Point3(i, 3.0 * std::sin(0.3 * i + phase), std::cos(0.2 * i + phase));
}

// Builds one clamped cubic with uniform knots from the same poles for both libraries. It needs at
// least 4 poles, the fewest a cubic can have, which gives the two end knots and none between.
void MakeBSpline(int curve, int poles, RkgCountedPtr<RkgCurve>& ours, Handle(Geom_Curve)& theirs) {
    RkgArray<Point3> points;
    // OpenCASCADE arrays run from 1 here while RkgArray is filled from 0, hence the i + 1 and k +
    // 1 below.
    TColgp_Array1OfPnt occtPoles(1, poles);
    for (int i = 0; i < poles; ++i) {
        const Point3 p = Pole(curve, i);
        points.Append(p);
        occtPoles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
    }
    // Knot values without repeats: poles - degree + 1. For 100 poles that is 98, with
    // multiplicities 4 + 96 * 1 + 4 = 104 = 100 + 3 + 1, the sum a cubic requires.
    const int distinct = poles - 3 + 1;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    TColStd_Array1OfReal occtKnots(1, distinct);
    TColStd_Array1OfInteger occtMults(1, distinct);
    for (int k = 0; k < distinct; ++k) {
        // Multiplicity 4 (degree + 1) at both ends makes the curve start and end on its first and
        // last pole.
        const std::uint32_t m = k == 0 || k == distinct - 1 ? 4 : 1;
        knots.Append(k);
        multiplicities.Append(m);
        occtKnots.SetValue(k + 1, k);
        occtMults.SetValue(k + 1, static_cast<int>(m));
    }
    if (MakeBSplineCurve(points, nullptr, knots, multiplicities, 3, 3, 0, ours) != 0) {
        std::abort();
    }
    theirs = new Geom_BSplineCurve(occtPoles, occtKnots, occtMults, 3);
}

void MakeCircleOf(int curve, RkgCountedPtr<RkgCurve>& ours, Handle(Geom_Curve)& theirs) {
    // Radii run from 5 to 9.9995 over the 10 000 curves, so the number of points a fixed chord
    // height needs varies a little from circle to circle.
    const double radius = 5.0 + 0.0005 * curve;
    const Point3 centre(0.01 * curve, 0.0, 0.0);
    RkgAxis2Placement placement;
    if (placement.Initialize(centre, Point3(1, 0, 0), Point3(0, 1, 0), 0) != 0 ||
        MakeCircle(placement, radius, ours) != 0) {
        std::abort();
    }
    // gp_Ax2 takes the normal and then the x direction, whereas the placement above takes the x
    // and y directions; both describe the same XY-plane frame.
    theirs = new Geom_Circle(gp_Ax2(gp_Pnt(centre.x, centre.y, centre.z), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), radius);
}

std::vector<Pair> MakeCurves(Kind kind) {
    // Sized up front, so the reference taken to each element below stays valid through the loop.
    std::vector<Pair> pairs(kCurves);
    for (int c = 0; c < kCurves; ++c) {
        RkgCountedPtr<RkgCurve> ours;
        Pair& pair = pairs[c];
        if (kind == kCircle || kind == kBSpline) {
            Handle(Geom_Curve) theirs;
            if (kind == kCircle) {
                MakeCircleOf(c, ours, theirs);
            } else {
                MakeBSpline(c, 100, ours, theirs);
            }
            pair.occt.push_back(theirs);
        } else {
            RkgArray<RkgCountedPtr<RkgCurve>> members;
            RkgCountedPtr<RkgCurve> member;
            Handle(Geom_Curve) theirs;
            // Member and handle are reused for each part of the composite; every Make call points
            // them at a new curve, so the handles already pushed keep their own geometry.
            MakeCircleOf(c, member, theirs);
            members.Append(member);
            pair.occt.push_back(theirs);
            MakeBSpline(c, 20, member, theirs);
            members.Append(member);
            pair.occt.push_back(theirs);
            if (MakeLineSegment(Point3(19, 0, 0), Point3(25, 2, 0), 3, member) != 0) {
                std::abort();
            }
            members.Append(member);
            // Geom_Line is unbounded and gp_Dir normalises its vector, so the parameter is a
            // length. Trimming at hypot(6, 2), about 6.325, ends it at (25, 2, 0), like the
            // segment above.
            pair.occt.push_back(new Geom_TrimmedCurve(
                new Geom_Line(gp_Pnt(19, 0, 0), gp_Dir(gp_Vec(6, 2, 0))), 0.0, std::hypot(6.0, 2.0)));
            if (MakeCompositeCurve(members, false, nullptr, 3, ours) != 0) {
                std::abort();
            }
        }
        pair.item = new RkCurve(ours.GetPointer(), new RkTopoContext);
    }
    return pairs;
}

const std::vector<Pair>& Curves(Kind kind) {
    // The first call builds all three kinds, 30 000 pairs, even if only one is asked for. Callers
    // fetch the curves ahead of their timed loop, so this cost stays out of the results.
    static std::vector<Pair> cache[3] = {MakeCurves(kCircle), MakeCurves(kBSpline), MakeCurves(kComposite)};
    return cache[kind];
}

// The tessellations read the session's model values.
void EnsureSession() {
    // The static runs StartSession once per process; later calls only look at the stored outcome.
    static const bool started = StartSession(0, nullptr) == 0;
    if (!started) {
        std::abort();
    }
}

void BM_RkCurveGetTessellation(benchmark::State& state) {
    EnsureSession();
    const std::vector<Pair>& curves = Curves(static_cast<Kind>(state.range(0)));
    std::uint64_t points = 0;
    for (auto _ : state) {
        // Reset on each pass so the counter reports one pass over the curves, not a sum that grows
        // with the iteration count.
        points = 0;
        for (const Pair& pair : curves) {
            // A new object per curve, because the result comes back in its Auxiliary member;
            // creating and releasing it is part of the measured time.
            RkGraphicParameters parameters;
            parameters.ChordHeight = kChord;
            parameters.Angle = kAngleDegrees;
            if (pair.item->GetTessellation(parameters) != 0) {
                state.SkipWithError("tessellation failed");
                return;
            }
            // The cast is unchecked: it relies on a curve item answering with wireframe data.
            points += static_cast<const RkWireframeTessData*>(parameters.Auxiliary.GetPointer())->GetNumberOfPoints();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}

void BM_OcctTangentialDeflection(benchmark::State& state) {
    const std::vector<Pair>& curves = Curves(static_cast<Kind>(state.range(0)));
    const double angle = kAngleDegrees * std::numbers::pi / 180.0;
    std::uint64_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const Pair& pair : curves) {
            // A composite is tessellated member by member, so its total includes both end points
            // of each of the three members.
            for (const Handle(Geom_Curve)& curve : pair.occt) {
                GeomAdaptor_Curve adaptor(curve);
                // The angle comes before the chord height in this constructor; 20 degrees arrives
                // as about 0.349 radians.
                GCPnts_TangentialDeflection deflection(adaptor, angle, kChord);
                points += static_cast<std::uint64_t>(deflection.NbPoints());
            }
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}

void Kinds(benchmark::internal::Benchmark* b) {
    b->ArgName("kind")->Arg(kCircle)->Arg(kBSpline)->Arg(kComposite)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RkCurveGetTessellation)->Apply(Kinds);
BENCHMARK(BM_OcctTangentialDeflection)->Apply(Kinds);

constexpr int kDrawingCurves = 10000;
constexpr int kFilledAreas = 1000;

RkgCountedPtr<RkgCurve> DrawingSpline(int curve) {
    RkgArray<Point3> points;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    constexpr int kPoles = 10;
    for (int i = 0; i < kPoles; ++i) {
        const Point3 p = Pole(curve, i);
        // Flattens the shared pole to z = 0 and lifts each curve by another 0.01 in y, spreading
        // the set over roughly 100 units.
        points.Append(Point3(p.x, p.y + 0.01 * curve, 0.0));
    }
    // Same knot rule as MakeBSpline: 10 poles give 8 distinct knots, and k == kPoles - 3 is the
    // last, so the multiplicities sum to 4 + 6 + 4 = 14.
    for (int k = 0; k < kPoles - 2; ++k) {
        knots.Append(k);
        multiplicities.Append(k == 0 || k == kPoles - 3 ? 4 : 1);
    }
    RkgCountedPtr<RkgCurve> out;
    if (MakeBSplineCurve(points, nullptr, knots, multiplicities, 3, 2, 0, out) != 0) {
        std::abort();
    }
    return out;
}

RkgCountedPtr<RkDrwEntity> SquareArea(int area) {
    // Lays the areas out in rows of 40 at unit spacing; the integer division picks the row. Area
    // 85 lands at (5, 2), and sides of 0.5 keep neighbours apart.
    const double x = area % 40;
    const double y = area / 40;
    RkgArray<Point3> corners;
    corners.Append(Point3(x, y, 0));
    corners.Append(Point3(x + 0.5, y, 0));
    corners.Append(Point3(x + 0.5, y + 0.5, 0));
    corners.Append(Point3(x, y + 0.5, 0));
    // Repeats the first corner to close the loop.
    corners.Append(Point3(x, y, 0));
    RkgArray<RkgCountedPtr<RkgCurve>> loops(1);
    RkDrwFilledArea* raw = nullptr;
    // The order matters: the polyline has to fill the single loop slot before Create reads it, and
    // || skips Create if that failed.
    if (MakePolyline(corners, 2, loops.data[0]) != 0 || RkDrwFilledArea::Create(loops, 2, 0, raw) != 0) {
        std::abort();
    }
    return RkgCountedPtr<RkDrwEntity>(raw);
}

RkgCountedPtr<RkDrawingBlock> MakeDrawingBlock() {
    RkDrawingBlock* raw = nullptr;
    if (RkDrawingBlock::Create(raw) != 0) {
        std::abort();
    }
    RkgCountedPtr<RkDrawingBlock> block(raw);
    for (int c = 0; c < kDrawingCurves; ++c) {
        RkDrwCurve* curve = nullptr;
        // The temporary spline lives until the end of this condition, so its raw pointer is valid
        // throughout Create.
        if (RkDrwCurve::Create(DrawingSpline(c).GetPointer(), curve) != 0) {
            std::abort();
        }
        block->AddEntity(RkgCountedPtr<RkDrwEntity>(curve));
    }
    for (int a = 0; a < kFilledAreas; ++a) {
        block->AddEntity(SquareArea(a));
    }
    return block;
}

void BM_DrawingBlockGetTessellation(benchmark::State& state) {
    EnsureSession();
    // Built once, ahead of the loop, so only tessellation is timed; every iteration works on this
    // same block.
    const RkgCountedPtr<RkDrawingBlock> block = MakeDrawingBlock();
    std::uint64_t floats = 0;
    for (auto _ : state) {
        RkGraphicParameters parameters;
        parameters.ChordHeight = kChord;
        parameters.Angle = kAngleDegrees;
        if (block->GetTessellation(parameters) != 0) {
            state.SkipWithError("tessellation failed");
            return;
        }
        // The result is taken from the block itself, not from the parameters as for single curves.
        floats = block->GetStoredTessellation()->GetNumberOfCoordinates();
        benchmark::DoNotOptimize(floats);
    }
    // Coordinates are counted one by one and the drawing is 2D, so two of them make a point.
    state.counters["points"] = static_cast<double>(floats / 2);
}

BENCHMARK(BM_DrawingBlockGetTessellation)->Unit(benchmark::kMillisecond);

}  // namespace
