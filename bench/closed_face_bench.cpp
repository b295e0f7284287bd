// Faces closed in u: a cylinder band, a sphere zone and a torus band whose
// loops cross the seam (bands), and a whole sphere with one hole (the domain
// rectangle as outer polygon), 1000 faces of each. Rows: the closed-face
// driver alone (us per face, pool points), and the driver with fill and
// TriangulateFace (triangles per second, the largest chord deviation of a
// triangle's centre from the exact surface, the mesh's area). Beside them,
// where its meshing headers build here, OpenCASCADE's
// BRepMesh_IncrementalMesh at the same deflection and angle on faces made
// from the same definitions (the face made anew each time outside the
// timing, as its mesher keeps a face's triangulation), checked by the same
// measures on its triangulation (outside the timing, as ours).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "triangulation/closed/TessellateClosedFace.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/fill/BuildFillStripes.h"

#ifdef PALVEX_BENCH_OCCT_MESH
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Poly_Triangulation.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
#endif

namespace {

constexpr std::uint32_t kFaces = 1000;
constexpr double kChordHeight = 0.01;
constexpr double kAngle = 20.0;
constexpr double kPi = std::numbers::pi;

enum class Shape { CylinderBand, SphereZone, TorusBand, SphereHole };

double Deviation(Shape shape, double x, double y, double z) {
    switch (shape) {
        case Shape::CylinderBand: return std::fabs(std::hypot(x, y) - 1.0);
        case Shape::TorusBand: return std::fabs(std::hypot(std::hypot(x, y) - 3.0, z) - 1.0);
        default: return std::fabs(std::sqrt(x * x + y * y + z * z) - 1.0);
    }
}

// The fractions of the surface's v range each face spans (the band between
// two iso-lines), and whether it is the hole case instead.
struct Definition {
    double v0;
    double v1;
};

Definition DefinitionOf(Shape shape) {
    switch (shape) {
        case Shape::CylinderBand: return {0.0, 2.0};
        case Shape::SphereZone: return {0.3, 0.7};
        case Shape::TorusBand: return {0.1, 0.6};
        default: return {0.0, 1.0};
    }
}

RkgCountedPtr<RkgSurface> SurfaceOf(Shape shape) {
    RkgCountedPtr<RkgSurface> surface;
    if (shape == Shape::CylinderBand) {
        MakeCylinder(RkgAxis2Placement(), 1.0, surface);
    } else if (shape == Shape::TorusBand) {
        MakeTorus(RkgAxis2Placement(), 3.0, 1.0, surface);
    } else {
        MakeSphere(RkgAxis2Placement(), 1.0, surface);
    }
    return surface;
}

RkgCountedPtr<RkLoop> UVLoop(const std::vector<Point2>& points, bool closed) {
    RkgCountedPtr<RkLoop> loop(new RkLoop(1));
    const std::size_t n = closed ? points.size() : points.size() - 1;
    for (std::size_t k = 0; k < n; ++k) {
        const Point2& a = points[k];
        const Point2& b = points[(k + 1) % points.size()];
        RkgCountedPtr<RkgCurve> uv;
        MakeLineSegment(Point3(a.x, a.y, 0), Point3(b.x, b.y, 0), 2, uv);
        const RkgCountedPtr<RkEdge> edge(new RkEdge(nullptr, Interval()));
        loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge)));
    }
    return loop;
}

struct Faces {
    Shape shape;
    RkgCountedPtr<RkgSurface> surface;
    Box2 domain;
    RkgCountedPtr<RkTopoContext> context{new RkTopoContext};
    std::vector<RkgCountedPtr<RkFace>> faces;
};

Faces MakeFaces(Shape shape) {
    Faces out;
    out.shape = shape;
    out.surface = SurfaceOf(shape);
    const Box2 own = out.surface->GetDomain();
    const Definition def = DefinitionOf(shape);
    const double dv = own.max.y - own.min.y;
    out.domain = shape == Shape::CylinderBand
                     ? Box2(Point2(own.min.x, def.v0), Point2(own.max.x, def.v1))
                     : Box2(Point2(own.min.x, own.min.y + dv * def.v0), Point2(own.max.x, own.min.y + dv * def.v1));
    for (std::uint32_t i = 0; i < kFaces; ++i) {
        RkgCountedPtr<RkFace> face(new RkFace(out.surface.GetPointer()));
        const Box2& d = out.domain;
        if (shape == Shape::SphereHole) {
            const double du = d.max.x - d.min.x;
            const double um = d.min.x + du / 2;
            const double vm = d.min.y + (d.max.y - d.min.y) / 2;
            const double hu = du / 8;
            const double hv = (d.max.y - d.min.y) / 8;
            face->AddLoop(UVLoop({Point2(um - hu, vm - hv), Point2(um - hu, vm + hv), Point2(um + hu, vm + hv),
                                  Point2(um + hu, vm - hv)},
                                 true));
        } else {
            face->SetUVDomain(d);
            face->AddLoop(UVLoop({Point2(d.min.x, d.min.y), Point2(d.max.x, d.min.y)}, false));
            face->AddLoop(UVLoop({Point2(d.max.x, d.max.y), Point2(d.min.x, d.max.y)}, false));
        }
        out.faces.push_back(face);
    }
    return out;
}

RkGraphicParameters Parameters() {
    RkGraphicParameters p;
    p.ChordHeight = kChordHeight;
    p.Angle = kAngle;
    return p;
}

double TriangleArea(const double a[3], const double b[3], const double c[3]) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return std::hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]) / 2.0;
}

// The largest deviation of a triangle's centre, and the mesh's area, which
// shows that both meshers cover the same part of the surface.
struct MeshCheck {
    double worst = 0.0;
    double area = 0.0;
};

MeshCheck CheckMesh(Shape shape, const RkSolidFaceTessData& data, const RkPoolOfPoints& pool) {
    MeshCheck out;
    const float* xyz = pool.Coordinates.data;
    for (std::uint32_t t = 0; t < data.triangles.size; ++t) {
        double p[3][3];
        double c[3] = {0, 0, 0};
        for (int j = 0; j < 3; ++j) {
            const std::uint32_t at = data.triangles.data[t].corners[j].point;
            for (int k = 0; k < 3; ++k) {
                p[j][k] = xyz[at + k];
                c[k] += p[j][k] / 3.0;
            }
        }
        out.worst = std::max(out.worst, Deviation(shape, c[0], c[1], c[2]));
        out.area += TriangleArea(p[0], p[1], p[2]);
    }
    return out;
}

void RunOurs(benchmark::State& state, Shape shape, bool triangulate) {
    SetTessGranularity(1e-4);
    SetTessSmallestThickness(1e-6);
    Faces faces = MakeFaces(shape);
    RkGraphicParameters parameters = Parameters();
    std::uint32_t next = 0;
    double points = 0.0;
    double triangles = 0.0;
    double worst = 0.0;
    double area = 0.0;
    std::uint64_t runs = 0;
    for (auto _ : state) {
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        RkFace& face = *faces.faces[next];
        next = (next + 1) % kFaces;
        RkgCountedPtr<RkSolidFaceTessData> data;
        if (TessellateClosedFace(face, *faces.context, nullptr, 0, *pool, parameters, data, nullptr) != 0 || !data) {
            state.SkipWithError("closed-face driver failed");
            return;
        }
        if (triangulate) {
            data->outputKind = 0x20;
            if (BuildFillStripesForFace(*data, *faces.surface, parameters) != 0 ||
                TriangulateFace(data.GetPointer(), *faces.surface, 0, 0, nullptr, nullptr, nullptr) != 0) {
                state.SkipWithError("triangulation failed");
                return;
            }
            triangles += data->triangles.size;
            if (runs < kFaces) {
                // The check is no part of the meshing: outside the timing,
                // as OpenCASCADE's is.
                state.PauseTiming();
                const MeshCheck check = CheckMesh(shape, *data, *pool);
                worst = std::max(worst, check.worst);
                area = check.area;
                state.ResumeTiming();
            }
        }
        points += pool->Coordinates.size / 3;
        ++runs;
    }
    state.counters["pool points"] = points / static_cast<double>(runs);
    if (triangulate) {
        state.counters["triangles"] = triangles / static_cast<double>(runs);
        state.counters["triangles/s"] = benchmark::Counter(triangles, benchmark::Counter::kIsRate);
        state.counters["worst deviation"] = worst;
        state.counters["area"] = area;
    }
}

void BM_DriverCylinderBand(benchmark::State& s) { RunOurs(s, Shape::CylinderBand, false); }
void BM_DriverSphereZone(benchmark::State& s) { RunOurs(s, Shape::SphereZone, false); }
void BM_DriverTorusBand(benchmark::State& s) { RunOurs(s, Shape::TorusBand, false); }
void BM_DriverSphereHole(benchmark::State& s) { RunOurs(s, Shape::SphereHole, false); }
void BM_MeshCylinderBand(benchmark::State& s) { RunOurs(s, Shape::CylinderBand, true); }
void BM_MeshSphereZone(benchmark::State& s) { RunOurs(s, Shape::SphereZone, true); }
void BM_MeshTorusBand(benchmark::State& s) { RunOurs(s, Shape::TorusBand, true); }
void BM_MeshSphereHole(benchmark::State& s) { RunOurs(s, Shape::SphereHole, true); }

BENCHMARK(BM_DriverCylinderBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverSphereZone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverTorusBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverSphereHole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshCylinderBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshSphereZone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshTorusBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshSphereHole)->Unit(benchmark::kMicrosecond);

#ifdef PALVEX_BENCH_OCCT_MESH
// The whole sphere with the same hole: four UV segments on the sphere's
// own surface, clockwise as an inner wire must be. The face is made on that
// surface so that the edges' curves on it are found.
TopoDS_Face OcctSphereWithHole() {
    const Handle(Geom_SphericalSurface) sphere = new Geom_SphericalSurface(gp_Ax3(), 1.0);
    const double hu = kPi / 4;
    const double hv = kPi / 8;
    const gp_Pnt2d corners[4] = {gp_Pnt2d(kPi - hu, -hv), gp_Pnt2d(kPi - hu, hv), gp_Pnt2d(kPi + hu, hv),
                                 gp_Pnt2d(kPi + hu, -hv)};
    BRepBuilderAPI_MakeWire wire;
    for (int k = 0; k < 4; ++k) {
        const Handle(Geom2d_TrimmedCurve) side = GCE2d_MakeSegment(corners[k], corners[(k + 1) % 4]);
        wire.Add(BRepBuilderAPI_MakeEdge(side, sphere));
    }
    TopoDS_Wire hole = wire.Wire();
    BRepLib::BuildCurves3d(hole);
    BRepBuilderAPI_MakeFace face(sphere, 0, 2 * kPi, -kPi / 2, kPi / 2, 1e-7);
    face.Add(hole);
    return face.Face();
}

// The same faces from OpenCASCADE's elementary surfaces: u over the full
// turn, v over the same band, or the whole sphere with the hole.
TopoDS_Face OcctFace(Shape shape) {
    const gp_Ax3 frame;
    switch (shape) {
        case Shape::SphereHole: return OcctSphereWithHole();
        case Shape::CylinderBand: return BRepBuilderAPI_MakeFace(gp_Cylinder(frame, 1.0), 0, 2 * kPi, 0.0, 2.0);
        case Shape::SphereZone:
            return BRepBuilderAPI_MakeFace(gp_Sphere(frame, 1.0), 0, 2 * kPi, -kPi / 2 + 0.3 * kPi,
                                           -kPi / 2 + 0.7 * kPi);
        default: return BRepBuilderAPI_MakeFace(gp_Torus(frame, 3.0, 1.0), 0, 2 * kPi, 0.1 * 2 * kPi, 0.6 * 2 * kPi);
    }
}

// The triangles of a meshed face: their count, the largest deviation of a
// centre and the area; -1 triangles when the face has no triangulation.
struct OcctMesh {
    double triangles = -1.0;
    double worst = 0.0;
    double area = 0.0;
};

OcctMesh ReadOcctMesh(Shape shape, const TopoDS_Face& face) {
    OcctMesh out;
    TopLoc_Location location;
    const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull()) {
        return out;
    }
    const gp_Trsf place = location.Transformation();
    out.triangles = triangulation->NbTriangles();
    for (Standard_Integer t = 1; t <= triangulation->NbTriangles(); ++t) {
        Standard_Integer n[3];
        triangulation->Triangle(t).Get(n[0], n[1], n[2]);
        double p[3][3];
        double c[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const gp_Pnt q = triangulation->Node(n[k]).Transformed(place);
            p[k][0] = q.X();
            p[k][1] = q.Y();
            p[k][2] = q.Z();
            for (int d = 0; d < 3; ++d) c[d] += p[k][d] / 3.0;
        }
        out.worst = std::max(out.worst, Deviation(shape, c[0], c[1], c[2]));
        out.area += TriangleArea(p[0], p[1], p[2]);
    }
    return out;
}

void RunOcct(benchmark::State& state, Shape shape) {
    OcctMesh mesh;
    for (auto _ : state) {
        // The face is input, as ours are made before their loop: made anew
        // outside the timing, since the mesher keeps a face's triangulation.
        state.PauseTiming();
        TopoDS_Face face = OcctFace(shape);
        state.ResumeTiming();
        BRepMesh_IncrementalMesh mesher(face, kChordHeight, Standard_False, kAngle * kPi / 180.0);
        if (mesh.triangles < 0.0) {
            // Every run meshes the same face alike: one reading serves.
            state.PauseTiming();
            mesh = ReadOcctMesh(shape, face);
            state.ResumeTiming();
            if (mesh.triangles < 0.0) {
                state.SkipWithError("no triangulation");
                return;
            }
        }
    }
    state.counters["triangles"] = mesh.triangles;
    state.counters["triangles/s"] =
        benchmark::Counter(mesh.triangles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["worst deviation"] = mesh.worst;
    state.counters["area"] = mesh.area;
}

void BM_OcctCylinderBand(benchmark::State& s) { RunOcct(s, Shape::CylinderBand); }
void BM_OcctSphereZone(benchmark::State& s) { RunOcct(s, Shape::SphereZone); }
void BM_OcctTorusBand(benchmark::State& s) { RunOcct(s, Shape::TorusBand); }
void BM_OcctSphereHole(benchmark::State& s) { RunOcct(s, Shape::SphereHole); }

BENCHMARK(BM_OcctCylinderBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctSphereZone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctTorusBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctSphereHole)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
