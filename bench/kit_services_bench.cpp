// The toolkit services on B-reps beside OpenCASCADE's own on the same shapes:
// - IntersectLineWithIwBrep for 10^4 lines through the unit cube's kit
//   B-rep (the library cube converted to the kit, as plug-ins get it),
//   beside IntCurvesFace_ShapeIntersector on BRepPrimAPI_MakeBox's cube over
//   the same segments; "hits" counts each side's points, "max_distance" is
//   the largest distance from one of our points to the nearest OpenCASCADE
//   hit of the same line, "unmatched" our points with none within 1e-6;
// - FindIwGridItemsOnRay for 10^5 rays in a 32^3 grid of 10^4 boxes beside
//   a brute-force slab test of every box; "items_per_ray" is the mean count
//   and "mismatches" the rays whose item sets differ.
// The face-face intersection and plane-section rows have their place below.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>

#include "RkEvaluators/bridge/RkIwConversion.h"
#include "RkEvaluators/services/RkKitGrids.h"
#include "RkEvaluators/services/RkKitQueries.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/topology/IwBrep.h"
#include "support/KitBridgeBuilders.h"

namespace {

using namespace palvex::test;

constexpr int kLines = 10000;
constexpr int kRays = 100000;
constexpr int kBoxes = 10000;
constexpr double kTolerance = 1e-6;

void KitContext() {
    static IwRkContext* context = [] {
        IwRkContext* made = new IwRkContext(0, 0, 0, 0);
        IwRkSetKitContext(made);
        return made;
    }();
    (void)context;
}

struct Line {
    Point3 start, direction;
};

// Lines through points of the cube's inside at random directions, and the
// box both sides clip them to.
const Box3 kLineBox(Point3(-1, -1, -1), Point3(2, 2, 2));
std::vector<Line> MakeLines() {
    std::mt19937 random(124);
    std::uniform_real_distribution<double> inside(0.05, 0.95), unit(-1.0, 1.0);
    std::vector<Line> lines;
    while (lines.size() < static_cast<std::size_t>(kLines)) {
        const Point3 d(unit(random), unit(random), unit(random));
        if (d.x * d.x + d.y * d.y + d.z * d.z < 0.01) continue;
        const Point3 through(inside(random), inside(random), inside(random));
        lines.push_back({Point3(through.x - 2 * d.x, through.y - 2 * d.y, through.z - 2 * d.z), d});
    }
    return lines;
}

struct KitCube {
    SolidFixture fixture = UnitCube();
    IwBrep* brep = nullptr;
    KitCube() {
        KitContext();
        MarkFirstLoopsOuter(*fixture.data);
        (void)ConvertBrepDataToIwBrep(fixture.data.GetPointer(), false, &brep, false, nullptr);
    }
    ~KitCube() { DestroyIwObject(brep); }
};

// The parameters of the line (unit direction) the box's corners cover.
void Clip(const Line& line, gp_Pnt& origin, gp_Dir& direction, double& low, double& high) {
    const double length = std::sqrt(line.direction.x * line.direction.x + line.direction.y * line.direction.y +
                                    line.direction.z * line.direction.z);
    const gp_XYZ d(line.direction.x / length, line.direction.y / length, line.direction.z / length);
    origin = gp_Pnt(line.start.x, line.start.y, line.start.z);
    direction = gp_Dir(d);
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (int corner = 0; corner < 8; ++corner) {
        const gp_XYZ p((corner & 1) ? kLineBox.max.x : kLineBox.min.x, (corner & 2) ? kLineBox.max.y : kLineBox.min.y,
                       (corner & 4) ? kLineBox.max.z : kLineBox.min.z);
        const double t = (p - origin.XYZ()).Dot(d);
        low = std::min(low, t);
        high = std::max(high, t);
    }
}

std::vector<std::vector<gp_Pnt>> OcctHits(const std::vector<Line>& lines) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape();
    IntCurvesFace_ShapeIntersector intersector;
    intersector.Load(box, kTolerance);
    std::vector<std::vector<gp_Pnt>> hits(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        gp_Pnt origin;
        gp_Dir direction;
        double low = 0, high = 0;
        Clip(lines[i], origin, direction, low, high);
        intersector.Perform(gp_Lin(origin, direction), low, high);
        for (int k = 1; k <= intersector.NbPnt(); ++k) hits[i].push_back(intersector.Pnt(k));
    }
    return hits;
}

void BM_IntersectLineWithIwBrep(benchmark::State& state) {
    const KitCube cube;
    if (cube.brep == nullptr) {
        state.SkipWithError("the cube did not convert");
        return;
    }
    const std::vector<Line> lines = MakeLines();
    std::vector<std::vector<Point3>> ours(lines.size());
    std::int64_t failures = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            RkgArray<Point3> points;
            if (IntersectLineWithIwBrep(lines[i].start, lines[i].direction, cube.brep, kLineBox, kTolerance, points) != 0)
                ++failures;
            ours[i].assign(points.data, points.data + points.size);
        }
    }
    const auto reference = OcctHits(lines);
    double largest = 0;
    std::int64_t hits = 0, occtHits = 0, unmatched = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        occtHits += static_cast<std::int64_t>(reference[i].size());
        for (const Point3& p : ours[i]) {
            ++hits;
            double nearest = std::numeric_limits<double>::infinity();
            for (const gp_Pnt& q : reference[i]) nearest = std::min(nearest, q.Distance(gp_Pnt(p.x, p.y, p.z)));
            if (nearest > 1e-6) ++unmatched;
            if (std::isfinite(nearest)) largest = std::max(largest, nearest);
        }
    }
    state.counters["calls"] = static_cast<double>(lines.size());
    state.counters["per_call_us"] = benchmark::Counter(static_cast<double>(lines.size()) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["occt_hits"] = static_cast<double>(occtHits);
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["unmatched"] = static_cast<double>(unmatched);
    state.counters["max_distance"] = largest;
}
BENCHMARK(BM_IntersectLineWithIwBrep)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OcctShapeIntersector(benchmark::State& state) {
    const std::vector<Line> lines = MakeLines();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape();
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        // Loaded once per batch, as a caller of the service would.
        IntCurvesFace_ShapeIntersector intersector;
        intersector.Load(box, kTolerance);
        for (const Line& line : lines) {
            gp_Pnt origin;
            gp_Dir direction;
            double low = 0, high = 0;
            Clip(line, origin, direction, low, high);
            intersector.Perform(gp_Lin(origin, direction), low, high);
            hits += intersector.NbPnt();
        }
    }
    state.counters["calls"] = static_cast<double>(lines.size());
    state.counters["per_call_us"] = benchmark::Counter(static_cast<double>(lines.size()) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_OcctShapeIntersector)->Unit(benchmark::kMillisecond);

// --- Grid ---------------------------------------------------------------

struct GridScene {
    Box3 box{Point3(0, 0, 0), Point3(100, 100, 100)};
    std::vector<Box3> boxes;
    RkgArray<std::uint64_t> items;
    RkgArray<Box3*> boxPointers;
    std::vector<Line> rays;
    GridScene() {
        std::mt19937 random(132);
        std::uniform_real_distribution<double> at(0.0, 97.0), size(0.2, 3.0), unit(-1.0, 1.0), outside(-50, 150);
        boxes.reserve(kBoxes);
        for (int i = 0; i < kBoxes; ++i) {
            const Point3 low(at(random), at(random), at(random));
            boxes.push_back(Box3(low, Point3(low.x + size(random), low.y + size(random), low.z + size(random))));
        }
        for (int i = 0; i < kBoxes; ++i) {
            items.Append(static_cast<std::uint64_t>(i + 1));
            boxPointers.Append(&boxes[static_cast<std::size_t>(i)]);
        }
        // Rays from around the box aimed at points of it.
        for (int i = 0; i < kRays; ++i) {
            const Point3 from(outside(random), outside(random), outside(random));
            const Point3 to(at(random), at(random), at(random));
            rays.push_back({from, Point3(to.x - from.x, to.y - from.y, to.z - from.z)});
        }
    }
};

// The boxes the ray meets inside the grid box, by slabs.
std::set<std::uint64_t> BruteForce(const GridScene& scene, const Line& ray) {
    std::set<std::uint64_t> found;
    const double o[3] = {ray.start.x, ray.start.y, ray.start.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    for (std::size_t i = 0; i < scene.boxes.size(); ++i) {
        const Box3& b = scene.boxes[i];
        const double lo[3] = {std::max(b.min.x, scene.box.min.x), std::max(b.min.y, scene.box.min.y),
                              std::max(b.min.z, scene.box.min.z)};
        const double hi[3] = {std::min(b.max.x, scene.box.max.x), std::min(b.max.y, scene.box.max.y),
                              std::min(b.max.z, scene.box.max.z)};
        double t0 = 0, t1 = std::numeric_limits<double>::infinity();
        bool meets = true;
        for (int a = 0; a < 3 && meets; ++a) {
            if (d[a] == 0) {
                meets = o[a] >= lo[a] && o[a] <= hi[a];
                continue;
            }
            double p = (lo[a] - o[a]) / d[a], q = (hi[a] - o[a]) / d[a];
            if (p > q) std::swap(p, q);
            t0 = std::max(t0, p);
            t1 = std::min(t1, q);
            meets = t0 <= t1;
        }
        if (meets) found.insert(i + 1);
    }
    return found;
}

void BM_FindIwGridItemsOnRay(benchmark::State& state) {
    KitContext();
    static const GridScene scene;
    const std::uint32_t counts[3] = {32, 32, 32};
    const std::unique_ptr<IwGrid, void (*)(IwGrid*)> grid(CreateIwGrid(scene.box, counts, scene.items, scene.boxPointers),
                                                          &DeleteIwGrid);
    if (grid == nullptr) {
        state.SkipWithError("no grid");
        return;
    }
    RkgArray<std::uint64_t> found;
    std::int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const Line& ray : scene.rays) {
            found.size = 0;
            std::uint8_t missed = 0;
            (void)FindIwGridItemsOnRay(grid.get(), ray.start, ray.direction, &missed, found);
            total += found.size;
        }
    }
    // The first thousand rays against the brute force.
    std::int64_t mismatches = 0;
    for (int i = 0; i < 1000; ++i) {
        found.size = 0;
        std::uint8_t missed = 0;
        (void)FindIwGridItemsOnRay(grid.get(), scene.rays[static_cast<std::size_t>(i)].start,
                                   scene.rays[static_cast<std::size_t>(i)].direction, &missed, found);
        const std::set<std::uint64_t> got(found.data, found.data + found.size);
        if (got != BruteForce(scene, scene.rays[static_cast<std::size_t>(i)])) ++mismatches;
    }
    state.counters["rays"] = kRays;
    state.counters["per_ray_us"] = benchmark::Counter(kRays * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
    state.counters["items_per_ray"] = static_cast<double>(total) / kRays;
    state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_FindIwGridItemsOnRay)->Unit(benchmark::kMillisecond);

// The same rays tested against every box.
void BM_BruteForceRays(benchmark::State& state) {
    static const GridScene scene;
    const int rays = 1000;
    std::int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (int i = 0; i < rays; ++i) total += static_cast<std::int64_t>(BruteForce(scene, scene.rays[i]).size());
    }
    state.counters["per_ray_us"] = benchmark::Counter(rays * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
    state.counters["items_per_ray"] = static_cast<double>(total) / rays;
}
BENCHMARK(BM_BruteForceRays)->Unit(benchmark::kMillisecond);

// --- Face-face intersections and plane sections ----------------------------
// IntersectIwFaces on 10^2 pairs of B-spline faces beside IntTools_FaceFace,
// and SectionIwBrepByPlane of a 10^3-face model at 10 heights beside
// BRepAlgoAPI_Section, each with the count and largest distance between the
// two sides' curves: their rows go here, with the services they measure.

}  // namespace

BENCHMARK_MAIN();
