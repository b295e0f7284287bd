// Face loop stripes and their triangulation: a 100 x 100 plate with k x k
// circular holes, and a bicubic B-spline patch bounded by UV lines (with its
// iso-line fill), go through BuildFaceLoopStripes, then TriangulateFace; the
// sphere grid fill at a chord height tight enough for the capped 1001 x 1001
// grid is timed alone. Reported: microseconds per face (the time column),
// pool points and triangles per face; for the patch also the largest
// distance of its triangles from the surface.
// With PALVEX_BENCH_OCCT_MESH, OpenCASCADE's BRepMesh_IncrementalMesh meshes
// faces built here from the same definitions (the plate with its holes, the
// patch from the same poles and knots, the sphere octant) at the same
// deflection and angle: its time, triangles and the largest deviation our
// checker measures on its mesh, beside ours.

#include <cmath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/loops/BuildFaceLoopStripes.h"

#ifdef PALVEX_BENCH_OCCT_MESH
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#endif

namespace {

RkgCountedPtr<RkCoEdge> Coedge(RkgCurve* curve, std::uint8_t orientation) {
    const RkgCountedPtr<RkEdge> edge(new RkEdge(curve, Interval()));
    return RkgCountedPtr<RkCoEdge>(new RkCoEdge(orientation, nullptr, nullptr, 2, edge));
}

// The plate [0, 100]^2 of z = 0 with k x k holes of radius 1.5 on a grid.
struct Plate {
    explicit Plate(int k) {
        RkgAxis2Placement placement;
        placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
        RkgCountedPtr<RkgSurface> plane;
        MakePlane(placement, plane);
        face = RkgCountedPtr<RkFace>(new RkFace(plane.GetPointer()));
        const Point3 corners[4] = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 100, 0), Point3(0, 100, 0)};
        RkgCountedPtr<RkLoop> outer(new RkLoop(1));
        for (int i = 0; i < 4; ++i) {
            RkgCountedPtr<RkgCurve> line;
            MakeLineSegment(corners[i], corners[(i + 1) % 4], 3, line);
            outer->AddCoEdge(Coedge(line.GetPointer(), 1));
        }
        face->AddLoop(outer);
        const double step = 100.0 / k;
        for (int i = 0; i < k; ++i) {
            for (int j = 0; j < k; ++j) {
                RkgAxis2Placement frame;
                frame.Initialize(Point3(step * (i + 0.5), step * (j + 0.5), 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
                RkgCountedPtr<RkgCurve> circle;
                MakeCircle(frame, std::min(1.5, step / 4), circle);
                RkgCountedPtr<RkLoop> hole(new RkLoop(2));
                hole->AddCoEdge(Coedge(circle.GetPointer(), 0));
                face->AddLoop(hole);
            }
        }
        face->SetOuterLoopIndex(0);
        context = RkgCountedPtr<RkTopoContext>(new RkTopoContext);
        context->SetContextParameters(0.0005, 0.001, 0.1, 1.0);
        data = RkgCountedPtr<RkBrepData>(new RkBrepData);
        RkgCountedPtr<RkShell> shell(new RkShell);
        shell->AddFace(face, 1);
        RkgCountedPtr<RkConnex> connex(new RkConnex);
        connex->AddShell(shell);
        data->AddConnex(connex);
        data->SetTopoContext(context);
    }
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkTopoContext> context;
    RkgCountedPtr<RkBrepData> data;
};

using Triangle = std::array<Point3, 3>;

// Our own chord checker, the one both meshes are measured by: the largest
// distance from the surface of the triangles' centroids and edge midpoints
// (nearest foot by projection).
double LargestDeviation(const RkgSurface& surface, const std::vector<Triangle>& triangles) {
    double largest = 0.0;
    RkgArray<SurfaceProjectionResult> feet;
    for (const Triangle& c : triangles) {
        const Point3 probes[4] = {
            Point3((c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3, (c[0].z + c[1].z + c[2].z) / 3),
            Point3((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, (c[0].z + c[1].z) / 2),
            Point3((c[1].x + c[2].x) / 2, (c[1].y + c[2].y) / 2, (c[1].z + c[2].z) / 2),
            Point3((c[2].x + c[0].x) / 2, (c[2].y + c[0].y) / 2, (c[2].z + c[0].z) / 2)};
        for (const Point3& probe : probes) {
            if (surface.ProjectPoint(probe, 0, nullptr, nullptr, 0, feet) == 0 && feet.size != 0) {
                largest = std::max(largest, feet.data[0].distance);
            }
        }
    }
    return largest;
}

std::vector<Triangle> Triangles(const RkSolidFaceTessData& tess) {
    const float* xyz = tess.pool->Coordinates.data;
    std::vector<Triangle> out(tess.triangles.size);
    for (std::uint32_t i = 0; i < tess.triangles.size; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float* p = xyz + tess.triangles.data[i].corners[k].point;
            out[i][k] = Point3(p[0], p[1], p[2]);
        }
    }
    return out;
}

double LargestDeviation(const RkgSurface& surface, const RkSolidFaceTessData& tess) {
    return LargestDeviation(surface, Triangles(tess));
}

void BM_PlateWithHoles(benchmark::State& state) {
    const Plate plate(static_cast<int>(state.range(0)));
    SetTessGranularity(1e-4);
    SetTessSmallestThickness(1e-6);
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.01;
    parameters.Angle = 20.0;
    double points = 0.0;
    double triangles = 0.0;
    RkgCountedPtr<RkSolidFaceTessData> last;
    for (auto _ : state) {
        RkgCountedPtr<RkEdgeTessellationMap> map(new RkEdgeTessellationMap);
        map->CreateMaps();
        parameters.EdgeMap = map;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        RkgCountedPtr<RkSolidFaceTessData> tess;
        if (BuildFaceLoopStripes(*plate.face, *plate.context, nullptr, 0, *pool, parameters, tess, *plate.data) != 0 ||
            TriangulateFace(tess.GetPointer(), *plate.face->Surface(), 0, 0, nullptr, nullptr, nullptr) != 0) {
            state.SkipWithError("face failed");
            break;
        }
        points = pool->Coordinates.size / 3.0;
        triangles = tess->triangles.size;
        benchmark::DoNotOptimize(tess.GetPointer());
        last = tess;
    }
    state.counters["pool_points"] = points;
    state.counters["triangles"] = triangles;
    state.counters["largest_deviation"] = last ? LargestDeviation(*plate.face->Surface(), *last) : -1.0;
}
BENCHMARK(BM_PlateWithHoles)->Arg(1)->Arg(10)->Arg(32)->Unit(benchmark::kMicrosecond);

// Wraps a face on the surface in B-rep data of its own context.
struct SingleFace {
    SingleFace(RkgSurface* surface, const RkgCountedPtr<RkLoop>& loop) {
        face = RkgCountedPtr<RkFace>(new RkFace(surface));
        face->AddLoop(loop);
        face->SetOuterLoopIndex(0);
        context = RkgCountedPtr<RkTopoContext>(new RkTopoContext);
        context->SetContextParameters(0.0005, 0.001, 0.1, 1.0);
        data = RkgCountedPtr<RkBrepData>(new RkBrepData);
        RkgCountedPtr<RkShell> shell(new RkShell);
        shell->AddFace(face, 1);
        RkgCountedPtr<RkConnex> connex(new RkConnex);
        connex->AddShell(shell);
        data->AddConnex(connex);
        data->SetTopoContext(context);
    }
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkTopoContext> context;
    RkgCountedPtr<RkBrepData> data;
};

// A bicubic patch over [0, 1]^2, 8 x 8 poles on a 10 x 10 square with
// wavy heights (no iso-line of it is straight), bounded by the four UV lines
// of its domain.
RkgCountedPtr<RkgSurface> BumpyPatch() {
    const int n = 8;
    RkgArray<Point3> poles;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            poles.Append(Point3(10.0 * i / (n - 1), 10.0 * j / (n - 1), std::sin(0.9 * i + 0.3) * std::cos(1.3 * j)));
        }
    }
    RkgArray<double> knots;
    for (int k = 0; k < 4; ++k) {
        knots.Append(0.0);
    }
    for (int k = 1; k < n - 3; ++k) {
        knots.Append(static_cast<double>(k) / (n - 3));
    }
    for (int k = 0; k < 4; ++k) {
        knots.Append(1.0);
    }
    RkgCountedPtr<RkgSurface> surface;
    MakeBSplineSurfaceFromKnots(poles, nullptr, knots, knots, 3, 3, surface);
    return surface;
}

RkgCountedPtr<RkLoop> DomainLoop() {
    const Point2 corners[4] = {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1)};
    RkgCountedPtr<RkLoop> loop(new RkLoop(1));
    for (int i = 0; i < 4; ++i) {
        const Point2& a = corners[i];
        const Point2& b = corners[(i + 1) % 4];
        RkgCountedPtr<RkgCurve> uv;
        MakeLineSegment(Point3(a.x, a.y, 0), Point3(b.x, b.y, 0), 2, uv);
        const RkgCountedPtr<RkEdge> edge(new RkEdge(nullptr, Interval()));
        loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge)));
    }
    return loop;
}

void BM_BSplinePatch(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> surface = BumpyPatch();
    if (!surface) {
        state.SkipWithError("no patch");
        return;
    }
    const SingleFace patch(surface.GetPointer(), DomainLoop());
    SetTessGranularity(1e-4);
    SetTessSmallestThickness(1e-6);
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.01;
    parameters.Angle = 20.0;
    parameters.Options |= 4;
    double points = 0.0;
    double triangles = 0.0;
    RkgCountedPtr<RkSolidFaceTessData> last;
    for (auto _ : state) {
        RkgCountedPtr<RkEdgeTessellationMap> map(new RkEdgeTessellationMap);
        map->CreateMaps();
        parameters.EdgeMap = map;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        RkgCountedPtr<RkSolidFaceTessData> tess;
        if (BuildFaceLoopStripes(*patch.face, *patch.context, nullptr, 0, *pool, parameters, tess, *patch.data) != 0 ||
            BuildFillStripesForFace(*tess, *surface, parameters) != 0 ||
            TriangulateFace(tess.GetPointer(), *surface, 0, 0, nullptr, nullptr, nullptr) != 0) {
            state.SkipWithError("face failed");
            break;
        }
        points = pool->Coordinates.size / 3.0;
        triangles = tess->triangles.size;
        benchmark::DoNotOptimize(tess.GetPointer());
        last = tess;
    }
    state.counters["pool_points"] = points;
    state.counters["triangles"] = triangles;
    state.counters["largest_deviation"] = last ? LargestDeviation(*surface, *last) : -1.0;
}
BENCHMARK(BM_BSplinePatch)->Unit(benchmark::kMicrosecond);

// The octant [0, 90] x [0, 90] degrees of a sphere of radius 100 as one
// stored loop stripe; the grid needs more than 1000 steps each way at this
// chord height and is capped at 1000.
// With `triangulate`, the fill is triangulated too, in the timing: the whole
// mesh that OpenCASCADE's octant row makes.
void SphereOctant(benchmark::State& state, bool triangulate) {
    const double chordHeight = 1.0 / static_cast<double>(state.range(0));
    RkgCountedPtr<RkgSurface> sphere;
    MakeSphere(RkgAxis2Placement(), 100.0, sphere);
    RkGraphicParameters parameters;
    parameters.ChordHeight = chordHeight;
    parameters.Angle = 40.0;
    double points = 0.0;
    double grid = 0.0;
    double triangles = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        RkgCountedPtr<RkSolidFaceTessData> tess(new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 0xFFFF));
        const Point2 corners[5] = {Point2(0, 0), Point2(90, 0), Point2(90, 90), Point2(0, 90), Point2(0, 0)};
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        for (const Point2& uv : corners) {
            Point3 p;
            sphere->EvaluatePoint(uv, p);
            stripe->pointIndices.Append(pool->AddPoint3d(p));
            stripe->uvs.Append(UVFloatPair{static_cast<float>(uv.x), static_cast<float>(uv.y)});
        }
        RkArrayOfStripes loop;
        loop.stripes.Append(stripe);
        tess->loopStripes.Append(loop);
        tess->loopFlags.Append(1);
        const std::uint32_t before = pool->Coordinates.size / 3;
        state.ResumeTiming();
        if (BuildFillStripesForFace(*tess, *sphere, parameters) != 0) {
            state.SkipWithError("fill failed");
            break;
        }
        if (triangulate && TriangulateFace(tess.GetPointer(), *sphere, 0, 0, nullptr, nullptr, nullptr) != 0) {
            state.SkipWithError("triangulation failed");
            break;
        }
        state.PauseTiming();
        points = pool->Coordinates.size / 3.0 - before;
        grid = tess->fillStripes.size;
        triangles = tess->triangles.size;
        benchmark::DoNotOptimize(tess.GetPointer());
        tess = nullptr;
        pool = nullptr;
        state.ResumeTiming();
    }
    state.counters["pool_points"] = points;
    state.counters["fill_arrays"] = grid;
    state.counters["triangles"] = triangles;
}

void BM_SphereFill(benchmark::State& state) { SphereOctant(state, false); }
BENCHMARK(BM_SphereFill)->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The fill and its triangulation: the row to set beside OpenCASCADE's.
void BM_SphereMesh(benchmark::State& state) { SphereOctant(state, true); }
BENCHMARK(BM_SphereMesh)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

#ifdef PALVEX_BENCH_OCCT_MESH

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// OpenCASCADE's face of the plate: the same square and circles (its holes
// reversed), on the plane z = 0.
TopoDS_Face OcctPlate(int k) {
    BRepBuilderAPI_MakePolygon outer(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 100, 0), gp_Pnt(0, 100, 0),
                                     Standard_True);
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), outer.Wire(), Standard_True);
    const double step = 100.0 / k;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(step * (i + 0.5), step * (j + 0.5), 0), gp::DZ()),
                                 std::min(1.5, step / 4));
            TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle)).Wire();
            hole.Reverse();
            face.Add(hole);
        }
    }
    return face.Face();
}

// The bumpy patch from the same poles and knots (end multiplicities 4).
Handle(Geom_BSplineSurface) OcctBumpyPatch() {
    const int n = 8;
    TColgp_Array2OfPnt poles(1, n, 1, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            poles.SetValue(i + 1, j + 1,
                           gp_Pnt(10.0 * i / (n - 1), 10.0 * j / (n - 1), std::sin(0.9 * i + 0.3) * std::cos(1.3 * j)));
        }
    }
    TColStd_Array1OfReal knots(1, n - 2);
    TColStd_Array1OfInteger multiplicities(1, n - 2);
    for (int k = 0; k < n - 2; ++k) {
        knots.SetValue(k + 1, static_cast<double>(k) / (n - 3));
        multiplicities.SetValue(k + 1, k == 0 || k == n - 3 ? 4 : 1);
    }
    return new Geom_BSplineSurface(poles, knots, knots, multiplicities, multiplicities, 3, 3);
}

std::vector<Triangle> OcctTriangles(const TopoDS_Face& face) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
    std::vector<Triangle> out;
    if (mesh.IsNull()) {
        return out;
    }
    const gp_Trsf placement = location.Transformation();
    out.resize(static_cast<std::size_t>(mesh->NbTriangles()));
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
        int corners[3];
        mesh->Triangle(i).Get(corners[0], corners[1], corners[2]);
        for (int k = 0; k < 3; ++k) {
            const gp_Pnt p = mesh->Node(corners[k]).Transformed(placement);
            out[i - 1][k] = Point3(p.X(), p.Y(), p.Z());
        }
    }
    return out;
}

// Meshes the face afresh each run (its triangulation cleaned untimed) at the
// deflection and angle in degrees; triangles and our checker's largest
// deviation from `surface` (none when null).
void MeshWithOcct(benchmark::State& state, const TopoDS_Face& face, double deflection, double angle,
                  const RkgSurface* surface) {
    double triangles = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        BRepTools::Clean(face);
        state.ResumeTiming();
        BRepMesh_IncrementalMesh mesh(face, deflection, Standard_False, angle * kDegree);
        if (!mesh.IsDone()) {
            state.SkipWithError("OpenCASCADE's mesh failed");
            return;
        }
        benchmark::DoNotOptimize(&mesh);
    }
    const std::vector<Triangle> mesh = OcctTriangles(face);
    triangles = static_cast<double>(mesh.size());
    state.counters["triangles"] = triangles;
    state.counters["largest_deviation"] = surface != nullptr ? LargestDeviation(*surface, mesh) : -1.0;
}

void BM_OcctPlateWithHoles(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const TopoDS_Face face = OcctPlate(k);
    const Plate plate(k);
    MeshWithOcct(state, face, 0.01, 20.0, plate.face->Surface().GetPointer());
}
BENCHMARK(BM_OcctPlateWithHoles)->Arg(1)->Arg(10)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_OcctBSplinePatch(benchmark::State& state) {
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(OcctBumpyPatch(), 0, 1, 0, 1, 1e-7).Face();
    const RkgCountedPtr<RkgSurface> surface = BumpyPatch();
    MeshWithOcct(state, face, 0.01, 20.0, surface.GetPointer());
}
BENCHMARK(BM_OcctBSplinePatch)->Unit(benchmark::kMicrosecond);

// The same octant of the sphere of radius 100, meshed whole (set beside
// BM_SphereMesh; BM_SphereFill is the fill alone, before triangulation).
void BM_OcctSphereOctant(benchmark::State& state) {
    const double chordHeight = 1.0 / static_cast<double>(state.range(0));
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Sphere(gp_Ax3(), 100.0), 0, 90 * kDegree, 0, 90 * kDegree);
    RkgCountedPtr<RkgSurface> sphere;
    MakeSphere(RkgAxis2Placement(), 100.0, sphere);
    MeshWithOcct(state, face, chordHeight, 40.0, sphere.GetPointer());
}
BENCHMARK(BM_OcctSphereOctant)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
