// The B-rep repairs on library topology, beside OpenCASCADE's shape healing
// on the same shapes built as its own topology. Rates are items per second
// ("items": non-manifold edges, edges, cubes or vertices); the counters give
// what each side changed, so the two can be compared.
// - MakeManifold on a checkerboard of cubes whose diagonal neighbours touch
//   along an edge: 1024 edges of four coedges in one shell ("edges_added":
//   one per touching edge; "manifold": the test afterwards), with the side
//   index and with the plain searches; and on 1000 cubes of their own
//   connexes touching corner to corner (999 shared vertices), both ways.
// - RemoveDegenerateEdges on a grid of 9940 edges of which 994 are shorter
//   than 2.1 times the tolerance ("removed": coedges taken out), beside
//   ShapeFix_Wire::FixSmall on every face's wire of the same grid
//   ("removed": edges the wires lost).
// - CheckAndRepair then InvertLoopOrientations on 1000 cubes with one loop
//   flipped each ("restored": loops back to their sense), beside
//   ShapeFix_Shell::FixFaceOrientation on 1000 cube shells with one face
//   reversed ("reoriented": faces whose orientation it changed).
// - GetCoEdgesAroundVertex from one coedge at every vertex of a 100 x 100
//   grid (10201 vertices; "coedges": all found).

#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <ShapeExtend_WireData.hxx>
#include <ShapeFix_Shell.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <limits>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkFlaggedItems.h"
#include "brepservices/healer/RkManifoldRepair.h"
#include "support/HealerBuilders.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;

// --- MakeManifold -----------------------------------------------------------

constexpr int kCheckerCells = 33;  // (33 - 1)^2 = 1024 touching edges

// Cubes on the black cells of a kCheckerCells^2 board, one shell.
struct Checkerboard {
    // The default initialiser gives even an empty Checkerboard() a context of its own.
    // RunMakeManifold assigns such an empty board to let go of a used one.
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    // Holds counted pointers to the edges where two diagonal cubes meet, so they outlive the
    // lattice that made them.
    std::vector<EdgePtr> touching;
};

// One lattice serves the whole board, so cubes that meet at lattice points get the same edge
// objects. With a lattice per cube the diagonal neighbours would only coincide in space and there
// would be nothing non-manifold to repair.
Checkerboard MakeCheckerboard() {
    Checkerboard board;
    CubeLattice lattice(true);
    const ShellPtr shell(new RkShell(1));
    for (int i = 0; i < kCheckerCells; ++i) {
        for (int j = 0; j < kCheckerCells; ++j) {
            // Cells with an even index sum are filled, 545 of the 1089. Two filled cells are
            // therefore never side by side, only diagonal to each other.
            if ((i + j) % 2 == 0) {
                lattice.AddCube(*shell, i, j, 0);
            }
        }
    }
    // Starting at 1 keeps to the inner lattice points. Around (i, j) lie four cells, of which two
    // diagonal ones are filled: for (1, 1) these are (0, 0) and (1, 1). Both cubes use the upright
    // edge there twice, which makes its four coedges. A point on the rim touches one filled cell
    // at most, so its edge is not listed.
    for (int i = 1; i < kCheckerCells; ++i) {
        for (int j = 1; j < kCheckerCells; ++j) {
            board.touching.push_back(lattice.EdgeBetween({i, j, 0}, {i, j, 1}));
        }
    }
    board.data = Brep(board.context, {Connex({shell})});
    return board;
}

// Used before and after the repair, so that the difference of the two counts gives the edges it
// added.
std::uint32_t EdgeCount(RkBrepData& data) {
    RkgArray<EdgePtr> edges;
    (void)data.GetEdges(edges);
    return edges.size;
}

// The repair changes the model in place, so each iteration needs a fresh board. Building, counting
// and releasing it happen while the timer is paused, which leaves the repair call and its status
// test in the measured time.
void RunMakeManifold(benchmark::State& state, std::uint32_t indexFrom) {
    std::uint32_t added = 0;
    bool manifold = false;
    for (auto _ : state) {
        state.PauseTiming();
        Checkerboard board = MakeCheckerboard();
        const std::uint32_t before = EdgeCount(*board.data);
        state.ResumeTiming();
        // Zero is taken as success. SkipWithError marks the run as failed but does not leave the
        // loop by itself, hence the return after it.
        if (palvex::detail::MakeManifoldIndexedFrom(*board.data, indexFrom) != 0) {
            state.SkipWithError("not repaired");
            return;
        }
        state.PauseTiming();
        // Both counts are unsigned, so the difference is meaningful as long as the repair does not
        // lower the number of edges. The value of the last iteration is the one reported.
        added = EdgeCount(*board.data) - before;
        manifold = board.data->IsManifold(nullptr);
        // Drops the repaired model while the timer is still paused. Left to the end of the loop
        // body, its destruction would be counted in the repair time.
        board = Checkerboard();
        state.ResumeTiming();
    }
    // 32 * 32 = 1024 items per iteration, one for each touching edge. This has to stay in step
    // with the loops in MakeCheckerboard that fill the touching list.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>((kCheckerCells - 1) * (kCheckerCells - 1)));
    state.counters["edges_added"] = added;
    state.counters["manifold"] = manifold ? 1 : 0;
}

void BM_MakeManifold(benchmark::State& state) { RunMakeManifold(state, palvex::detail::FlaggedItems::kIndexFrom); }
void BM_MakeManifoldPlainSearches(benchmark::State& state) {
    // With the largest 32-bit value as the threshold no realistic count reaches the point where
    // the index is used, so the same repair runs on plain searches alone.
    RunMakeManifold(state, std::numeric_limits<std::uint32_t>::max());
}
BENCHMARK(BM_MakeManifold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeManifoldPlainSearches)->Unit(benchmark::kMillisecond);

// 1000 cubes of their own connexes along the diagonal, each touching the
// next at a corner: 999 vertices to copy per connex.
BrepPtr CubeChain() {
    // The cubes go to separate connexes but come from one lattice, which is what makes neighbours
    // share a vertex object instead of having two at the same place.
    CubeLattice lattice(true);
    const BrepPtr data = Brep(ContextPtr(new RkTopoContext), std::initializer_list<ConnexPtr>{});
    for (int k = 0; k < 1000; ++k) {
        const ShellPtr shell(new RkShell(1));
        // Cube k spans k to k + 1 in the three directions, so its far corner (k + 1, k + 1, k + 1)
        // is the near corner of cube k + 1. Cubes 0 and 1 share (1, 1, 1), and the last cube has
        // no successor, which leaves 999 shared corners.
        lattice.AddCube(*shell, k, k, k);
        (void)data->AddConnex(Connex({shell}));
    }
    return data;
}

// Follows the same pattern as RunMakeManifold: a fresh chain per iteration, with building, testing
// and releasing outside the measured time. No edge count is taken, since the cubes touch at
// vertices and not along edges.
void RunVertexChain(benchmark::State& state, std::uint32_t indexFrom) {
    bool manifold = false;
    for (auto _ : state) {
        state.PauseTiming();
        BrepPtr chain = CubeChain();
        state.ResumeTiming();
        if (palvex::detail::MakeManifoldIndexedFrom(*chain, indexFrom) != 0) {
            state.SkipWithError("not repaired");
            return;
        }
        state.PauseTiming();
        manifold = chain->IsManifold(nullptr);
        // Releases the 1000 cubes before the timer resumes.
        chain = BrepPtr();
        state.ResumeTiming();
    }
    // The items are the 999 shared corners and not the 1000 cubes. The number follows from the
    // loop bound in CubeChain and must change with it.
    state.SetItemsProcessed(state.iterations() * 999);
    state.counters["manifold"] = manifold ? 1 : 0;
}

void BM_MakeManifoldVertexChain(benchmark::State& state) {
    RunVertexChain(state, palvex::detail::FlaggedItems::kIndexFrom);
}
void BM_MakeManifoldVertexChainPlainSearches(benchmark::State& state) {
    RunVertexChain(state, std::numeric_limits<std::uint32_t>::max());
}
BENCHMARK(BM_MakeManifoldVertexChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeManifoldVertexChainPlainSearches)->Unit(benchmark::kMillisecond);

// --- RemoveDegenerateEdges and ShapeFix_Wire::FixSmall --------------------

constexpr std::uint32_t kGridCells = 70;  // 2 * 70 * 71 = 9940 edges
// Used on both sides: as the context's tolerance in DegenerateGrid, and as the vertex tolerance
// and the wire precision for OpenCASCADE. Changing it moves both limits together.
constexpr double kTolerance = 1e-3;
// The limit is 2.1 * 1e-3 = 0.0021, so gaps of 0.0001 fall well below it and the unit gaps far
// above. No edge length lies close enough to the limit for rounding to decide.
constexpr double kShort = 1e-4;  // below 2.1 * kTolerance

// The grid lines: unit spacing but every tenth gap (from the sixth on) short,
// in both directions, so a tenth of the edges are short.
std::vector<double> GridLines() {
    // Yields kGridCells + 1 = 71 coordinates for 70 gaps.
    std::vector<double> lines = {0.0};
    for (std::uint32_t i = 0; i < kGridCells; ++i) {
        // Gaps 5, 15, ... 65 are short, 7 of the 70. Across 71 lines in two directions that makes
        // 7 * 71 * 2 = 994 short edges.
        lines.push_back(lines.back() + (i % 10 == 5 ? kShort : 1.0));
    }
    return lines;
}

// The grid on the plane z = 0 with UV curves (u = x, v = y) and vertices,
// each face's loop counter-clockwise, neighbours sharing their edges.
BrepPtr DegenerateGrid() {
    // The same coordinates serve for x and y, so the cells where a short column crosses a short
    // row have four short sides.
    const std::vector<double> x = GridLines();
    const SurfacePtr plane = Plane();
    const ContextPtr context(new RkTopoContext);
    // RemoveDegenerateEdges is given nothing but the model, so the tolerance has to be set on the
    // context the model is built with.
    context->SetTolerance(kTolerance);
    const std::uint32_t n = kGridCells;
    // Row by row, 71 * 71 vertices: the one at column i and row j has index j * (n + 1) + i. The
    // edge lambda below relies on this layout.
    std::vector<RkgCountedPtr<RkVertex>> vertices((n + 1) * (n + 1));
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            vertices[j * (n + 1) + i] = new RkUniqueVertex(Point3(x[i], x[j], 0), 0.0);
        }
    }
    const auto point = [&](std::uint32_t i, std::uint32_t j) { return Point3(x[i], x[j], 0); };
    const auto edge = [&](std::uint32_t i0, std::uint32_t j0, std::uint32_t i1, std::uint32_t j1) {
        // The ends are taken from the shared vertex table, so edges that meet at a grid point
        // refer to the same vertex object.
        return EdgePtr(new RkEdge(vertices[j0 * (n + 1) + i0], vertices[j1 * (n + 1) + i1],
                                  Segment(point(i0, j0), point(i1, j1), 3).GetPointer(), Interval(), 0.0));
    };
    std::vector<EdgePtr> horizontal(n * (n + 1)), vertical(n * (n + 1));
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            // Both arrays are indexed as line * n + gap. In horizontal the line is a row; in
            // vertical it is a column, so vertical[j * n + i] runs up column j from row i to row i
            // + 1. The side of a cell on its right is therefore vertical[(i + 1) * n + j].
            horizontal[j * n + i] = edge(i, j, i + 1, j);
            vertical[j * n + i] = edge(j, i, j, i + 1);
        }
    }
    // The UV segment runs in the direction of the loop, whatever the sense. On the top and left
    // sides the loop goes against the edge, so the sense is 0 while the segment still starts where
    // the previous side ended.
    const auto coedge = [&](const EdgePtr& e, const Point3& from, const Point3& to, std::uint8_t sense) {
        return CoEdgePtr(new RkCoEdge(sense, nullptr, Segment(from, to, 2).GetPointer(), 1, e));
    };
    // Keyed by the raw edge pointer. The horizontal and vertical arrays keep the edges alive while
    // the map is in use, so a key cannot be reused by another edge.
    std::map<RkEdge*, CoEdgePtr> firstUse;
    const ShellPtr shell(new RkShell(0));
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const CoEdgePtr sides[4] = {
                coedge(horizontal[j * n + i], point(i, j), point(i + 1, j), 1),
                coedge(vertical[(i + 1) * n + j], point(i + 1, j), point(i + 1, j + 1), 1),
                coedge(horizontal[(j + 1) * n + i], point(i + 1, j + 1), point(i, j + 1), 0),
                coedge(vertical[i * n + j], point(i, j + 1), point(i, j), 0),
            };
            for (const CoEdgePtr& side : sides) {
                // The subscript creates a null entry when the edge is met for the first time. An
                // inner edge comes up twice and its second coedge is joined to the first; the 280
                // edges on the rim come up once and get no neighbour.
                CoEdgePtr& first = firstUse[side->Edge().GetPointer()];
                if (first.IsNull()) {
                    first = side;
                } else {
                    side->AddNeighbour(first.GetPointer());
                }
            }
            const FacePtr face(new RkFace(plane.GetPointer()));
            face->AddLoop(Loop({sides[0], sides[1], sides[2], sides[3]}, 1));
            (void)shell->AddFace(face, 1);
        }
    }
    return Brep(context, {Connex({shell})});
}

// The number of coedges drops when a loop loses a side, which is what the removal benchmark
// reports.
std::uint32_t CoEdgeCount(RkBrepData& data) {
    RkgArray<CoEdgePtr> coedges;
    (void)data.GetCoEdges(coedges);
    return coedges.size;
}

void BM_RemoveDegenerateEdges(benchmark::State& state) {
    std::uint32_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BrepPtr grid = DegenerateGrid();
        const std::uint32_t before = CoEdgeCount(*grid);
        state.ResumeTiming();
        if (RkBrepHealer::RemoveDegenerateEdges(*grid) != 0) {
            state.SkipWithError("failed");
            return;
        }
        state.PauseTiming();
        // The 994 short edges carry 1960 coedges: 966 inner edges with two each and 28 on the rim
        // with one. That is the figure to hold this counter against.
        removed = before - CoEdgeCount(*grid);
        grid = BrepPtr();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kGridCells * (kGridCells + 1));
    state.counters["removed"] = removed;
}
BENCHMARK(BM_RemoveDegenerateEdges)->Unit(benchmark::kMillisecond);

// The same grid as OpenCASCADE faces on one plane sharing their edges.
std::vector<TopoDS_Face> OcctDegenerateGrid() {
    // Indexing and side order follow DegenerateGrid line for line. The two sides can be compared
    // only while both grids have the same edges, so a change to one belongs in the other as well.
    const std::vector<double> x = GridLines();
    const std::uint32_t n = kGridCells;
    std::vector<TopoDS_Vertex> vertices((n + 1) * (n + 1));
    BRep_Builder builder;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            // The vertex tolerance of 1e-3 exceeds the short gap of 1e-4, so the vertices at both
            // ends of a short edge overlap within tolerance. The points themselves still differ,
            // which leaves a line for MakeEdge to build.
            builder.MakeVertex(vertices[j * (n + 1) + i], gp_Pnt(x[i], x[j], 0), kTolerance);
        }
    }
    const auto edge = [&](std::uint32_t i0, std::uint32_t j0, std::uint32_t i1, std::uint32_t j1) {
        return TopoDS_Edge(BRepBuilderAPI_MakeEdge(vertices[j0 * (n + 1) + i0], vertices[j1 * (n + 1) + i1]));
    };
    std::vector<TopoDS_Edge> horizontal(n * (n + 1)), vertical(n * (n + 1));
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            horizontal[j * n + i] = edge(i, j, i + 1, j);
            vertical[j * n + i] = edge(j, i, j, i + 1);
        }
    }
    const gp_Pln plane;
    std::vector<TopoDS_Face> faces;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            BRepBuilderAPI_MakeWire wire;
            // MakeWire joins an edge to the wire through a common vertex, so the sides are added
            // in order around the cell: bottom, right, top, left.
            wire.Add(horizontal[j * n + i]);
            wire.Add(vertical[(i + 1) * n + j]);
            // Reversed gives the same edge with its orientation flipped and shares its geometry,
            // so the neighbouring faces still have the edge in common. It returns a plain shape,
            // hence the cast back to an edge.
            wire.Add(TopoDS::Edge(horizontal[(j + 1) * n + i].Reversed()));
            wire.Add(TopoDS::Edge(vertical[i * n + j].Reversed()));
            faces.push_back(BRepBuilderAPI_MakeFace(plane, wire.Wire(), Standard_True));
        }
    }
    return faces;
}

// The grid is built once, before the loop: the fixer edits its own list of the wire's edges, so
// the faces can serve for the next iteration too.
void BM_OcctFixSmall(benchmark::State& state) {
    const std::vector<TopoDS_Face> faces = OcctDegenerateGrid();
    std::int64_t removed = 0;
    for (auto _ : state) {
        // Reset at the start of each pass, so that the counter gives one pass over the grid and
        // not the sum over the iterations.
        removed = 0;
        for (const TopoDS_Face& face : faces) {
            for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next()) {
                ShapeFix_Wire fix(TopoDS::Wire(wires.Current()), face, kTolerance);
                const Standard_Integer before = fix.NbEdges();
                // False leaves the vertices unlocked, so a small edge may go even though its two
                // ends are different vertices. The second argument is the length limit, the same
                // 0.0021 as on the other side.
                fix.FixSmall(Standard_False, 2.1 * kTolerance);
                removed += before - fix.NbEdges();
            }
        }
        benchmark::DoNotOptimize(removed);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kGridCells * (kGridCells + 1));
    state.counters["removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_OcctFixSmall)->Unit(benchmark::kMillisecond);

// --- CheckAndRepair + InvertLoopOrientations, ShapeFix_Shell ------------

constexpr std::uint32_t kCubes = 1000;

void BM_CheckAndRepairThenInvertLoops(benchmark::State& state) {
    // The cubes are built once and used again in each iteration. Each pass sets the fault it then
    // repairs, so no rebuilding has to be kept out of the timing.
    std::vector<SolidFixture> cubes;
    for (std::uint32_t k = 0; k < kCubes; ++k) {
        cubes.push_back(UnitCube(true));
        (void)cubes.back().data->BuildVertices();
    }
    std::uint32_t restored = 0;
    for (auto _ : state) {
        restored = 0;
        for (std::uint32_t k = 0; k < kCubes; ++k) {
            // k % 6 spreads the flipped loop over the six faces, so the measurement does not rest
            // on one position in the cube.
            RkLoop& loop = *cubes[k].faces[k % 6]->Loops().data[0];
            // Sets the sense to 0 instead of toggling it, so this loop starts each pass flipped,
            // whatever the pass before left behind.
            loop.SetOrientationWithSurface(0);
            benchmark::DoNotOptimize(RkBrepHealer::CheckAndRepair(*cubes[k].data));
            (void)RkBrepHealer::InvertLoopOrientations(*cubes[k].data);
            // A loop counts as restored when its sense is 1 again, so 1000 means that the flipped
            // loop of each cube came back.
            restored += loop.GetOrientationWithSurface() == 1 ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCubes);
    state.counters["restored"] = restored;
}
BENCHMARK(BM_CheckAndRepairThenInvertLoops)->Unit(benchmark::kMillisecond);

// Builds a cube whose faces share their 12 edges. An index of 6 or more would reverse no face.
TopoDS_Shell OcctCubeWithReversedFace(std::uint32_t reversed) {
    // The corner index is x + 2y + 4z, so corner 5 is (1, 0, 1). The loop table below is written
    // in these indices.
    const gp_Pnt corners[8] = {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(0, 1, 0), gp_Pnt(1, 1, 0),
                               gp_Pnt(0, 0, 1), gp_Pnt(1, 0, 1), gp_Pnt(0, 1, 1), gp_Pnt(1, 1, 1)};
    TopoDS_Vertex vertices[8];
    BRep_Builder builder;
    for (int k = 0; k < 8; ++k) {
        builder.MakeVertex(vertices[k], corners[k], 1e-7);
    }
    std::map<std::pair<int, int>, TopoDS_Edge> edges;
    const auto edge = [&](int a, int b) {
        // Ordering the pair makes (3, 1) and (1, 3) the same key, so the two faces on either side
        // find one edge instead of making one each.
        const std::pair<int, int> key(a < b ? a : b, a < b ? b : a);
        auto found = edges.find(key);
        if (found == edges.end()) {
            found = edges.emplace(key, BRepBuilderAPI_MakeEdge(vertices[key.first], vertices[key.second])).first;
        }
        // The stored edge runs from the lower to the higher corner. Asking for 3 to 1 returns it
        // reversed and asking for 1 to 3 as stored, so two properly oriented faces use their
        // common edge in opposite directions.
        return TopoDS::Edge(a < b ? found->second : found->second.Reversed());
    };
    // Corner loops counter-clockwise seen from outside.
    const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (std::uint32_t f = 0; f < 6; ++f) {
        BRepBuilderAPI_MakeWire wire;
        for (int k = 0; k < 4; ++k) {
            // The remainder closes the loop: for k = 3 the next corner is the first one again.
            wire.Add(edge(loops[f][k], loops[f][(k + 1) % 4]));
        }
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True);
        // Reversing a face flips the directions of its four edges within the shell, so they no
        // longer oppose those of its four neighbours. That is the fault the fixer has to find.
        builder.Add(shell, f == reversed ? face.Reversed() : TopoDS_Shape(face));
    }
    return shell;
}

void BM_OcctFixFaceOrientation(benchmark::State& state) {
    std::vector<TopoDS_Shell> shells;
    for (std::uint32_t k = 0; k < kCubes; ++k) {
        // Reverses one of faces 1 to 5, 200 shells for each, and leaves face 0 as it is. A fix
        // that took the first face as its reference would otherwise turn the other five, and the
        // counter would no longer be one per cube.
        shells.push_back(OcctCubeWithReversedFace(1 + k % 5));
    }
    std::int64_t reoriented = 0;
    for (auto _ : state) {
        reoriented = 0;
        for (const TopoDS_Shell& shell : shells) {
            ShapeFix_Shell fix;
            fix.FixFaceOrientation(shell);
            const TopoDS_Shell result = fix.Shell();
            // The map compares shapes without regard to orientation, so a face is found again
            // after it has been reversed. The orientation it had is read from the stored entry.
            TopTools_IndexedMapOfShape before;
            for (TopExp_Explorer faces(shell, TopAbs_FACE); faces.More(); faces.Next()) {
                before.Add(faces.Current());
            }
            for (TopExp_Explorer faces(result, TopAbs_FACE); faces.More(); faces.Next()) {
                const Standard_Integer index = before.FindIndex(faces.Current());
                // Indices start at 1 and 0 means not found, so a face that is not one of the input
                // faces is passed over instead of being counted.
                if (index > 0 && before(index).Orientation() != faces.Current().Orientation()) {
                    ++reoriented;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kCubes);
    state.counters["reoriented"] = static_cast<double>(reoriented);
}
BENCHMARK(BM_OcctFixFaceOrientation)->Unit(benchmark::kMillisecond);

// --- GetCoEdgesAroundVertex ------------------------------------------------

void BM_CoEdgesAroundEveryVertex(benchmark::State& state) {
    // The grid is only read in the timed loop, so one built in advance serves all iterations.
    const SolidFixture grid = SquareGrid(100);
    (void)grid.data->BuildVertices();
    // One coedge and side per vertex.
    std::vector<std::pair<RkCoEdge*, bool>> starts;
    // Decides by identity whether a vertex already has a start. For 100 x 100 cells it ends with
    // 101 * 101 = 10201 entries.
    std::unordered_set<const RkVertex*> seen;
    RkgArray<CoEdgePtr> coedges;
    (void)grid.data->GetCoEdges(coedges);
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        RkCoEdge* const coedge = coedges.data[k].GetPointer();
        // insert reports true the first time a vertex is seen, so each vertex gets one start. The
        // flag stored with it tells the end: false for the start vertex of the coedge, true for
        // its end vertex.
        if (seen.insert(coedge->StartVertex().GetPointer()).second) {
            starts.emplace_back(coedge, false);
        }
        if (seen.insert(coedge->EndVertex().GetPointer()).second) {
            starts.emplace_back(coedge, true);
        }
    }
    std::uint64_t found = 0;
    // Declared outside the loop so that the same two arrays are handed to each call and not
    // constructed anew for each vertex.
    RkgArray<CoEdgePtr> around;
    RkgArray<std::uint8_t> flags;
    for (auto _ : state) {
        // Starts again from zero, so the counter is the total of one pass over the vertices.
        found = 0;
        for (const auto& [coedge, atEnd] : starts) {
            (void)RkBrepHealer::GetCoEdgesAroundVertex(*coedge, atEnd, around, flags);
            found += around.size;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(starts.size()));
    state.counters["vertices"] = static_cast<double>(starts.size());
    state.counters["coedges"] = static_cast<double>(found);
}
BENCHMARK(BM_CoEdgesAroundEveryVertex)->Unit(benchmark::kMillisecond);

}  // namespace
