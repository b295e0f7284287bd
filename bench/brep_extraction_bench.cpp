// Surface extraction from B-rep models.
// - RkBrepModel::Extract with the default parameters on surface models of
//   10^2, 10^3 and 10^4 cylinder faces ("per_face" is the time per face;
//   the 10^3 -> 10^4 ratio of those is the report's scaling figure).
// - ComputeCanonicFaceAxes on 10^3 such faces ("records": the axis records
//   made).
// - RunSurfaceExtractor on one surface of each of the fourteen recognised
//   kinds ("entities": what one run makes).
// - ConvertSurfaceWithTolerance per kind on the exact B-spline forms of a
//   plane, a quarter cylinder, a half cone, a sphere band and a torus patch,
//   and on a saddle that is none of them, at tolerance 1e-6, beside
//   OpenCASCADE's ShapeCustom_Surface::ConvertToAnalytical on the same
//   B-splines in this program: time per call, and whether each recognised
//   the surface ("recognised" 1 or 0; "kind" our answer's type id).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include <Geom_BSplineSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/extraction/RkCanonicFaceAxe.h"
#include "legacy/extraction/RkFaceExtraction.h"
#include "legacy/extraction/RkSurfaceExtractor.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/operations/RkgSurfaceRecognition.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

// Passed to both converters, so "recognised" means the same closeness on either side. The patches
// themselves are made at 1e-10, far below it.
constexpr double kTolerance = 1e-6;

// The origin lies away from the world's and the second direction is world z, so the surfaces under
// test do not sit in the default placement.
RkgAxis2Placement Frame() {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 0, 1), 1);
    return placement;
}

// z = x^2 - y^2 over [-1, 1]^2 as one biquadratic patch.
RkgCountedPtr<RkgSurface> Saddle() {
    const double xs[3] = {-1, 0, 1};
    // These are Bezier coefficients of x^2, not samples of it, hence -1 in the middle where x is
    // 0. With x = 2t - 1 they give (1-t)^2 - 2t(1-t) + t^2 = (2t-1)^2, and at t = 0.5 that is 0.25
    // - 0.5 + 0.25 = 0.
    const double zs[3] = {1, -1, 1};
    RkgArray<Point3> poles;
    for (int i = 0; i < 3; ++i) {
        // The second index runs fastest, the same layout Theirs reads back as i * vCount + j.
        for (int j = 0; j < 3; ++j) {
            poles.Append(Point3(xs[i], xs[j], zs[i] - zs[j]));
        }
    }
    RkgArray<double> knots;
    // Three poles of degree 2 need 3 + 2 + 1 = 6 knots; the threefold ends make the patch reach
    // its corner poles.
    for (double t : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(t);
    }
    RkgCountedPtr<RkgSurface> out;
    MakeBSplineSurfaceFromKnots(poles, nullptr, knots, knots, 2, 2, out);
    return out;
}

// The B-spline of row `kind`: our exact rational form of the surface over
// its box, or the saddle.
RkgCountedPtr<RkgSurface> Patch(int kind) {
    RkgCountedPtr<RkgSurface> exact;
    // The part of the surface's parameter plane to convert. Angles are in degrees: on the cylinder
    // u runs over 90 degrees and v over a height of 5, on the sphere u spans 120 degrees of
    // longitude and v runs from latitude -30 to 45.
    Box2 box;
    switch (kind) {
        case 0:
            MakePlane(Frame(), exact);
            box = Box2(Point2(-3, -1), Point2(4, 5));
            break;
        case 1:
            MakeCylinder(Frame(), 2.0, exact);
            box = Box2(Point2(0, 0), Point2(90, 5));
            break;
        case 2:
            MakeCone(Frame(), 2.0, 30.0, exact);
            box = Box2(Point2(0, 0), Point2(180, 3));
            break;
        case 3:
            MakeSphere(Frame(), 3.0, exact);
            box = Box2(Point2(0, -30), Point2(120, 45));
            break;
        case 4:
            MakeTorus(Frame(), 10.0, 2.0, exact);
            box = Box2(Point2(0, 0), Point2(90, 90));
            break;
        default:
            // The saddle is a B-spline already and skips the conversion below. Every kind outside
            // 0 to 4 ends here.
            return Saddle();
    }
    RkgApproximationParameters parameters;
    // Four orders of magnitude tighter than kTolerance, so that the error of making the patch does
    // not decide whether it is recognised.
    parameters.tolerance = 1e-10;
    RkgCountedPtr<RkgSurface> out;
    if (!exact || exact->ConvertToBSpline(&box, parameters, nullptr, out) != 0) {
        // Null stands for a surface that was not made or a conversion that returned nonzero; both
        // conversion benchmarks then skip their row with an error.
        return nullptr;
    }
    return out;
}

// The same net, weights and knots as an OpenCASCADE surface.
Handle(Geom_BSplineSurface) Theirs(const RkgSurface& ours) {
    palvex::detail::BSplineSurfaceDefinition d;
    // The type is tested before the cast, since Read needs a real B-spline; the short circuit
    // keeps the cast from running on another kind.
    if (ours.GetType() != RkgTypeBSplineSurface || d.Read(static_cast<const RkgBSplineSurface&>(ours)) != 0) {
        return nullptr;
    }
    TColgp_Array2OfPnt poles(1, static_cast<int>(d.uCount), 1, static_cast<int>(d.vCount));
    TColStd_Array2OfReal weights(1, static_cast<int>(d.uCount), 1, static_cast<int>(d.vCount));
    for (std::uint32_t i = 0; i < d.uCount; ++i) {
        for (std::uint32_t j = 0; j < d.vCount; ++j) {
            // The points lie flat with v fastest while OpenCASCADE's arrays count from 1: with
            // vCount = 3, i = 2 and j = 1 read entry 7 and fill pole (3, 2).
            const Point3& p = d.points.data[i * d.vCount + j];
            poles.SetValue(static_cast<int>(i) + 1, static_cast<int>(j) + 1, gp_Pnt(p.x, p.y, p.z));
            // An empty weight list means a polynomial surface. Weights of 1 throughout describe
            // the same geometry, so one constructor call serves both cases.
            weights.SetValue(static_cast<int>(i) + 1, static_cast<int>(j) + 1,
                             d.weights.size != 0 ? d.weights.data[i * d.vCount + j] : 1.0);
        }
    }
    // Copies a list counted from 0 into an array counted from 1, as the OpenCASCADE constructor
    // takes it; the next helper does the same for multiplicities.
    const auto knots = [](const RkgArray<double>& values) {
        TColStd_Array1OfReal out(1, static_cast<int>(values.size));
        for (std::uint32_t i = 0; i < values.size; ++i) {
            out.SetValue(static_cast<int>(i) + 1, values.data[i]);
        }
        return out;
    };
    const auto multiplicities = [](const RkgArray<std::uint32_t>& values) {
        TColStd_Array1OfInteger out(1, static_cast<int>(values.size));
        for (std::uint32_t i = 0; i < values.size; ++i) {
            out.SetValue(static_cast<int>(i) + 1, static_cast<int>(values.data[i]));
        }
        return out;
    };
    // The constructor throws when knots, multiplicities, degrees and pole counts do not fit
    // together. That becomes a null handle, which the caller reports as a skipped row.
    try {
        return new Geom_BSplineSurface(poles, weights, knots(d.uKnots), knots(d.vKnots),
                                       multiplicities(d.uMultiplicities), multiplicities(d.vMultiplicities),
                                       static_cast<int>(d.uDegree), static_cast<int>(d.vDegree));
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

void BM_ConvertSurfaceWithTolerance(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> patch = Patch(static_cast<int>(state.range(0)));
    if (!patch) {
        state.SkipWithError("no B-spline form");
        return;
    }
    RkgCountedPtr<RkgSurface> answer;
    for (auto _ : state) {
        // Cleared on each pass so that the counters below cannot show an earlier pass's surface
        // when a call leaves the answer untouched. Releasing the former answer is part of the
        // measured time.
        answer = nullptr;
        ConvertSurfaceWithTolerance(*patch, kTolerance, answer);
        benchmark::DoNotOptimize(answer.GetPointer());
    }
    // Both counters describe the last pass; a kind of 0 goes with recognised = 0.
    state.counters["recognised"] = answer ? 1.0 : 0.0;
    state.counters["kind"] = answer ? static_cast<double>(answer->GetType()) : 0.0;
}

void BM_OcctConvertToAnalytical(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> patch = Patch(static_cast<int>(state.range(0)));
    // A patch that was not made yields a null handle here, so one test covers both that and a
    // failed translation.
    const Handle(Geom_BSplineSurface) theirs = patch ? Theirs(*patch) : nullptr;
    if (theirs.IsNull()) {
        state.SkipWithError("no B-spline form");
        return;
    }
    Handle(Geom_Surface) answer;
    for (auto _ : state) {
        // An exception counts as "not recognised" and does not end the benchmark. The answer is
        // nullified then, or the previous pass's surface would still stand in it.
        try {
            // The converter is made anew inside the measured part, so its construction belongs to
            // the time per call.
            ShapeCustom_Surface converter(theirs);
            answer = converter.ConvertToAnalytical(kTolerance, Standard_False);
        } catch (const Standard_Failure&) {
            answer.Nullify();
        }
        benchmark::DoNotOptimize(answer.get());
    }
    state.counters["recognised"] = answer.IsNull() ? 0.0 : 1.0;
}

// 0 plane, 1 quarter cylinder, 2 half cone, 3 sphere band, 4 torus patch,
// 5 saddle.
BENCHMARK(BM_ConvertSurfaceWithTolerance)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
// Takes the same row numbers as the benchmark above, so rows with equal arguments work on the same
// patch.
BENCHMARK(BM_OcctConvertToAnalytical)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// A surface model of n faces: cylinders of radius 2 and height 10 standing
// on a grid, each bounded by its two circles and its seam drawn twice.
RkgCountedPtr<RkBrepModel> CylinderModel(std::uint32_t n) {
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext);
    context->SetTolerance(1e-6);
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    // The side of the smallest square grid that holds n faces. For n = 1000 it is 32, and face 999
    // stands in column 7 of row 31, at (35, 155). The spacing of 5 leaves a gap of 1 between
    // cylinders of diameter 4.
    const std::uint32_t side = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (std::uint32_t i = 0; i < n; ++i) {
        const Point3 base(5.0 * (i % side), 5.0 * (i / side), 0.0);
        RkgAxis2Placement frame;
        frame.Initialize(base, Point3(1, 0, 0), Point3(0, 1, 0), 0);
        RkgCountedPtr<RkgSurface> cylinder;
        MakeCylinder(frame, 2.0, cylinder);
        RkgAxis2Placement top;
        // Has the same directions as the lower frame, so both circles start at the same angle and
        // the seam can join their start points.
        top.Initialize(Point3(base.x, base.y, 10.0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
        RkgCountedPtr<RkgCurve> bottomCircle;
        RkgCountedPtr<RkgCurve> topCircle;
        MakeCircle(frame, 2.0, bottomCircle);
        MakeCircle(top, 2.0, topCircle);
        RkgCountedPtr<RkgCurve> seam;
        // One radius along the frame's first direction from the axis: the point where the bottom
        // circle starts and ends.
        const Point3 foot(base.x + 2.0, base.y, 0.0);
        MakeLineSegment(foot, Point3(foot.x, foot.y, 10.0), 3, seam);
        // One edge object used by two coedges of the loop below; this sharing is what makes it a
        // seam and not two separate borders.
        const RkgCountedPtr<RkEdge> seamEdge(new RkEdge(seam.GetPointer(), Interval()));
        const RkgCountedPtr<RkLoop> loop(new RkLoop(1));
        // The coedges are added in walking order: round the bottom circle, up the seam, back round
        // the top circle and down the seam. The leading 1, 1, 0, 0 are their directions against
        // the edges, and another order or flag would break the closed chain.
        loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(
            new RkCoEdge(1, nullptr, nullptr, 2, RkgCountedPtr<RkEdge>(new RkEdge(bottomCircle.GetPointer(), Interval())))));
        loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge(1, nullptr, nullptr, 2, seamEdge)));
        loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(
            new RkCoEdge(0, nullptr, nullptr, 2, RkgCountedPtr<RkEdge>(new RkEdge(topCircle.GetPointer(), Interval())))));
        loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge(0, nullptr, nullptr, 2, seamEdge)));
        const RkgCountedPtr<RkFace> face(new RkFace(cylinder.GetPointer()));
        face->AddLoop(loop);
        shell->AddFace(face, 1);
    }
    // From here the parts are nested outwards: the shell goes into a connex, the connex into the
    // B-rep data, and the model is made from that data once it also has its context.
    const RkgCountedPtr<RkConnex> connex(new RkConnex);
    connex->AddShell(shell);
    const RkgCountedPtr<RkBrepData> data(new RkBrepData);
    data->AddConnex(connex);
    data->SetTopoContext(context);
    RkBrepModel* made = nullptr;
    RkBrepModel::CreateFromBrepData(data.GetPointer(), 1000058, made);
    return RkgCountedPtr<RkBrepModel>(made);
}

void BM_BrepModelExtract(benchmark::State& state) {
    const std::uint32_t faces = static_cast<std::uint32_t>(state.range(0));
    const RkgCountedPtr<RkBrepModel> model = CylinderModel(faces);
    // A model with fewer faces than asked would still give a time, but "per_face" divides by the
    // number asked for, so such a row is refused.
    if (!model || model->FaceCount() != faces) {
        state.SkipWithError("no model");
        return;
    }
    std::uint32_t items = 0;
    for (auto _ : state) {
        // A new array per pass, so "items" is the count of one extraction and not a running sum.
        // Freeing the array is measured too.
        RkgArray<RkgCountedPtr<RkRepresentationItem>> output;
        model->Extract(RkExtractParameters(), 1e-6, output);
        items = output.size;
        benchmark::DoNotOptimize(output.data);
    }
    state.counters["items"] = items;
    // The library multiplies the face count by the iterations, divides by the time and inverts the
    // result, which gives seconds per face: 1,000 faces at 2 ms a pass show as 2 microseconds.
    state.counters["per_face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ComputeCanonicFaceAxes(benchmark::State& state) {
    const std::uint32_t faces = static_cast<std::uint32_t>(state.range(0));
    const RkgCountedPtr<RkBrepModel> model = CylinderModel(faces);
    // The function takes the address of a counted pointer to the base type, so the model is held
    // once more in a pointer of that type, which must live through the loop.
    const RkgCountedPtr<RkPRCAllBase> item(model.GetPointer());
    std::uint32_t records = 0;
    for (auto _ : state) {
        RkCanonicFaceAxeArray axes;
        // Called on the whole model, so one pass covers all its faces; the array is new each time
        // and "records" is the figure of a single call.
        ComputeCanonicFaceAxes(&item, axes, 0xFFFFFFFFu);
        records = axes.size;
        benchmark::DoNotOptimize(axes.data);
    }
    state.counters["records"] = records;
    state.counters["per_face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

RkgCountedPtr<RkgCurve> SegmentOf(const Point3& a, const Point3& b) {
    RkgCountedPtr<RkgCurve> line;
    MakeLineFromPoints(a, b, 3, line);
    return line;
}

// One surface of each recognised kind, in the factory's order of kinds:
// plane, cylinder, cone, sphere, torus, offset, revolution, extrusion, ruled,
// pipe, blend Xt, blend ProeNeu, fillet, B-spline.
RkgCountedPtr<RkgSurface> KindSurface(int kind) {
    const RkgAxis2Placement world;
    // Two segments parallel to z, each 5 long, through (2, 0) and (0, 3). They serve as profiles,
    // rails and spines for the kinds built from curves.
    const RkgCountedPtr<RkgCurve> line = SegmentOf(Point3(2, 0, 0), Point3(2, 0, 5));
    const RkgCountedPtr<RkgCurve> other = SegmentOf(Point3(0, 3, 0), Point3(0, 3, 5));
    // The plane and the cylinder are made for every kind, since the offset and the first blend are
    // built on them. The caller does this before its loop, so the extra work is not measured.
    RkgCountedPtr<RkgSurface> plane;
    MakePlane(world, plane);
    RkgCountedPtr<RkgSurface> cylinder;
    MakeCylinder(world, 2.0, cylinder);
    RkgCountedPtr<RkgSurface> out;
    switch (kind) {
        case 0: return plane;
        case 1: return cylinder;
        case 2: MakeCone(world, 1.0, 30.0, out); break;
        case 3: MakeSphere(world, 3.0, out); break;
        case 4: MakeTorus(world, 10.0, 2.0, out); break;
        case 5: MakeOffsetSurface(cylinder.GetPointer(), 1.0, out); break;
        case 6: out = new RkgSurfOfRevolution(world, line.GetPointer()); break;
        case 7: MakeSurfOfExtrusion(line.GetPointer(), Point3(1, 0, 0), out); break;
        case 8: MakeRuledSurface(line.GetPointer(), other.GetPointer(), out); break;
        case 9: MakePipeSurface(line.GetPointer(), other.GetPointer(), 0.5, out); break;
        case 10: MakeBlendSurface(line.GetPointer(), plane.GetPointer(), cylinder.GetPointer(), 1.0, 1.0, out); break;
        case 11: MakeBlend01Surface(line.GetPointer(), other.GetPointer(), nullptr, out); break;
        case 12: {
            RkgFilletDefinition definition;
            definition.pointsPerSection = 3;
            // Two sections of three points each, at z = 0 and z = 10 with parameters 0 and 1.
            // Between them a point moves 10 along z per unit of parameter, hence the tangent (0,
            // 0, 10), and it moves in a straight line, hence the zero second derivatives.
            for (int section = 0; section < 2; ++section) {
                const double z = 10.0 * section;
                definition.parameters.Append(static_cast<double>(section));
                for (const Point3& p : {Point3(2, 0, z), Point3(2, 2, z), Point3(0, 2, z)}) {
                    definition.positions.Append(p);
                    definition.tangents.Append(Point3(0, 0, 10));
                    definition.secondDerivatives.Append(Point3(0, 0, 0));
                }
            }
            MakeFilletSurface(definition, out);
            break;
        }
        // Kind 13, the B-spline, is the quarter cylinder of the conversion rows. It may be null,
        // which the caller tests.
        default: return Patch(1);
    }
    return out;
}

void BM_RunSurfaceExtractor(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> surface = KindSurface(static_cast<int>(state.range(0)));
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    const Box3 box(Point3(-5, -5, -5), Point3(5, 5, 10));
    // The extractor takes an array of box pointers and its length; the address of this one pointer
    // serves as an array of length 1.
    const Box3* boxes = &box;
    std::uint32_t entities = 0;
    for (auto _ : state) {
        // Starts empty on each pass, so "entities" counts what a single run made.
        RkSurfaceExtractorResults results;
        RunSurfaceExtractor(surface.GetPointer(), 1e-6, nullptr, &results, &boxes, 1);
        entities = results.size;
        benchmark::DoNotOptimize(results.data);
    }
    // The type id of the surface put in, unlike the "kind" of the conversion rows, which is that
    // of the answer.
    state.counters["kind"] = surface->GetType();
    state.counters["entities"] = entities;
    // One call per iteration shown as a rate, that is, calls per second.
    state.counters["calls"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BrepModelExtract)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeCanonicFaceAxes)->Arg(1000)->Unit(benchmark::kMillisecond);
// The upper end must follow KindSurface: it numbers its kinds 0 to 13, and a larger number would
// repeat the B-spline.
BENCHMARK(BM_RunSurfaceExtractor)->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);

}  // namespace
