// B-rep tessellation of free-form faces beside OpenCASCADE's
// BRepMesh_IncrementalMesh on the same geometry: a rational biquadratic
// patch, a rational tube closed in u and a bicubic plate with two round
// holes, each built twice from one pole net (ours and OpenCASCADE's
// Geom_BSplineSurface of the same poles, weights and knots; the plate's holes
// are the same parameter circles on both sides). Chord heights 0.01 to
// 0.001, 0.5 rad. One measure for both meshes: the largest distance of a
// triangle's centroid, edge midpoints and corners from our exact surface,
// found by our projection from the corners' feet. Ours runs both roads: the
// stripe road (the default) and the refinement mesh (option 0x40). A
// closing table gives triangles, that deviation and microseconds for each,
// and the ratios ours over BRepMesh's.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/RkBrepModel.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "session/RkStepSession.h"
#include "support/AnalyticFaceBuilders.h"
#include "support/RefinedRun.h"
#include "support/StripeRun.h"
#include "support/SurfaceDistance.h"
#include "support/SurfaceNets.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/face/SettleFaceOrientations.h"

#ifdef PALVEX_BENCH_OCCT_MESH
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ2d.hxx>
#endif

namespace {

using namespace palvex::test;

constexpr double kPi = 3.14159265358979323846;
// The refinement mesh and BRepMesh take it as it stands; TessellateOurs turns it into degrees for
// the stripe road.
constexpr double kAngle = 0.5;  // radians
// A position in this list is the second half of a key in Table(). The loops in PrintClosingTable
// and RegisterRows run to a fixed 4, so a change of length must be made there too.
constexpr double kChordHeights[] = {0.01, 0.005, 0.002, 0.001};

// The numeric value of a family is the first half of a key in Table().
enum class Family { RationalPatch, Tube, Plate };
constexpr Family kFamilies[] = {Family::RationalPatch, Family::Tube, Family::Plate};

// The names appear both in the benchmark names, where a filter can match them, and in the closing
// table.
const char* Name(Family family) {
    switch (family) {
        case Family::RationalPatch: return "rational_patch";
        case Family::Tube: return "tube_closed_in_u";
        case Family::Plate: return "plate_with_holes";
    }
    return "?";
}

SurfaceNet NetOf(Family family) {
    switch (family) {
        case Family::RationalPatch: return RationalPatchNet();
        case Family::Tube: return TubeNet();
        case Family::Plate: return PlateNet();
    }
    return {};
}

// What one mesher achieved on one face at one chord height. The numbers count only when done is
// set; PrintRoad puts a note in their place otherwise.
struct Figures {
    double triangles = 0.0;
    double deviation = 0.0;
    double microseconds = 0.0;
    bool done = false;
};

// One cell of the closing table. Up to three separate benchmarks each fill their own member, in
// whatever order they run.
struct Run {
    Figures ours;
    Figures refined;
    Figures occt;
};

// Keyed by family and index of the chord height. Looking up a key that no benchmark has filled
// creates a Run with done unset throughout, so rows left out by a filter need no special handling.
std::map<std::pair<int, int>, Run>& Table() {
    static std::map<std::pair<int, int>, Run> table;
    return table;
}

// Our face of a family and its model; the surface measures both meshes.
struct OurFace {
    RkgCountedPtr<RkgSurface> surface;
    AnalyticFace face;
    RkgCountedPtr<RkBrepModel> model;
    // The same face again, settled for the refinement road.
    AnalyticFace refinedFace;
    // Kept apart from the model, since the stripe road can work when the second face could not be
    // built, and each benchmark tests the one it needs.
    bool refinedReady = false;
};

// Emptied before the session ends.
std::map<Family, OurFace>& OurFaces() {
    // Ours hands out references into this map; std::map keeps them valid while other families are
    // added.
    static std::map<Family, OurFace> faces;
    return faces;
}

bool BuildFace(Family family, const RkgCountedPtr<RkgSurface>& surface, AnalyticFace& made);

// Each edge takes the space curve of its coedge's UV curve on the surface,
// as a file's B-rep carries them.
bool GiveEdgesSpaceCurves(AnalyticFace& made) {
    // Works on the face in place and stops at the first coedge it cannot serve, leaving the
    // earlier ones changed. Ours therefore gives up the face when the answer is false.
    const RkgSurface& surface = *made.face->Surface();
    const RkFace::LoopList& loops = made.face->Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop::CoEdgeList& coedges = loops.data[l]->CoEdges();
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            RkCoEdge& coedge = *coedges.data[k];
            RkgCurve* uv = coedge.CurveUV().GetPointer();
            RkEdge* edge = coedge.Edge().GetPointer();
            // The edge runs as its one coedge does.
            if (uv == nullptr || edge == nullptr || coedge.GetOrientationWithLoop() == 0) {
                return false;
            }
            // The test above lets every nonzero orientation pass; here it is written as 1,
            // matching the sense given with the UV curve on the next line.
            coedge.SetOrientationWithLoop(1);
            (void)coedge.SetCurveUVAndOrientation(uv, 1);
            // Handed over by address, so it is set afresh for each coedge and one call cannot
            // loosen or tighten the next.
            double tolerance = 1e-7;
            RkgCountedPtr<RkgCurve> space;
            if (surface.MakeSpaceCurve(*uv, uv->GetInterval(), &tolerance, space) != 0 || space.IsNull()) {
                return false;
            }
            edge->SetCurve(space.GetPointer());
            // The interval is the new curve's own, so it is set after the curve has been put on
            // the edge.
            if (edge->SetInterval(space->GetInterval()) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Builds a family's face on first use and then returns the kept one. A model that is present marks
// the work as done; after a failure it stays null and the next call tries again. The surface may
// be there without the model, which is enough for OcctMesh.
OurFace& Ours(Family family) {
    OurFace& made = OurFaces()[family];
    if (!made.model.IsNull()) {
        return made;
    }
    // The tube is left out of GiveEdgesSpaceCurves because its edges come without UV curves, and
    // that function returns false on the first one missing.
    if (MakeNetSurface(NetOf(family), made.surface) != 0 || !BuildFace(family, made.surface, made.face) ||
        (family != Family::Tube && !GiveEdgesSpaceCurves(made.face))) {
        return made;
    }
    RkBrepModel* model = nullptr;
    if (RkBrepModel::CreateFromBrepData(made.face.data.GetPointer(), 0, model) == 0) {
        made.model = RkgCountedPtr<RkBrepModel>(model);
    }
    // As the option's entry does: a face without vertices keeps its UV edges.
    made.refinedReady = BuildFace(family, made.surface, made.refinedFace) &&
                        (family == Family::Tube || GiveEdgesSpaceCurves(made.refinedFace));
    // Settling is given the second face's data, so the B-rep behind the stripe road's model stays
    // as it was built.
    if (made.refinedReady) {
        (void)SettleRefinementTopology(*made.refinedFace.data);
    }
    return made;
}

bool BuildFace(Family family, const RkgCountedPtr<RkgSurface>& surface, AnalyticFace& made) {
    if (family == Family::Tube) {
        // As a file's B-rep has it: iso-curve edges without UV curves.
        return IsoCurveTube(surface, made);
    }
    // The outer loop runs round the whole parameter domain; for the rational patch this is already
    // the complete face.
    made = FaceOnBox(surface, surface->GetDomain());
    if (family == Family::Plate) {
        for (std::size_t h = 0; h < 2; ++h) {
            // A circle in the surface's parameter plane. Its coedge starts with an empty edge,
            // which GiveEdgesSpaceCurves later fills with the curve in space.
            CurvePtr circle;
            if (MakePlateHoleCircle(h, circle) != 0) {
                return false;
            }
            // Run clockwise in the sense of the surface: the face stays on
            // its left.
            LoopPtr hole(new RkLoop(1));
            if (hole->AddCoEdge(CoEdge(Edge(), circle.GetPointer())) != 0 || made.face->AddLoop(hole) != 0) {
                return false;
            }
        }
    }
    return true;
}

bool TessellateOurs(RkBrepModel& model, double chordHeight, RkGraphicParameters& parameters) {
    // Turns 0.5 radians into 0.5 * 180 / pi, about 28.65 degrees.
    return palvex::bench::TessellateByStripes(model, chordHeight, kAngle * 180.0 / kPi, parameters);
}

// Walks over all triangles of our mesh and keeps the largest deviation found and the number of
// triangles. The corners' feet on the surface serve as starting guesses for the points tested
// inside each triangle.
Figures MeasureOurs(const RkgSurface& surface, const RkArrayOfTessData& results) {
    Figures f;
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    const Box2 domain = surface.GetDomain();
    // Corners shared by neighbouring triangles are projected once. The addresses handed out by
    // footOf must survive later insertions, since three are held at a time; a std::map does not
    // move its entries.
    std::map<std::uint32_t, Point2> feet;
    const auto footOf = [&](std::uint32_t index, const Point3& p) -> const Point2* {
        auto found = feet.find(index);
        if (found == feet.end()) {
            Point2 uv;
            if (surface.ProjectPoint(p, uv, 0) != 0) {
                // No guess is given for a point that cannot be projected. The failure is not
                // stored, so the next triangle with this corner tries again.
                return nullptr;
            }
            found = feet.emplace(index, uv).first;
        }
        return &found->second;
    };
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        // The null test sits in the loop condition, so an item without a face adds no triangles.
        for (std::uint32_t t = 0; face != nullptr && t < face->triangles.size; ++t) {
            Point3 p[3];
            const Point2* guesses[3];
            for (int k = 0; k < 3; ++k) {
                // This is an offset into the flat coordinate array and not a point number: the
                // value 6 means the floats 6, 7 and 8, the third point.
                const std::uint32_t index = face->triangles.data[t].corners[k].point;
                const float* c = pool.Coordinates.data + index;
                p[k] = Point3(c[0], c[1], c[2]);
                guesses[k] = footOf(index, p[k]);
            }
            f.deviation = std::max(f.deviation, TriangleSurfaceDeviation(surface, domain, p, guesses));
            f.triangles += 1.0;
        }
    }
    return f;
}

// Runs the stripe road on the kept model, then measures one more mesh and stores the figures for
// the closing table. The row's own time comes from the library, the table's from the stopwatch
// inside the loop.
void OurMesh(benchmark::State& state, Family family, int chordIndex) {
    SetTessGranularity(0.0);
    OurFace& face = Ours(family);
    if (face.model.IsNull()) {
        state.SkipWithError("model not built");
        return;
    }
    const double h = kChordHeights[chordIndex];
    double seconds = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        // New parameters for each pass. Making and destroying them lies outside the stopwatch but
        // inside the library's time, so the two figures can differ a little.
        RkGraphicParameters parameters;
        const auto start = std::chrono::steady_clock::now();
        const bool good = TessellateOurs(*face.model, h, parameters);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (!good) {
            state.SkipWithError("tessellation failed");
            return;
        }
    }
    // The meshes of the loop went away with their parameters, so one more is made for measuring,
    // outside both clocks.
    RkGraphicParameters parameters;
    TessellateOurs(*face.model, h, parameters);
    Figures f = MeasureOurs(*face.surface, *parameters.Results);
    // The mean per run: 0.05 s over 100 runs gives 500 microseconds. The lower bound of 1 keeps
    // the division defined when no pass ran.
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    f.done = true;
    // The library may call this function several times while it looks for an iteration count; each
    // call overwrites the entry, so the last and longest one stays.
    Table()[{static_cast<int>(family), chordIndex}].ours = f;
    state.counters["triangles"] = f.triangles;
    state.counters["deviation"] = f.deviation;
}

void RefinedMesh(benchmark::State& state, Family family, int chordIndex) {
    SetTessGranularity(0.0);
    OurFace& face = Ours(family);
    if (!face.refinedReady) {
        state.SkipWithError("face not built");
        return;
    }
    const double h = kChordHeights[chordIndex];
    double seconds = 0.0;
    std::int64_t runs = 0;
    // Declared outside the loop so that the last mesh is still there to be measured; unlike
    // OurMesh, no further run is needed.
    palvex::bench::RefinedRun last;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        last = palvex::bench::TessellateRefined(face.refinedFace.data.GetPointer(), h, kAngle);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(last.results.GetPointer());
    }
    // Measured against the same surface object as the stripe mesh, so the deviations of both roads
    // can be compared directly.
    Figures f = MeasureOurs(*face.surface, *last.results);
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    // A face that fell back to the stripe road or was left out is no
    // refinement figure.
    f.done = last.fellBack == 0 && last.results->Items.size == 1 && !last.results->Items.data[0].IsNull();
    Table()[{static_cast<int>(family), chordIndex}].refined = f;
    state.counters["triangles"] = f.triangles;
    state.counters["deviation"] = f.deviation;
    // Shown on the row even when done is false, where it can explain why the closing table has no
    // refinement figures.
    state.counters["fell_back"] = last.fellBack;
}

#ifdef PALVEX_BENCH_OCCT_MESH
Handle(Geom_BSplineSurface) OcctSurface(const SurfaceNet& net) {
    // Turns a full knot list into distinct knots with counts: 0, 0, 0, 1, 1, 1 becomes 0, 1 with
    // 3, 3. Knots are compared exactly, so repeated ones must be equal to the last bit, and the
    // list must be in order.
    const auto collapse = [](const std::vector<double>& full, std::vector<double>& knots, std::vector<int>& mults) {
        for (const double k : full) {
            if (!knots.empty() && k == knots.back()) {
                ++mults.back();
            } else {
                knots.push_back(k);
                mults.push_back(1);
            }
        }
    };
    std::vector<double> ku;
    std::vector<double> kv;
    std::vector<int> mu;
    std::vector<int> mv;
    collapse(net.knotsU, ku, mu);
    collapse(net.knotsV, kv, mv);
    const int nu = static_cast<int>(net.PolesU());
    const int nv = static_cast<int>(net.PolesV());
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // The poles lie flat with v fastest, while OpenCASCADE's arrays count from 1.
            const Point3& p = net.poles[static_cast<std::size_t>(i * nv + j)];
            poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
            weights(i + 1, j + 1) = net.weights.empty() ? 1.0 : net.weights[static_cast<std::size_t>(i * nv + j)];
        }
    }
    TColStd_Array1OfReal knotsU(1, static_cast<int>(ku.size()));
    TColStd_Array1OfInteger multsU(1, static_cast<int>(mu.size()));
    for (std::size_t i = 0; i < ku.size(); ++i) {
        knotsU(static_cast<int>(i) + 1) = ku[i];
        multsU(static_cast<int>(i) + 1) = mu[i];
    }
    TColStd_Array1OfReal knotsV(1, static_cast<int>(kv.size()));
    TColStd_Array1OfInteger multsV(1, static_cast<int>(mv.size()));
    for (std::size_t i = 0; i < kv.size(); ++i) {
        knotsV(static_cast<int>(i) + 1) = kv[i];
        multsV(static_cast<int>(i) + 1) = mv[i];
    }
    // A net without weights takes the polynomial constructor, so OpenCASCADE does not have to
    // evaluate a rational surface for it.
    if (net.weights.empty()) {
        return new Geom_BSplineSurface(poles, knotsU, knotsV, multsU, multsV, static_cast<int>(net.degreeU),
                                       static_cast<int>(net.degreeV));
    }
    return new Geom_BSplineSurface(poles, weights, knotsU, knotsV, multsU, multsV, static_cast<int>(net.degreeU),
                                   static_cast<int>(net.degreeV));
}

TopoDS_Face OcctFace(Family family) {
    const Handle(Geom_BSplineSurface) surface = OcctSurface(NetOf(family));
    // Without a wire the face is bounded by the surface's own parameter range, as our face on the
    // whole domain is.
    TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, 1e-7).Face();
    if (family != Family::Plate) {
        return face;
    }
    for (const auto& c : kPlateHoleCentres) {
        // Clockwise, as ours.
        const Handle(Geom2d_Circle) circle =
            new Geom2d_Circle(gp_Circ2d(gp_Ax2d(gp_Pnt2d(c[0], c[1]), gp_Dir2d(1, 0)), kPlateHoleRadius, Standard_False));
        const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(circle, surface).Edge();
        const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(edge).Wire();
        // Adds the wire to the face made so far and takes the result as the new face, so the
        // second hole is cut into the one that already has the first.
        BRepBuilderAPI_MakeFace adding(face, wire);
        face = adding.Face();
    }
    // The hole edges were made from a circle in the parameter plane and have no curve in space
    // yet. This computes them, and it must come after the last wire is in.
    BRepLib::BuildCurves3d(face);
    return face;
}

// The counterpart of MeasureOurs, with the same deviation function on our surface, so neither
// mesher is judged by its own geometry.
Figures MeasureOcct(const RkgSurface& surface, const TopoDS_Face& face) {
    Figures f;
    TopLoc_Location location;
    const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull()) {
        // Without a triangulation the triangle count stays 0, which PrintRoad treats like a run
        // that did not take place.
        return f;
    }
    const Box2 domain = surface.GetDomain();
    // The mesh's own UV nodes serve as guesses in place of a projection; without them the guesses
    // stay null.
    const bool withUV = triangulation->HasUVNodes();
    // Triangles and nodes are both numbered from 1.
    for (Standard_Integer t = 1; t <= triangulation->NbTriangles(); ++t) {
        Standard_Integer n[3];
        triangulation->Triangle(t).Get(n[0], n[1], n[2]);
        Point3 p[3];
        Point2 uv[3];
        const Point2* guesses[3] = {nullptr, nullptr, nullptr};
        for (int k = 0; k < 3; ++k) {
            // Nodes are stored in the frame of the face's location, so they are moved into the
            // common frame before they are measured.
            const gp_Pnt q = triangulation->Node(n[k]).Transformed(location.Transformation());
            p[k] = Point3(q.X(), q.Y(), q.Z());
            if (withUV) {
                const gp_Pnt2d w = triangulation->UVNode(n[k]);
                uv[k] = Point2(w.X(), w.Y());
                guesses[k] = &uv[k];
            }
        }
        f.deviation = std::max(f.deviation, TriangleSurfaceDeviation(surface, domain, p, guesses));
        f.triangles += 1.0;
    }
    return f;
}

void OcctMesh(benchmark::State& state, Family family, int chordIndex) {
    OurFace& ours = Ours(family);
    // Only the surface is needed here, as the yardstick; a family whose model failed can still get
    // its BRepMesh figures.
    if (ours.surface.IsNull()) {
        state.SkipWithError("surface not built");
        return;
    }
    const double h = kChordHeights[chordIndex];
    double seconds = 0.0;
    std::int64_t runs = 0;
    TopoDS_Face last;
    for (auto _ : state) {
        state.PauseTiming();
        // BRepMesh stores its triangulation in the face and may reuse one it finds there, so each
        // pass gets a new face, built while the library's clock is paused.
        TopoDS_Face fresh = OcctFace(family);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The first False makes h an absolute distance and not one relative to edge size; the
        // second keeps the mesher to one thread.
        BRepMesh_IncrementalMesh mesher(fresh, h, Standard_False, kAngle, Standard_False);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        // Copying a TopoDS_Face shares the shape beneath it, so the triangulation stays reachable
        // for measuring after the loop.
        last = fresh;
    }
    Figures f = MeasureOcct(*ours.surface, last);
    f.microseconds = 1e6 * seconds / static_cast<double>(std::max<std::int64_t>(runs, 1));
    f.done = true;
    Table()[{static_cast<int>(family), chordIndex}].occt = f;
    state.counters["triangles"] = f.triangles;
    state.counters["deviation"] = f.deviation;
}
#endif

// Prints one line of the closing table: one of our roads, then BRepMesh, then the ratios if both
// sides have figures. The column dev/h shows how much of the allowed chord height was used; above
// 1 the measured deviation exceeds it.
void PrintRoad(const char* road, const char* family, double h, const Figures& ours, const Figures& occt) {
    std::printf("%-18s %-8s %-7.3g | ", family, road, h);
    if (!ours.done) {
        std::printf("%37s ", "(fell back or failed)");
    } else {
        std::printf("%8.0f %10.3g %6.2f %9.1f ", ours.triangles, ours.deviation, ours.deviation / h,
                    ours.microseconds);
    }
    // Leaving here also keeps the ratios below from dividing by a triangle count of 0.
    if (!occt.done || occt.triangles <= 0.0) {
        std::printf("| (no BRepMesh run)\n");
        return;
    }
    std::printf("| %12.0f %10.3g %6.2f %9.1f ", occt.triangles, occt.deviation, occt.deviation / h,
                occt.microseconds);
    if (ours.done) {
        // Ours over theirs: 200 triangles against 400 print as 0.50, and a time ratio below 1
        // means that ours took less time.
        std::printf("| %9.2f  %10.2f\n", ours.triangles / occt.triangles, ours.microseconds / occt.microseconds);
    } else {
        std::printf("|\n");
    }
}

void PrintClosingTable() {
    std::printf("\nfamily             road     h       | ours: tri  dev        dev/h  us        | BRepMesh: tri  dev  "
                "      dev/h  us        | tri ratio  time ratio\n");
    for (const Family family : kFamilies) {
        for (int c = 0; c < 4; ++c) {
            // Both lines of a cell repeat the same BRepMesh figures, so each road can be read
            // against them on its own line.
            const Run& run = Table()[{static_cast<int>(family), c}];
            PrintRoad("stripe", Name(family), kChordHeights[c], run.ours, run.occt);
            PrintRoad("refined", Name(family), kChordHeights[c], run.refined, run.occt);
        }
    }
}

// Rows are registered at run time because their names are put together from the family and the
// chord height, as in "Ours/rational_patch/h:0.010000".
void RegisterRows() {
    for (const Family family : kFamilies) {
        for (int c = 0; c < 4; ++c) {
            const std::string suffix = std::string("/") + Name(family) + "/h:" + std::to_string(kChordHeights[c]);
            // Captures by value: the benchmark runs long after this loop has ended, when its
            // variables no longer exist.
            benchmark::RegisterBenchmark(("Ours" + suffix).c_str(),
                                         [=](benchmark::State& s) { OurMesh(s, family, c); })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.05);
            benchmark::RegisterBenchmark(("Refined" + suffix).c_str(),
                                         [=](benchmark::State& s) { RefinedMesh(s, family, c); })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.05);
#ifdef PALVEX_BENCH_OCCT_MESH
            // Without the macro these rows do not exist, and the table prints its "no BRepMesh
            // run" note instead.
            benchmark::RegisterBenchmark(("OpenCASCADE" + suffix).c_str(),
                                         [=](benchmark::State& s) { OcctMesh(s, family, c); })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.05);
#endif
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The session is opened before any surface or face is made; Ours builds them later, when the
    // first benchmark asks for them.
    StartSession(0, nullptr);
    RegisterRows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // Comes after the run because the benchmarks fill the table as a side effect.
    PrintClosingTable();
    benchmark::Shutdown();
    // The map is a static object and would otherwise be destroyed after main returns, with the
    // session already closed under the models it holds.
    OurFaces().clear();
    EndSession();
    return 0;
}
