// UV domains of faces bounded by 3D curves only, on the surface kinds whose
// own domain fits such faces badly: offsets of B-splines, blends, revolutions
// far from their axis and thin tori. Beside each, OpenCASCADE's UV bounds of
// the same face after ShapeFix_Edge has computed its pcurves. The area_ratio
// counter is our box's area over OpenCASCADE's, both taken in one unit
// (radians for angles, the same length or knot parameter otherwise); 1 is as
// tight as OpenCASCADE's pcurve bounds. Then the context-wide unit UV
// domains and domain update on a grid of 10^4 faces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTools.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeFix_Edge.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Vec.hxx>

#include "brepservices/uvtools/RkFaceUVDomainRoutines.h"
#include "brepservices/uvtools/RkTopoTools.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "support/UVToolsBuilders.h"
#include "topology/RkShell.h"

namespace {

using namespace palvex::test;

constexpr double kRad = M_PI / 180.0;

void KitContext() {
    static IwRkContext* context = [] {
        IwRkContext* made = new IwRkContext(0, 0, 0, 0);
        IwRkSetKitContext(made);
        return made;
    }();
    (void)context;
}

// One face kind on both sides: our face, how our box is computed, the
// OpenCASCADE face's surface and 3D edges, and the factors that take our
// (u, v) into OpenCASCADE's (a swap for the blend, whose u runs along y).
struct Kind {
    FaceFixture face;
    std::function<std::int32_t(FaceFixture&, Box2&)> domain;
    Handle(Geom_Surface) surface;
    std::vector<Handle(Geom_Curve)> edges;
    double uScale = 1.0;
    double vScale = 1.0;
};

std::int32_t ThroughFace(FaceFixture& fixture, Box2& out) {
    return fixture.face->ComputeUVDomain(*fixture.context, false, out);
}

Handle(Geom_Curve) Segment3d(const gp_Pnt& a, const gp_Pnt& b) {
    return new Geom_TrimmedCurve(new Geom_Line(a, gp_Dir(gp_Vec(a, b))), 0.0, a.Distance(b));
}

Handle(Geom_Curve) Arc3d(const gp_Ax2& frame, double radius, double a0, double a1) {
    return new Geom_TrimmedCurve(new Geom_Circle(frame, radius), a0, a1);
}

gp_Pnt Pnt(const Point3& p) { return gp_Pnt(p.x, p.y, p.z); }

// The offset by 2 of the flat B-spline over [0, 200]^2; the square
// [50, 51] x [60, 61] at z = 2.
Kind OffsetKind() {
    Kind kind;
    SurfacePtr offset;
    MakeOffsetSurface(FlatNet(2, 2, 200.0).GetPointer(), 2.0, offset);
    kind.face = SquareOver3d(offset, 50, 60, 51, 61, 2.0);
    kind.domain = ThroughFace;
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = gp_Pnt(0, 0, 0);
    poles(2, 1) = gp_Pnt(200, 0, 0);
    poles(1, 2) = gp_Pnt(0, 200, 0);
    poles(2, 2) = gp_Pnt(200, 200, 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = 2;
    mults(2) = 2;
    kind.surface = new Geom_OffsetSurface(new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1), 2.0);
    const gp_Pnt c[4] = {gp_Pnt(50, 60, 2), gp_Pnt(51, 60, 2), gp_Pnt(51, 61, 2), gp_Pnt(50, 61, 2)};
    for (int k = 0; k < 4; ++k) {
        kind.edges.push_back(Segment3d(c[k], c[(k + 1) % 4]));
    }
    return kind;
}

// The quarter round about x = 1, z = 1 along y over [1, 3] up to v 0.6:
// OpenCASCADE's cylinder of that axis, u its angle from the floor contact.
Kind BlendKind() {
    Kind kind;
    kind.face = CornerBlendFace(CornerBlend(), 1.0, 3.0, 0.6);
    kind.domain = ThroughFace;
    const gp_Ax3 axis(gp_Pnt(1, 0, 1), gp_Dir(0, 1, 0), gp_Dir(0, 0, -1));
    kind.surface = new Geom_CylindricalSurface(axis, 1.0);
    const double top = 0.6 * M_PI / 2.0;
    kind.edges = {Segment3d(Pnt(CornerBlendPoint(1, 0)), Pnt(CornerBlendPoint(3, 0))),
                  Arc3d(gp_Ax2(gp_Pnt(1, 3, 1), gp_Dir(0, 1, 0), gp_Dir(0, 0, -1)), 1.0, 0.0, top),
                  Segment3d(Pnt(CornerBlendPoint(3, 0.6)), Pnt(CornerBlendPoint(1, 0.6))),
                  Arc3d(gp_Ax2(gp_Pnt(1, 1, 1), gp_Dir(0, 1, 0), gp_Dir(0, 0, -1)), 1.0, 0.0, top)};
    // Ours: u along y, v the share of the quarter turn; OpenCASCADE's u is
    // the angle, v along y.
    kind.uScale = 1.0;
    kind.vScale = M_PI / 2.0;
    return kind;
}

// The revolution of the segment x = 1000, z in [-1, 1] between 20 and 25
// degrees.
Kind RevolutionKind() {
    Kind kind;
    const double d = 1000.0;
    kind.face = RevolutionBand(FarRevolution(d), d, 20.0, 25.0);
    kind.domain = [](FaceFixture& fixture, Box2& out) {
        return ComputeRevolutionSurfaceFaceUVDomain(*fixture.context, *fixture.face, out);
    };
    kind.surface = new Geom_SurfaceOfRevolution(
        new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(d, 0, -1), gp_Dir(0, 0, 1)), 0.0, 2.0), gp_Ax1());
    const auto rim = [d](double angle, double z) { return gp_Pnt(d * std::cos(angle * kRad), d * std::sin(angle * kRad), z); };
    kind.edges = {Arc3d(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), d, 20 * kRad, 25 * kRad),
                  Segment3d(rim(25, -1), rim(25, 1)),
                  Arc3d(gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), d, 20 * kRad, 25 * kRad),
                  Segment3d(rim(20, 1), rim(20, -1))};
    kind.uScale = kRad;
    return kind;
}

// The torus (10, 0.5) between the major angles 20 and 30 degrees and the
// tube angles -30 and 30.
Kind TorusKind() {
    Kind kind;
    const double major = 10.0, minor = 0.5;
    const double ring = major + minor * std::cos(30 * kRad), height = minor * std::sin(30 * kRad);
    const auto meridian = [&](double angle) {
        RkgAxis2Placement frame;
        const Point3 radial(std::cos(angle * kRad), std::sin(angle * kRad), 0);
        frame.Initialize(Point3(major * radial.x, major * radial.y, 0), radial, Point3(0, 0, 1), 0);
        CurvePtr arc;
        MakeCircle(frame, minor, arc);
        arc->SetInterval(Interval(-30, 30));
        return arc;
    };
    kind.face = FaceOver3dCurves(TorusOf(major, minor), {ArcAt(ring, -height, 20, 30), meridian(30),
                                                         ArcAt(ring, height, 20, 30), meridian(20)});
    kind.domain = ThroughFace;
    kind.surface = new Geom_ToroidalSurface(gp_Ax3(), major, minor);
    const auto tube = [&](double angle) {
        const gp_Dir radial(std::cos(angle * kRad), std::sin(angle * kRad), 0);
        const gp_Ax2 frame(gp_Pnt(major * radial.X(), major * radial.Y(), 0), radial.Crossed(gp_Dir(0, 0, 1)), radial);
        return Arc3d(frame, minor, -30 * kRad, 30 * kRad);
    };
    kind.edges = {Arc3d(gp_Ax2(gp_Pnt(0, 0, -height), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), ring, 20 * kRad, 30 * kRad),
                  tube(30),
                  Arc3d(gp_Ax2(gp_Pnt(0, 0, height), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), ring, 20 * kRad, 30 * kRad),
                  tube(20)};
    kind.uScale = kRad;
    kind.vScale = kRad;
    return kind;
}

// The OpenCASCADE face on the kind's surface bounded by new edges on its
// 3D curves (no pcurves), with pcurves then computed by ShapeFix_Edge.
// The face with its 3D edges only, as ours is given.
TopoDS_Face OcctBareFace(const Kind& kind) {
    BRepBuilderAPI_MakeWire wire;
    for (const Handle(Geom_Curve)& curve : kind.edges) {
        wire.Add(BRepBuilderAPI_MakeEdge(curve).Edge());
    }
    return BRepBuilderAPI_MakeFace(kind.surface, wire.Wire(), Standard_True).Face();
}

void AddPCurves(const TopoDS_Face& face) {
    ShapeFix_Edge fix;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        fix.FixAddPCurve(TopoDS::Edge(e.Current()), face, Standard_False, 1e-7);
    }
}

TopoDS_Face OcctFace(const Kind& kind) {
    TopoDS_Face face = OcctBareFace(kind);
    AddPCurves(face);
    return face;
}

double OcctArea(const TopoDS_Face& face) {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    return (u1 - u0) * (v1 - v0);
}

void RunOurs(benchmark::State& state, Kind (*make)()) {
    KitContext();
    Kind kind = make();
    Box2 box;
    if (kind.domain(kind.face, box) != 7 && kind.domain(kind.face, box) != 0) {
        state.SkipWithError("no domain");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(kind.domain(kind.face, box));
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations());
    const double ours = (box.max.x - box.min.x) * kind.uScale * (box.max.y - box.min.y) * kind.vScale;
    state.counters["area_ratio"] = ours / OcctArea(OcctFace(kind));
}

void RunOcct(benchmark::State& state, Kind (*make)()) {
    KitContext();
    const Kind kind = make();
    double area = 0.0;
    for (auto _ : state) {
        // Building the face is no part of its domain, as ours is built
        // before the loop: made anew untimed, since the pcurves stay on it.
        state.PauseTiming();
        const TopoDS_Face face = OcctBareFace(kind);
        state.ResumeTiming();
        AddPCurves(face);
        area = OcctArea(face);
        benchmark::DoNotOptimize(area);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["uv_area"] = area;
}

void BM_FaceDomainOffset(benchmark::State& state) { RunOurs(state, OffsetKind); }
void BM_FaceDomainBlend(benchmark::State& state) { RunOurs(state, BlendKind); }
void BM_FaceDomainRevolution(benchmark::State& state) { RunOurs(state, RevolutionKind); }
void BM_FaceDomainThinTorus(benchmark::State& state) { RunOurs(state, TorusKind); }
void BM_OcctUVBoundsOffset(benchmark::State& state) { RunOcct(state, OffsetKind); }
void BM_OcctUVBoundsBlend(benchmark::State& state) { RunOcct(state, BlendKind); }
void BM_OcctUVBoundsRevolution(benchmark::State& state) { RunOcct(state, RevolutionKind); }
void BM_OcctUVBoundsThinTorus(benchmark::State& state) { RunOcct(state, TorusKind); }

BENCHMARK(BM_FaceDomainOffset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctUVBoundsOffset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceDomainBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctUVBoundsBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceDomainRevolution)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctUVBoundsRevolution)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceDomainThinTorus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctUVBoundsThinTorus)->Unit(benchmark::kMicrosecond);

// n x n unit squares, each on a plane of its own restricted to it and
// bounded by its UV rectangle, in one context.
SolidFixture OwnPlaneGrid(std::uint32_t n) {
    SolidFixture grid;
    ShellPtr shell(new RkShell(0));
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const Box2 square(Point2(i, j), Point2(i + 1.0, j + 1.0));
            const FacePtr face = UVRectangleFace(PlaneOver(square), square);
            shell->AddFace(face, 1);
            grid.faces.push_back(face);
        }
    }
    grid.data = Brep(grid.context, {Connex({shell})});
    return grid;
}

void BM_UnitizeUVDomainsGrid(benchmark::State& state) {
    const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SolidFixture grid = OwnPlaneGrid(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RkTopoTools::UnitizeUVDomains(*grid.context, nullptr));
        state.PauseTiming();
        grid = SolidFixture();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_UnitizeUVDomainsGrid)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_UpdateUVDomainGrid(benchmark::State& state) {
    const std::uint32_t n = static_cast<std::uint32_t>(state.range(0));
    const SolidFixture grid = SquareGrid(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RkTopoTools::UpdateUVDomain(*grid.context, nullptr, 0));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_UpdateUVDomainGrid)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
