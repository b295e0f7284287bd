// B-rep stripe tessellation speed. The samplers' rows: polylines of a
// circle, a cubic B-spline and a torus iso-line at chord height 0.01 and
// 40 degrees, counted in samples per second (one call per iteration, the
// scratch arrays warm). The model rows: RkBrepModel::GetTessellation with
// fill stripes, then each face triangulated on its surface, on the builders'
// cube, cylinder, sphere and torus and on the four models of
// brep_analytic.prc; beside each, where its meshing headers build here,
// OpenCASCADE's BRepMesh_IncrementalMesh on a fresh shape of the same
// geometry. One checker measures both meshes: the largest distance of a
// triangle centroid or edge midpoint from the analytic surface. Chord
// heights 0.01 to 0.001, angles 40 degrees and 0.5 rad; a closing table
// gives the ratios ours over OpenCASCADE's of the times and of the triangle
// counts at equal deviation (OpenCASCADE's runs interpolated log-log to our
// deviation). The same shapes, parameters and checker also go through the
// refinement mesh (option 0x40's road), with the smallest angle and the
// share of faces that fell back; a second closing table sets it beside the
// stripe road and OpenCASCADE. Last, microseconds per face on
// SquareGrid(side), side 10 to 316.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "session/RkStepSession.h"
#include "support/PrcRoundTrip.h"
#include "support/RefinedRun.h"
#include "support/StripeRun.h"
#include "support/TopologyBuilders.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "triangulation/stripes/PolylineSamplers.h"

#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/SettleFaceOrientations.h"
#include "triangulation/refinement/RefineSurfaceMesh.h"
#include "triangulation/refinement/RefinementFaceRecords.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RkRefinementMesh.h"

#ifdef PALVEX_BENCH_OCCT_MESH
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Poly_HArray1OfTriangle.hxx>
#include <Poly_Triangulation.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
#endif

namespace {

// The one placement shared by the sampler rows and the refinement rows: origin at zero with the x
// and y unit vectors given. Shapes that need another position, such as the fixture's cylinder at x
// = 3, do not come from here.
RkgAxis2Placement Frame() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return frame;
}

// The angle is given in degrees here, while RkRefinementMesh::Initialize further down receives
// radians. Both stand for the same 40 degrees, so a change to one of them has to be carried over
// to the other.
RkGraphicParameters Parameters(double chordHeight) {
    RkGraphicParameters p;
    p.ChordHeight = chordHeight;
    p.Angle = 40.0;
    return p;
}

// Runs once after the timing loop, on the samples and the status left by the last iteration. On a
// non-zero status the row is marked as an error and gets no counters.
void Report(benchmark::State& state, const RkgArray<RkTessSamplePoint>& samples, std::int32_t status) {
    if (status != 0) {
        state.SkipWithError("sampler failed");
        return;
    }
    state.counters["samples"] = samples.size;
    // An iteration-invariant rate is multiplied by the number of iterations and divided by the
    // elapsed time, so the size of a single polyline is passed. With 50 samples and 1000
    // iterations in 1 ms the counter shows 50 million samples per second.
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(samples.size), benchmark::Counter::kIsIterationInvariantRate);
}

void SampleCircle(benchmark::State& state) {
    SetTessGranularity(0.0);
    RkgCountedPtr<RkgCurve> circle;
    MakeCircle(Frame(), 1.0, circle);
    // Benchmark arguments are integers, so the row carries the reciprocal of the chord height:
    // argument 100 becomes 0.01 and argument 10000 becomes 0.0001.
    const RkGraphicParameters p = Parameters(1.0 / static_cast<double>(state.range(0)));
    RkgArray<RkTessSamplePoint> samples;
    std::int32_t status = 0;
    for (auto _ : state) {
        status = TessellateCurve(circle.Get(), nullptr, p, samples);
        benchmark::DoNotOptimize(samples.data);
    }
    Report(state, samples, status);
}

// Builds a clamped cubic with 12 poles and times its sampling. A curve of degree 3 needs poles + 3
// + 1 = 16 knots, and the three loops add 4 + 8 + 4 of them. Changing the number of poles keeps
// this balance, because the inner and the end knots are derived from it.
void SampleCubicBSpline(benchmark::State& state) {
    SetTessGranularity(0.0);
    RkgArray<Point3> points;
    RkgArray<double> knots;
    const std::uint32_t poles = 12;
    for (std::uint32_t i = 0; i < poles; ++i) {
        // The poles zigzag by 0.8 in y and follow a sine in z, so the curve bends both ways and
        // leaves its plane. A sampler cannot get through with one constant step as it could on the
        // circle.
        points.Append(Point3(i, (i % 2 == 0 ? 1.0 : -1.0) * 0.8, 0.3 * std::sin(i)));
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        knots.Append(0.0);
    }
    // With 12 poles this adds the knots 1 to 8. The fourfold 0 before and the fourfold 9 after
    // make the curve start in its first pole and end in its last one.
    for (std::uint32_t i = 1; i + 3 < poles; ++i) {
        knots.Append(i);
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        knots.Append(poles - 3.0);
    }
    RkgCountedPtr<RkgCurve> cubic;
    MakeBSplineCurveFromKnots(points, nullptr, knots, 3, 3, cubic);
    const RkGraphicParameters p = Parameters(1.0 / static_cast<double>(state.range(0)));
    RkgArray<RkTessSamplePoint> samples;
    std::int32_t status = 0;
    for (auto _ : state) {
        status = TessellateCurve(cubic.Get(), nullptr, p, samples);
        benchmark::DoNotOptimize(samples.data);
    }
    Report(state, samples, status);
}

// Samples a straight segment in UV space rather than a curve object. The segment keeps v at the
// middle of the domain and runs u from one end to the other, so it depends on the domain the torus
// reports and not on fixed numbers. The ends are narrowed to float because UVFloatPair holds
// floats.
void SampleTorusIsoLine(benchmark::State& state) {
    SetTessGranularity(0.0);
    RkgCountedPtr<RkgSurface> torus;
    MakeTorus(Frame(), 2.0, 0.5, torus);
    const Box2 domain = torus->GetDomain();
    const float v = static_cast<float>(0.5 * (domain.min.y + domain.max.y));
    const UVFloatPair from{static_cast<float>(domain.min.x), v};
    const UVFloatPair to{static_cast<float>(domain.max.x), v};
    const RkGraphicParameters p = Parameters(1.0 / static_cast<double>(state.range(0)));
    RkgArray<RkTessSamplePoint> samples;
    std::int32_t status = 0;
    for (auto _ : state) {
        status = SampleUVSegment(*torus, nullptr, from, to, p, samples);
        benchmark::DoNotOptimize(samples.data);
    }
    Report(state, samples, status);
}

// Chord heights 0.01, 0.001 and 0.0001.
// The refinement mesh (option 0x40's road) on single loopless faces that
// close on themselves (sphere r 1, torus 2 / 0.5: refined) and on one that
// asks for a rebuild not built yet (cylinder r 0.5 over v in [0, 2]: the
// fallback meshes it), at distance bounds 0.01 and 0.001 and 40 degrees.
// Counters: triangles, points, the largest centroid distance from the exact
// surface, the smallest angle of triangles without a collapsed (pole) edge,
// and the share of faces that fell back.
namespace refinementrows {

// Kind 0 is the sphere, 1 the torus, and any other value the cylinder. The numbers are the first
// argument of the RefinementMeshShape rows.
RkgCountedPtr<RkgSurface> MakeShape(std::int64_t kind) {
    RkgCountedPtr<RkgSurface> surface;
    const RkgAxis2Placement frame = Frame();
    if (kind == 0) {
        (void)MakeSphere(frame, 1.0, surface);
    } else if (kind == 1) {
        (void)MakeTorus(frame, 2.0, 0.5, surface);
    } else {
        (void)MakeCylinder(frame, 0.5, surface);
        // The face made from this surface has no loops that could bound it, so the height has to
        // come from the surface's own domain. Only v is replaced by [0, 2]; the u range is written
        // back as it was read.
        Box2 domain = surface->GetDomain();
        domain.min.y = 0.0;
        domain.max.y = 2.0;
        (void)surface->SetDomain(domain);
    }
    return surface;
}

// Wraps one surface into the smallest complete topology: face, shell, connex and data, with a
// topology context set at the end. No loops, edges or vertices are added. The caller receives the
// top of the chain, and the local counted pointers to the lower levels end here.
RkgCountedPtr<RkBrepData> OneFace(RkgSurface* surface) {
    RkgCountedPtr<RkFace> face(new RkFace(surface));
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    (void)shell->AddFace(face, 1);
    RkgCountedPtr<RkConnex> connex(new RkConnex);
    connex->AddShell(shell);
    RkgCountedPtr<RkBrepData> data(new RkBrepData);
    data->AddConnex(connex);
    (void)data->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext));
    return data;
}

double Distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Measures against the surface object by projection, where MeasureOurs uses closed formulas per
// shape. The three results are reset first, so the caller's initial values do not matter. A null
// item is passed over, and a centroid whose projection fails adds nothing to the deviation.
void Measure(const RkArrayOfTessData& results, const RkgSurface& surface, double& deviation, double& angle,
             double& triangles) {
    deviation = 0.0;
    angle = 180.0;
    triangles = 0.0;
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        if (face == nullptr) {
            continue;
        }
        triangles += face->triangles.size;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                // A corner's point is an offset into the flat float array and not a point number.
                // The point with offset 21 has its coordinates at 21, 22 and 23, so no factor of 3
                // belongs here.
                const float* c = pool.Coordinates.data + face->triangles.data[t].corners[k].point;
                p[k] = Point3(c[0], c[1], c[2]);
            }
            const Point3 m((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                           (p[0].z + p[1].z + p[2].z) / 3);
            Point2 uv;
            Point3 q;
            if (surface.ProjectPoint(m, uv, 0) == 0 && surface.EvaluatePoint(uv, q) == 0) {
                deviation = std::max(deviation, Distance(m, q));
            }
            // Over the three turns of the loop lu is each edge once, so shortest ends as the
            // shortest edge of the triangle. At a collapsed edge the cosine below is 0 / 0, which
            // is why the angle found for such a triangle is used only after shortest has been
            // tested.
            double shortest = 1e300, smallest = 180.0;
            for (int k = 0; k < 3; ++k) {
                const Point3 a = p[k], b = p[(k + 1) % 3], d = p[(k + 2) % 3];
                const double lu = Distance(a, b), lv = Distance(a, d);
                shortest = std::min(shortest, lu);
                const double cosine = ((b.x - a.x) * (d.x - a.x) + (b.y - a.y) * (d.y - a.y) + (b.z - a.z) * (d.z - a.z)) /
                                      (lu * lv);
                smallest = std::min(smallest, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi);
            }
            if (shortest > 1e-6) {
                angle = std::min(angle, smallest);
            }
        }
    }
}

// The rows pass an index into this array, not the bound itself: index 0 is 0.01 and index 1 is
// 0.001.
const double kBounds[2] = {0.01, 0.001};

// Times the complete refinement road on one face: a new mesh, pool and result array are made in
// each iteration, so setup is part of the time. The results pointer is declared outside the loop
// because Measure needs the last mesh after the timing has ended.
void RefinementMeshShape(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> surface = MakeShape(state.range(0));
    const RkgCountedPtr<RkBrepData> data = OneFace(surface.GetPointer());
    const double bound = kBounds[state.range(1)];
    RkGraphicParameters parameters;
    RkgCountedPtr<RkArrayOfTessData> results;
    std::int32_t status = 0;
    double fellBack = 0.0;
    for (auto _ : state) {
        RkRefinementMesh mesh(0x100000);
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        results = RkgCountedPtr<RkArrayOfTessData>(new RkArrayOfTessData);
        results->SetPoolOfPoints(pool.GetPointer());
        // The calls depend on each other in this order: the mesh gets its data, pool and bounds,
        // then the edges are sampled, then the face records are built, and Run works on what these
        // steps left. The angle is in radians, 40 degrees being about 0.698.
        mesh.Initialize(data, pool, bound, 40.0 * std::numbers::pi / 180.0, 10.0, parameters);
        (void)mesh.SampleEdges();
        (void)mesh.BuildFaceRecords();
        status = mesh.Run(results, 0);
        // The count is copied out here because the mesh that owns the state is destroyed at the
        // end of the iteration.
        fellBack = mesh.GetState()->fallbackFaces;
        benchmark::DoNotOptimize(results.GetPointer());
    }
    if (status != 0) {
        state.SkipWithError("a face was left without tessellation");
        return;
    }
    double deviation = 0.0, angle = 0.0, triangles = 0.0;
    Measure(*results, *surface, deviation, angle, triangles);
    state.counters["triangles"] = triangles;
    state.counters["points"] = results->PoolOfPoints->Coordinates.size / 3.0;
    state.counters["max_deviation"] = deviation;
    state.counters["smallest_angle"] = angle;
    // The data holds a single face, so in these rows the share comes out as 0 or 1.
    state.counters["fallback_share"] = fellBack / static_cast<double>(results->Items.size);
}

// The face refinement alone, on the sphere's face record (no fallback).
void RefineSurfaceMeshSphereFace(benchmark::State& state) {
    // Everything up to the loop is preparation and stays outside the timing: the face record and
    // the edge sample lists are made once, and the loop repeats only the refinement on them. The
    // difference to RefinementMeshShape on the sphere is thus largely the cost of setup.
    const RkgCountedPtr<RkgSurface> surface = MakeShape(0);
    const RkgCountedPtr<RkBrepData> data = OneFace(surface.GetPointer());
    const double bound = kBounds[state.range(0)];
    RefinementMeshState mesh(0x100000);
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
    results->SetPoolOfPoints(pool.GetPointer());
    RkGraphicParameters parameters;
    mesh.Initialize(data, pool, bound, 40.0 * std::numbers::pi / 180.0, 10.0, parameters);
    (void)mesh.SampleEdges();
    (void)mesh.BuildFaceRecords();
    // The head of the record list is taken directly, which is enough because the data was built
    // with one face.
    RefinementFaceRecord* record = mesh.faceRecords;
    if (record == nullptr) {
        state.SkipWithError("no face record");
        return;
    }
    SeedSingularCorners(*record);
    std::int32_t status = 0;
    std::uint32_t triangles = 0;
    for (auto _ : state) {
        // The pool is shared by all iterations. Without clearing it, each run would add its points
        // to those of the runs before, and later iterations would work on an ever larger pool.
        pool->Clear();
        // The distance bound is passed squared here, while Initialize above took it as it is: 0.01
        // becomes 0.0001. The last but one argument repeats the 10.0 that Initialize received.
        status = RefineSurfaceMesh(*record, mesh.edgeSampleLists, pool, bound * bound, 10.0, results);
        triangles = record->result != nullptr ? record->result->triangles.size : 0;
        // The same record goes through the next iteration again, so its loops pointer is cleared
        // to keep one run's loops out of the following run.
        record->loops = nullptr;
    }
    if (status != 0) {
        state.SkipWithError("refinement failed");
        return;
    }
    state.counters["triangles"] = triangles;
}

}  // namespace refinementrows

// Three shapes times two bounds give six rows. The second argument is an index, so a row named
// shape:1/bound:1 is the torus at 0.001.
BENCHMARK(refinementrows::RefinementMeshShape)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"shape", "bound"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(refinementrows::RefineSurfaceMeshSphereFace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK(SampleCircle)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SampleCubicBSpline)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SampleTorusIsoLine)->Arg(100)->Arg(1000)->Arg(10000);

using namespace palvex::test;

constexpr double kPi = std::numbers::pi;
// The order from coarse to fine matters: OcctTrianglesAt walks the array from its start and keeps
// a run only when it deviates less than the last one kept. The registration and the closing tables
// loop over exactly four entries, so a new height needs those loops changed too.
const double kChordHeights[] = {0.01, 0.005, 0.002, 0.001};
// 40 degrees, and 0.5 rad in degrees.
const double kAngles[] = {40.0, 0.5 * 180.0 / kPi};
// The fixture's cone: radius 1 at its base, semi-angle -atan(0.5), height 2.
constexpr double kConeSemiAngle = -0.4636476090008061;

// The order of the values carries meaning. Everything from AnalyticSphere on is read from the
// fixture and everything before it is built in memory, which is tested with >=. The four analytic
// values must also stay in the order of the bodies in the fixture, because ModelOf assigns them by
// counting up.
enum class Shape { Cube, Cylinder, Sphere, Torus, AnalyticSphere, AnalyticCylinder, AnalyticTorus, AnalyticCone };
// Sets the order in which rows are registered and printed. A shape missing here gets no row, even
// when the switches below know it.
constexpr Shape kShapes[] = {Shape::Cube,           Shape::Cylinder,         Shape::Sphere,
                             Shape::Torus,          Shape::AnalyticSphere,   Shape::AnalyticCylinder,
                             Shape::AnalyticTorus,  Shape::AnalyticCone};

// The names become part of the benchmark names and label the lines of the closing tables, so a
// rename also changes what a benchmark filter matches.
const char* Name(Shape shape) {
    switch (shape) {
        case Shape::Cube: return "cube";
        case Shape::Cylinder: return "cylinder";
        case Shape::Sphere: return "sphere";
        case Shape::Torus: return "torus";
        case Shape::AnalyticSphere: return "analytic_sphere";
        case Shape::AnalyticCylinder: return "analytic_cylinder";
        case Shape::AnalyticTorus: return "analytic_torus";
        case Shape::AnalyticCone: return "analytic_cone";
    }
    return "?";
}

// Distance of a point from the shape's exact surface. The solids by their
// signed distance (the cube [0, 1]^3, the cylinder r 1 over z in [0, 2]
// with its discs), the fixture's open faces by their surfaces.
double Deviation(Shape shape, double x, double y, double z) {
    switch (shape) {
        case Shape::Cube: {
            // Each term is the signed distance from one pair of opposite sides, negative inside.
            // For (0.5, 0.5, 0.9) they are -0.5, -0.5 and -0.1, so the point is 0.1 away from the
            // top. For (1.2, 0.5, 0.5) the first is 0.2, the part for inside points is 0 and the
            // result is 0.2.
            const double dx = std::fabs(x - 0.5) - 0.5, dy = std::fabs(y - 0.5) - 0.5, dz = std::fabs(z - 0.5) - 0.5;
            const double inside = std::min(std::max({dx, dy, dz}), 0.0);
            return std::fabs(std::hypot(std::max(dx, 0.0), std::max(dy, 0.0), std::max(dz, 0.0)) + inside);
        }
        case Shape::Cylinder: {
            // The same scheme in two terms, radial and axial. A point on the axis side at radius
            // 0.98 and height 1 has dr = -0.02 and dz = -1, which gives 0.02. A point on the top
            // disc has dz = 0, which gives 0 at whatever radius inside the disc.
            const double dr = std::hypot(x, y) - 1.0, dz = std::fabs(z - 1.0) - 1.0;
            const double inside = std::min(std::max(dr, dz), 0.0);
            return std::fabs(std::hypot(std::max(dr, 0.0), std::max(dz, 0.0)) + inside);
        }
        case Shape::Sphere:
        case Shape::AnalyticSphere: return std::fabs(std::sqrt(x * x + y * y + z * z) - 1.0);
        // The inner hypot minus 2 is the radial offset from the centre circle, the outer one the
        // distance from that circle, and the tube radius is taken off last. The point (2.4, 0, 0)
        // lies 0.4 from the circle and so 0.1 below the surface.
        case Shape::Torus: return std::fabs(std::hypot(std::hypot(x, y) - 2.0, z) - 0.5);
        // The fixture's cylinder is a face without discs, so z plays no part and only the distance
        // from its axis at x = 3 counts.
        case Shape::AnalyticCylinder: return std::fabs(std::hypot(x - 3.0, y) - 0.5);
        case Shape::AnalyticTorus: return std::fabs(std::hypot(std::hypot(x, y - 4.0) - 2.0, z) - 0.5);
        case Shape::AnalyticCone: {
            // The tangent is 0.5, so the cone's radius at height z is 1 - 0.5 z. The radial
            // difference is divided by sqrt(1 + t * t), about 1.118, to get the distance square to
            // the slope: at z = 1 and radius 0.6 the difference is 0.1 and the distance about
            // 0.089.
            const double t = std::tan(-kConeSemiAngle);
            return std::fabs(std::hypot(x - 6.0, y) + t * z - 1.0) / std::sqrt(1.0 + t * t);
        }
    }
    return 0.0;
}

// One road's result for one shape and one setting. The starting values suit the accumulation: the
// deviation grows from 0 by max and the smallest angle falls from 180 by min, so an empty mesh
// shows 0 and 180.
struct Figures {
    double triangles = 0.0;
    double points = 0.0;
    double deviation = 0.0;
    double microseconds = 0.0;
    // Degrees, over triangles without a collapsed (pole) edge.
    double smallestAngle = 180.0;
    // The refinement road's faces that fell back to the stripe road, and
    // those left without a tessellation.
    double fallbackShare = 0.0;
    double failedFaces = 0.0;
    // Set by a row that has come to its end. A row left out by a filter or stopped by an error
    // leaves it false, and the tables then skip the line or print a note instead of figures full
    // of zeros.
    bool done = false;
};

// One line of the closing tables. The three roads run as separate benchmarks, and each writes its
// own member, so they may run in any order or be filtered out one by one.
struct Run {
    Figures ours;
    Figures occt;
    Figures refined;
};

// Shape, angle index, chord height index.
std::map<std::tuple<int, int, int>, Run>& Table() {
    // The library may call a benchmark function several times while it searches for an iteration
    // count. Each call overwrites the same cell, so the tables show the figures of the last one.
    static std::map<std::tuple<int, int, int>, Run> table;
    return table;
}

// A triangle's centroid and edge midpoints against the surface.
double TriangleDeviation(Shape shape, const double (&p)[3][3]) {
    // The corners are left out because a mesh departs from a curved surface mainly between its
    // corners. On a circle of radius 1, a chord over 0.2 rad has its midpoint 1 - cos(0.1), about
    // 0.005, below the arc, while both of its ends lie on it.
    double worst = 0.0;
    worst = std::max(worst, Deviation(shape, (p[0][0] + p[1][0] + p[2][0]) / 3.0, (p[0][1] + p[1][1] + p[2][1]) / 3.0,
                                      (p[0][2] + p[1][2] + p[2][2]) / 3.0));
    for (int k = 0; k < 3; ++k) {
        const double* a = p[k];
        const double* b = p[(k + 1) % 3];
        worst = std::max(worst, Deviation(shape, 0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])));
    }
    return worst;
}

// The triangle's smallest angle in degrees; 180 when an edge is collapsed,
// which a pole's fan has by construction.
double SmallestAngle(const double (&p)[3][3]) {
    double smallest = 180.0;
    for (int k = 0; k < 3; ++k) {
        const double* a = p[k];
        const double* b = p[(k + 1) % 3];
        const double* d = p[(k + 2) % 3];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        const double lu = std::hypot(u[0], u[1], u[2]), lv = std::hypot(v[0], v[1], v[2]);
        // The two edges at this corner are tested before the division. Over the three corners each
        // edge is covered, so a triangle with a collapsed edge returns 180, a value that leaves
        // the caller's running minimum as it was.
        if (lu <= 1e-6 || lv <= 1e-6) {
            return 180.0;
        }
        const double cosine = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv);
        // Rounding can push the cosine of a very thin triangle slightly past 1 or -1, where acos
        // gives no number. The clamp keeps it in range, and such a corner then counts as 0 or 180
        // degrees.
        smallest = std::min(smallest, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / kPi);
    }
    return smallest;
}

// The models we tessellate, built or read once.
struct OurModels {
    // The fixtures the built models were made from are kept as long as the models. In main this
    // vector is emptied after both model maps.
    std::vector<SolidFixture> solids;
    RkgCountedPtr<RkModelFile> file;
    std::map<Shape, RkgCountedPtr<RkBrepModel>> models;
    // The builders' solids again for the refinement road, which builds their
    // vertices (the builders make none); the stripe road's keep none.
    std::map<Shape, RkgCountedPtr<RkBrepModel>> refinedModels;
    // There is one grid at a time, and gridSide tells which size it has. GridModel replaces it
    // when another size is asked for, so a pointer from an earlier call does not outlive a change
    // of size.
    SolidFixture grid;
    RkgCountedPtr<RkBrepModel> gridModel;
    std::uint32_t gridSide = 0;
};

OurModels& Models() {
    // A function static would live until the program exits, which is after the session has ended.
    // That is why main empties its members by hand before it calls EndSession.
    static OurModels models;
    return models;
}

// Hands out the stripe road's model for a shape, made on the first request and kept afterwards, so
// building or reading it does not fall into a timing loop. The pointer is borrowed from the map.
// Null means that the model could not be made or read.
RkBrepModel* ModelOf(Shape shape) {
    OurModels& all = Models();
    if (auto found = all.models.find(shape); found != all.models.end()) {
        return found->second.GetPointer();
    }
    if (shape >= Shape::AnalyticSphere) {
        // One read serves all four analytic shapes. The file pointer is set before loading, so a
        // failed load is not tried again: later requests skip this block, find no entry in the map
        // and return null.
        if (all.file.IsNull()) {
            all.file = RkgCountedPtr<RkModelFile>(new RkModelFile);
            const std::string path = std::string(PALVEX_BENCH_FIXTURES) + "/prc/brep_analytic.prc";
            if (palvex::test::LoadPrc(path.c_str(), *all.file).status != 0) {
                return nullptr;
            }
            // The part's four models in body order.
            Shape next = Shape::AnalyticSphere;
            const RkProductOccurenceList& roots = all.file->ProductOccurences();
            for (std::uint32_t r = 0; r < roots.size; ++r) {
                const RkPartDefinition* part = roots.data[r]->GetPartDefinition();
                for (std::uint32_t i = 0; part != nullptr && i < part->RepresentationItems().size; ++i) {
                    RkRepresentationItem* item = part->RepresentationItems().data[i].GetPointer();
                    // The type is tested before the static_cast below, which checks nothing
                    // itself. The bound on next ends the assignment after the cone, so further
                    // B-rep items in the file are ignored instead of receiving a shape value that
                    // does not exist.
                    if (item != nullptr && item->GetPRCType() == 232 && next <= Shape::AnalyticCone) {
                        all.models[next] = RkgCountedPtr<RkBrepModel>(static_cast<RkBrepModel*>(item));
                        next = static_cast<Shape>(static_cast<int>(next) + 1);
                    }
                }
            }
        }
        auto found = all.models.find(shape);
        return found != all.models.end() ? found->second.GetPointer() : nullptr;
    }
    // The sizes are stated in three places that must agree: here, in the formulas of Deviation and
    // in OcctShape. A torus with another tube radius here would show the difference of the radii
    // as deviation.
    SolidFixture solid = shape == Shape::Cube       ? UnitCube()
                         : shape == Shape::Cylinder ? ClosedCylinder()
                         : shape == Shape::Sphere   ? UnitSphere()
                                                    : Torus(2.0, 0.5);
    RkBrepModel* made = nullptr;
    if (RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), 0, made) != 0) {
        return nullptr;
    }
    all.solids.push_back(solid);
    all.models[shape] = RkgCountedPtr<RkBrepModel>(made);
    return made;
}

// GetTessellation with fill stripes, then each face triangulated on its
// surface. false when the model or a face fails.
bool TessellateOurs(RkBrepModel& model, double chordHeight, double angle, RkGraphicParameters& parameters) {
    return palvex::bench::TessellateByStripes(model, chordHeight, angle, parameters);
}

// Walks the triangles of a finished mesh from either of our two roads. Null items are passed over
// without being counted here; RefinedMesh counts them on its own.
Figures MeasureOurs(Shape shape, const RkArrayOfTessData& results) {
    Figures f;
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    // Points are counted by use instead of by the pool's size, since the pool may hold points that
    // no triangle refers to, and a point shared by several triangles should count once.
    std::vector<bool> used(pool.Coordinates.size / 3, false);
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
            double p[3][3];
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t index = face->triangles.data[t].corners[k].point;
                // The offset of a corner is turned back into a point number: offset 21 is point 7.
                // The coordinates below are read with the offset itself.
                used[index / 3] = true;
                for (int c = 0; c < 3; ++c) {
                    p[k][c] = pool.Coordinates.data[index + c];
                }
            }
            f.deviation = std::max(f.deviation, TriangleDeviation(shape, p));
            f.smallestAngle = std::min(f.smallestAngle, SmallestAngle(p));
            f.triangles += 1.0;
        }
    }
    f.points = static_cast<double>(std::count(used.begin(), used.end(), true));
    return f;
}

// Runs one stripe row, then measures the mesh outside the timing and stores the figures for the
// closing tables. The time is also taken with a clock of its own, because the library's result is
// not available inside the function and the tables need it.
void OurMesh(benchmark::State& state, Shape shape, int angleIndex, int chordIndex) {
    SetTessGranularity(0.0);
    RkBrepModel* model = ModelOf(shape);
    if (model == nullptr) {
        state.SkipWithError("model not built");
        return;
    }
    const double h = kChordHeights[chordIndex];
    const double angle = kAngles[angleIndex];
    double seconds = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        // New parameters in each iteration, since they also receive the results. A run therefore
        // does not start with the tessellation of the run before.
        RkGraphicParameters parameters;
        const auto start = std::chrono::steady_clock::now();
        const bool good = TessellateOurs(*model, h, angle, parameters);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (!good) {
            state.SkipWithError("tessellation failed");
            return;
        }
    }
    // The parameters of the timed runs are gone with their iterations, so the mesh to be measured
    // comes from one more run with the same inputs, which is not timed.
    RkGraphicParameters parameters;
    TessellateOurs(*model, h, angle, parameters);
    Figures f = MeasureOurs(shape, *parameters.Results);
    // Mean time per run in microseconds. The maximum with 1 avoids a division by zero when the
    // loop did not run.
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    f.done = true;
    Table()[{static_cast<int>(shape), angleIndex, chordIndex}].ours = f;
    state.counters["triangles"] = f.triangles;
    state.counters["points"] = f.points;
    state.counters["deviation"] = f.deviation;
}

using palvex::bench::RefinedRun;

// Takes degrees like the stripe road and converts them, because the helper behind it expects
// radians. Both roads can thus be driven from the same kAngles entry.
RefinedRun TessellateRefined(RkBrepModel& model, double distanceBound, double angleDegrees) {
    return palvex::bench::TessellateRefined(model.GetBrepData(), distanceBound, angleDegrees * kPi / 180.0);
}

// The fixture's models are shared with the stripe road. Each model's data
// is first settled as TessellateByRefinementMesh settles it: vertices built
// when there are none, unknown face orientations settled.
RkBrepModel* RefinedModelOf(Shape shape) {
    if (shape >= Shape::AnalyticSphere) {
        RkBrepModel* model = ModelOf(shape);
        if (model != nullptr) {
            (void)SettleRefinementTopology(*model->GetBrepData());
        }
        return model;
    }
    OurModels& all = Models();
    if (auto found = all.refinedModels.find(shape); found != all.refinedModels.end()) {
        return found->second.GetPointer();
    }
    SolidFixture solid = shape == Shape::Cube       ? UnitCube()
                         : shape == Shape::Cylinder ? ClosedCylinder()
                         : shape == Shape::Sphere   ? UnitSphere()
                                                    : Torus(2.0, 0.5);
    RkBrepModel* made = nullptr;
    // The topology is settled before the model is made from it. The solid is a second one, built
    // apart from that of ModelOf, so the vertices added here do not appear in the data the stripe
    // rows are timed on.
    if (SettleRefinementTopology(*solid.data) != 0 ||
        RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), 0, made) != 0) {
        return nullptr;
    }
    all.solids.push_back(solid);
    all.refinedModels[shape] = RkgCountedPtr<RkBrepModel>(made);
    return made;
}

// Differs from OurMesh in two ways. The last timed run is kept and measured, so no extra run is
// needed, and a face without a mesh does not stop the row: it is reported through failed_faces and
// status, and the row still enters the table.
void RefinedMesh(benchmark::State& state, Shape shape, int angleIndex, int chordIndex) {
    SetTessGranularity(0.0);
    RkBrepModel* model = RefinedModelOf(shape);
    if (model == nullptr) {
        state.SkipWithError("model not built");
        return;
    }
    const double h = kChordHeights[chordIndex];
    const double angle = kAngles[angleIndex];
    double seconds = 0.0;
    std::int64_t runs = 0;
    RefinedRun last;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        last = TessellateRefined(*model, h, angle);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(last.results.GetPointer());
    }
    Figures f = MeasureOurs(shape, *last.results);
    // The result array has one place per face, with null where no mesh came about, so its size
    // serves as the number of faces. The maximum with 1 covers an empty array.
    const double faces = static_cast<double>(std::max<std::uint32_t>(last.results->Items.size, 1));
    for (std::uint32_t i = 0; i < last.results->Items.size; ++i) {
        f.failedFaces += last.results->Items.data[i].GetPointer() == nullptr ? 1.0 : 0.0;
    }
    f.fallbackShare = static_cast<double>(last.fellBack) / faces;
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    f.done = true;
    Table()[{static_cast<int>(shape), angleIndex, chordIndex}].refined = f;
    state.counters["triangles"] = f.triangles;
    state.counters["points"] = f.points;
    state.counters["deviation"] = f.deviation;
    state.counters["smallest_angle"] = f.smallestAngle;
    state.counters["fallback_share"] = f.fallbackShare;
    state.counters["failed_faces"] = f.failedFaces;
    state.counters["status"] = last.status;
}

#ifdef PALVEX_BENCH_OCCT_MESH
// Places each shape where Deviation expects it: the box over [0, 1] in each direction, the
// cylinder over z from 0 to 2, the analytic faces at x = 3, y = 4 and x = 6. The analytic shapes
// are bare faces over their full parameter ranges, without closing discs.
TopoDS_Shape OcctShape(Shape shape) {
    const gp_Dir z(0, 0, 1);
    switch (shape) {
        case Shape::Cube: return BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
        case Shape::Cylinder: return BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
        case Shape::Sphere: return BRepPrimAPI_MakeSphere(1.0).Shape();
        case Shape::Torus: return BRepPrimAPI_MakeTorus(2.0, 0.5).Shape();
        case Shape::AnalyticSphere:
            return BRepBuilderAPI_MakeFace(gp_Sphere(gp_Ax3(), 1.0), 0.0, 2.0 * kPi, -0.5 * kPi, 0.5 * kPi).Face();
        case Shape::AnalyticCylinder:
            return BRepBuilderAPI_MakeFace(gp_Cylinder(gp_Ax3(gp_Pnt(3, 0, 0), z), 0.5), 0.0, 2.0 * kPi, 0.0, 2.0)
                .Face();
        case Shape::AnalyticTorus:
            return BRepBuilderAPI_MakeFace(gp_Torus(gp_Ax3(gp_Pnt(0, 4, 0), z), 2.0, 0.5), 0.0, 2.0 * kPi, 0.0,
                                           2.0 * kPi)
                .Face();
        // The cone runs up to its apex. The cosine of the semi-angle is about 0.894, so v ends at
        // about 2.236, where the radius is 1 - 2.236 * 0.447 = 0.
        case Shape::AnalyticCone:
            // OpenCASCADE's v runs along the generatrix: height 2 is v = 2 / cos.
            return BRepBuilderAPI_MakeFace(gp_Cone(gp_Ax3(gp_Pnt(6, 0, 0), z), kConeSemiAngle, 1.0), 0.0, 2.0 * kPi,
                                           0.0, 2.0 / std::cos(kConeSemiAngle))
                .Face();
    }
    return TopoDS_Shape();
}

Figures MeasureOcct(Shape shape, const TopoDS_Shape& mesh) {
    Figures f;
    for (TopExp_Explorer faces(mesh, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation =
            BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        if (triangulation.IsNull()) {
            continue;
        }
        // OpenCASCADE stores a triangulation in the face's local frame, so each node is moved by
        // the face's location before it is compared with the surface.
        const gp_Trsf place = location.Transformation();
        const Handle(TColgp_HArray1OfPnt) nodes = triangulation->MapNodeArray();
        const Handle(Poly_HArray1OfTriangle) triangles = triangulation->MapTriangleArray();
        if (nodes.IsNull() || triangles.IsNull()) {
            continue;
        }
        // Nodes are added up face by face. A node on an edge between two faces belongs to both
        // triangulations and counts twice, which matters when this number is compared with the
        // points of our roads.
        f.points += nodes->Length();
        for (Standard_Integer t = triangles->Lower(); t <= triangles->Upper(); ++t) {
            Standard_Integer n[3];
            triangles->Value(t).Get(n[0], n[1], n[2]);
            double p[3][3];
            for (int k = 0; k < 3; ++k) {
                // Triangles refer to nodes counted from 1, whatever the lower bound of the array
                // is. With a lower bound of 1 the expression gives n itself, with a lower bound of
                // 0 it gives n - 1.
                const gp_Pnt q = nodes->Value(nodes->Lower() + n[k] - 1).Transformed(place);
                p[k][0] = q.X();
                p[k][1] = q.Y();
                p[k][2] = q.Z();
            }
            f.deviation = std::max(f.deviation, TriangleDeviation(shape, p));
            f.smallestAngle = std::min(f.smallestAngle, SmallestAngle(p));
            f.triangles += 1.0;
        }
    }
    return f;
}

void OcctMesh(benchmark::State& state, Shape shape, int angleIndex, int chordIndex) {
    const double h = kChordHeights[chordIndex];
    const double angle = kAngles[angleIndex] * kPi / 180.0;
    double seconds = 0.0;
    std::int64_t runs = 0;
    TopoDS_Shape last;
    for (auto _ : state) {
        state.PauseTiming();
        // BRepMesh stores its mesh in the shape and can reuse one that is already good enough.
        // Meshing the same shape again would time that check, so a new one is made while the timer
        // is paused.
        TopoDS_Shape fresh = OcctShape(shape);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The first False makes the deflection an absolute length instead of one relative to edge
        // size, so h means the same as our chord height. The second one keeps the mesher on one
        // thread.
        BRepMesh_IncrementalMesh mesher(fresh, h, Standard_False, angle, Standard_False);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        last = fresh;
    }
    Figures f = MeasureOcct(shape, last);
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    f.done = true;
    Table()[{static_cast<int>(shape), angleIndex, chordIndex}].occt = f;
    state.counters["triangles"] = f.triangles;
    state.counters["points"] = f.points;
    state.counters["deviation"] = f.deviation;
}
#endif

// The model of side x side unit squares sharing one plane, built once a
// size; null when it cannot be built.
RkBrepModel* GridModel(std::uint32_t side) {
    OurModels& all = Models();
    if (all.gridModel.IsNull() || all.gridSide != side) {
        // The old model is released first, then the data it was made from, and only then is the
        // new grid built. Two large grids are thus not held in memory together; side 316 alone has
        // 99856 faces. After a failure the model stays null, so the next call tries again.
        all.gridModel = RkgCountedPtr<RkBrepModel>();
        all.grid = SolidFixture();
        all.grid = SquareGrid(side);
        RkBrepModel* made = nullptr;
        if (RkBrepModel::CreateFromBrepData(all.grid.data.GetPointer(), 0, made) != 0) {
            return nullptr;
        }
        all.gridModel = RkgCountedPtr<RkBrepModel>(made);
        all.gridSide = side;
    }
    return all.gridModel.GetPointer();
}

// Microseconds per face of the whole road on side x side unit squares
// sharing one plane (10^2 to 10^5 faces): the cost per face should not grow
// with the grid.
void SquareGridPerFace(benchmark::State& state) {
    SetTessGranularity(0.0);
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RkBrepModel* model = GridModel(side);
    if (model == nullptr) {
        state.SkipWithError("model not built");
        return;
    }
    double seconds = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        RkGraphicParameters parameters;
        const auto start = std::chrono::steady_clock::now();
        const bool good = TessellateOurs(*model, 0.01, 40.0, parameters);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (!good) {
            state.SkipWithError("tessellation failed");
            return;
        }
    }
    // Seconds over all runs, divided by the runs and by the number of faces. On side 100, five
    // runs in 0.5 s make 0.1 s per run and 10 microseconds per face.
    state.counters["us/face"] =
        1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1)) / (static_cast<double>(side) * side);
}

// The floor under the row above: the same model read face by face in the
// same order, each face's loop, coedges, edges, the edges' curves and the
// loops across touched once, nothing tessellated. What this costs more per
// face on a large grid is the memory the model takes beyond the cache.
void SquareGridModelWalk(benchmark::State& state) {
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RkBrepModel* model = GridModel(side);
    if (model == nullptr) {
        state.SkipWithError("model not built");
        return;
    }
    RkgArray<RkFace*> faces;
    // The list of faces is collected once before the timing, so the loop measures only the walk
    // through the topology below them.
    static_cast<const RkBrepData*>(model->GetBrepData())->GetFaces(faces, nullptr);
    double seconds = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // What the walk reads goes into this sum, and the sum is handed to DoNotOptimize. The
        // value means nothing, but without it the compiler could drop the reads that the row is
        // there to time.
        std::uintptr_t sum = 0;
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            const RkFace::LoopList& loops = faces.data[f]->Loops();
            for (std::uint32_t l = 0; l < loops.size; ++l) {
                const RkLoop::CoEdgeList& coedges = loops.data[l]->CoEdges();
                for (std::uint32_t c = 0; c < coedges.size; ++c) {
                    const RkCoEdge* const coedge = coedges.data[c].GetPointer();
                    const RkEdge* const edge = coedge->Edge().GetPointer();
                    Interval range;
                    edge->Curve()->GetInterval(range);
                    sum += static_cast<std::uintptr_t>(range.max);
                    // An edge on the rim of the grid has a face on one side only, so there may be
                    // no coedge across and the pointer is tested before it is followed.
                    if (const RkCoEdge* const across = coedge->GetNeighbour(); across != nullptr) {
                        sum += reinterpret_cast<std::uintptr_t>(across->GetLoop()->GetSurface());
                    }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    state.counters["us/face"] =
        1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1)) / (static_cast<double>(side) * side);
}

// Registers a row per road for 8 shapes, 2 angles and 4 chord heights: 64 settings, so 128 rows,
// or 192 with OpenCASCADE. It has to run before the benchmarks are started.
void RegisterModelRows() {
    for (const Shape shape : kShapes) {
        for (int a = 0; a < 2; ++a) {
            for (int c = 0; c < 4; ++c) {
                // std::to_string prints six decimals, so the chord height 0.01 appears as
                // h:0.010000 in the row name, and a filter has to be written that way.
                const std::string suffix = std::string("/") + Name(shape) + "/h:" + std::to_string(kChordHeights[c]) +
                                           "/angle:" + (a == 0 ? "40deg" : "0.5rad");
                // The lambda captures by value because it is called long after these loops have
                // ended.
                benchmark::RegisterBenchmark(("Ours" + suffix).c_str(),
                                             [=](benchmark::State& s) { OurMesh(s, shape, a, c); })
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.05);
                benchmark::RegisterBenchmark(("Refined" + suffix).c_str(),
                                             [=](benchmark::State& s) { RefinedMesh(s, shape, a, c); })
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.05);
#ifdef PALVEX_BENCH_OCCT_MESH
                benchmark::RegisterBenchmark(("OpenCASCADE" + suffix).c_str(),
                                             [=](benchmark::State& s) { OcctMesh(s, shape, a, c); })
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.05);
#endif
            }
        }
    }
    using Row = std::pair<const char*, void (*)(benchmark::State&)>;
    for (const auto& [name, run] :
         {Row{"Ours/SquareGrid", SquareGridPerFace}, Row{"ModelWalk/SquareGrid", SquareGridModelWalk}}) {
        benchmark::RegisterBenchmark(name, run)->ArgName("side")->Arg(10)->Arg(32)->Arg(100)->Arg(316)->Unit(
            benchmark::kMillisecond);
    }
}

// OpenCASCADE's triangle count at the deviation given, interpolated
// log-log between its two runs that bracket it (extrapolated from the end
// pair outside them). Its runs are taken from the coarsest chord height on,
// each only when it deviates less than the last one taken: a finer run that
// deviates more (a pole's long triangles) would bend the line the wrong way.
// 0 when fewer than two runs remain.
double OcctTrianglesAt(int shape, int angle, double deviation) {
    std::vector<std::pair<double, double>> points;
    for (int c = 0; c < 4; ++c) {
        const Figures& f = Table()[{shape, angle, c}].occt;
        // Only positive figures have a logarithm. A flat shape such as the cube can be meshed with
        // a deviation of exactly 0; such runs are left out, and when fewer than two remain the
        // table shows a dash.
        if (!f.done || f.deviation <= 0.0 || f.triangles <= 0.0) {
            continue;
        }
        const double x = std::log(f.deviation);
        if (points.empty() || x < points.back().first) {
            points.emplace_back(x, std::log(f.triangles));
        }
    }
    if (points.size() < 2 || deviation <= 0.0) {
        return 0.0;
    }
    // The runs were collected from large to small deviation. After the reversal x rises, as the
    // search below needs, and since each kept run deviates strictly less than the one before, x1 -
    // x0 is not zero.
    std::reverse(points.begin(), points.end());
    const double x = std::log(deviation);
    std::size_t k = 1;
    // Stops at the first run that deviates at least as much as asked, or at the last one. A
    // deviation outside the runs therefore ends up with the first or the last pair.
    while (k + 1 < points.size() && points[k].first < x) {
        ++k;
    }
    const auto& [x0, y0] = points[k - 1];
    const auto& [x1, y1] = points[k];
    // With runs of 100 triangles at 0.01 and 400 at 0.0025, a deviation of 0.005 lies halfway
    // between them in the logarithm and gives 200. A mesh of ours with 150 triangles at that
    // deviation then has the ratio 0.75.
    return std::exp(y0 + (y1 - y0) * (x - x0) / (x1 - x0));
}

// Prints two tables from what the rows stored, so it belongs after the benchmark run. Ratios below
// 1 are in our favour: less time, or fewer triangles for the same deviation.
void PrintClosingTable() {
    std::printf("\nshape              angle   h       | ours: tri     pts     dev        us       "
                "| OCCT: tri     pts     dev        us       | time ratio  tri ratio at equal dev\n");
    for (const Shape shape : kShapes) {
        for (int a = 0; a < 2; ++a) {
            for (int c = 0; c < 4; ++c) {
                // Looking up a setting that was not run adds an empty entry to the table, and its
                // done flag is false, so the line is skipped.
                const Run& run = Table()[{static_cast<int>(shape), a, c}];
                if (!run.ours.done) {
                    continue;
                }
                std::printf("%-18s %-7s %-7.3g | %8.0f %7.0f %10.3g %9.1f ", Name(shape), a == 0 ? "40deg" : "0.5rad",
                            kChordHeights[c], run.ours.triangles, run.ours.points, run.ours.deviation,
                            run.ours.microseconds);
                if (!run.occt.done) {
                    std::printf("| (no OpenCASCADE run)\n");
                    continue;
                }
                // The plain triangle counts are not compared, because both meshers may miss or
                // exceed the asked chord height by different amounts. Ours is set against the
                // count OpenCASCADE would need for the deviation we really reached.
                const double equal = OcctTrianglesAt(static_cast<int>(shape), a, run.ours.deviation);
                std::printf("| %8.0f %7.0f %10.3g %9.1f | %10.2f  ", run.occt.triangles, run.occt.points,
                            run.occt.deviation, run.occt.microseconds, run.ours.microseconds / run.occt.microseconds);
                if (equal > 0.0) {
                    std::printf("%8.2f\n", run.ours.triangles / equal);
                } else {
                    std::printf("%8s\n", "-");
                }
            }
        }
    }
    // The refinement road beside the stripe road and OpenCASCADE on the same
    // shapes, parameters and checker; ratios are the refinement road's over
    // OpenCASCADE's, triangles at equal deviation as above.
    std::printf("\nrefinement road (0x40) beside the stripe road and OpenCASCADE; ang = smallest angle in degrees\n");
    std::printf("shape              angle   h       | refined: tri   pts     dev        ang    us        fb    "
                "fail | stripe: tri   dev        ang    us        | OCCT: tri     dev        ang    us        "
                "| time ratio  tri ratio at equal dev\n");
    for (const Shape shape : kShapes) {
        for (int a = 0; a < 2; ++a) {
            for (int c = 0; c < 4; ++c) {
                const Run& run = Table()[{static_cast<int>(shape), a, c}];
                if (!run.refined.done) {
                    continue;
                }
                const Figures& r = run.refined;
                std::printf("%-18s %-7s %-7.3g | %8.0f %7.0f %10.3g %6.1f %9.1f %5.2f %4.0f ", Name(shape),
                            a == 0 ? "40deg" : "0.5rad", kChordHeights[c], r.triangles, r.points, r.deviation,
                            r.smallestAngle, r.microseconds, r.fallbackShare, r.failedFaces);
                if (run.ours.done) {
                    std::printf("| %8.0f %10.3g %6.1f %9.1f ", run.ours.triangles, run.ours.deviation,
                                run.ours.smallestAngle, run.ours.microseconds);
                } else {
                    std::printf("| %-37s ", "(no stripe run)");
                }
                if (!run.occt.done) {
                    std::printf("| (no OpenCASCADE run)\n");
                    continue;
                }
                std::printf("| %8.0f %10.3g %6.1f %9.1f ", run.occt.triangles, run.occt.deviation,
                            run.occt.smallestAngle, run.occt.microseconds);
                // A run that lost faces meshed less than OpenCASCADE did:
                // no ratio.
                if (r.failedFaces > 0.0) {
                    std::printf("| %10s  %8s  (faces lost)\n", "-", "-");
                    continue;
                }
                const double equal = OcctTrianglesAt(static_cast<int>(shape), a, r.deviation);
                std::printf("| %10.2f  ", r.microseconds / run.occt.microseconds);
                if (equal > 0.0) {
                    std::printf("%8.2f\n", r.triangles / equal);
                } else {
                    std::printf("%8s\n", "-");
                }
            }
        }
    }
}

// Bicubic patch grids of 10^2, 10^3 and 10^4 faces (SquareGrid(n, true):
// n x n unit squares, each on a Bezier patch of its own, neighbours sharing
// their straight edges), ours (the stripe road, then the refinement road)
// and BRepMesh at the same chord height and 0.5 rad, each row's time and
// faces giving its cost per face. One measure for all: the largest distance
// of a triangle's centroid or edge midpoint from its patch's exact surface,
// found by our surface projection (Newton from the point's own (x, y): the
// patches are graphs over their squares).
namespace patchrows {

// Rows and table keys use the index into this array: indices 0, 1 and 2 stand for 100, 1024 and
// 10000 faces. The table loops and the benchmark arguments repeat the number of entries.
const std::uint32_t kSides[] = {10, 32, 100};
const double kPatchHeights[] = {0.01, 0.001};
// About 28.65 degrees, used by the stripe road, which takes degrees. The other two roads are given
// 0.5 rad directly, so the three values have to be changed together.
const double kPatchAngle = 0.5 * 180.0 / std::numbers::pi;
// The refinement rows' grids are kept under the side's index plus this.
constexpr int kRefinedPatchModels = 8;

struct PatchModel {
    // Members are destroyed in reverse order, so the patches and the model go before the fixture
    // that the model was made from.
    palvex::test::SolidFixture grid;
    RkgCountedPtr<RkBrepModel> model;
    // The patch of square (i, j) at i + n j.
    std::vector<RkgCountedPtr<RkgSurface>> patches;
};

using refinementrows::Distance;

// Kept until before the session ends, which they need.
std::map<int, PatchModel>& PatchModels() {
    static std::map<int, PatchModel> models;
    return models;
}

// Builds a grid and its exact patches on the first request and keeps them. A reference into a
// std::map stays valid when other grids are added, so rows can hold on to it while they run.
PatchModel& PatchModelOf(int model) {
    PatchModel& m = PatchModels()[model];
    if (m.model.IsNull()) {
        // The remainder takes the refinement offset off again. Keys 2 and 10 both give kSides[2] =
        // 100, but they are two separate grids, so settling the topology of one leaves the other
        // untouched.
        const std::uint32_t n = kSides[model % kRefinedPatchModels];
        m.grid = palvex::test::SquareGrid(n, true);
        RkBrepModel* made = nullptr;
        if (RkBrepModel::CreateFromBrepData(m.grid.data.GetPointer(), 0, made) == 0) {
            m.model = RkgCountedPtr<RkBrepModel>(made);
        }
        // The loop over i is the inner one, which yields the index i + n * j that
        // PatchTriangleDeviation computes. On a grid of side 10, square (3, 2) is at 23.
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                m.patches.push_back(palvex::test::BicubicPatch(i, j));
            }
        }
    }
    return m;
}

// Starts the projection from the point's own place in the square: x = 3.4 on the patch with i = 3
// starts at 0.4. If that finds no foot, the general projection is tried.
double PointDistance(const RkgSurface& patch, double i, double j, const Point3& p) {
    const Box2 domain = patch.GetDomain();
    std::uint8_t found = 0;
    SurfaceProjectionResult foot;
    Point3 q;
    if (patch.ProjectPointFrom(domain, p, Point2(std::clamp(p.x - i, 0.0, 1.0), std::clamp(p.y - j, 0.0, 1.0)),
                               nullptr, 0, found, foot) == 0 &&
        found != 0 && patch.EvaluatePoint(foot.uv, q) == 0) {
        return Distance(p, q);
    }
    Point2 uv;
    if (patch.ProjectPoint(p, uv, 0) == 0 && patch.EvaluatePoint(uv, q) == 0) {
        return Distance(p, q);
    }
    // When both projections fail, a huge value is returned, so the failure stands out as an absurd
    // largest deviation in the row instead of being passed over.
    return 1e300;
}

// The triangle's centroid and edge midpoints against the patch under its
// centroid.
double PatchTriangleDeviation(const PatchModel& m, std::uint32_t n, const Point3 (&p)[3]) {
    const Point3 c((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3);
    // The centroid picks the patch because it lies inside a square, while an edge midpoint may lie
    // on the border of two. The clamp covers rounding at the rim: on side 10, x = 10.0 would give
    // index 10, and the last one is 9.
    const auto i = static_cast<std::uint32_t>(std::clamp(std::floor(c.x), 0.0, static_cast<double>(n - 1)));
    const auto j = static_cast<std::uint32_t>(std::clamp(std::floor(c.y), 0.0, static_cast<double>(n - 1)));
    const RkgSurface& patch = *m.patches[i + n * j];
    double worst = PointDistance(patch, i, j, c);
    for (int k = 0; k < 3; ++k) {
        const Point3& a = p[k];
        const Point3& b = p[(k + 1) % 3];
        worst = std::max(worst, PointDistance(patch, i, j, Point3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2)));
    }
    return worst;
}

// Adds to the three roads' figures how many faces were marked coarser than the chord height.
// OpenCASCADE has no such mark, so there is a count for our two roads only.
struct PatchRun {
    Figures ours;
    Figures occt;
    Figures refined;
    double coarserFaces = 0.0;
    double refinedCoarserFaces = 0.0;
};

std::map<std::pair<int, int>, PatchRun>& PatchTable() {
    static std::map<std::pair<int, int>, PatchRun> table;
    return table;
}

// Triangles and the largest deviation of every face of the results, and
// the faces that say they are coarser than the chord height.
void MeasurePatchFaces(const PatchModel& m, std::uint32_t n, const RkArrayOfTessData& results, Figures& f,
                       double& coarserFaces) {
    // This count starts anew, but the figures in f are added to what they hold, so the caller
    // passes a fresh Figures. A null item counts as a failed face and contributes neither
    // triangles nor deviation.
    coarserFaces = 0.0;
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        if (face == nullptr) {
            f.failedFaces += 1.0;
            continue;
        }
        coarserFaces += face->coarserThanChordHeight != 0 ? 1.0 : 0.0;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                const float* c = pool.Coordinates.data + face->triangles.data[t].corners[k].point;
                p[k] = Point3(c[0], c[1], c[2]);
            }
            f.deviation = std::max(f.deviation, PatchTriangleDeviation(m, n, p));
            f.triangles += 1.0;
        }
    }
}

// The same grids through the refinement mesh (option 0x40's road), on
// grids of their own: the road settles the coedges' senses in the model.
void RefinedOnPatches(benchmark::State& state) {
    SetTessGranularity(0.0);
    const int side = static_cast<int>(state.range(0));
    const int chord = static_cast<int>(state.range(1));
    PatchModel& m = PatchModelOf(side + kRefinedPatchModels);
    // The topology is settled before the loop, so its cost is not part of the time. The road is
    // then run on the grid's data directly, not through the model.
    if (m.model.IsNull() || SettleRefinementTopology(*m.grid.data) != 0) {
        state.SkipWithError("model not built");
        return;
    }
    const double h = kPatchHeights[chord];
    double seconds = 0.0;
    std::int64_t runs = 0;
    RefinedRun last;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        last = palvex::bench::TessellateRefined(m.grid.data.GetPointer(), h, 0.5);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(last.results.GetPointer());
    }
    Figures f;
    PatchRun& run = PatchTable()[{side, chord}];
    MeasurePatchFaces(m, kSides[side], *last.results, f, run.refinedCoarserFaces);
    f.fallbackShare =
        static_cast<double>(last.fellBack) / static_cast<double>(std::max<std::uint32_t>(last.results->Items.size, 1));
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    // Only a run with status 0 enters the patch table. This is stricter than RefinedMesh, which
    // marks its figures as done whatever the status is.
    f.done = last.status == 0;
    run.refined = f;
    state.counters["triangles"] = f.triangles;
    state.counters["deviation"] = f.deviation;
    state.counters["fallback_share"] = f.fallbackShare;
    state.counters["failed_faces"] = f.failedFaces;
    state.counters["status"] = last.status;
}

// The stripe road on a whole grid. As in OurMesh, the timed runs discard their meshes, and one
// more run after the loop supplies the mesh that is measured.
void OursOnPatches(benchmark::State& state) {
    SetTessGranularity(0.0);
    const int side = static_cast<int>(state.range(0));
    const int chord = static_cast<int>(state.range(1));
    PatchModel& m = PatchModelOf(side);
    if (m.model.IsNull()) {
        state.SkipWithError("model not built");
        return;
    }
    const double h = kPatchHeights[chord];
    double seconds = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        RkGraphicParameters parameters;
        const auto start = std::chrono::steady_clock::now();
        const bool good = TessellateOurs(*m.model, h, kPatchAngle, parameters);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (!good) {
            state.SkipWithError("tessellation failed");
            return;
        }
    }
    RkGraphicParameters parameters;
    TessellateOurs(*m.model, h, kPatchAngle, parameters);
    Figures f;
    PatchRun& run = PatchTable()[{side, chord}];
    MeasurePatchFaces(m, kSides[side], *parameters.Results, f, run.coarserFaces);
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    f.done = true;
    run.ours = f;
    state.counters["triangles"] = f.triangles;
    state.counters["deviation"] = f.deviation;
    state.counters["coarser_faces"] = run.coarserFaces;
}

#ifdef PALVEX_BENCH_OCCT_MESH
// The same patches as OpenCASCADE faces, sewn into one shell so that
// BRepMesh meshes each shared edge once, as we do.
const TopoDS_Shape& OcctPatches(int side) {
    // Sewing a large grid is slow next to meshing it, so each side is sewn once and kept.
    // OcctOnPatches fetches the shape before its timing loop.
    static std::map<int, TopoDS_Shape> shapes;
    TopoDS_Shape& shape = shapes[side];
    if (shape.IsNull()) {
        const std::uint32_t n = kSides[side];
        BRepBuilderAPI_Sewing sewing(1e-6);
        // Knots 0 and 1 with multiplicity 4 each make 8 knots, which is 4 poles + degree 3 + 1.
        // The surface is thus a single Bezier patch over the unit square.
        TColStd_Array1OfReal knots(1, 2);
        knots(1) = 0.0;
        knots(2) = 1.0;
        TColStd_Array1OfInteger mults(1, 2);
        mults(1) = 4;
        mults(2) = 4;
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                TColgp_Array2OfPnt poles(1, 4, 1, 4);
                for (std::uint32_t a = 0; a < 4; ++a) {
                    for (std::uint32_t b = 0; b < 4; ++b) {
                        // As palvex::test::BicubicPatch places them.
                        const bool inner = a > 0 && a < 3 && b > 0 && b < 3;
                        // Only the four inner poles are lifted, so the borders stay straight and
                        // neighbouring patches meet exactly. The lift varies from square to square
                        // between 0 and 0.5: for i = 1, j = 0, a = 1, b = 1 it is 0.05 * 8 = 0.4.
                        const double lift = inner ? 0.05 * static_cast<double>((i * 7 + j * 3 + a * b) % 11) : 0.0;
                        poles(static_cast<int>(a) + 1, static_cast<int>(b) + 1) =
                            gp_Pnt(i + a / 3.0, j + b / 3.0, lift);
                    }
                }
                Handle(Geom_BSplineSurface) patch = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
                sewing.Add(BRepBuilderAPI_MakeFace(patch, 1e-7).Face());
            }
        }
        sewing.Perform();
        shape = sewing.SewedShape();
    }
    return shape;
}

void OcctOnPatches(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int chord = static_cast<int>(state.range(1));
    const TopoDS_Shape& shape = OcctPatches(side);
    const PatchModel& m = PatchModelOf(side);
    const double h = kPatchHeights[chord];
    double seconds = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the mesh of the iteration before, which BRepMesh would otherwise find on the
        // shape and could reuse. OcctMesh builds a new shape for the same purpose, but here that
        // would mean sewing the grid again.
        BRepTools::Clean(shape);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        BRepMesh_IncrementalMesh mesher(shape, h, Standard_False, 0.5, Standard_False);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    Figures f;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation =
            BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        // A face without a triangulation is passed over and leaves no trace in the figures, unlike
        // in our roads, where a null item is counted as failed.
        if (triangulation.IsNull()) {
            continue;
        }
        const gp_Trsf place = location.Transformation();
        for (Standard_Integer t = 1; t <= triangulation->NbTriangles(); ++t) {
            Standard_Integer nodes[3];
            triangulation->Triangle(t).Get(nodes[0], nodes[1], nodes[2]);
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                const gp_Pnt q = triangulation->Node(nodes[k]).Transformed(place);
                p[k] = Point3(q.X(), q.Y(), q.Z());
            }
            f.deviation = std::max(f.deviation, PatchTriangleDeviation(m, kSides[side], p));
            f.triangles += 1.0;
        }
    }
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    f.done = true;
    PatchTable()[{side, chord}].occt = f;
    state.counters["triangles"] = f.triangles;
    state.counters["deviation"] = f.deviation;
}
#endif

void PrintPatchTable() {
    std::printf("\nbicubic patch grids, 0.5 rad; dev = largest centroid / edge-midpoint distance from the patch\n");
    std::printf("faces    h       | ours: tri      dev       dev/h   us          coarser | BRepMesh: tri  dev       "
                "dev/h   us          | tri ratio  time ratio\n");
    for (int side = 0; side < 3; ++side) {
        for (int chord = 0; chord < 2; ++chord) {
            // The lookup by find leaves the table unchanged for settings that were not run, and
            // those are skipped.
            const auto found = PatchTable().find({side, chord});
            if (found == PatchTable().end() || !found->second.ours.done) {
                continue;
            }
            const PatchRun& run = found->second;
            const double h = kPatchHeights[chord];
            // The deviation is also printed over the chord height: a value above 1 means that the
            // mesh is further from the patch than was asked for. The triangle ratio in this table
            // compares plain counts, not counts at equal deviation.
            std::printf("%-8u %-7.3g | %9.0f %9.3g %7.2f %11.1f %7.0f ", kSides[side] * kSides[side], h,
                        run.ours.triangles, run.ours.deviation, run.ours.deviation / h, run.ours.microseconds,
                        run.coarserFaces);
            if (!run.occt.done) {
                std::printf("| (no BRepMesh run)\n");
                continue;
            }
            std::printf("| %9.0f %9.3g %7.2f %11.1f | %9.2f  %9.2f\n", run.occt.triangles, run.occt.deviation,
                        run.occt.deviation / h, run.occt.microseconds, run.ours.triangles / run.occt.triangles,
                        run.ours.microseconds / run.occt.microseconds);
        }
    }
    std::printf("\nthe same grids through the refinement road (0x40); fb = share of faces that fell back\n");
    std::printf("faces    h       | refined: tri   dev       dev/h   us          coarser fb    fail "
                "| tri ratio  time ratio  (over BRepMesh)\n");
    for (int side = 0; side < 3; ++side) {
        for (int chord = 0; chord < 2; ++chord) {
            const auto found = PatchTable().find({side, chord});
            if (found == PatchTable().end() || !found->second.refined.done) {
                continue;
            }
            const PatchRun& run = found->second;
            const Figures& r = run.refined;
            const double h = kPatchHeights[chord];
            std::printf("%-8u %-7.3g | %9.0f %9.3g %7.2f %11.1f %7.0f %5.2f %4.0f ", kSides[side] * kSides[side], h,
                        r.triangles, r.deviation, r.deviation / h, r.microseconds, run.refinedCoarserFaces,
                        r.fallbackShare, r.failedFaces);
            // With faces missing, the refined mesh covers less than that of BRepMesh, so its count
            // and time cannot be compared and dashes are printed.
            if (!run.occt.done || r.failedFaces > 0.0) {
                std::printf("| %9s  %9s\n", "-", "-");
                continue;
            }
            std::printf("| %9.2f  %9.2f\n", r.triangles / run.occt.triangles, r.microseconds / run.occt.microseconds);
        }
    }
}

}  // namespace patchrows

// Both arguments are indices, so the row faces:2/h:1 stands for 10000 patches at chord height
// 0.001.
BENCHMARK(patchrows::OursOnPatches)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"faces", "h"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.05);
#ifdef PALVEX_BENCH_OCCT_MESH
BENCHMARK(patchrows::OcctOnPatches)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"faces", "h"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.05);
#endif
BENCHMARK(patchrows::RefinedOnPatches)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"faces", "h"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.05);

}  // namespace

int main(int argc, char** argv) {
    // The session is opened before any model is built and closed after the last one has been
    // released. The models are made inside the benchmark functions, so nothing before the run
    // needs them.
    StartSession(0, nullptr);
    RegisterModelRows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The tables read what the rows have stored, so they come after the run and before the models
    // are released.
    PrintClosingTable();
    patchrows::PrintPatchTable();
    benchmark::Shutdown();
    // The caches are function statics and would otherwise be destroyed after the session. They are
    // emptied here, the models before the file, the solids and the grid they came from, and
    // EndSession follows when none of them holds anything.
    patchrows::PatchModels().clear();
    Models().models.clear();
    Models().refinedModels.clear();
    Models().file = RkgCountedPtr<RkModelFile>();
    Models().solids.clear();
    Models().gridModel = RkgCountedPtr<RkBrepModel>();
    Models().grid = SolidFixture();
    EndSession();
    return 0;
}
