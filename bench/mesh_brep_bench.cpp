// Meshes into B-rep and the poly B-rep entity services: a 3D tessellation
// grid and the same grid as poly B-rep triangles converted into shared-edge
// B-rep at 10^4, 10^5 and 10^6 triangles (time per triangle; the 3D
// tessellation also with its edge and vertex maps left at the default table
// size, to show what sizing them to the mesh buys), the triangulation of
// 10^4 poly faces with a hole (faces/s), and a line picked on a set of strips
// of 10^5 triangles (queries/s). Beside the grid conversions, CGAL's
// polygon soup into a half-edge Polyhedron_3 of the same grid when the bench
// dependencies brought it: not the same model (no face, plane and loop per
// triangle) but the nearest peer. Each benchmark first checks that its call
// succeeds, so no figure times a failure; the bytes a conversion keeps per
// triangle (heap and arena chunks) are counted once, outside the timing.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/polybrep/PolyBrepEntityPicking.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/prc/RkTessDataConversionParameter.h"
#include "tessellation/prc/RkTessDataIterator.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "meshgeometry/SingleShellBrep.h"
#include "rkgeom/core/RkgMemory.h"

#ifdef PALVEX_BENCH_CGAL
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polyhedron_3.h>
#include <CGAL/Simple_cartesian.h>
#endif

namespace {

// The bytes in use: the heap's and the arena chunks' (256 KiB each).
double BytesInUse() {
    return static_cast<double>(mallinfo2().uordblks) +
           static_cast<double>(palvex::detail::ObjectArenaChunksInUse()) * static_cast<double>(1u << 18);
}

// A grid of columns x rows unit squares, two triangles each: the point
// number of (i, j).
struct GridShape {
    std::uint32_t columns;
    std::uint32_t rows;
    std::uint32_t Point(std::uint32_t i, std::uint32_t j) const { return j * (columns + 1) + i; }
    std::uint32_t Triangles() const { return 2 * columns * rows; }
};

// 10^4, 10^5 and 10^6 triangles.
GridShape ShapeFor(std::int64_t triangles) {
    switch (triangles) {
        case 10000: return {100, 50};
        case 100000: return {250, 200};
        default: return {1000, 500};
    }
}

// The grid as a 3D tessellation: one face record of plain triangles per grid
// row, entries (normal index, point index), one normal along z.
RkgCountedPtr<Rk3DTessData> TessGrid(const GridShape& g) {
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    RkgArray<float>& points = tess->Coordinates();
    points.SetCapacity(3 * (g.columns + 1) * (g.rows + 1));
    for (std::uint32_t j = 0; j <= g.rows; ++j) {
        for (std::uint32_t i = 0; i <= g.columns; ++i) {
            points.Append(static_cast<float>(i));
            points.Append(static_cast<float>(j));
            points.Append(0.0f);
        }
    }
    tess->normals.Append(0.0f);
    tess->normals.Append(0.0f);
    tess->normals.Append(1.0f);
    RkgArray<std::uint32_t>& entries = tess->triangulatedIndices;
    entries.SetCapacity(6 * g.Triangles());
    const auto corner = [&](std::uint32_t i, std::uint32_t j) {
        entries.Append(0u);
        entries.Append(3 * g.Point(i, j));
    };
    for (std::uint32_t j = 0; j < g.rows; ++j) {
        RkFaceTessData record;
        record.usedEntities = 0x0002;
        record.startTriangulated = entries.size;
        record.triangulatedSizes.Append(2 * g.columns);
        for (std::uint32_t i = 0; i < g.columns; ++i) {
            corner(i, j);
            corner(i + 1, j);
            corner(i + 1, j + 1);
            corner(i, j);
            corner(i + 1, j + 1);
            corner(i, j + 1);
        }
        tess->faceRecords.Append(record);
    }
    return tess;
}

// The same walk as Rk3DTessData::ConvertToBrepData, through its own pieces
// (its arena too), with the parameter's maps put back to the default table
// size: the figure without the sizing.
std::uint32_t ConvertWithDefaultTables(Rk3DTessData& tess, RkgCountedPtr<RkBrepData>& out) {
    const palvex::detail::ConversionArena arena;
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext(1));
    context->SetTolerance(0.0001);
    RkgCountedPtr<RkBrepData> brep(new RkBrepData);
    brep->SetTopoContext(context);
    const RkgCountedPtr<RkConnex> connex(new RkConnex);
    brep->AddConnex(connex);
    const RkgCountedPtr<RkShell> shell(new RkShell(1));
    connex->AddShell(shell);
    const RkgArray<float>& points = tess.Coordinates();
    RkTessDataConversionParameter parameter(points.size / 3);
    parameter.edgeMap.InitHashTable(RkMapPtrToPtr::kDefaultTableSize, false);
    parameter.vertexMap.InitHashTable(RkMapPtrToPtr::kDefaultTableSize, false);
    shell->Allocate(tess.GetNumberOfTriangles());
    RkgArray<std::uint32_t> corners;
    const RkString noName;
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        RkTessDataIteratorTriangleNormal iterator(tess.faceRecords.data[f], tess, RkTessDataIterator::kNoStyle, 0);
        std::uint32_t triangle[6];
        while (iterator.GetNext(triangle) == 0) {
            if (triangle[0] == triangle[2] || triangle[2] == triangle[4] || triangle[0] == triangle[4]) {
                continue;
            }
            corners.size = 0;
            corners.Append(triangle[0]);
            corners.Append(triangle[2]);
            corners.Append(triangle[4]);
            const RkgCountedPtr<RkFace> face(new RkFace);
            std::uint8_t orientation = 1;
            if (Rk3DTessData::AddTriangleFace(points, corners, *face, orientation, parameter) != 0) {
                RkTessDataConversionParameter::ForgetFace(parameter, *face);
                continue;
            }
            const RkFaceTessData& record = tess.faceRecords.data[f];
            const std::uint16_t style = record.lineAttributes.size > 0 ? record.lineAttributes.data[0] : 0xFFFF;
            face->SetSpecificBaseData(new RkSpecificBaseData(0, noName, 0, style));
            shell->AddFace(face, orientation);
        }
    }
    shell->ConnectCoEdges();
    out = brep;
    return 0;
}

// The shell of a conversion must hold one face per grid triangle.
bool OneFacePerTriangle(const RkBrepData* brep, const GridShape& g) {
    if (brep == nullptr || brep->Connexes().size != 1) {
        return false;
    }
    const RkConnex& connex = *brep->Connexes().data[0];
    return connex.Shells().size == 1 && connex.Shells().data[0]->Faces().size == g.Triangles();
}

void PerTriangle(benchmark::State& state, const GridShape& g, double keptBytes) {
    state.counters["bytes/triangle"] = keptBytes / g.Triangles();
    state.counters["ns/triangle"] = benchmark::Counter(
        static_cast<double>(g.Triangles()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["triangles"] = g.Triangles();
}

void BM_TessToBrep(benchmark::State& state) {
    const GridShape g = ShapeFor(state.range(0));
    const RkgCountedPtr<Rk3DTessData> tess = TessGrid(g);
    double kept = 0;
    {
        const double before = BytesInUse();
        RkBrepData* raw = nullptr;
        const std::uint32_t status = tess->ConvertToBrepData(nullptr, raw);
        const RkgCountedPtr<RkBrepData> held(raw);
        kept = BytesInUse() - before;
        if (status != 0 || !OneFacePerTriangle(raw, g)) {
            state.SkipWithError("the 3D tessellation did not convert into one face per triangle");
            return;
        }
    }
    for (auto _ : state) {
        RkBrepData* raw = nullptr;
        benchmark::DoNotOptimize(tess->ConvertToBrepData(nullptr, raw));
        const RkgCountedPtr<RkBrepData> held(raw);
    }
    PerTriangle(state, g, kept);
}
BENCHMARK(BM_TessToBrep)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TessToBrepDefaultTables(benchmark::State& state) {
    const GridShape g = ShapeFor(state.range(0));
    const RkgCountedPtr<Rk3DTessData> tess = TessGrid(g);
    double kept = 0;
    {
        const double before = BytesInUse();
        RkgCountedPtr<RkBrepData> brep;
        const std::uint32_t status = ConvertWithDefaultTables(*tess, brep);
        kept = BytesInUse() - before;
        if (status != 0 || !OneFacePerTriangle(brep.GetPointer(), g)) {
            state.SkipWithError("the 3D tessellation did not convert into one face per triangle");
            return;
        }
    }
    for (auto _ : state) {
        RkgCountedPtr<RkBrepData> brep;
        benchmark::DoNotOptimize(ConvertWithDefaultTables(*tess, brep));
    }
    PerTriangle(state, g, kept);
}
BENCHMARK(BM_TessToBrepDefaultTables)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The grid as poly B-rep triangles with one normal each.
RkgCountedPtr<RkPolyBrepData> PolyGrid(const GridShape& g) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t j = 0; j <= g.rows; ++j) {
        for (std::uint32_t i = 0; i <= g.columns; ++i) {
            pool->AddPoint(static_cast<float>(i), static_cast<float>(j), 0.0f);
        }
    }
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
    data->TrianglesOneNormal.Reserve(g.Triangles());
    const auto at = [&g](std::uint32_t i, std::uint32_t j) { return 3 * g.Point(i, j); };
    for (std::uint32_t j = 0; j < g.rows; ++j) {
        for (std::uint32_t i = 0; i < g.columns; ++i) {
            TriangleOneNormal lower;
            lower.SetPoints(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            TriangleOneNormal upper;
            upper.SetPoints(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            lower.SetNormal(0.0f, 0.0f, 1.0f);
            upper.SetNormal(0.0f, 0.0f, 1.0f);
            data->TrianglesOneNormal.Append(lower);
            data->TrianglesOneNormal.Append(upper);
        }
    }
    data->ComputeUsedEntitiesFlag();
    return data;
}

void BM_PolyBrepToBrep(benchmark::State& state) {
    const GridShape g = ShapeFor(state.range(0));
    const RkgCountedPtr<RkPolyBrepData> data = PolyGrid(g);
    double kept = 0;
    {
        const double before = BytesInUse();
        RkBrepData* raw = nullptr;
        const std::uint32_t status = data->ConvertToBrepData(raw);
        const RkgCountedPtr<RkBrepData> held(raw);
        kept = BytesInUse() - before;
        if (status != 0 || !OneFacePerTriangle(raw, g)) {
            state.SkipWithError("the poly B-rep data did not convert into one face per triangle");
            return;
        }
    }
    for (auto _ : state) {
        RkBrepData* raw = nullptr;
        benchmark::DoNotOptimize(data->ConvertToBrepData(raw));
        const RkgCountedPtr<RkBrepData> held(raw);
    }
    PerTriangle(state, g, kept);
}
BENCHMARK(BM_PolyBrepToBrep)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef PALVEX_BENCH_CGAL
// The grid's points and triangles as a soup into a Polyhedron_3, freed inside
// the timing as ours is.
void BM_CgalGridToPolyhedron(benchmark::State& state) {
    using Kernel = CGAL::Simple_cartesian<double>;
    using Polyhedron = CGAL::Polyhedron_3<Kernel>;
    const GridShape g = ShapeFor(state.range(0));
    std::vector<Kernel::Point_3> points;
    points.reserve(std::size_t{g.columns + 1} * (g.rows + 1));
    for (std::uint32_t j = 0; j <= g.rows; ++j) {
        for (std::uint32_t i = 0; i <= g.columns; ++i) {
            points.emplace_back(i, j, 0.0);
        }
    }
    std::vector<std::array<std::size_t, 3>> triangles;
    triangles.reserve(g.Triangles());
    for (std::uint32_t j = 0; j < g.rows; ++j) {
        for (std::uint32_t i = 0; i < g.columns; ++i) {
            triangles.push_back({g.Point(i, j), g.Point(i + 1, j), g.Point(i + 1, j + 1)});
            triangles.push_back({g.Point(i, j), g.Point(i + 1, j + 1), g.Point(i, j + 1)});
        }
    }
    double kept = 0;
    {
        const double before = BytesInUse();
        Polyhedron mesh;
        CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, triangles, mesh);
        kept = BytesInUse() - before;
        if (mesh.size_of_facets() != g.Triangles()) {
            state.SkipWithError("CGAL did not make one facet per triangle");
            return;
        }
    }
    for (auto _ : state) {
        Polyhedron mesh;
        CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, triangles, mesh);
        benchmark::DoNotOptimize(mesh.size_of_facets());
    }
    PerTriangle(state, g, kept);
}
BENCHMARK(BM_CgalGridToPolyhedron)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif

// ---- 10^4 poly faces, each an outer boundary of 8 points (a 4 x 4 square
// with its side midpoints) around a 2 x 2 square hole, on planes tilted a
// little differently from face to face ----

constexpr std::uint32_t kHoledFaces = 10000;

struct HoledFaces {
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints};
    RkgArray<RkPolyFaceNoNormal> faces;
    std::uint32_t coordinates = 0;
    HoledFaces() {
        static const float outer[8][2] = {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}};
        // Clockwise: the hole runs against the boundary.
        static const float hole[4][2] = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};
        faces.SetCapacity(kHoledFaces);
        for (std::uint32_t f = 0; f < kHoledFaces; ++f) {
            const float x0 = static_cast<float>(5 * (f % 100));
            const float y0 = static_cast<float>(5 * (f / 100));
            const float slope = 0.01f * static_cast<float>(f % 17);
            const auto add = [&](const float (*uv)[2], std::uint32_t n, RkgArray<std::uint32_t>& loop) {
                for (std::uint32_t k = 0; k < n; ++k) {
                    loop.Append(pool->Coordinates.size);
                    pool->AddPoint(x0 + uv[k][0], y0 + uv[k][1], slope * uv[k][0]);
                }
            };
            RkPolyFaceNoNormal face;
            face.Loops.SetCapacity(2);
            face.Loops.size = 2;
            add(outer, 8, face.Loops.data[0]);
            add(hole, 4, face.Loops.data[1]);
            faces.Append(face);
        }
        coordinates = pool->Coordinates.size;
    }
    // The faces untriangulated and the pool as built, for the next run.
    void Reset() {
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            faces.data[f].Triangulation = nullptr;
        }
        pool->Coordinates.size = coordinates;
    }
    // Every face triangulated into its 12 triangles (8 + 4 corners, one hole).
    std::int32_t TriangulateAll() {
        RkgArray<TriangleOneNormal> none;
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            if (Triangulate(faces.data[f], pool, 2, 0, none) != 0) {
                return -1;
            }
        }
        return 0;
    }
};

void BM_TriangulateHoledPolyFaces(benchmark::State& state) {
    HoledFaces set;
    if (set.TriangulateAll() != 0) {
        state.SkipWithError("a poly face with a hole did not triangulate");
        return;
    }
    for (std::uint32_t f = 0; f < set.faces.size; ++f) {
        const RkPolyFaceNoNormal& face = set.faces.data[f];
        if (!face.Triangulation || face.Triangulation->Triangles.size != 12) {
            state.SkipWithError(("face " + std::to_string(f) + " did not get 12 triangles").c_str());
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        set.Reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(set.TriangulateAll());
    }
    state.counters["faces/s"] = benchmark::Counter(kHoledFaces, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TriangulateHoledPolyFaces)->Unit(benchmark::kMillisecond);

// ---- a line picked on 1000 strips of 100 triangles each (10^5 triangles),
// strips side by side in z = 0, each query a vertical line tested against
// every strip, the nearest hit kept ----

constexpr std::uint32_t kStrips = 1000;
constexpr std::uint32_t kPerStrip = 100;

struct StripSet {
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints};
    RkgArray<RkTriangleStripeNoNormal> strips;
    StripSet() {
        strips.SetCapacity(kStrips);
        for (std::uint32_t s = 0; s < kStrips; ++s) {
            RkTriangleStripeNoNormal strip;
            strip.Normals.Append(0.0f);
            strip.Normals.Append(0.0f);
            strip.Normals.Append(1.0f);
            for (std::uint32_t v = 0; v < kPerStrip + 2; ++v) {
                strip.PointIndices.Append(pool->Coordinates.size);
                pool->AddPoint(static_cast<float>(v / 2), static_cast<float>(2 * s + v % 2), 0.0f);
            }
            strips.Append(strip);
        }
    }
    // The nearest hit of the vertical line through (x, y) on any strip.
    bool Pick(double x, double y, Point3& nearest) const {
        bool found = false;
        const Point3 from(x, y, 5.0);
        const Point3 down(0.0, 0.0, -1.0);
        for (std::uint32_t s = 0; s < strips.size; ++s) {
            Point3 hit;
            if (IntersectLine(strips.data[s], pool, from, down, 1e-6, hit) && (!found || hit.z > nearest.z)) {
                nearest = hit;
                found = true;
            }
        }
        return found;
    }
};

void BM_IntersectLineStripSet(benchmark::State& state) {
    static const StripSet set;
    std::uint32_t query = 0;
    const auto next = [&query](double& x, double& y) {
        // Points inside the strips' unit bands, spread over the set.
        x = 0.25 + static_cast<double>((query * 37) % (kPerStrip / 2));
        y = 0.5 + 2.0 * static_cast<double>((query * 101) % kStrips);
        ++query;
    };
    {
        double x = 0, y = 0;
        next(x, y);
        Point3 hit;
        if (!set.Pick(x, y, hit) || std::fabs(hit.x - x) > 1e-9 || std::fabs(hit.y - y) > 1e-9 ||
            std::fabs(hit.z) > 1e-9) {
            state.SkipWithError("a line through a strip found no hit at its point");
            return;
        }
    }
    for (auto _ : state) {
        double x = 0, y = 0;
        next(x, y);
        Point3 hit;
        benchmark::DoNotOptimize(set.Pick(x, y, hit));
        benchmark::DoNotOptimize(hit);
    }
    state.counters["queries/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles/query"] = kStrips * kPerStrip;
}
BENCHMARK(BM_IntersectLineStripSet)->Unit(benchmark::kMicrosecond);

}  // namespace
