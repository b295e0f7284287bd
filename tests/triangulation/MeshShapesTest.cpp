// The shapes the throughput runs use, at sizes the sanitizer build affords,
// each checked against what a constrained Delaunay mesh of it must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "FaceBuilder.h"
#include "MeshChecks.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/RemoveOutsideTriangles.h"
#include "triangulation/face/TriangulateFace.h"

using meshtest::Input;
using meshtest::UV;

namespace {

using Polygon = std::vector<UV>;

// A point set with its closed loops (as vertex positions in order); the
// first loop is the outer one, the others are holes, all running with the
// region on their left.
struct Shape {
    // The mesh tests feed these in order, so a position here is also the position in the vertex
    // list Triangulate answers.
    std::vector<UV> points;
    // The closing edge from the last entry back to the first is implied, so no entry is repeated.
    // Left empty, the shape is a bare point set and Triangulate stops after construction.
    std::vector<std::vector<std::size_t>> loops;
};

// Coordinates as the engine stores them (the input record holds floats).
UV AsStored(double u, double v) { return {static_cast<float>(u), static_cast<float>(v)}; }

Shape Uniform(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Shape s;
    for (int i = 0; i < n; ++i) {
        s.points.push_back(AsStored(unit(rng), unit(rng)));
    }
    return s;
}

// Loop 0 takes positions 0 to boundary - 1 and runs counterclockwise because the angle grows. The
// interior radius of 0.98 has to stay below the polygon's inner radius cos(pi / boundary), which
// holds from 16 sides on (0.9808); at 1000 sides it is 0.999995.
Shape CircleWithInterior(int boundary, int interior) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Shape s;
    s.loops.emplace_back();
    for (int i = 0; i < boundary; ++i) {
        const double a = 2 * M_PI * i / boundary;
        s.loops[0].push_back(s.points.size());
        s.points.push_back(AsStored(std::cos(a), std::sin(a)));
    }
    // Rejection sampling: the loop counts accepted points, not draws, so exactly `interior` points
    // are added whatever falls in the corners of the square.
    while (static_cast<int>(s.points.size()) < boundary + interior) {
        const double u = 0.98 * unit(rng);
        const double v = 0.98 * unit(rng);
        if (u * u + v * v < 0.98 * 0.98) {
            s.points.push_back(AsStored(u, v));
        }
    }
    return s;
}

// A side x side grid at spacing 1 whose outer square is the loop, with a
// square hole along grid lines from (lo, lo) to (hi, hi) running clockwise.
Shape GridWithHole(int side, int lo, int hi) {
    Shape s;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            s.points.push_back({static_cast<double>(i), static_cast<double>(j)});
        }
    }
    // Must match the push order above, where i is u and the outer loop, j is v and the inner one.
    const auto at = [side](int i, int j) { return static_cast<std::size_t>(i * side + j); };
    // Walks the bottom, right, top and left sides, each leaving out its far corner, so a corner
    // appears once. For a = 0, b = 2 the loop is (0,0) (1,0) (2,0) (2,1) (2,2) (1,2) (0,2) (0,1),
    // which is 4 * (b - a) = 8 entries, counterclockwise until reversed.
    const auto square = [&](int a, int b, bool clockwise) {
        std::vector<std::size_t> loop;
        for (int k = a; k < b; ++k) loop.push_back(at(k, a));
        for (int k = a; k < b; ++k) loop.push_back(at(b, k));
        for (int k = b; k > a; --k) loop.push_back(at(k, b));
        for (int k = b; k > a; --k) loop.push_back(at(a, k));
        if (clockwise) {
            std::reverse(loop.begin(), loop.end());
        }
        return loop;
    };
    s.loops.push_back(square(0, side - 1, false));
    // Grid points strictly inside the hole stay in the point set, so the mesh has vertices there
    // that the kept triangles must not use.
    s.loops.push_back(square(lo, hi, true));
    return s;
}

// Shoelace sum, positive for a counterclockwise polygon and negative for a clockwise one.
// RegionArea depends on that sign.
double SignedArea(const Polygon& p) {
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const UV& a = p[i];
        const UV& b = p[(i + 1) % p.size()];
        twice += a.u * b.v - a.v * b.u;
    }
    return twice / 2;
}

// Exact crossing parity with the half-open rule: an edge counts when one
// end is above the point's line and the other at or below it, and it
// passes strictly right of the point.
bool InsidePolygon(const UV& g, const Polygon& p) {
    bool inside = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const UV& a = p[i];
        const UV& b = p[(i + 1) % p.size()];
        // Horizontal edges drop out here too, since both ends fall on the same side. A vertex
        // level with the point counts as below, so a line through it does not count a passing
        // boundary twice.
        if ((a.v > g.v) == (b.v > g.v)) {
            continue;
        }
        const int side = meshtest::ExactOrient(a, b, g);
        // A positive orientation puts the point left of a to b. For an upward edge that means the
        // edge lies to the right of the point; for a downward edge the sign turns round. A point
        // exactly on the edge gives 0 and does not toggle.
        if (b.v > a.v ? side > 0 : side < 0) {
            inside = !inside;
        }
    }
    return inside;
}

// Inside the outer polygon and outside every hole.
bool InRegion(const UV& g, const std::vector<Polygon>& region) {
    bool in = InsidePolygon(g, region[0]);
    for (std::size_t h = 1; h < region.size(); ++h) {
        in = in && !InsidePolygon(g, region[h]);
    }
    return in;
}

// Holes run clockwise and so subtract themselves. The 100 grid with its hole from 30 to 60 gives
// 99 * 99 - 30 * 30 = 8901.
double RegionArea(const std::vector<Polygon>& region) {
    double area = 0;
    for (const Polygon& p : region) {
        area += SignedArea(p);
    }
    return area;
}

struct MeshStats {
    int triangles = 0;
    int vertices = 0;
    // Edges used by a single kept triangle, which are the boundary of the kept region, holes
    // included.
    int onceEdges = 0;
    int badEdges = 0;
    double area = 0;
    int outsideCentroids = 0;
    // Each pair is ordered by std::minmax, the same key Chain builds, so the two can be compared
    // directly.
    std::set<std::pair<const MeshVertex*, const MeshVertex*>> edges;
};

// Counts and checks of the unmarked triangles: every edge used once or
// twice, centroids against the region's polygons.
MeshStats KeptTriangles(const std::vector<Polygon>& region) {
    MeshStats s;
    std::map<std::pair<const MeshVertex*, const MeshVertex*>, int> uses;
    std::set<const MeshVertex*> used;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        // Skipping before anything is counted keeps the totals, the area and the edge uses on the
        // same set of triangles.
        if (IsInfected(t)) {
            continue;
        }
        ++s.triangles;
        UV c[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = meshtest::CornerUV(t->corner[i]);
            const MeshVertex* a = CornerVertex(t->corner[i]);
            const MeshVertex* b = CornerVertex(t->corner[(i + 1) % 3]);
            used.insert(a);
            // Two neighbours run along their shared edge in opposite directions; ordering the ends
            // gives both the same key.
            uses[std::minmax(a, b)] += 1;
        }
        // Signed, so a clockwise triangle would lower the sum instead of hiding in it.
        s.area += ((c[1].u - c[0].u) * (c[2].v - c[0].v) - (c[1].v - c[0].v) * (c[2].u - c[0].u)) / 2;
        const UV g{(c[0].u + c[1].u + c[2].u) / 3, (c[0].v + c[1].v + c[2].v) / 3};
        // InRegion reads region[0], so an empty region has to skip the test; outsideCentroids then
        // stays 0.
        if (!region.empty()) {
            s.outsideCentroids += InRegion(g, region) ? 0 : 1;
        }
    }
    // Only vertices of kept triangles count, which the Euler formulas need: points inside a hole
    // are left out.
    s.vertices = static_cast<int>(used.size());
    for (const auto& [edge, count] : uses) {
        s.onceEdges += count == 1;
        s.badEdges += count > 2;
        s.edges.insert(edge);
    }
    return s;
}

// Subsegments by end vertex, for following a segment's chain.
std::multimap<const MeshVertex*, const MeshSubsegment*> SubsegmentsByEnd() {
    std::multimap<const MeshVertex*, const MeshSubsegment*> out;
    for (const MeshSubsegment* s : meshtest::AllSubsegments()) {
        // Entered under both ends so that a chain can be followed in either direction; the map
        // therefore holds two entries per subsegment.
        out.emplace(s->endpoint[0], s);
        out.emplace(s->endpoint[1], s);
    }
    return out;
}

// Follows the subsegments from a to b whose inner vertices lie within 1e-9
// of the segment's length from it; answers the chain's edges, empty when
// no such chain exists.
std::vector<std::pair<const MeshVertex*, const MeshVertex*>> Chain(
    const MeshVertex* a, const MeshVertex* b, const std::multimap<const MeshVertex*, const MeshSubsegment*>& ends) {
    const double du = b->u - a->u;
    const double dv = b->v - a->v;
    // Dividing by the squared length turns the products below into fractions of the segment: along
    // runs from 0 at a to 1 at b, and off is the distance from the line relative to the length.
    // From (0,0) to (2,0), the vertex (1,0) gives along = 2 / 4 = 0.5 and off = 0.
    const double length2 = du * du + dv * dv;
    std::vector<std::pair<const MeshVertex*, const MeshVertex*>> chain;
    double reached = 0;
    for (const MeshVertex* at = a; at != b;) {
        const MeshVertex* next = nullptr;
        const auto [first, last] = ends.equal_range(at);
        for (auto it = first; it != last && next == nullptr; ++it) {
            const MeshVertex* other = it->second->endpoint[0] == at ? it->second->endpoint[1] : it->second->endpoint[0];
            const double along = ((other->u - a->u) * du + (other->v - a->v) * dv) / length2;
            const double off = std::fabs((other->u - a->u) * dv - (other->v - a->v) * du) / length2;
            // Demanding strict progress past `reached` rules out the piece just walked, which also
            // appears under this vertex. The slack above 1 leaves room for rounding near b.
            if (along > reached && along <= 1 + 1e-12 && off <= 1e-9) {
                next = other;
                reached = along;
            }
        }
        if (next == nullptr || chain.size() > ends.size()) {
            return {};
        }
        // std::minmax answers references to at and next; push_back copies the pointers before at
        // moves on.
        chain.push_back(std::minmax(at, next));
        at = next;
    }
    return chain;
}

class MeshShapes : public meshtest::EngineFixture {
protected:
    // The engine state is global, so these fields are set for each test rather than left as an
    // earlier one had them. The base class comes first because it starts the engine.
    void SetUp() override {
        EngineFixture::SetUp();
        delaunayEngine.recentTriangle = nullptr;
        delaunayEngine.snapToChord = 0;
        delaunayEngine.periodicInsertion = 0;
    }

    // Vertices, construction, loop segments and outside removal; answers
    // the vertex of every point.
    std::vector<MeshVertex*> Triangulate(const Shape& shape) {
        std::vector<MeshVertex*> vertex;
        for (std::size_t i = 0; i < shape.points.size(); ++i) {
            const UV& p = shape.points[i];
            // The pool point is made first because its index goes into the vertex record. The 3D
            // position repeats the parameters with z = 0, so both spaces agree.
            const std::uint32_t index = pool.AddPoint(static_cast<float>(p.u), static_cast<float>(p.v), 0.0f);
            vertex.push_back(GetVertexByNumber(AddVertexUV(Input(p.u, p.v, index, p.u, p.v, 0))));
        }
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(BuildDelaunay(), 0);
        if (shape.loops.empty()) {
            return vertex;
        }
        delaunayEngine.meshBuilt = 1;
        for (const auto& loop : shape.loops) {
            for (std::size_t k = 0; k < loop.size(); ++k) {
                // The modulo joins the last vertex of a loop to its first; without it the loop
                // would stay open.
                InsertSegment(static_cast<std::uint32_t>(vertex[loop[k]]->number),
                              static_cast<std::uint32_t>(vertex[loop[(k + 1) % loop.size()]]->number), &pool,
                              nullptr);
            }
        }
        // Called once all loops have their segments, so outer boundary and holes are complete when
        // the outside is determined.
        RemoveOutsideTriangles(true, 1e-6, 1e-6);
        return vertex;
    }

    void ExpectUnconstrainedMesh(const Shape& shape) {
        Triangulate(shape);
        meshtest::ExpectValidMesh();
        EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
        const MeshStats s = KeptTriangles({});
        // Euler's formula for a triangulated point set. A square with a point at its centre has 5
        // vertices and 4 hull edges, giving 2 * 5 - 4 - 2 = 4 triangles.
        EXPECT_EQ(s.triangles, 2 * s.vertices - delaunayEngine.hullSize - 2);
        EXPECT_EQ(s.onceEdges, delaunayEngine.hullSize);
        EXPECT_EQ(s.badEdges, 0);
    }

    // Constrained edges may lawfully fail the in-circle test, so that count is not part of these
    // checks.
    void ExpectConstrainedMesh(const Shape& shape) {
        const std::vector<MeshVertex*> vertex = Triangulate(shape);
        meshtest::ExpectValidMesh();
        meshtest::ExpectValidSubsegments();
        std::vector<Polygon> region;
        for (const auto& loop : shape.loops) {
            region.emplace_back();
            for (const std::size_t k : loop) {
                region.back().push_back(shape.points[k]);
            }
        }
        const MeshStats s = KeptTriangles(region);
        const double area = RegionArea(region);
        // Together with the centroid check this catches gaps and overlaps. The tolerance scales
        // with the area, which must be positive, so the outer loop has to run counterclockwise.
        EXPECT_NEAR(s.area, area, 1e-9 * area);
        EXPECT_EQ(s.outsideCentroids, 0);
        const int holes = static_cast<int>(region.size()) - 1;
        // Each hole adds 2 to the Euler count. For the 100 grid, 10000 - 841 = 9159 vertices and
        // 396 + 120 = 516 boundary edges give 18318 - 516 - 2 + 2 = 17802, two triangles for each
        // of the 8901 kept cells.
        EXPECT_EQ(s.triangles, 2 * s.vertices - s.onceEdges - 2 + 2 * holes);
        EXPECT_EQ(s.badEdges, 0);
        const auto ends = SubsegmentsByEnd();
        int broken = 0;
        int notOutput = 0;
        for (const auto& loop : shape.loops) {
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const auto chain = Chain(vertex[loop[k]], vertex[loop[(k + 1) % loop.size()]], ends);
                broken += chain.empty();
                for (const auto& edge : chain) {
                    // A subsegment may exist without bordering a kept triangle, so the chain's
                    // edges are also looked up among the kept ones.
                    notOutput += s.edges.count(edge) == 0;
                }
            }
        }
        EXPECT_EQ(broken, 0);
        EXPECT_EQ(notOutput, 0);
    }

    RkPoolOfPoints pool;
};

}  // namespace

TEST_F(MeshShapes, UniformPointsAreDelaunayWithTheEulerCount) { ExpectUnconstrainedMesh(Uniform(20000, 1)); }

TEST_F(MeshShapes, CircleOfSegmentsKeepsItsInteriorOnly) { ExpectConstrainedMesh(CircleWithInterior(1000, 20000)); }

TEST_F(MeshShapes, GridWithASquareHoleKeepsTheRing) { ExpectConstrainedMesh(GridWithHole(100, 30, 60)); }

TEST_F(MeshShapes, ManySmallFacesAreEachDelaunay) {
    std::mt19937 rng(3);
    for (int face = 0; face < 500; ++face) {
        SCOPED_TRACE(face);
        // SetUp has already started the engine, so each round stops it before starting afresh, and
        // the last round leaves it running for TearDown. recentTriangle is cleared again so it
        // cannot point to a triangle of the previous face.
        StopDelaunayEngine();
        StartDelaunayEngine(false);
        delaunayEngine.recentTriangle = nullptr;
        // Between 20 and 200 points, with the face number as the seed, so the traced number is
        // enough to rebuild a failing set.
        ExpectUnconstrainedMesh(Uniform(20 + static_cast<int>(rng() % 181), static_cast<unsigned>(face)));
        // Fatal assertions in the helpers only leave the helper, so the loop has to stop itself
        // after a failure.
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(MeshShapes, DuplicatesAndNearDuplicatesKeepTheFirstPoint) {
    // Each point again exactly and 0.5e-6 away (within the merge distance),
    // under later point indices.
    const Shape base = Uniform(2000, 4);
    std::vector<std::int32_t> numbers;
    for (std::size_t i = 0; i < base.points.size(); ++i) {
        numbers.push_back(AddVertexUV(Input(base.points[i].u, base.points[i].v, static_cast<std::uint32_t>(i))));
    }
    struct Repeat {
        double du;
        std::uint32_t indexOffset;
    };
    // The offsets give the copies indices 2000 to 3999 and 4000 to 5999, clear of the originals. A
    // shift of 5e-7 survives the conversion to float: just below 1 the spacing is about 6e-8, so
    // it is some 8 steps.
    for (const Repeat r : {Repeat{0.0, 2000}, Repeat{5e-7, 4000}}) {
        for (std::size_t i = 0; i < base.points.size(); ++i) {
            const std::int32_t again = AddVertexUV(
                Input(base.points[i].u + r.du, base.points[i].v, static_cast<std::uint32_t>(i) + r.indexOffset));
            ASSERT_EQ(again, numbers[i]) << i;
        }
    }
    ASSERT_EQ(BuildDelaunay(), 0);
    const std::vector<MeshVertex*> live = meshtest::LiveVertices();
    // Equality also shows that no two of the base points merged with each other.
    ASSERT_EQ(live.size(), base.points.size());
    for (const MeshVertex* v : live) {
        // Indices below 2000 belong to the first round, so a merge that took over a later copy's
        // index would show here.
        EXPECT_LT(v->pointIndex, 2000);
    }
    meshtest::ExpectValidMesh();
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
}

namespace {

// The same shapes through the face driver on a plane: the written records
// are counterclockwise in the parameters the driver hands back, lie in the
// region and cover its area.
void ExpectFaceOutput(const Shape& shape) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    facetest::LoopFace f;
    std::vector<std::uint32_t> index;
    for (const UV& p : shape.points) {
        index.push_back(f.Point({p.u, p.v}));
    }
    std::vector<bool> onLoop(shape.points.size(), false);
    std::vector<Polygon> region;
    for (const auto& loop : shape.loops) {
        std::vector<std::uint32_t> ids;
        std::vector<facetest::UVPoint> uv;
        region.emplace_back();
        for (const std::size_t k : loop) {
            ids.push_back(index[k]);
            uv.push_back({shape.points[k].u, shape.points[k].v});
            region.back().push_back(shape.points[k]);
            onLoop[k] = true;
        }
        // A loop stripe is closed by repeating its first point, unlike Polygon, where the closing
        // edge is implied.
        ids.push_back(ids.front());
        uv.push_back(uv.front());
        RkArrayOfStripes stripes;
        stripes.stripes.Append(RkgCountedPtr<RkStripe>(facetest::LoopFace::Stripe(ids, uv)));
        f.face->loopStripes.Append(stripes);
        // loopFlags runs parallel to loopStripes and needs one entry per loop.
        f.face->loopFlags.Append(1);
    }
    std::vector<std::uint32_t> fillIds;
    std::vector<facetest::UVPoint> fillUV;
    for (std::size_t k = 0; k < shape.points.size(); ++k) {
        // The points not on a loop go in as fill, including the grid points inside the hole, so
        // the driver has to keep triangles away from them.
        if (!onLoop[k]) {
            fillIds.push_back(index[k]);
            fillUV.push_back({shape.points[k].u, shape.points[k].v});
        }
    }
    RkArrayOfStripes fill;
    fill.stripes.Append(RkgCountedPtr<RkStripe>(facetest::LoopFace::Stripe(fillIds, fillUV)));
    f.face->fillStripes.Append(fill);
    f.face->hasOrientedLoop = 1;
    // Only the output with normals hands the parameters back.
    RkgArray<Point2> uvOut;
    ASSERT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, &uvOut, nullptr, nullptr), 0);
    // One parameter pair per input point is what makes the lookup by point number below valid.
    ASSERT_EQ(uvOut.size, static_cast<std::uint32_t>(shape.points.size()));
    ASSERT_GT(f.face->triangles.size, 0u);
    double area = 0;
    int clockwise = 0;
    int outside = 0;
    for (std::uint32_t i = 0; i < f.face->triangles.size; ++i) {
        UV c[3];
        for (int k = 0; k < 3; ++k) {
            // A corner holds an offset into the flat coordinate array, three values per point, so
            // offset 6 means entry 2.
            const Point2& p = uvOut.data[f.face->triangles.data[i].corners[k].point / 3];
            c[k] = {p.x, p.y};
        }
        // Zero counts as well, so degenerate triangles are reported along with clockwise ones.
        clockwise += meshtest::ExactOrient(c[0], c[1], c[2]) <= 0;
        area += ((c[1].u - c[0].u) * (c[2].v - c[0].v) - (c[1].v - c[0].v) * (c[2].u - c[0].u)) / 2;
        const UV g{(c[0].u + c[1].u + c[2].u) / 3, (c[0].v + c[1].v + c[2].v) / 3};
        outside += InRegion(g, region) ? 0 : 1;
    }
    EXPECT_EQ(clockwise, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(area, RegionArea(region), 1e-9 * RegionArea(region));
}

}  // namespace

// A plain TEST without EngineFixture: the test does not start the engine itself before calling the
// driver.
TEST(MeshShapesThroughTheDriver, CircleRecordsAreCounterclockwiseInTheRegion) {
    ExpectFaceOutput(CircleWithInterior(1000, 20000));
}

TEST(MeshShapesThroughTheDriver, GridWithHoleRecordsAreCounterclockwiseInTheRing) {
    ExpectFaceOutput(GridWithHole(100, 30, 60));
}
