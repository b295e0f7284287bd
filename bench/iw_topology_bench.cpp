// What the toolkit topology's face services cost beside OpenCASCADE:
// - trim curves of faces of 4, 40 and 400 edges (a polygon on a plane, a
//   band on the cylinder adapter with u in degrees) by IwFace::CreateTrimCurves
//   beside ShapeFix_Edge::FixAddPCurve on the same face built in OpenCASCADE
//   from the same 3D curves without pcurves; the "max_deviation" counter is
//   each side's largest distance between an edge and its new trim curve
//   (the toolkit's own report; ShapeAnalysis_Edge::CheckSameParameter on
//   the OpenCASCADE side);
// - 10⁵ UV point classifications on a holed square (IwFace::ClassifyPoint,
//   and IwFaceClassifier that exports once) beside BRepClass_FaceClassifier
//   used directly on the equivalent face;
// - IwFace::TrimPlaneSectionCurves of a 40-edge polygon face by a plane
//   beside BRepAlgoAPI_Section of the OpenCASCADE face with that plane.
// Each case checks once that both sides agree in what they produce and says
// so when they do not.

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Standard_Failure.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeFix_Edge.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkgSurface.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwBrepBuilder.h"
#include "iw/topology/IwFaceClassifier.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 1e-6;
constexpr int kPoints = 100000;

// The constructor body installs the kit context once both members exist. The destructor clears
// that global pointer before the delete, so nothing can reach a freed context through it. The
// member context is destroyed after the destructor body, hence after the kit.
struct KitSession {
    KitSession() : kit(new IwRkContext(0, 0, 0, 0)) { IwRkSetKitContext(kit); }
    ~KitSession() {
        IwRkSetKitContext(nullptr);
        delete kit;
    }
    IwRkContext* kit;
    IwContext context{0, 0, 0, 0};
};

// Built on the first call. HoledSquare and Section call this while they are being constructed, so
// the session is complete before they are and is destroyed after them; their breps can still be
// destroyed against a live context. A new static that holds toolkit objects has to keep that
// order.
KitSession& Session() {
    static KitSession session;
    return session;
}

// A clamped degree 1 B-spline: knots 0 and 1, each with multiplicity degree + 1 = 2, so parameter
// t gives a + t (b - a). Dimension 2 is used for curves in UV, where z is passed as 0, and
// dimension 3 for curves in space.
IwBSplineCurve* Line(std::uint32_t dimension, const IwVector3d& a, const IwVector3d& b) {
    IwBSplineCurveDefinition d;
    d.degree = 1;
    d.knots = {0, 1};
    d.multiplicities = {2, 2};
    d.poles = {a, b};
    IwBSplineCurve* c = nullptr;
    IwBSplineCurve::CreateFromKnots(&Session().context, dimension, d, c);
    return c;
}

// The axes are world X and Y at the origin, so UV (u, v) is the point (u, v, 0). The OpenCASCADE
// side relies on this when it puts the same coordinates on a plane made from a default gp_Ax3.
IwPlane* MakePlane() {
    IwAxis2Placement placement;
    placement.Set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    IwPlane* plane = nullptr;
    IwPlane::CreatePlane(&Session().context, placement, plane);
    return plane;
}

IwSurface* MakeCylinderAdapter() {
    RkgCountedPtr<RkgSurface> cylinder;
    // Radius 2 on the default placement has to match the Geom_CylindricalSurface of
    // BM_FixAddPCurve and the 2s in OcctBand, or the two sides would measure different faces.
    MakeCylinder(RkgAxis2Placement(), 2.0, cylinder);
    IwSurface* made = nullptr;
    IwRkgSurface::Create(&Session().context, cylinder, &made);
    return made;
}

// One face on the surface bounded by UV polygons (the first the outer loop),
// edges made from their UV segments (the builder's kind 1).
IwBrep* BuildFace(IwSurface* surface, const IwExtent2d& domain, const std::vector<std::vector<IwVector2d>>& loops,
                  double tolerance) {
    // The builder is driven as nested brackets: shell, face, surface, then one BeginLoop and
    // EndLoop pair per polygon, and the closing calls in reverse order before Finish. The surface
    // is set before the loops because their edges are given as curves in its UV space.
    IwBrepBuilder builder;
    IwBrep* brep = builder.CreateBrep(&Session().context, tolerance);
    IwShell *a = nullptr, *b = nullptr;
    builder.BeginShell(a, b);
    builder.BeginFace(1);
    builder.SetFaceSurface(surface, domain);
    for (const auto& polygon : loops) {
        builder.BeginLoop();
        // All corners of a loop become vertices first, so that neighbouring edges can refer to the
        // same vertex object. Each point is evaluated on the surface, so a vertex lies on the face
        // even when the surface is the cylinder.
        std::vector<IwVertex*> vertices;
        for (const IwVector2d& p : polygon) {
            IwVector3d point{};
            surface->EvaluatePoint(p, point);
            vertices.push_back(builder.MakeVertex(point, tolerance));
        }
        // Edge k runs from corner k to the next one, and the modulo closes the loop: with 4
        // corners the edges are 0-1, 1-2, 2-3 and 3-0. SetEdgeCurve follows its AddEdgeuse, as it
        // carries no edge argument of its own.
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const IwVector2d p = polygon[k], q = polygon[(k + 1) % polygon.size()];
            builder.AddEdgeuse(1, nullptr, vertices[k], vertices[(k + 1) % polygon.size()]);
            builder.SetEdgeCurve(Line(2, {p.x, p.y, 0}, {q.x, q.y, 0}), 1);
        }
        builder.EndLoop();
    }
    builder.EndFace();
    builder.EndShell();
    builder.Finish();
    return brep;
}

// Copies the edgeuses of the face's first faceuse into a vector. The face needs at least one
// edgeuse, because the range is formed from the address of element 0.
std::vector<IwEdgeuse*> Uses(const IwFace& face) {
    IwTA<IwEdgeuse*> uses;
    face.GetFaceuse(0)->GetEdgeuses(uses);
    return std::vector<IwEdgeuse*>(&uses[0], &uses[0] + uses.GetSize());
}

// An edgeuse and its mate each hold their own trim curve, so both are emptied. Releasing hands the
// curve to this function, which destroys it; a side without a curve returns null and is passed
// over, so calling this twice in a row does no harm.
void DropTrimCurves(const IwFace& face) {
    for (IwEdgeuse* use : Uses(face))
        for (IwEdgeuse* side : {use, use->GetMate()})
            if (IwCurve* c = side->ReleaseTrimCurve(); c != nullptr) c->Destroy(1);
}

// The regular polygon of n corners on the circle of radius 4 about (5, 5).
std::vector<IwVector2d> Polygon(int n) {
    // Corners run counterclockwise from angle 0. For n = 4 they are (9, 5), (5, 9), (1, 5) and (5,
    // 1), up to rounding, which stays inside the 0–10 domain TrimFace gives the plane.
    std::vector<IwVector2d> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n;
        points.push_back({5 + 4 * std::cos(a), 5 + 4 * std::sin(a)});
    }
    return points;
}

// The band u 10–100 (degrees; clear of the seam at 0), v 0–10, its
// boundary cut into n pieces.
std::vector<IwVector2d> Band(int n) {
    std::vector<IwVector2d> points;
    // The result has 4 * side points, which equals n only for multiples of 4: 40 gives 10 per side
    // and 40 in all, while 6 gives 1 per side and 4 in all. The max keeps at least the four
    // corners for n below 4.
    const int side = std::max(1, n / 4);
    const IwVector2d corners[4] = {{10, 0}, {100, 0}, {100, 10}, {10, 10}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < side; ++k) {
            // Each side adds its start corner but not its end, which the next side adds, so no
            // point is doubled. For n = 40 the first side gives u = 10, 19, 28, up to 91, and
            // (100, 0) opens the second. The cast avoids an integer division that would give 0 for
            // every k.
            const IwVector2d p = corners[c], q = corners[(c + 1) % 4];
            points.push_back(p + (q - p) * (double(k) / side));
        }
    return points;
}

// The curve must be an IwBSplineCurve, since the cast is not checked. Distinct knots with their
// multiplicities are what OpenCASCADE expects too, so the arrays carry over as they are, apart
// from the shift from indices starting at 0 to indices starting at 1.
Handle(Geom_BSplineCurve) ToGeom(const IwCurve& curve) {
    IwBSplineCurveDefinition d;
    static_cast<const IwBSplineCurve&>(curve).GetDefinition(d);
    const int n = int(d.poles.GetSize());
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i) poles(i + 1) = gp_Pnt(d.poles[i].x, d.poles[i].y, d.poles[i].z);
    const int m = int(d.knots.GetSize());
    TColStd_Array1OfReal knots(1, m);
    TColStd_Array1OfInteger mults(1, m);
    for (int i = 0; i < m; ++i) {
        knots(i + 1) = d.knots[i];
        mults(i + 1) = int(d.multiplicities[i]);
    }
    // Weights count only when there is one for each pole; otherwise the curve is built as a
    // polynomial one.
    if (d.weights.GetSize() == d.poles.GetSize()) {
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; ++i) weights(i + 1) = d.weights[i];
        return new Geom_BSplineCurve(poles, weights, knots, mults, int(d.degree));
    }
    return new Geom_BSplineCurve(poles, knots, mults, int(d.degree));
}

// The OpenCASCADE face on the surface bounded by the toolkit face's edge
// curves, in loop order, without pcurves.
TopoDS_Face OcctFace(const IwFace& face, const Handle(Geom_Surface)& surface) {
    BRep_Builder builder;
    TopoDS_Face result;
    // BRep_Builder only records the surface and the wires added later. It computes no pcurves,
    // which leaves the edges with nothing but their 3D curves, as the benchmark needs.
    builder.MakeFace(result, surface, kTolerance);
    for (std::uint32_t l = 0; l < face.GetLoops().GetSize(); ++l) {
        IwTA<IwEdgeuse*> uses;
        face.GetLoops()[l]->GetLoopuse(0)->GetEdgeuses(uses);
        BRepBuilderAPI_MakeWire wire;
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
            const IwEdge* edge = uses[k]->GetEdge();
            // The whole curve: the toolkit's interval is in its own
            // parametrisation, which the definition does not carry.
            TopoDS_Edge e = BRepBuilderAPI_MakeEdge(ToGeom(*edge->GetCurve()));
            // The curve from ToGeom follows the edge's own direction. Where the loop uses the edge
            // the other way, the OpenCASCADE edge is reversed so that the wire still runs along
            // the loop.
            if (uses[k]->GetOrientation() == IW_OT_OPPOSITE) e.Reverse();
            // MakeWire joins each edge to the wire through a coincident end, so edges have to come
            // in loop order. If the wire cannot be made, Wire() throws a Standard_Failure, which
            // BM_FixAddPCurve catches.
            wire.Add(e);
        }
        builder.Add(result, wire.Wire());
    }
    return result;
}

// The cylinder band on OpenCASCADE's cylinder of radius 2 (u in radians),
// its boundary the same pieces as Band(n): arcs along v = const, lines along
// u = const; no pcurves.
TopoDS_Face OcctBand(int n, const Handle(Geom_Surface)& surface) {
    const std::vector<IwVector2d> uv = Band(n);
    const double degree = kPi / 180.0;
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t k = 0; k < uv.size(); ++k) {
        const IwVector2d p = uv[k], q = uv[(k + 1) % uv.size()];
        // Maps (u in degrees, v) to the point on the radius 2 cylinder, the same point the
        // toolkit's adapter is meant to give for those parameters.
        auto at = [&](const IwVector2d& w) {
            return gp_Pnt(2 * std::cos(w.x * degree), 2 * std::sin(w.x * degree), w.y);
        };
        TopoDS_Edge e;
        // Exact comparison works here: along a side of constant v, Band adds a multiple of zero to
        // v, so both ends hold the identical number.
        if (p.y == q.y) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, p.y), gp_Dir(0, 0, 1)), 2.0);
            // A circle edge is made with rising parameters, so the arc is built from the smaller
            // angle to the larger and then turned round if the boundary runs backwards. With n = 4
            // the side at v = 10 goes from 100 to 10 degrees: the arc covers 10 to 100 and is
            // reversed.
            e = BRepBuilderAPI_MakeEdge(circle, std::min(p.x, q.x) * degree, std::max(p.x, q.x) * degree);
            if (q.x < p.x) e.Reverse();
        } else {
            e = BRepBuilderAPI_MakeEdge(at(p), at(q));
        }
        wire.Add(e);
    }
    BRep_Builder builder;
    TopoDS_Face result;
    builder.MakeFace(result, surface, kTolerance);
    builder.Add(result, wire.Wire());
    return result;
}

// The first benchmark argument picks the shape: 0 is the polygon on the plane, 1 the band at u
// 10–100, 2 the band moved to start at u = 0. Both 1 and 2 set cylinder, so fromSeam has to be
// tested first, as TrimFace does.
struct TrimCase {
    bool cylinder;
    int edges;
    bool fromSeam = false;  // the band moved to u 0–90, its first edge on the seam
};

TrimCase CaseOf(const benchmark::State& state) {
    return {state.range(0) != 0, int(state.range(1)), state.range(0) == 2};
}

IwBrep* TrimFace(const TrimCase& c) {
    if (c.fromSeam) {
        std::vector<IwVector2d> band = Band(c.edges);
        // Points and domain shift together by 10 degrees. The side that closes the loop, from (0,
        // 10) to (0, 0), then runs along u = 0.
        for (IwVector2d& p : band) p.x -= 10;
        return BuildFace(MakeCylinderAdapter(), {{0, 90}, {0, 10}}, {band}, kTolerance);
    }
    if (c.cylinder) return BuildFace(MakeCylinderAdapter(), {{10, 100}, {0, 10}}, {Band(c.edges)}, kTolerance);
    return BuildFace(MakePlane(), {{0, 10}, {0, 10}}, {Polygon(c.edges)}, kTolerance);
}

void BM_CreateTrimCurves(benchmark::State& state) {
    const TrimCase c = CaseOf(state);
    IwBrep* brep = TrimFace(c);
    IwFace* face = brep->GetFaces()[0];
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Trim curves from BuildFace or from the previous iteration are removed while the clock is
        // stopped, so every timed call starts from a face without them.
        DropTrimCurves(*face);
        state.ResumeTiming();
        double average = 0, maximum = 0, va = 0, vm = 0, ga = 0, gm = 0;
        const std::uint32_t status =
            face->CreateTrimCurves(0, nullptr, nullptr, &average, &maximum, &va, &vm, &ga, &gm);
        // 1000 is the toolkit's success status. The loop is left with break rather than return so
        // that the brep is still destroyed below.
        if (status != 1000) {
            state.SkipWithError("CreateTrimCurves failed");
            break;
        }
        worst = std::max(worst, maximum);
    }
    state.counters["max_deviation"] = worst;
    state.counters["edges"] = double(Uses(*face).size());
    brep->Destroy(1);
}

void BM_FixAddPCurve(benchmark::State& state) {
    const TrimCase c = CaseOf(state);
    IwBrep* brep = TrimFace(c);
    Handle(Geom_Surface) surface;
    if (c.cylinder)
        surface = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
    else
        surface = new Geom_Plane(gp_Ax3());
    TopoDS_Face face;
    // Wire building can throw, so it is guarded before the timed loop starts. This early exit has
    // to destroy the brep itself.
    try {
        face = c.cylinder ? OcctBand(c.edges, surface) : OcctFace(*brep->GetFaces()[0], surface);
    } catch (const Standard_Failure& failure) {
        state.SkipWithError(failure.GetMessageString());
        brep->Destroy(1);
        return;
    }
    std::vector<TopoDS_Edge> edges;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) edges.push_back(TopoDS::Edge(e.Current()));
    BRep_Builder builder;
    Handle(ShapeFix_Edge) fix = new ShapeFix_Edge;
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Updating an edge with a null 2D curve removes its pcurve on this face. It restores the
        // starting state outside the timing, as DropTrimCurves does for the toolkit.
        for (const TopoDS_Edge& e : edges) builder.UpdateEdge(e, Handle(Geom2d_Curve)(), face, kTolerance);
        state.ResumeTiming();
        try {
            for (const TopoDS_Edge& e : edges) fix->FixAddPCurve(e, face, false, kTolerance);
        } catch (const Standard_Failure& failure) {
            state.SkipWithError(failure.GetMessageString());
            break;
        }
    }
    ShapeAnalysis_Edge analysis;
    // Measured once after the loop, on the pcurves of the last iteration. Only the deviation is
    // read; the returned flag is not used.
    for (const TopoDS_Edge& e : edges) {
        double deviation = 0.0;
        analysis.CheckSameParameter(e, face, deviation);
        worst = std::max(worst, deviation);
    }
    state.counters["max_deviation"] = worst;
    state.counters["edges"] = double(edges.size());
    brep->Destroy(1);
}

// The holed square of the classification rows and its random points.
struct HoledSquare {
    IwBrep* brep;
    TopoDS_Face occt;
    std::vector<IwVector2d> points;
    HoledSquare() {
        const std::vector<IwVector2d> outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        // The hole runs clockwise while the outer square runs counterclockwise, so the face's
        // material lies to the left of both loops. The OpenCASCADE wires below use the same
        // corners in the same order.
        const std::vector<IwVector2d> hole{{4, 4}, {4, 6}, {6, 6}, {6, 4}};
        brep = BuildFace(MakePlane(), {{0, 10}, {0, 10}}, {outer, hole}, 1e-3);
        BRepBuilderAPI_MakePolygon o(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0), true);
        BRepBuilderAPI_MakePolygon h(gp_Pnt(4, 4, 0), gp_Pnt(4, 6, 0), gp_Pnt(6, 6, 0), gp_Pnt(6, 4, 0), true);
        BRepBuilderAPI_MakeFace f(gp_Pln(gp_Ax3()), o.Wire());
        f.Add(h.Wire());
        occt = f.Face();
        // The fixed seed makes all rows classify the same points. Coordinates reach from -1 to 11,
        // so some points miss the square: inside are 100 - 4 = 96 of 144 area units, about two
        // thirds.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> along(-1.0, 11.0);
        for (int i = 0; i < kPoints; ++i) points.push_back({along(random), along(random)});
    }
    ~HoledSquare() { brep->Destroy(1); }
};

HoledSquare& Holed() {
    static HoledSquare square;
    return square;
}

// Every state other than IN and OUT maps to ON, TopAbs_UNKNOWN included.
std::uint32_t Code(TopAbs_State state) {
    return state == TopAbs_IN ? IW_PC_IN : state == TopAbs_OUT ? IW_PC_OUT : IW_PC_ON;
}

void CheckClassificationsAgree() {
    static bool checked = false;
    if (checked) return;
    // The flag is set before the work, so the two toolkit rows that call this print a difference
    // at most once per run. It tests the first 2000 points with the 1e-3 tolerance of the timed
    // loops.
    checked = true;
    HoledSquare& s = Holed();
    const IwFaceClassifier classifier(*s.brep->GetFaces()[0]);
    int differ = 0;
    for (int i = 0; i < 2000; ++i) {
        IwPointClassification mine{};
        classifier.Classify(s.points[i], 1e-3, mine);
        BRepClass_FaceClassifier theirs(s.occt, gp_Pnt2d(s.points[i].x, s.points[i].y), 1e-3);
        if (std::uint32_t(mine) != Code(theirs.State())) ++differ;
    }
    if (differ != 0) std::printf("classification: %d of 2000 points differ from BRepClass_FaceClassifier\n", differ);
}

void BM_ClassifyPoint(benchmark::State& state) {
    CheckClassificationsAgree();
    HoledSquare& s = Holed();
    IwFace* face = s.brep->GetFaces()[0];
    // Only the first count points are used, 1000 as registered, against 100000 in the other rows.
    // Items processed are scaled by the same count, so the items per second of the rows can be
    // compared.
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::uint32_t inside = 0;
        for (int i = 0; i < count; ++i) {
            IwPointClassification where{};
            face->ClassifyPoint(s.points[i], 1e-3, where);
            inside += where == IW_PC_IN;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FaceClassifier(benchmark::State& state) {
    CheckClassificationsAgree();
    HoledSquare& s = Holed();
    for (auto _ : state) {
        // Built inside the timed loop on purpose for the comparison: its set-up cost is included
        // once per pass and spread over all 100000 points.
        const IwFaceClassifier classifier(*s.brep->GetFaces()[0]);
        std::uint32_t inside = 0;
        for (const IwVector2d& p : s.points) {
            IwPointClassification where{};
            classifier.Classify(p, 1e-3, where);
            inside += where == IW_PC_IN;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_BRepClassFaceClassifier(benchmark::State& state) {
    HoledSquare& s = Holed();
    for (auto _ : state) {
        std::uint32_t inside = 0;
        for (const IwVector2d& p : s.points) {
            BRepClass_FaceClassifier c(s.occt, gp_Pnt2d(p.x, p.y), 1e-3);
            inside += c.State() == TopAbs_IN;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The 40-gon cut by the plane x = 5 with its section line.
struct Section {
    IwBrep* brep;
    TopoDS_Face occt;
    IwPlane* cut;
    IwTA<IwCurve*> lines;
    Section() {
        brep = BuildFace(MakePlane(), {{0, 10}, {0, 10}}, {Polygon(40)}, 1e-3);
        occt = OcctFace(*brep->GetFaces()[0], new Geom_Plane(gp_Ax3()));
        IwAxis2Placement placement;
        // The plane's axes are Y and Z through (5, 0, 0), which makes it x = 5. The line handed
        // over as its section runs from y = -2 to 12 and so sticks out of the polygon at both
        // ends, leaving something to trim.
        placement.Set({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
        IwPlane::CreatePlane(&Session().context, placement, cut);
        lines.Add(Line(3, {5, -2, 0}, {5, 12, 0}));
    }
    ~Section() {
        lines[0]->Destroy(1);
        cut->Destroy(1);
        brep->Destroy(1);
    }
};

Section& Cut() {
    static Section section;
    return section;
}

void BM_TrimPlaneSectionCurves(benchmark::State& state) {
    Section& s = Cut();
    IwFace* face = s.brep->GetFaces()[0];
    double length = 0.0;
    for (auto _ : state) {
        IwTA<IwCurve*> result;
        if (IwFace::TrimPlaneSectionCurves(face, &Session().context, *s.cut, nullptr, s.lines, result) != 1000) {
            state.SkipWithError("TrimPlaneSectionCurves failed");
            break;
        }
        // Reset on each pass, so the counter reports one run and not a sum. Corners 10 and 30 of
        // the 40-gon are (5, 9) and (5, 1), so the kept length should come to 8 on both sides.
        length = 0.0;
        for (std::uint32_t i = 0; i < result.GetSize(); ++i) {
            IwVector3d a{}, b{};
            result[i]->EvaluatePoint(result[i]->GetInterval().min, a);
            result[i]->EvaluatePoint(result[i]->GetInterval().max, b);
            // The pieces are straight, so the distance between their ends is their length. Each
            // result curve belongs to the caller and is destroyed here.
            length += (b - a).Length();
            result[i]->Destroy(1);
        }
    }
    state.counters["kept_length"] = length;
}

void BM_BRepAlgoAPISection(benchmark::State& state) {
    Section& s = Cut();
    double length = 0.0;
    for (auto _ : state) {
        // The last argument makes the constructor compute the section at once, so no Build call
        // follows.
        BRepAlgoAPI_Section section(s.occt, gp_Pln(gp_Pnt(5, 0, 0), gp_Dir(1, 0, 0)), true);
        length = 0.0;
        for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            double first = 0, last = 0;
            Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            length += curve->Value(first).Distance(curve->Value(last));
        }
    }
    state.counters["kept_length"] = length;
}

}  // namespace

BENCHMARK(BM_CreateTrimCurves)->ArgsProduct({{0, 1, 2}, {4, 40, 400}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixAddPCurve)->ArgsProduct({{0, 1}, {4, 40, 400}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassifyPoint)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceClassifier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BRepClassFaceClassifier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPlaneSectionCurves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BRepAlgoAPISection)->Unit(benchmark::kMicrosecond);
