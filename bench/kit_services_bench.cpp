// The toolkit services on B-reps beside OpenCASCADE's own on the same shapes:
// - IntersectLineWithIwBrep for 10^4 lines through the unit cube's kit
//   B-rep (the library cube converted to the kit, as plug-ins get it),
//   beside IntCurvesFace_ShapeIntersector on BRepPrimAPI_MakeBox's cube over
//   the same segments; "hits" counts each side's points, "max_distance" is
//   the largest distance from one of our points to the nearest OpenCASCADE
//   hit of the same line, "unmatched" our points with none within 1e-6;
// - FindIwGridItemsOnRay for 10^5 rays in a 32^3 grid of 10^4 boxes beside
//   a brute-force slab test of every box; "items_per_ray" is the mean count
//   and "mismatches" the rays whose item sets differ;
// - SectionIwBrepByPlane of a 1024-face model of bicubic bulges at 10 heights
//   beside BRepAlgoAPI_Section on the same faces; "curves" and "edges" count
//   each side's pieces over the 10 heights, "max_distance" is the largest
//   distance from samples of our curves to OpenCASCADE's section at the
//   middle height;
// - IntersectIwFaces on 10^2 pairs of B-spline faces beside IntTools_FaceFace,
//   with each side's curve count and the largest distance between them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IntTools_Curve.hxx>
#include <IntTools_FaceFace.hxx>
#include <IntTools_SequenceOfCurves.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/services/RkKitFaceIntersection.h"
#include "brepservices/services/RkKitGrids.h"
#include "brepservices/services/RkKitQueries.h"
#include "brepservices/services/RkKitSections.h"
#include "base/util/RkMapPtrToPtr.h"
#include "iw/IwTopologyFixtures.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/topology/IwBrep.h"
#include "support/KitBridgeBuilders.h"

namespace {

using namespace palvex::test;

// The counts fix the size of one timed pass. kTolerance goes to the intersection and section calls
// of both sides and also to the OpenCASCADE faces, so a change moves both sides together.
constexpr int kLines = 10000;
constexpr int kRays = 100000;
constexpr int kBoxes = 10000;
constexpr double kTolerance = 1e-6;

// Installs one kit context for the process on the first call. It is not deleted, so breps held in
// function statics can still be destroyed when the program ends.
void KitContext() {
    static IwRkContext* context = [] {
        IwRkContext* made = new IwRkContext(0, 0, 0, 0);
        IwRkSetKitContext(made);
        return made;
    }();
    (void)context;
}

// Points are start + t * direction. The direction need not have length 1, which is why Clip
// normalises it before using t as a distance.
struct Line {
    Point3 start, direction;
};

// Lines through points of the cube's inside at random directions, and the
// box both sides clip them to.
const Box3 kLineBox(Point3(-1, -1, -1), Point3(2, 2, 2));
std::vector<Line> MakeLines() {
    // The seed is fixed, so both line benchmarks, each calling this on its own, work on the same
    // lines.
    std::mt19937 random(124);
    std::uniform_real_distribution<double> inside(0.05, 0.95), unit(-1.0, 1.0);
    std::vector<Line> lines;
    while (lines.size() < static_cast<std::size_t>(kLines)) {
        const Point3 d(unit(random), unit(random), unit(random));
        // Directions shorter than 0.1 are drawn again, which keeps the division by the length in
        // Clip well away from zero.
        if (d.x * d.x + d.y * d.y + d.z * d.z < 0.01) continue;
        const Point3 through(inside(random), inside(random), inside(random));
        // The start is set back by two directions, so the point inside the cube lies at parameter
        // 2. Since that point is strictly inside a convex cube, each line crosses the cube's
        // surface where it enters and where it leaves, about 20000 crossings in all.
        lines.push_back({Point3(through.x - 2 * d.x, through.y - 2 * d.y, through.z - 2 * d.z), d});
    }
    return lines;
}

// The context is installed and the outer loops are marked before the conversion. Its status is
// dropped; the benchmark looks at brep instead, which starts as null. The destructor body destroys
// the brep while the fixture it came from still exists.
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
    // The eight corners are projected on the unit direction, and the smallest and largest t are
    // kept. For start (-1.5, 0.5, 0.5) and direction (1, 0, 0) the range is 0.5 to 3.5. A slanted
    // line gets a range somewhat longer than its part in the box, which adds no hits because the
    // cube lies well inside.
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of corner choose max or min for x, y and z, so 0 to 7 covers each
        // corner once.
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
    // The shape is loaded once and then queried line by line. Results are numbered from 1, as
    // usual in OpenCASCADE.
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
    // One list per line is kept beyond the timed loop for the comparison below. Copying the points
    // into it is part of the measured time.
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
            // The distance stays infinite when OpenCASCADE has no hit on this line. Such a point
            // counts as unmatched but is left out of the largest distance, which would otherwise
            // become infinite and hide the real figures.
            double nearest = std::numeric_limits<double>::infinity();
            for (const gp_Pnt& q : reference[i]) nearest = std::min(nearest, q.Distance(gp_Pnt(p.x, p.y, p.z)));
            if (nearest > 1e-6) ++unmatched;
            if (std::isfinite(nearest)) largest = std::max(largest, nearest);
        }
    }
    state.counters["calls"] = static_cast<double>(lines.size());
    // An iteration-invariant rate is value * iterations / time, and kInvert turns it over. With
    // the call count scaled by 1e-6 the result is microseconds per call: 10000 lines give 0.01,
    // and a pass of 0.5 s shows 50.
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
        // Reset on every pass, so the counter holds the hits of one batch whatever the number of
        // iterations.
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
    // The scene owns its boxes and also stores raw pointers into them for the grid. A copied scene
    // would still point into the original's vector, so it is kept as a function static and used in
    // place.
    Box3 box{Point3(0, 0, 0), Point3(100, 100, 100)};
    std::vector<Box3> boxes;
    RkgArray<std::uint64_t> items;
    RkgArray<Box3*> boxPointers;
    std::vector<Line> rays;
    GridScene() {
        std::mt19937 random(132);
        // Corners go up to 97 and sizes up to 3, so no box reaches beyond the 0–100 grid box.
        std::uniform_real_distribution<double> at(0.0, 97.0), size(0.2, 3.0), unit(-1.0, 1.0), outside(-50, 150);
        boxes.reserve(kBoxes);
        for (int i = 0; i < kBoxes; ++i) {
            const Point3 low(at(random), at(random), at(random));
            boxes.push_back(Box3(low, Point3(low.x + size(random), low.y + size(random), low.z + size(random))));
        }
        // Pointers are taken in a second loop, after the vector has stopped growing, so no
        // reallocation can invalidate them. Item numbers start at 1, and BruteForce inserts i + 1
        // to match.
        for (int i = 0; i < kBoxes; ++i) {
            items.Append(static_cast<std::uint64_t>(i + 1));
            boxPointers.Append(&boxes[static_cast<std::size_t>(i)]);
        }
        // Rays from around the box aimed at points of it.
        for (int i = 0; i < kRays; ++i) {
            // Starts range over -50 to 150 on each axis, so about one in eight lies inside the
            // grid box. The direction is the full difference, which puts the target point at
            // parameter 1.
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
        // Each box is first cut to the grid box, so only what the ray meets inside the grid
        // counts.
        const double lo[3] = {std::max(b.min.x, scene.box.min.x), std::max(b.min.y, scene.box.min.y),
                              std::max(b.min.z, scene.box.min.z)};
        const double hi[3] = {std::min(b.max.x, scene.box.max.x), std::min(b.max.y, scene.box.max.y),
                              std::min(b.max.z, scene.box.max.z)};
        // Starting the interval at 0 keeps only what lies ahead of the ray's start. Each axis then
        // narrows it; the ray meets the box if it is not empty after all three.
        double t0 = 0, t1 = std::numeric_limits<double>::infinity();
        bool meets = true;
        for (int a = 0; a < 3 && meets; ++a) {
            // A ray parallel to a slab cannot be divided by its direction. It passes only if its
            // start lies between the two planes, and then this axis sets no limit on t.
            if (d[a] == 0) {
                meets = o[a] >= lo[a] && o[a] <= hi[a];
                continue;
            }
            // Example: start 0, direction 2 and slab 4 to 6 give t from 2 to 3; a second axis
            // allowing 1 to 2.5 leaves 2 to 2.5, a hit. The swap handles negative directions,
            // where the far plane would come first. An interval of a single point still counts as
            // meeting.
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
    // This static is separate from the one in BM_BruteForceRays, but the fixed seed gives both the
    // same boxes and rays.
    static const GridScene scene;
    const std::uint32_t counts[3] = {32, 32, 32};
    // The grid has its own delete function, passed here as the deleter, so it is also freed on the
    // early return.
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
            // One result array serves all rays, and its size is set back to 0 so that a ray does
            // not inherit the items of the one before.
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
        // Going through a set removes order and repeats, so only which items were found is
        // compared. The items_per_ray counter, in contrast, adds up the entries as the grid
        // returned them.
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
    // Only the first 1000 rays, since each one tests all 10000 boxes. per_ray_us is divided by
    // this count and can be set beside the grid's row; items_per_ray is a mean over these rays
    // alone and may differ slightly from the mean over 100000.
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

// The section model: 32 x 32 bicubic faces, 1.25 apart, each bulging by its
// own inner poles over a boundary in z = 0 and in a connex of its own; the
// same Geom_BSplineSurfaces as a compound of OpenCASCADE faces. The planes
// z = 0.01, 0.03, ..., 0.19 cut contours off the bulges.
constexpr int kSectionGrid = 32;
constexpr int kSectionHeights = 10;

// Runs from 0.01 for k = 0 to 0.19 for k = 9. It stays off z = 0, where the faces' boundaries lie
// and a cut would run along the edges rather than across the bulges.
double SectionHeight(int k) { return 0.01 + 0.02 * k; }

// One model in three forms: the data, the kit's brep converted from it and the OpenCASCADE
// compound. kitBrep is null when the conversion failed, and users have to check for that.
struct SectionModel {
    RkgCountedPtr<RkBrepData> data;
    IwBrep* kitBrep = nullptr;
    TopoDS_Compound shape;
};

// Built on first use and shared by both section benchmarks, so the cost falls outside their timed
// loops, which start after this call.
const SectionModel& GetSectionModel() {
    static const SectionModel model = [] {
        KitContext();
        SectionModel made;
        made.data = new RkBrepData;
        BRep_Builder builder;
        builder.MakeCompound(made.shape);
        for (int i = 0; i < kSectionGrid; ++i) {
            for (int j = 0; j < kSectionGrid; ++j) {
                // Patches are 1 wide and 1.25 apart, so a gap of 0.25 separates neighbours and no
                // two faces touch.
                const double x = 1.25 * i, y = 1.25 * j;
                RkgArray<Point3> net;
                TColgp_Array2OfPnt poles(1, 4, 1, 4);
                for (int a = 0; a < 4; ++a) {
                    for (int b = 0; b < 4; ++b) {
                        const bool inner = a > 0 && a < 3 && b > 0 && b < 3;
                        // Only the four inner poles are lifted, by 0 to 0.5 in steps of 0.05. For
                        // i = 1, j = 2, a = b = 1 the sum is 14, the remainder 3 and z = 0.15. The
                        // inner poles' weights add up to at most 0.75 * 0.75, so a bulge stays
                        // below 0.29, and a low one is not reached by the higher planes.
                        const double z = inner ? 0.05 * ((i * 7 + j * 3 + a * b) % 11) : 0.0;
                        net.Append(Point3(x + a / 3.0, y + b / 3.0, z));
                        poles(a + 1, b + 1) = gp_Pnt(x + a / 3.0, y + b / 3.0, z);
                    }
                }
                RkgArray<double> knots;
                knots.Append(0);
                knots.Append(1);
                RkgArray<std::uint32_t> multiplicities;
                // Multiplicity 4, degree + 1, at both knots makes the patch a single span that
                // ends on its corner poles.
                multiplicities.Append(4);
                multiplicities.Append(4);
                SurfacePtr patch;
                MakeBSplineSurface(net, nullptr, knots, knots, multiplicities, multiplicities, 3, 3, 0, 0, patch);
                const Point3 corners[4] = {Point3(x, y, 0), Point3(x + 1, y, 0), Point3(x + 1, y + 1, 0),
                                           Point3(x, y + 1, 0)};
                // The poles are evenly spaced in x and y, so the patch maps (u, v) to (x + u, y +
                // v), with z = 0 on the border. Each straight UV segment therefore lies exactly
                // under the straight 3D edge of the same k.
                const Point3 uv[4] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
                LoopPtr loop(new RkLoop(1));
                for (int k = 0; k < 4; ++k) {
                    const EdgePtr edge(new RkEdge(Segment(corners[k], corners[(k + 1) % 4], 3).GetPointer(), Interval()));
                    loop->AddCoEdge(
                        CoEdgePtr(new RkCoEdge(1, nullptr, Segment(uv[k], uv[(k + 1) % 4], 2).GetPointer(), 1, edge)));
                }
                const FacePtr face(new RkFace(patch.GetPointer()));
                face->AddLoop(loop);
                // The index refers to the loop added just before. The conversion reads the model
                // later, so the outer loop is set here while the face is built.
                face->SetOuterLoopIndex(0);
                made.data->AddConnex(Connex({Shell({face}, 0)}));
                TColStd_Array1OfReal occtKnots(1, 2);
                occtKnots(1) = 0;
                occtKnots(2) = 1;
                TColStd_Array1OfInteger occtMultiplicities(1, 2);
                occtMultiplicities(1) = 4;
                occtMultiplicities(2) = 4;
                const Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(
                    poles, occtKnots, occtKnots, occtMultiplicities, occtMultiplicities, 3, 3);
                builder.Add(made.shape, BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
            }
        }
        made.data->SetTopoContext(ContextPtr(new RkTopoContext));
        if (ConvertBrepDataToIwBrep(made.data.GetPointer(), false, &made.kitBrep, false, nullptr) != 0)
            made.kitBrep = nullptr;
        // The topology context is attached after all faces are in and before the conversion.
        // Returning the model from the lambda passes on the raw kitBrep pointer; the struct has no
        // destructor that would free it.
        return made;
    }();
    return model;
}

// Our curves at the height, sampled 5 times each.
std::vector<gp_Pnt> SampleSection(const RkgArray<RkgCountedPtr<RkgCurve>>& curves) {
    std::vector<gp_Pnt> points;
    const double tolerance = 5e-9;
    for (std::uint32_t c = 0; c < curves.size; ++c) {
        const RkgCurve& curve = *curves.data[c];
        const Interval range = curve.GetInterval();
        // Samples at 0, 1/4, 1/2, 3/4 and 1 of the interval. A sample that fails to evaluate is
        // left out, so the result can be shorter than 5 per curve.
        for (int s = 0; s < 5; ++s) {
            Point3 p;
            if (curve.Evaluate(range.min + (range.max - range.min) * s / 4, 0, &tolerance, 1, &p) == 0)
                points.emplace_back(p.x, p.y, p.z);
        }
    }
    return points;
}

void BM_SectionIwBrepByPlane(benchmark::State& state) {
    const SectionModel& model = GetSectionModel();
    if (model.kitBrep == nullptr) {
        state.SkipWithError("the section model did not convert");
        return;
    }
    std::size_t curves = 0;
    int failures = 0;
    for (auto _ : state) {
        curves = 0;
        for (int k = 0; k < kSectionHeights; ++k) {
            // The identifier map and the output start empty for each height, so no section depends
            // on the one before and out.size counts this height alone.
            RkMapPtrToPtr identifiers;
            RkgArray<RkgCountedPtr<RkgCurve>> out;
            if (SectionIwBrepByPlane(model.kitBrep, Point3(0, 0, SectionHeight(k)), Point3(0, 0, 1), 1.0, kTolerance,
                                     identifiers, out) != 0)
                ++failures;
            curves += out.size;
        }
    }
    state.counters["faces"] = static_cast<double>(model.kitBrep->GetFaces().GetSize());
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["failures"] = failures;
}
BENCHMARK(BM_SectionIwBrepByPlane)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OcctSection(benchmark::State& state) {
    const SectionModel& model = GetSectionModel();
    std::size_t edges = 0;
    for (auto _ : state) {
        edges = 0;
        for (int k = 0; k < kSectionHeights; ++k) {
            // Passing false postpones the computation: approximation has to be switched on before
            // Build, or it would have no effect on the result.
            BRepAlgoAPI_Section section(model.shape, gp_Pln(gp_Pnt(0, 0, SectionHeight(k)), gp_Dir(0, 0, 1)),
                                        Standard_False);
            section.Approximation(Standard_True);
            section.Build();
            for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) ++edges;
        }
    }
    // The largest distance of our curves' samples from OpenCASCADE's section
    // at the middle height (outside the timing).
    double largest = 0.0;
    if (model.kitBrep != nullptr) {
        // Index 10 / 2 = 5, so the plane is z = 0.11. Both sections are made again here, because
        // the timed loops keep only their counts.
        const double z = SectionHeight(kSectionHeights / 2);
        RkMapPtrToPtr identifiers;
        RkgArray<RkgCountedPtr<RkgCurve>> out;
        SectionIwBrepByPlane(model.kitBrep, Point3(0, 0, z), Point3(0, 0, 1), 1.0, kTolerance, identifiers, out);
        BRepAlgoAPI_Section section(model.shape, gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), Standard_False);
        section.Approximation(Standard_True);
        section.Build();
        for (const gp_Pnt& p : SampleSection(out)) {
            // The distance is taken from each of our samples to the nearest point of the whole
            // OpenCASCADE section, so it does not depend on how either side splits its curves.
            BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(p).Vertex(), section.Shape());
            if (distance.IsDone()) largest = std::max(largest, distance.Value());
        }
    }
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["max_distance"] = largest;
}
BENCHMARK(BM_OcctSection)->Unit(benchmark::kMillisecond)->Iterations(1);

// IntersectIwFaces: 10 troughs z = (x - 1)^2 + 0.02 i (degree 2 x 1) against
// 10 sheets at z = 0.2 + 0.02 j arched along y by up to 0.1 (degree 1 x 2)
// over [0, 2]^2, each pair meeting in two curves across the trough. OpenCASCADE's IntTools_FaceFace runs on
// faces over the same B-splines. "curves" counts each side's pieces,
// "max_distance" is the largest distance from samples of our pieces to the
// nearest OpenCASCADE curve, "max_surface_gap" from the same samples to the
// two surfaces.
constexpr int kFaceRows = 10;

// Carries one surface for both sides. Pole (a, b) is stored at a * poleCountV + b, the order
// OcctFace reads and in which Trough and Sheet fill the list.
struct FaceData {
    std::uint32_t degreeU, degreeV;
    int poleCountU, poleCountV;
    std::vector<IwVector3d> poles;  // u outer
};

FaceData Trough(int i) {
    FaceData d{2, 1, 3, 2, {}};
    // Heights 1, -1, 1 across x make the quadratic (x - 1)^2, since with t = x / 2 it is (1 -
    // 2t)^2. The bottom therefore lies at 0.02 i, although the middle pole is at -1.
    for (const double x : {0.0, 1.0, 2.0})
        for (const double y : {0.0, 2.0}) d.poles.push_back({x, y, (x == 1.0 ? -1.0 : 1.0) + 0.02 * i});
    return d;
}

FaceData Sheet(int j) {
    FaceData d{1, 2, 2, 3, {}};
    // A quadratic span reaches half the lift of its middle pole, so 0.2 arches the sheet by 0.1.
    // Its heights lie between 0.2 and 0.48 over all j, above every trough's bottom of at most 0.18
    // and below its rim of at least 1, so each pair crosses on both flanks.
    for (const double x : {0.0, 2.0})
        for (const double y : {0.0, 1.0, 2.0}) d.poles.push_back({x, y, 0.2 + 0.02 * j + (y == 1.0 ? 0.2 : 0.0)});
    return d;
}

IwBrep* KitFace(const FaceData& f) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = f.degreeU;
    d.degreeV = f.degreeV;
    d.knotsU = {0.0, 2.0};
    d.knotsV = {0.0, 2.0};
    // Two knots with multiplicity degree + 1 need degree + 1 poles per direction, which the pole
    // counts of Trough and Sheet satisfy: 3 by 2 and 2 by 3.
    d.multiplicitiesU = {f.degreeU + 1, f.degreeU + 1};
    d.multiplicitiesV = {f.degreeV + 1, f.degreeV + 1};
    for (const IwVector3d& p : f.poles) d.poles.Add(p);
    IwBSplineSurface* surface = nullptr;
    // Returns null when the surface cannot be made; Usable looks for that before any face is used.
    // The kit context has to be installed already, because it is fetched here.
    if (IwBSplineSurface::CreateFromKnots(IwRkGetKitContext(), d, surface) != 1000) return nullptr;
    return iwtopo::BuildFace(IwRkGetKitContext(), surface, {{0, 2}, {0, 2}}, {iwtopo::Rectangle(0, 0, 2, 2)}, 1e-6);
}

TopoDS_Face OcctFace(const FaceData& f) {
    TColgp_Array2OfPnt poles(1, f.poleCountU, 1, f.poleCountV);
    for (int a = 0; a < f.poleCountU; ++a)
        for (int b = 0; b < f.poleCountV; ++b) {
            const IwVector3d& p = f.poles[static_cast<std::size_t>(a * f.poleCountV + b)];
            poles.SetValue(a + 1, b + 1, gp_Pnt(p.x, p.y, p.z));
        }
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, 0.0);
    knots.SetValue(2, 2.0);
    TColStd_Array1OfInteger multU(1, 2), multV(1, 2);
    multU.Init(static_cast<int>(f.degreeU) + 1);
    multV.Init(static_cast<int>(f.degreeV) + 1);
    Handle(Geom_BSplineSurface) surface =
        new Geom_BSplineSurface(poles, knots, knots, multU, multV, static_cast<int>(f.degreeU),
                                static_cast<int>(f.degreeV));
    return BRepBuilderAPI_MakeFace(surface, kTolerance).Face();
}

// Builds 10 troughs and 10 sheets once for each side. The context comes first, since KitFace
// depends on it. The destructor passes over faces that were not built.
struct FacePairs {
    std::vector<IwBrep*> troughs, sheets;
    std::vector<TopoDS_Face> occtTroughs, occtSheets;
    FacePairs() {
        KitContext();
        for (int i = 0; i < kFaceRows; ++i) {
            troughs.push_back(KitFace(Trough(i)));
            sheets.push_back(KitFace(Sheet(i)));
            occtTroughs.push_back(OcctFace(Trough(i)));
            occtSheets.push_back(OcctFace(Sheet(i)));
        }
    }
    ~FacePairs() {
        for (IwBrep* b : troughs)
            if (b != nullptr) b->Destroy(1);
        for (IwBrep* b : sheets)
            if (b != nullptr) b->Destroy(1);
    }
    bool Usable() const {
        for (int i = 0; i < kFaceRows; ++i)
            if (troughs[i] == nullptr || sheets[i] == nullptr) return false;
        return true;
    }
};

FacePairs& Pairs() {
    static FacePairs pairs;
    return pairs;
}

std::vector<Handle(Geom_Curve)> OcctFaceFace(const TopoDS_Face& a, const TopoDS_Face& b) {
    IntTools_FaceFace ff;
    ff.SetParameters(true, true, true, kTolerance);
    ff.Perform(a, b);
    std::vector<Handle(Geom_Curve)> curves;
    // A failed run gives an empty list, the same as two faces that do not meet. Entries without a
    // 3D curve are dropped, so the caller's count covers usable curves only.
    if (!ff.IsDone()) return curves;
    const IntTools_SequenceOfCurves& lines = ff.Lines();
    for (int k = 1; k <= lines.Length(); ++k)
        if (!lines(k).Curve().IsNull()) curves.push_back(lines(k).Curve());
    return curves;
}

void BM_IntersectIwFaces(benchmark::State& state) {
    FacePairs& pairs = Pairs();
    if (!pairs.Usable()) {
        state.SkipWithError("kit faces could not be built");
        return;
    }
    std::int64_t pieces = 0, failures = 0;
    for (auto _ : state) {
        // Both counts start again on each pass and so describe one run over the 100 pairs. Every
        // pair crosses twice, so a side that does not split its curves reports 200.
        pieces = failures = 0;
        for (int i = 0; i < kFaceRows; ++i)
            for (int j = 0; j < kFaceRows; ++j) {
                RkgArray<RkgCountedPtr<RkgCurve>> curves;
                std::int32_t status = 0;
                if (IntersectIwFaces(pairs.troughs[i]->GetFaces()[0], pairs.sheets[j]->GetFaces()[0], 0, 0, 0, 0,
                                     kTolerance, 1.0, curves, nullptr, &status) != 0)
                    ++failures;
                pieces += curves.size;
            }
    }
    // The distance checks, once, outside the timing.
    double worst = 0.0, surfaceGap = 0.0;
    for (int i = 0; i < kFaceRows; ++i)
        for (int j = 0; j < kFaceRows; ++j) {
            RkgArray<RkgCountedPtr<RkgCurve>> curves;
            std::int32_t status = 0;
            (void)IntersectIwFaces(pairs.troughs[i]->GetFaces()[0], pairs.sheets[j]->GetFaces()[0], 0, 0, 0, 0,
                                   kTolerance, 1.0, curves, nullptr, &status);
            const std::vector<Handle(Geom_Curve)> theirs = OcctFaceFace(pairs.occtTroughs[i], pairs.occtSheets[j]);
            for (std::uint32_t c = 0; c < curves.size; ++c) {
                const Interval range = curves[static_cast<std::int32_t>(c)]->GetInterval();
                // Nine samples at steps of 1/8, both ends included. A sample that does not
                // evaluate is skipped.
                for (int k = 0; k <= 8; ++k) {
                    Point3 p{};
                    if (curves[static_cast<std::int32_t>(c)]->EvaluatePoint(
                            range.min + (range.max - range.min) * k / 8, nullptr, 0, p) != 0)
                        continue;
                    // Stays infinite if no OpenCASCADE curve offers a projection for the sample,
                    // and max_distance then becomes infinite as well.
                    double nearest = std::numeric_limits<double>::infinity();
                    for (const Handle(Geom_Curve)& curve : theirs) {
                        GeomAPI_ProjectPointOnCurve projection(gp_Pnt(p.x, p.y, p.z), curve);
                        if (projection.NbPoints() > 0) nearest = std::min(nearest, projection.LowerDistance());
                    }
                    worst = std::max(worst, nearest);
                    // Measures the same sample against both surfaces, which judges our curve
                    // without relying on the curves OpenCASCADE found.
                    for (const TopoDS_Face* face : {&pairs.occtTroughs[i], &pairs.occtSheets[j]}) {
                        GeomAPI_ProjectPointOnSurf onSurface(gp_Pnt(p.x, p.y, p.z), BRep_Tool::Surface(*face));
                        if (onSurface.NbPoints() > 0) surfaceGap = std::max(surfaceGap, onSurface.LowerDistance());
                    }
                }
            }
        }
    const int calls = kFaceRows * kFaceRows;
    // 100 calls scaled by 1e-6 give 0.0001, so a pass of 10 ms shows as 100 microseconds per pair.
    state.counters["per_call_us"] =
        benchmark::Counter(calls * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["curves"] = static_cast<double>(pieces);
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["max_distance"] = worst;
    state.counters["max_surface_gap"] = surfaceGap;
}
BENCHMARK(BM_IntersectIwFaces)->Unit(benchmark::kMillisecond);

void BM_OcctFaceFace(benchmark::State& state) {
    FacePairs& pairs = Pairs();
    std::int64_t curves = 0;
    for (auto _ : state) {
        curves = 0;
        for (int i = 0; i < kFaceRows; ++i)
            for (int j = 0; j < kFaceRows; ++j)
                curves += static_cast<std::int64_t>(OcctFaceFace(pairs.occtTroughs[i], pairs.occtSheets[j]).size());
    }
    const int calls = kFaceRows * kFaceRows;
    state.counters["per_call_us"] =
        benchmark::Counter(calls * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_OcctFaceFace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
