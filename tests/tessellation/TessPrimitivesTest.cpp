// The primitive-shape generators: counts and layouts of the documented
// cases, and the geometry of every generator checked as properties (points
// on the exact shape, closed and consistently wound meshes facing outwards,
// normals that agree with the surface).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/primitives/RkTessPrimitiveParameters.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

#include "tessellation/StoredLayoutCheck.h"

namespace {

using storedtest::StoredLayoutHolds;
using Calc = RkgCountedPtr<RkStoredSCalcTessData>;

// Double-precision copy of a stored point or normal. The mesh arrays hold floats, so cross
// products and sums done here add hardly any rounding of their own to the errors being measured.
struct V3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const V3& a) { return std::sqrt(Dot(a, a)); }

// The index is the offset of the x value in the flat coordinate array, not a point number: point k
// starts at 3 * k, so offset 30 is the eleventh point. Offsets that are no multiple of three would
// mix two points. Normal() below reads the normals the same way.
V3 Point(const RkStoredSTessData& t, std::uint32_t index) {
    return {t.coordinates[static_cast<std::int32_t>(index)], t.coordinates[static_cast<std::int32_t>(index + 1)],
            t.coordinates[static_cast<std::int32_t>(index + 2)]};
}

V3 Normal(const RkStoredSTessData& t, std::uint32_t index) {
    return {t.normals[static_cast<std::int32_t>(index)], t.normals[static_cast<std::int32_t>(index + 1)],
            t.normals[static_cast<std::int32_t>(index + 2)]};
}

// These three copy a stored array into a vector so that a whole array can be compared in one
// expectation and both sides are printed when it fails. An empty array gives an empty vector.
std::vector<std::uint32_t> Ints(const RkgArray<std::uint32_t>& a) { return {a.data, a.data + a.size}; }
std::vector<std::uint16_t> Shorts(const RkgArray<std::uint16_t>& a) { return {a.data, a.data + a.size}; }
std::vector<float> Floats(const RkgArray<float>& a) { return {a.data, a.data + a.size}; }

// Mark in the size word of a fan or strip that stores one normal for the whole run. The vertex
// count stays in the low bits, so a four-point strip with one normal is expected as 4 | kOne,
// while a run with a normal at each vertex has the bare count.
constexpr std::uint32_t kOne = 0x40000000;

// One triangle of the mesh: point and normal indices per corner, and the
// face record it came from.
struct Tri {
    // Offsets into the coordinate array, in winding order. Two corners at the same place may still
    // have different offsets, so topology checks must merge them first.
    std::array<std::uint32_t, 3> p{};
    // Offsets into the normal array, matching p corner by corner. A run with a shared normal
    // repeats the same offset in all three.
    std::array<std::uint32_t, 3> n{};
    std::uint32_t face = 0;
};

// Every triangle the records describe, with the winding of the layout: fans
// (hub, i, i + 1), strips (i, i + 1, i + 2) with every odd one reversed.
std::vector<Tri> Triangles(const RkStoredSTessData& t) {
    std::vector<Tri> out;
    std::uint32_t count = 0;
    // GetFaceRecords hands back the records and writes their number to count. Going through it
    // lets one loop serve both the meshes that keep a list of faces and the sphere, which keeps a
    // single one.
    const RkAnySolidFaceTessData* records = t.GetFaceRecords(count);
    for (std::uint32_t f = 0; f < count && records != nullptr; ++f) {
        const RkAnySolidFaceTessData& r = records[f];
        palvex::detail::WalkFaceTessLayout(r, [&](const palvex::detail::FaceTessRun& run) {
            const bool textured = palvex::detail::IsFaceTessTexturedKind(run.kind);
            const bool triangles = palvex::detail::IsFaceTessTriangleKind(run.kind);
            // A shared normal is told in two ways: separate triangles have kinds of their own for
            // it, fans and strips carry it as a property of the run. Either way the entity begins
            // with one normal index, and its vertices hold none.
            const bool one = (triangles && palvex::detail::IsFaceTessOneNormalKind(run.kind)) || run.singleNormal;
            // A plain kind has no texture indices even if the record states a count, so the count
            // is taken only for textured kinds.
            const std::uint32_t textures = textured ? r.textureIndexCount : 0;
            for (std::uint32_t e = 0; e < run.entities; ++e) {
                // Start of this entity in the index array: the start of the face, plus the start
                // of the run in the face, plus the entities before it. An untextured box face
                // holds one normal and four points, so face 2 starts at 2 * 5 = 10.
                std::uint64_t at = r.startTriangulated + run.firstEntry + e * run.entriesPerEntity;
                // Reads one index and steps past it, so the order of the calls below is the order
                // of the stored data.
                const auto next = [&]() { return t.triangulatedIndices[static_cast<std::int32_t>(at++)]; };
                std::uint32_t shared = one ? next() : 0;
                std::vector<std::pair<std::uint32_t, std::uint32_t>> v;
                for (std::uint32_t k = 0; k < run.vertices; ++k) {
                    // Normal, texture indices, point is the order within a vertex. The normal has
                    // to be read before the skip and the point after it; calling next() in another
                    // order would swap the two kinds of index.
                    const std::uint32_t normal = one ? shared : next();
                    // Texture indices do not matter to the geometry and are stepped over. In the
                    // textured box face 0, 0, 3, 2, 0, 6, 6, 4, 9 the first 0 is the normal, then
                    // 0, 2, 6, 4 are skipped and 3, 0, 6, 9 are the points.
                    at += textures;
                    v.push_back({next(), normal});
                }
                const auto add = [&](std::size_t a, std::size_t b, std::size_t c) {
                    out.push_back({{v[a].first, v[b].first, v[c].first}, {v[a].second, v[b].second, v[c].second}, f});
                };
                if (triangles) {
                    add(0, 1, 2);
                } else if (palvex::detail::IsFaceTessFanKind(run.kind)) {
                    // A fan of n vertices gives n - 2 triangles around vertex 0: four vertices
                    // give (0, 1, 2) and (0, 2, 3). Writing the bound as k + 1 < size keeps the
                    // unsigned arithmetic from wrapping on a short run, which simply gives no
                    // triangle.
                    for (std::size_t k = 1; k + 1 < v.size(); ++k) {
                        add(0, k, k + 1);
                    }
                } else {
                    for (std::size_t k = 0; k + 2 < v.size(); ++k) {
                        if (k % 2 == 0) {
                            add(k, k + 1, k + 2);
                        } else {
                            // Neighbouring strip triangles alternate in direction when read
                            // straight. Four vertices give (0, 1, 2) and then (3, 2, 1), so the
                            // shared edge is met as 1-2 and as 2-1, which is what the edge check
                            // in Examine relies on.
                            add(k + 2, k + 1, k);
                        }
                    }
                }
            }
            return true;
        });
    }
    return out;
}

// The geometric facts of a mesh: closed with every edge met once each way
// (after merging coincident points, slivers left out), its signed volume,
// the worst disagreement of a stored normal with its triangle, and the
// largest distance of a used point from the exact shape.
struct MeshFacts {
    // Stays false for a mesh without any usable triangle, so an empty result cannot pass as
    // closed.
    bool closed = false;
    // The first edge that broke the check, for the failure message. Its numbers are those of
    // merged points as Examine counts them, not offsets into the coordinate array.
    std::string openEdge;
    // Positive when a closed mesh is wound outwards, negative when it is wound inwards. For an
    // open mesh the value depends on where the mesh lies and says nothing.
    double volume = 0.0;
    // Smallest cosine between a stored normal and the plane normal of its triangle, over all
    // corners: 1 is full agreement, below 0 points to the wrong side, and -2 marks a normal of
    // length zero.
    double worstNormal = 1.0;
    double worstDistance = 0.0;
    // Counts all the triangles read, including the slivers that the other checks skip.
    std::size_t triangles = 0;
    // Wire segments (consecutive points of one piece) that are no edge of
    // the mesh.
    std::size_t strayWireSegments = 0;
};

// With tJunctions, an edge may also be matched by edges of the other
// direction that lie along it and cover it exactly (a side split where the
// face beside it is not).
MeshFacts Examine(const RkStoredSTessData& t, const std::function<double(const V3&)>& distance = {},
                  bool tJunctions = false) {
    MeshFacts facts;
    const std::vector<Tri> tris = Triangles(t);
    facts.triangles = tris.size();
    double scale = 0.0;
    // The largest absolute coordinate sets the scale. Stored floats are rounded relative to their
    // size, so a fixed tolerance would be too strict for a mesh far from zero and too loose for a
    // tiny one.
    for (std::uint32_t i = 0; i + 2 < t.coordinates.size; i += 3) {
        const V3 p = Point(t, i);
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    // For the box of half sizes 1, 2, 3 around zero this is 3e-5. The fallback of 1.0 keeps the
    // tolerance above zero when all points lie at the origin or there are none.
    const double tolerance = 1e-5 * (scale > 0.0 ? scale : 1.0);
    std::map<std::uint32_t, std::uint32_t> id;
    std::vector<V3> reps;
    // Turns a coordinate offset into the number of a merged point: the first known point closer
    // than the tolerance, or a new one. Faces may hold their own copies of rim points, and without
    // merging the seams between them would count as open edges. Results are remembered by offset,
    // since the search runs through all merged points.
    const auto merged = [&](std::uint32_t index) {
        const auto found = id.find(index);
        if (found != id.end()) {
            return found->second;
        }
        const V3 p = Point(t, index);
        std::uint32_t rep = static_cast<std::uint32_t>(reps.size());
        for (std::uint32_t k = 0; k < reps.size(); ++k) {
            if (Length(reps[k] - p) < tolerance) {
                rep = k;
                break;
            }
        }
        if (rep == reps.size()) {
            reps.push_back(p);
        }
        id[index] = rep;
        return rep;
    };
    // Number of uses of each directed edge, with merged points as its ends. Direction matters: in
    // a consistently wound closed mesh two neighbours run along their common edge in opposite
    // directions.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (const Tri& tri : tris) {
        const V3 a = Point(t, tri.p[0]);
        const V3 b = Point(t, tri.p[1]);
        const V3 c = Point(t, tri.p[2]);
        // Measured before slivers are dropped, so the corners of a collapsed triangle must lie on
        // the shape as well. The absolute value is taken, so a point too far inside counts as much
        // as one too far outside.
        if (distance) {
            for (const V3& p : {a, b, c}) {
                facts.worstDistance = std::max(facts.worstDistance, std::fabs(distance(p)));
            }
        }
        // Its direction is the outward side given by the winding, its length twice the area of the
        // triangle.
        const V3 cross = Cross(b - a, c - a);
        const std::uint32_t ia = merged(tri.p[0]);
        const std::uint32_t ib = merged(tri.p[1]);
        const std::uint32_t ic = merged(tri.p[2]);
        // A triangle with two merged corners would add an edge from a point to itself and use its
        // remaining edge in both directions, spoiling the counts of the true neighbours. One
        // without area has no direction to compare normals with, and the division below would
        // fail.
        if (ia == ib || ib == ic || ia == ic || Length(cross) < tolerance * tolerance) {
            continue;
        }
        // Signed volume of the tetrahedron between the coordinate origin and the triangle. Over a
        // closed mesh the parts outside the shape cancel, so the sum is the enclosed volume
        // wherever the shape lies.
        facts.volume += Dot(a, Cross(b, c)) / 6.0;
        const V3 unit{cross.x / Length(cross), cross.y / Length(cross), cross.z / Length(cross)};
        for (const std::uint32_t n : tri.n) {
            const V3 normal = Normal(t, n);
            const double length = Length(normal);
            // The stored normal is divided by its length, so this looks at direction alone. A zero
            // normal gives -2, lower than any cosine, and so fails every threshold the tests use.
            facts.worstNormal = std::min(facts.worstNormal, length > 0.0 ? Dot(normal, unit) / length : -2.0);
        }
        ++edges[{ia, ib}];
        ++edges[{ib, ic}];
        ++edges[{ic, ia}];
    }
    std::uint32_t records = 0;
    const RkAnySolidFaceTessData* faces = t.GetFaceRecords(records);
    for (std::uint32_t f = 0; f < records && faces != nullptr; ++f) {
        // The wire pieces of a face lie one after another from startWire, so the position has to
        // advance by the size of each piece, also when none of its segments is stray.
        std::uint32_t at = faces[f].startWire;
        for (std::uint32_t piece = 0; piece < faces[f].wireSizes.size; ++piece) {
            // The low 14 bits are the number of points and the bits above are marks: 4 | 0x8000 is
            // a piece of four points.
            const std::uint32_t size = faces[f].wireSizes.data[piece] & 0x3FFFu;
            // Looks at the segments between consecutive points, three for a piece of four. The
            // step from the last point back to the first is not tested.
            for (std::uint32_t k = 0; k + 1 < size; ++k) {
                const std::uint32_t a = merged(t.wireIndices[static_cast<std::int32_t>(at + k)]);
                const std::uint32_t b = merged(t.wireIndices[static_cast<std::int32_t>(at + k + 1)]);
                // A wire has no winding, so an edge in either direction will do. Segments whose
                // ends merged into one point are passed over, and edges that belong to slivers
                // alone are not in the map, so a wire along one of those counts as stray.
                if (a != b && edges.count({a, b}) == 0 && edges.count({b, a}) == 0) {
                    ++facts.strayWireSegments;
                }
            }
            at += size;
        }
    }
    // From here on the flag can only be cleared. The other facts are complete by now, so the early
    // returns below lose nothing.
    facts.closed = !edges.empty();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> unmatched;
    for (const auto& [edge, uses] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        // An edge met once with no partner may still be matched by several shorter ones, so it is
        // set aside. An edge used twice, or one whose reverse is used twice, is wrong in either
        // mode.
        if (uses == 1 && back == edges.end() && tJunctions) {
            unmatched.push_back(edge);
        } else if (uses != 1 || back == edges.end() || back->second != 1) {
            facts.closed = false;
            facts.openEdge = std::to_string(edge.first) + "-" + std::to_string(edge.second) + " used " +
                             std::to_string(uses);
            return facts;
        }
    }
    // Each edge left over must be covered, over its whole length, by other left-over edges running
    // the opposite way on the same line. This is tried for long edges and short ones alike.
    for (const auto& [a, b] : unmatched) {
        const V3 along = reps[b] - reps[a];
        // Never zero: two merged points are at least the tolerance apart, or the second would have
        // been merged into the first.
        const double length = Length(along);
        const V3 unit{along.x / length, along.y / length, along.z / length};
        double covered = 0.0;
        for (const auto& [c, d] : unmatched) {
            const V3 pc = reps[c] - reps[a];
            const V3 pd = reps[d] - reps[a];
            // With a unit direction the length of the cross product is the distance from the line
            // through the edge, so both ends of a candidate have to lie on that line.
            if (Length(Cross(pc, unit)) > tolerance || Length(Cross(pd, unit)) > tolerance) {
                continue;
            }
            const double tc = Dot(pc, unit);
            const double td = Dot(pd, unit);
            // Positions are measured along the edge from its start, so a partner in the other
            // direction has its end before its start. The edge itself has 0 and its full length
            // here and is skipped by the same test.
            if (td >= tc) {
                continue;  // same direction
            }
            // Adds the part of the candidate that overlaps the edge. For an edge of length 2,
            // partners running from 2 to 1 and from 1 to 0 add 1 each; one lying beyond an end
            // comes out negative and adds nothing.
            covered += std::max(0.0, std::min(length, tc) - std::max(0.0, td));
        }
        // Compares in both directions: too little means a gap, too much means that partners
        // overlap.
        if (std::fabs(covered - length) > tolerance) {
            facts.closed = false;
            facts.openEdge = std::to_string(a) + "-" + std::to_string(b) + " uncovered";
            return facts;
        }
    }
    return facts;
}

// Parameter record with the settings the tests vary. The points of a full turn include the closing
// one, so 17 points are 16 segments, and 0 leaves the number to the chord rule. Flag word 16 asks
// for no wires and 32 asks for them.
RkTessPrimitiveParameters Parameters(std::uint32_t points = 17, std::uint8_t textured = 0,
                                     std::uint16_t flags = 16) {
    RkTessPrimitiveParameters p;
    p.pointCount = points;
    p.textured = textured;
    p.tessFlags = flags;
    return p;
}

void SetOrigin(RkTessPrimitiveParameters& p, float x, float y, float z) {
    // A new record already holds three zeros. Appending without this reset would leave six values,
    // and an origin that does not have exactly three is read as zero.
    p.origin.size = 0;
    p.origin.Append(x);
    p.origin.Append(y);
    p.origin.Append(z);
}

// State of a mesh whose generator refused its input. It covers the data arrays only; the number of
// face records differs between generators after a failure and is tested separately.
bool Empty(const RkStoredSTessData& t) {
    return t.coordinates.size == 0 && t.normals.size == 0 && t.triangulatedIndices.size == 0 &&
           t.wireIndices.size == 0 && t.textureCoordinates.size == 0;
}

// Whether the face triangulation of poly faces is available in this build.
bool PolyFacesTriangulate() {
    // Probes with a flat pentagon, since the shapes that depend on the triangulation are those
    // with caps of five or more corners.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (const auto& [x, z] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}}) {
        pool->AddPoint(x, 0.0f, z);
    }
    RkPolyFaceNoNormal face;
    face.Loops.Append(RkgArray<std::uint32_t>());
    // Loop entries are coordinate offsets like those of the meshes, three apart, and the first
    // corner is repeated to close the loop.
    for (const std::uint32_t i : {0u, 3u, 6u, 9u, 12u, 0u}) {
        face.Loops.data[0].Append(i);
    }
    (void)ComputeNormal(face, pool);
    RkgArray<TriangleOneNormal> out;
    // The triangulation reports success as 0.
    return Triangulate(face, pool, 2, 0, out) == 0;
}

}  // namespace

// ---- The parameter record ----

TEST(RkTessPrimitiveParameters, DefaultsAreTheDocumentedOnes) {
    const RkTessPrimitiveParameters p;
    EXPECT_EQ(p.tessFlags, 16);
    EXPECT_EQ(p.textured, 0);
    EXPECT_EQ(p.styleIndices.size, 0u);
    EXPECT_EQ(Floats(p.origin), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(p.pointCount, 50u);
    EXPECT_EQ(p.chordRatio, 600.0f);
    EXPECT_EQ(p.maxAngle, 40.0f);
    // A copy owns its own arrays.
    RkTessPrimitiveParameters copy = p;
    // Changing the copy must leave the first record alone. If both shared one array, the next
    // check would read 5.
    copy.origin.data[0] = 5.0f;
    EXPECT_EQ(p.origin.data[0], 0.0f);
}

TEST(RkTessPrimitiveParameters, PointCountFollowsTheChordRule) {
    struct Case {
        std::uint32_t pointCount;
        float ratio;
        float maxAngle;
        std::uint32_t expected;
    };
    // The expected counts fit a step of 2 * acos(1 - 2 / ratio), rounded up to an even number of
    // segments, plus the closing point. Ratio 10 gives a step of 1.287 and 4.88 segments, so 5,
    // then 6, and 7 points; ratio 1 gives a step of a full turn, so 2 segments and 3 points. The
    // angle limit is in radians, so the default of 40 is more than a full turn and does not limit
    // anything.
    const Case cases[] = {
        {0, 600.0f, 40.0f, 41}, {0, 100.0f, 40.0f, 17}, {0, 10.0f, 40.0f, 7},  {0, 4.0f, 40.0f, 5},
        {0, 1.0f, 40.0f, 3},    {0, 0.5f, 40.0f, 3},    {50, 600.0f, 40.0f, 50}, {9, 1.0f, 40.0f, 9},
        // The limit decides only when it is the smaller step: 2 pi / 0.1
        // gives 63 segments, made even 64, and 65 points.
        {0, 600.0f, 0.1f, 65}, {0, 600.0f, 0.5f, 41},
        // A limit of 0 or below is no limit at all.
        {0, 600.0f, 0.0f, 41},  {0, 600.0f, -1.0f, 41}, {0, 0.5f, 0.0f, 3},
        // Bounded both ways.
        {1, 600.0f, 40.0f, 3},  {0xFFFFFFFFu, 600.0f, 40.0f, RkTessPrimitiveParameters::kMaxPointCount},
        {0, 600.0f, 1e-30f, RkTessPrimitiveParameters::kMaxPointCount},
        {0, 1e30f, 40.0f, RkTessPrimitiveParameters::kMaxPointCount},
    };
    for (const Case& c : cases) {
        RkTessPrimitiveParameters p;
        p.pointCount = c.pointCount;
        p.chordRatio = c.ratio;
        p.maxAngle = c.maxAngle;
        EXPECT_EQ(p.GetPointCount(), c.expected) << c.pointCount << " " << c.ratio << " " << c.maxAngle;
    }
}

TEST(RkTessPrimitiveParameters, OriginNeedsExactlyThreeValues) {
    RkTessPrimitiveParameters p;
    SetOrigin(p, 1.0f, 2.0f, 3.0f);
    float x = -1.0f;
    float y = -1.0f;
    float z = -1.0f;
    p.GetOrigin(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // Sizes on both sides of three, and none at all. The variables still hold 1, 2, 3 or the
    // result of the last round, so a GetOrigin that returned without writing would be noticed in
    // the first round.
    for (const std::uint32_t size : {0u, 2u, 4u}) {
        p.origin.size = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            p.origin.Append(7.0f);
        }
        p.GetOrigin(&x, &y, &z);
        EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0.0f, 0.0f, 0.0f})) << size;
    }
}

TEST(ApplyStyleIndices, OneForAllOneEachOrNone) {
    struct Case {
        std::vector<std::uint16_t> styles;
        std::vector<std::vector<std::uint16_t>> expected;
    };
    // Six empty lists: no style is written to any face.
    const std::vector<std::vector<std::uint16_t>> none(6);
    // One index is given to all six faces and six are dealt out in order. Any other number, here
    // two or none, sets no style, and neither does a single 0xFFFF.
    const Case cases[] = {
        {{7}, {{7}, {7}, {7}, {7}, {7}, {7}}},
        {{1, 2, 3, 4, 5, 6}, {{1}, {2}, {3}, {4}, {5}, {6}}},
        {{1, 2}, none},
        {{}, none},
        {{0xFFFF}, none},
    };
    for (const Case& c : cases) {
        RkTessPrimitiveParameters p;
        for (const std::uint16_t s : c.styles) {
            p.styleIndices.Append(s);
        }
        RkgArray<RkAnySolidFaceTessData> records;
        for (int i = 0; i < 6; ++i) {
            records.Append(RkAnySolidFaceTessData());
        }
        ApplyStyleIndices(p, 1, records);
        for (std::uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(Shorts(records.data[i].lineAttributes), c.expected[i]) << c.styles.size() << " face " << i;
            // The texture count passed as 1 has to reach all the records, also in the cases where
            // no style is applied.
            EXPECT_EQ(records.data[i].textureIndexCount, 1);
        }
    }
}

// ---- The box ----

TEST(MeshBox, FullBoxHasSixOutwardOneNormalStrips) {
    Calc box(new RkStoredSCalcTessData);
    // The three sizes are half extents: 1, 2, 3 give a box of 2 by 4 by 6 around the origin, hence
    // the volume of 48 below.
    ASSERT_TRUE(MeshBox(box.Get(), 1.0f, 2.0f, 3.0f, Parameters()));
    EXPECT_EQ(box->coordinates.size, 24u);
    EXPECT_EQ(Floats(box->normals), (std::vector<float>{0, 0, -1, 0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1}));
    // Six faces of one normal index and four point indices each. The eight corners are shared by
    // the faces, since the normals are kept per face and not per point.
    EXPECT_EQ(box->triangulatedIndices.size, 30u);
    ASSERT_EQ(box->faces.size, 6u);
    for (std::uint32_t f = 0; f < 6; ++f) {
        EXPECT_EQ(box->faces.data[f].usedEntities, 128);
        EXPECT_EQ(Ints(box->faces.data[f].triangulatedSizes), (std::vector<std::uint32_t>{1, 4 | kOne}));
        EXPECT_EQ(box->faces.data[f].startTriangulated, 5 * f);
    }
    EXPECT_EQ(box->wireIndices.size, 0u);
    EXPECT_EQ(box->textureCoordinates.size, 0u);
    EXPECT_EQ(box->GetFlags(), 16);
    EXPECT_TRUE(StoredLayoutHolds(*box));
    // Largest excess over the half extents: zero for a point on the surface, negative inside and
    // positive outside. Examine takes the absolute value, so points inside are caught too.
    const MeshFacts facts = Examine(*box, [](const V3& p) {
        return std::max({std::fabs(p.x) - 1.0, std::fabs(p.y) - 2.0, std::fabs(p.z) - 3.0});
    });
    EXPECT_TRUE(facts.closed) << facts.openEdge;
    EXPECT_NEAR(facts.volume, 48.0, 1e-4);
    EXPECT_GT(facts.worstNormal, 0.999);
    EXPECT_LT(facts.worstDistance, 1e-6);
}

TEST(MeshBox, WiresTextureAndOrigin) {
    Calc wired(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshBox(wired.Get(), 1.0f, 2.0f, 3.0f, Parameters(17, 0, 32)));
    EXPECT_EQ(wired->wireIndices.size, 24u);
    for (std::uint32_t f = 0; f < 6; ++f) {
        EXPECT_EQ(Shorts(wired->faces.data[f].wireSizes), (std::vector<std::uint16_t>{4 | 0x8000}));
        EXPECT_EQ(wired->faces.data[f].startWire, 4 * f);
    }
    EXPECT_EQ(wired->GetFlags(), 32);
    EXPECT_TRUE(StoredLayoutHolds(*wired));

    RkTessPrimitiveParameters textured = Parameters(17, 1);
    SetOrigin(textured, 10.0f, 0.0f, -5.0f);
    Calc box(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshBox(box.Get(), 1.0f, 1.0f, 1.0f, textured));
    // Four corner pairs, used by all six faces.
    EXPECT_EQ(Floats(box->textureCoordinates), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    // Each face has one normal index and a texture and a point index for each of four corners: 6 *
    // (1 + 4 * 2) = 54.
    EXPECT_EQ(box->triangulatedIndices.size, 54u);
    for (std::uint32_t f = 0; f < 6; ++f) {
        // The textured kind is the plain one shifted up by eight bits, 128 to 0x8000 here. The
        // sphere, with 10 and 0xA00, and the half ellipsoid cap, with 64 and 0x4000, follow the
        // same pattern.
        EXPECT_EQ(box->faces.data[f].usedEntities, 0x8000);
        EXPECT_EQ(box->faces.data[f].textureIndexCount, 1);
    }
    // Face 1: the normal, then (texture, point) for the strip 3, 0, 6, 9.
    EXPECT_EQ(std::vector<std::uint32_t>(box->triangulatedIndices.data, box->triangulatedIndices.data + 9),
              (std::vector<std::uint32_t>{0, 0, 3, 2, 0, 6, 6, 4, 9}));
    EXPECT_TRUE(StoredLayoutHolds(*box));
    const MeshFacts facts = Examine(*box, [](const V3& p) {
        return std::max({std::fabs(p.x - 10.0), std::fabs(p.y), std::fabs(p.z + 5.0)}) - 1.0;
    });
    EXPECT_TRUE(facts.closed) << facts.openEdge;
    EXPECT_NEAR(facts.volume, 8.0, 1e-3);
    EXPECT_LT(facts.worstDistance, 1e-6);
}

TEST(MeshBox, ZeroSizes) {
    struct Case {
        float sx, sy, sz;
        bool made;
        V3 normal;
    };
    // Two or three zero sizes leave no area and are refused. A single zero size leaves one flat
    // rectangle, whose normal is fixed by which size is zero.
    const Case cases[] = {
        {0, 0, 0, false, {}}, {0, 0, 3, false, {}}, {0, 2, 0, false, {}}, {1, 0, 0, false, {}},
        {0, 2, 3, true, {1, 0, 0}}, {1, 0, 3, true, {0, -1, 0}}, {1, 2, 0, true, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Calc box(new RkStoredSCalcTessData);
        const bool made = MeshBox(box.Get(), c.sx, c.sy, c.sz, Parameters());
        EXPECT_EQ(made, c.made) << c.sx << " " << c.sy << " " << c.sz;
        if (!c.made) {
            EXPECT_TRUE(Empty(*box));
            EXPECT_EQ(box->faces.size, 0u);
            continue;
        }
        EXPECT_EQ(box->coordinates.size, 12u);
        ASSERT_EQ(box->faces.size, 1u);
        // The face is a run with one normal, so its first index is that normal.
        const V3 n = Normal(*box, box->triangulatedIndices.data[0]);
        EXPECT_NEAR(n.x, c.normal.x, 1e-6);
        EXPECT_NEAR(n.y, c.normal.y, 1e-6);
        EXPECT_NEAR(n.z, c.normal.z, 1e-6);
        // Closedness is not tested, as a lone rectangle has open edges. What counts is that its
        // two triangles are wound to agree with the stored normal.
        const MeshFacts facts = Examine(*box);
        EXPECT_EQ(facts.triangles, 2u);
        EXPECT_GT(facts.worstNormal, 0.999);
        EXPECT_TRUE(StoredLayoutHolds(*box));
    }
}

TEST(MeshBox, StylesFollowTheRecord) {
    RkTessPrimitiveParameters p = Parameters();
    for (std::uint16_t s = 10; s < 16; ++s) {
        p.styleIndices.Append(s);
    }
    Calc box(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshBox(box.Get(), 1.0f, 1.0f, 1.0f, p));
    for (std::uint32_t f = 0; f < 6; ++f) {
        // Face f gets the style at place f, so the order of the six faces is part of what callers
        // depend on.
        EXPECT_EQ(Shorts(box->faces.data[f].lineAttributes), (std::vector<std::uint16_t>{std::uint16_t(10 + f)}));
    }
}

// ---- Curved shapes ----

TEST(MeshSphere, NinePointsPerTurn) {
    for (const std::uint8_t textured : {0, 1}) {
        RkgCountedPtr<RkStoredSRawTessData> sphere(new RkStoredSRawTessData);
        RkTessPrimitiveParameters p = Parameters(9, textured);
        SetOrigin(p, 1.0f, -2.0f, 3.0f);
        ASSERT_TRUE(MeshSphere(sphere.Get(), 2.0f, p));
        // Nine points per turn are eight segments, and half a turn from pole to pole has four.
        // That leaves three rings of nine points, the closing one stored again, and two poles: 27
        // + 2 = 29.
        EXPECT_EQ(sphere->coordinates.size, 29u * 3);
        EXPECT_EQ(sphere->normals.size, 29u * 3);
        std::vector<std::uint32_t> sizes = {16, 16};
        // Sixteen separate triangles, eight around each pole, then sixteen runs of four vertices,
        // eight in each of the two bands between the rings.
        sizes.insert(sizes.end(), 16, 4);
        EXPECT_EQ(Ints(sphere->face.triangulatedSizes), sizes);
        EXPECT_EQ(sphere->face.usedEntities, textured ? 0xA00 : 10);
        EXPECT_EQ(sphere->face.textureIndexCount, textured);
        // The ring points have 27 pairs and the poles need 18 more, because a pole is one point in
        // space but has several places in the texture.
        EXPECT_EQ(sphere->textureCoordinates.size, textured ? (18u + 27u) * 2 : 0u);
        EXPECT_EQ(sphere->GetFlags(), 16);
        EXPECT_TRUE(StoredLayoutHolds(*sphere));
        const MeshFacts facts =
            Examine(*sphere, [](const V3& q) { return Length(q - V3{1.0, -2.0, 3.0}) - 2.0; });
        EXPECT_TRUE(facts.closed) << facts.openEdge;
        EXPECT_GT(facts.volume, 0.0);
        // The normals are those of the smooth sphere, while the triangles are flat and 45 degrees
        // wide at this count, so the corners cannot agree closely. The bound catches normals that
        // are wrong, not coarse ones.
        EXPECT_GT(facts.worstNormal, 0.5);
        EXPECT_LT(facts.worstDistance, 1e-5);
        // Texture v runs from 1 at the north pole to 0 at the south.
        for (std::uint32_t i = 1; textured && i < sphere->textureCoordinates.size; i += 2) {
            EXPECT_GE(sphere->textureCoordinates.data[i], 0.0f);
            EXPECT_LE(sphere->textureCoordinates.data[i], 1.0f);
        }
    }
}

TEST(MeshSphere, RadiusZeroIsOneAndTooFewPointsFail) {
    RkgCountedPtr<RkStoredSRawTessData> unit(new RkStoredSRawTessData);
    ASSERT_TRUE(MeshSphere(unit.Get(), 0.0f, Parameters(9)));
    EXPECT_LT(Examine(*unit, [](const V3& q) { return Length(q) - 1.0; }).worstDistance, 1e-5);
    // Four points still give no sphere, while five, tested below, are enough for a closed one.
    for (const std::uint32_t count : {3u, 4u}) {
        RkgCountedPtr<RkStoredSRawTessData> sphere(new RkStoredSRawTessData);
        EXPECT_FALSE(MeshSphere(sphere.Get(), 1.0f, Parameters(count))) << count;
        EXPECT_TRUE(Empty(*sphere));
        EXPECT_EQ(sphere->face.triangulatedSizes.size, 0u);
    }
    RkgCountedPtr<RkStoredSRawTessData> least(new RkStoredSRawTessData);
    ASSERT_TRUE(MeshSphere(least.Get(), 1.0f, Parameters(5)));
    EXPECT_TRUE(StoredLayoutHolds(*least));
    EXPECT_TRUE(Examine(*least).closed);
}

TEST(MeshSemiEllipsoid, NormalsFollowTheGradient) {
    struct Case {
        float a, b;
        std::uint8_t textured;
    };
    const Case cases[] = {{2.0f, 1.0f, 0}, {1.0f, 3.0f, 1}, {1.5f, 1.5f, 0}, {0.0f, 0.0f, 1}};
    for (const Case& c : cases) {
        Calc shell(new RkStoredSCalcTessData);
        // Asks for wires with 32 on purpose, so that the checks on the flag word and the wire
        // array below show the request is ignored.
        RkTessPrimitiveParameters p = Parameters(17, c.textured, 32);
        SetOrigin(p, 1.0f, 2.0f, 3.0f);
        ASSERT_TRUE(MeshSemiEllipsoid(shell.Get(), c.a, c.b, p));
        // A half axis of zero is taken as 1, each one by itself, so the exact shape has to be
        // built with the replaced values.
        const double a = c.a == 0.0f ? 1.0 : c.a;
        const double b = c.b == 0.0f ? 1.0 : c.b;
        // It writes 16 and no wires whatever the flag word asks.
        EXPECT_EQ(shell->GetFlags(), 16);
        EXPECT_EQ(shell->wireIndices.size, 0u);
        ASSERT_EQ(shell->faces.size, 2u);
        EXPECT_EQ(shell->faces.data[1].usedEntities, c.textured ? 0x4000 : 64);
        EXPECT_EQ(Ints(shell->faces.data[1].triangulatedSizes), (std::vector<std::uint32_t>{1, 17 | kOne}));
        EXPECT_TRUE(StoredLayoutHolds(*shell)) << c.a << " " << c.b;
        // Zero on the surface, but not a true distance: it is the relative excess over the
        // ellipsoid. The shape is the lower half, closed by a flat cap through the centre.
        const auto level = [&](const V3& q) {
            const V3 r = q - V3{1.0, 2.0, 3.0};
            // Below the centre on the ellipsoid, or on the cap's plane.
            const double e = std::sqrt((r.x * r.x + r.z * r.z) / (a * a) + r.y * r.y / (b * b)) - 1.0;
            // A point on the cap plane may lie deep inside the ellipsoid, where e is near -1, so
            // there the height above the plane may decide instead. Points below the plane must fit
            // the ellipsoid.
            return r.y > -1e-6 ? std::min(std::fabs(e), std::fabs(r.y)) : e;
        };
        const MeshFacts facts = Examine(*shell, level);
        EXPECT_TRUE(facts.closed) << facts.openEdge;
        EXPECT_GT(facts.volume, 0.0);
        EXPECT_GT(facts.worstNormal, 0.3);
        EXPECT_LT(facts.worstDistance, 1e-5);
        // Every point of the curved face has the gradient as its normal.
        for (const Tri& tri : Triangles(*shell)) {
            // The cap has a flat normal of its own and would not follow the gradient.
            if (tri.face != 0) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const V3 r = Point(*shell, tri.p[k]) - V3{1.0, 2.0, 3.0};
                // Half the gradient of x^2 / a^2 + y^2 / b^2 + z^2 / a^2. The factor does not
                // matter, as only directions are compared. When a and b differ this is not the
                // direction from the centre, which is the mistake the test looks for.
                const V3 g{r.x / (a * a), r.y / (b * b), r.z / (a * a)};
                const V3 n = Normal(*shell, tri.n[k]);
                // The cross product is also zero for a normal pointing exactly inwards, so the dot
                // product on the next line is needed to fix the side.
                EXPECT_LT(Length(Cross(n, g)) / Length(g), 1e-5);
                EXPECT_GT(Dot(n, g), 0.0);
            }
        }
        if (c.textured) {
            // v from 1 at the pole to 0 at the rim.
            float low = 2.0f;
            // Both start outside the range from 0 to 1, on the wrong side, so the first value read
            // replaces them.
            float high = -1.0f;
            for (std::uint32_t i = 1; i < shell->textureCoordinates.size; i += 2) {
                low = std::min(low, shell->textureCoordinates.data[i]);
                high = std::max(high, shell->textureCoordinates.data[i]);
            }
            EXPECT_NEAR(low, 0.0f, 1e-5);
            EXPECT_NEAR(high, 1.0f, 1e-6);
        }
    }
}

TEST(MeshTorus, FullAndHalfTurns) {
    // Exact torus in the x-y plane around zero: the distance from the ring of radius 3, less the
    // tube radius 1.
    const auto onTorus = [](const V3& q) {
        const double ring = std::sqrt(q.x * q.x + q.y * q.y) - 3.0;
        return std::sqrt(ring * ring + q.z * q.z) - 1.0;
    };
    Calc full(new RkStoredSCalcTessData);
    RkTessPrimitiveParameters p = Parameters();
    // MeshTorus does not apply the origin. The distance function above is centred on zero, so a
    // mesh moved by 50 would miss its bound by far.
    SetOrigin(p, 50.0f, 50.0f, 50.0f);
    ASSERT_TRUE(MeshTorus(full.Get(), 1.0f, 3.0f, 360.0f, p));
    ASSERT_EQ(full->faces.size, 1u);
    // Each of the 72 strips stores its own 74 points, two rows of 37, which is a step of 5 degrees
    // along the ring and 10 around the tube. The 17 points asked for have no influence on these
    // counts.
    EXPECT_EQ(full->coordinates.size, 72u * 74 * 3);
    std::vector<std::uint32_t> sizes = {72};
    sizes.insert(sizes.end(), 72, 74);
    EXPECT_EQ(Ints(full->faces.data[0].triangulatedSizes), sizes);
    EXPECT_TRUE(StoredLayoutHolds(*full));
    MeshFacts facts = Examine(*full, onTorus);
    EXPECT_TRUE(facts.closed) << facts.openEdge;
    EXPECT_GT(facts.volume, 0.0);
    EXPECT_GT(facts.worstNormal, 0.9);
    EXPECT_LT(facts.worstDistance, 1e-5);

    Calc half(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshTorus(half.Get(), 1.0f, 3.0f, 180.0f, Parameters()));
    // An incomplete turn needs two end caps besides the tube, stored as faces 1 and 2.
    ASSERT_EQ(half->faces.size, 3u);
    for (std::uint32_t f = 1; f < 3; ++f) {
        EXPECT_EQ(half->faces.data[f].usedEntities, 64);
        EXPECT_EQ(Ints(half->faces.data[f].triangulatedSizes), (std::vector<std::uint32_t>{1, 37 | kOne}));
        const std::uint32_t first = half->faces.data[f].startTriangulated;
        // Starts at 1 because the entry at first is the shared normal of the cap.
        for (std::uint32_t k = 1; k <= 37; ++k) {
            const V3 q = Point(*half, half->triangulatedIndices.data[first + k]);
            EXPECT_NEAR(q.y, 0.0, 1e-5);
            // Half a turn puts both caps in the plane y = 0, the first around x = 3 and the second
            // around x = -3. With a tube radius of 1 their points reach inwards to 2 and -2, and
            // 1.9 leaves room for rounding.
            EXPECT_TRUE(f == 1 ? q.x > 1.9 : q.x < -1.9) << f << " " << q.x;
        }
    }
    EXPECT_TRUE(StoredLayoutHolds(*half));
    facts = Examine(*half);
    EXPECT_TRUE(facts.closed) << facts.openEdge;
    EXPECT_GT(facts.volume, 0.0);
    EXPECT_GT(facts.worstNormal, 0.9);
}

TEST(MeshCylinder, NinePointsUpwards) {
    Calc cylinder(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshCylinder(cylinder.Get(), 1.0f, 1.0f, 0.0, 2.0, 0.0, Parameters(9)));
    // Each end has a ring of nine points and a centre, so twice ten points.
    EXPECT_EQ(cylinder->coordinates.size, 20u * 3);
    ASSERT_EQ(cylinder->faces.size, 3u);
    EXPECT_EQ(Ints(cylinder->faces.data[0].triangulatedSizes), (std::vector<std::uint32_t>{1, 10 | kOne}));
    // One strip up and down the side, two vertices for each of the nine ring points. It has no
    // single-normal mark, since the normal turns along the strip.
    EXPECT_EQ(Ints(cylinder->faces.data[2].triangulatedSizes), (std::vector<std::uint32_t>{1, 18}));
    // Flipped: the top fan runs T0 to T9 from its centre.
    const std::uint32_t top = cylinder->faces.data[0].startTriangulated;
    EXPECT_EQ(cylinder->triangulatedIndices.data[top + 1], 0u);
    EXPECT_TRUE(StoredLayoutHolds(*cylinder));
    const MeshFacts facts = Examine(*cylinder, [](const V3& q) {
        const double side = std::sqrt(q.x * q.x + q.z * q.z) - 1.0;
        const bool onCap = std::fabs(q.y) < 1e-6 || std::fabs(q.y - 2.0) < 1e-6;
        // On a cap a point may lie anywhere within the radius, so being inside is no error there:
        // the centre has side = -1 and counts as 0. Between the caps a point must be exactly on
        // the wall.
        return onCap ? std::max(side, 0.0) : side;
    });
    EXPECT_TRUE(facts.closed) << facts.openEdge;
    EXPECT_GT(facts.volume, 0.0);
    EXPECT_GT(facts.worstNormal, 0.5);
    EXPECT_LT(facts.worstDistance, 1e-5);
}

TEST(MeshCylinder, OneZeroRadiusIsACone) {
    struct Case {
        float r0, r1;
        float coneRadius;
        std::uint8_t swap;
    };
    // A zero radius at the start gives the cone with its ends swapped, a zero radius at the far
    // end the plain one. The radius that is left becomes the base.
    for (const Case& c : {Case{0.0f, 1.0f, 1.0f, 1}, Case{1.5f, 0.0f, 1.5f, 0}}) {
        Calc viaCylinder(new RkStoredSCalcTessData);
        Calc cone(new RkStoredSCalcTessData);
        ASSERT_TRUE(MeshCylinder(viaCylinder.Get(), c.r0, c.r1, 0.5, 2.0, 0.0, Parameters(9)));
        ASSERT_TRUE(MeshCone(cone.Get(), c.coneRadius, 0.5, 2.0, 0.0, c.swap, Parameters(9)));
        // Compared without a tolerance, so the cylinder call has to end in the very same
        // arithmetic as the cone call.
        EXPECT_EQ(Floats(viaCylinder->coordinates), Floats(cone->coordinates));
        EXPECT_EQ(Ints(viaCylinder->triangulatedIndices), Ints(cone->triangulatedIndices));
        EXPECT_EQ(viaCylinder->faces.size, 2u);
    }
    Calc none(new RkStoredSCalcTessData);
    EXPECT_FALSE(MeshCylinder(none.Get(), 0.0f, 0.0f, 0.0, 1.0, 0.0, Parameters()));
    EXPECT_FALSE(MeshCylinder(none.Get(), 1.0f, 1.0f, 0.0, 0.0, 0.0, Parameters()));
    EXPECT_TRUE(Empty(*none));
    EXPECT_EQ(none->faces.size, 0u);
}

// The side normal at every ring point is perpendicular to the line from it
// to the matching point of the other ring (the apex for a cone).
void ExpectSideNormalsAcrossGenerators(const RkStoredSTessData& t, std::uint32_t sideFace, const V3& axis,
                                       double topRadius, double bottomRadius, const V3& origin) {
    // Makes sure the loop looked at something. With a wrong face number all triangles would be
    // skipped and the check would pass without testing anything.
    std::size_t checked = 0;
    for (const Tri& tri : Triangles(t)) {
        if (tri.face != sideFace) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const V3 q = Point(t, tri.p[k]);
            const V3 r = q - origin;
            // Position along the axis as a fraction, 0 at the bottom ring and 1 at the top one.
            // Dividing by the squared length of the axis makes this hold for any length and also
            // for an axis pointing down.
            const double height = Dot(r, axis) / Dot(axis, axis);
            const V3 centre{origin.x + height * axis.x, origin.y + height * axis.y, origin.z + height * axis.z};
            const V3 radial = q - centre;
            const double radius = Length(radial);
            // At the apex the point lies on the axis and has no radial direction, so u below could
            // not be formed.
            if (radius < 1e-6) {
                continue;  // the apex
            }
            const V3 u{radial.x / radius, radial.y / radius, radial.z / radius};
            const V3 bottom{origin.x + bottomRadius * u.x, origin.y + bottomRadius * u.y, origin.z + bottomRadius * u.z};
            const V3 top{origin.x + axis.x + topRadius * u.x, origin.y + axis.y + topRadius * u.y,
                         origin.z + axis.z + topRadius * u.z};
            // Straight line on the surface through q, between the two rings. For a cone with base
            // radius 1 and axis (0, 2, 0), in direction x, it runs from (1, 0, 0) to (0, 2, 0), so
            // it is (-1, 2, 0), and the normal must lie along (2, 1, 0).
            const V3 generator = top - bottom;
            const V3 n = Normal(t, tri.n[k]);
            EXPECT_LT(std::fabs(Dot(n, generator)) / Length(generator), 1e-5);
            // A normal pointing inwards is perpendicular to the line as well, so the side has to
            // be tested separately.
            EXPECT_GT(Dot(n, u), 0.0);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(MeshCylinder, FrustumsAreClosedWithNormalsAcrossTheirGenerators) {
    struct Case {
        float r0, r1;
        double dy;
        std::uint8_t textured;
    };
    // Widening, narrowing and straight walls, with the axis up and down. With a negative dy the
    // winding has to be turned round, or the volume below would come out negative.
    const Case cases[] = {{2.0f, 1.0f, 3.0, 0}, {1.0f, 2.0f, 3.0, 1}, {2.0f, 0.5f, -2.0, 0}, {1.0f, 1.0f, -2.0, 1}};
    for (const Case& c : cases) {
        Calc frustum(new RkStoredSCalcTessData);
        ASSERT_TRUE(MeshCylinder(frustum.Get(), c.r0, c.r1, 0.0, c.dy, 0.0, Parameters(17, c.textured, 32)));
        EXPECT_TRUE(StoredLayoutHolds(*frustum)) << c.r0 << " " << c.r1 << " " << c.dy;
        const MeshFacts facts = Examine(*frustum);
        EXPECT_TRUE(facts.closed) << facts.openEdge;
        EXPECT_GT(facts.volume, 0.0) << c.r0 << " " << c.r1 << " " << c.dy;
        EXPECT_GT(facts.worstNormal, 0.0);
        // Faces 0 and 1 are the caps and 2 is the side. The first radius belongs to the start of
        // the axis, so it is passed as the bottom one.
        ExpectSideNormalsAcrossGenerators(*frustum, 2, {0.0, c.dy, 0.0}, c.r1, c.r0, {});
    }
}

TEST(MeshCone, SidesBaseAndWires) {
    Calc tiny(new RkStoredSCalcTessData);
    // A radius this close to zero is refused like zero itself and leaves the mesh empty.
    EXPECT_FALSE(MeshCone(tiny.Get(), 0.5e-6f, 0.0, 1.0, 0.0, 0, Parameters()));
    EXPECT_TRUE(Empty(*tiny));

    struct Case {
        double dy;
        std::uint8_t swap;
        std::uint8_t textured;
    };
    const Case cases[] = {{2.0, 0, 0}, {2.0, 1, 0}, {-2.0, 0, 1}, {-2.0, 1, 1}, {2.0, 0, 1}};
    for (const Case& c : cases) {
        Calc cone(new RkStoredSCalcTessData);
        RkTessPrimitiveParameters p = Parameters(9, c.textured, 32);
        ASSERT_TRUE(MeshCone(cone.Get(), 1.0f, 0.0, c.dy, 0.0, c.swap, p));
        ASSERT_EQ(cone->faces.size, 2u);
        if (c.textured) {
            EXPECT_EQ(cone->faces.data[1].usedEntities, 0x200);
            EXPECT_EQ(Ints(cone->faces.data[1].triangulatedSizes), (std::vector<std::uint32_t>{8}));
        } else {
            // The plain side uses another kind than the textured one, which is stored as eight
            // separate triangles, so the two are not merely shifted versions of each other.
            EXPECT_EQ(cone->faces.data[1].usedEntities, 4);
        }
        // The side wire: the seam from the apex, the base circle, the seam back.
        const RkAnySolidFaceTessData& side = cone->faces.data[1];
        EXPECT_EQ(Shorts(side.wireSizes), (std::vector<std::uint16_t>{2, 9, 2 | 0x8000}));
        const std::uint32_t apex = 30;  // after the nine ring points and the base centre
        EXPECT_EQ(cone->wireIndices.data[side.startWire], apex);
        // The three pieces hold 2 + 9 + 2 = 13 indices, so the last one is at place 12.
        EXPECT_EQ(cone->wireIndices.data[side.startWire + 12], apex);
        EXPECT_TRUE(StoredLayoutHolds(*cone)) << c.dy << " " << int(c.swap);
        const MeshFacts facts = Examine(*cone);
        EXPECT_TRUE(facts.closed) << facts.openEdge;
        EXPECT_GT(facts.volume, 0.0) << c.dy << " " << int(c.swap);
        EXPECT_GT(facts.worstNormal, 0.0) << c.dy << " " << int(c.swap);
        // Axis and base as the normal check needs them, from base to apex. Swapped with dy = 2,
        // the base is at (0, 2, 0) and the axis is (0, -2, 0), which puts the apex at the origin.
        const V3 axis{0.0, c.swap ? -c.dy : c.dy, 0.0};
        const V3 base{0.0, c.swap ? c.dy : 0.0, 0.0};
        ExpectSideNormalsAcrossGenerators(*cone, 1, axis, 0.0, 1.0, base);
    }
}

TEST(CurvedPrimitives, WirePiecesMustFitTheirSizeWord) {
    // A circle is written as one wire piece, and the size word has 14 bits for its count, at most
    // 16383. A piece of 20001 points cannot be stated, so the whole call has to be refused before
    // anything is written.
    const RkTessPrimitiveParameters wired = Parameters(20001, 0, 32);
    Calc cylinder(new RkStoredSCalcTessData);
    EXPECT_FALSE(MeshCylinder(cylinder.Get(), 1.0f, 1.0f, 0.0, 1.0, 0.0, wired));
    Calc cone(new RkStoredSCalcTessData);
    EXPECT_FALSE(MeshCone(cone.Get(), 1.0f, 0.0, 1.0, 0.0, 0, wired));
    Calc transition(new RkStoredSCalcTessData);
    EXPECT_FALSE(MeshTransition(transition.Get(), 1.0f, 1.0f, 1.0f, 0, 0, 0.0, 1.0, 0.0, wired));
    for (const Calc* t : {&cylinder, &cone, &transition}) {
        EXPECT_TRUE(Empty(**t));
        EXPECT_EQ((*t)->faces.size, 0u);
    }
    // Without wires the same count meshes.
    Calc plain(new RkStoredSCalcTessData);
    // The limit comes from the wire size word alone: without wires 20001 points are accepted.
    EXPECT_TRUE(MeshCylinder(plain.Get(), 1.0f, 1.0f, 0.0, 1.0, 0.0, Parameters(20001)));
    EXPECT_TRUE(StoredLayoutHolds(*plain));
}

// ---- Pyramids, lofts, extrusions, transitions ----

TEST(MeshPyramid, ApexAboveTheRectangleAndFlippedBelow) {
    struct Case {
        double dy;
        std::vector<std::uint32_t> base;
        float normalY;
    };
    // With the apex below, the order of the base corners and the normal of the base are both
    // turned round, so the base still faces away from the apex.
    const Case cases[] = {{3.0, {0, 3, 6, 12, 9}, -1.0f}, {-3.0, {0, 12, 9, 3, 6}, 1.0f}};
    for (const Case& c : cases) {
        Calc pyramid(new RkStoredSCalcTessData);
        RkTessPrimitiveParameters p = Parameters(17, 0, 32);
        SetOrigin(p, 1.0f, 1.0f, 1.0f);
        ASSERT_TRUE(MeshPyramid(pyramid.Get(), 2.0f, 4.0f, 0, 0, 0.0, c.dy, 0.0, p));
        const V3 apex = Point(*pyramid, 0);
        // The rectangle starts at the origin and extends by its full sizes, with the apex offset
        // measured from its middle: x = 1 + 2 / 2 = 2 and z = 1 + 4 / 2 = 3.
        EXPECT_NEAR(apex.x, 2.0, 1e-6);
        EXPECT_NEAR(apex.y, 1.0 + c.dy, 1e-6);
        EXPECT_NEAR(apex.z, 3.0, 1e-6);
        EXPECT_EQ(Floats(pyramid->normals).size() >= 3, true);
        EXPECT_EQ(pyramid->normals.data[1], c.normalY);
        std::vector<std::uint32_t> base(pyramid->triangulatedIndices.data, pyramid->triangulatedIndices.data + 5);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(Ints(pyramid->faces.data[1].triangulatedSizes), (std::vector<std::uint32_t>{4}));
        // Four separate side triangles with one normal index and three point indices each.
        EXPECT_EQ(pyramid->triangulatedIndices.size - pyramid->faces.data[1].startTriangulated, 16u);
        EXPECT_TRUE(StoredLayoutHolds(*pyramid));
        const MeshFacts facts = Examine(*pyramid);
        EXPECT_TRUE(facts.closed) << facts.openEdge;
        EXPECT_NEAR(facts.volume, 2.0 * 4.0 * 3.0 / 3.0, 1e-4);
        EXPECT_GT(facts.worstNormal, 0.999);
    }
}

TEST(MeshSolidLoft, PyramidFallbackAndRectangles) {
    Calc pyramid(new RkStoredSCalcTessData);
    Calc loft(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshPyramid(pyramid.Get(), 2.0f, 4.0f, 0, 0, 0.0, 3.0, 0.0, Parameters()));
    // The first two sizes are those of the far rectangle. When both are zero it shrinks to a
    // point, and the result must equal the pyramid exactly, in coordinates and in indices.
    ASSERT_TRUE(MeshSolidLoft(loft.Get(), 0.0f, 0.0f, 2.0f, 4.0f, 0, 0, 0.0, 3.0, 0.0, Parameters()));
    EXPECT_EQ(Floats(loft->coordinates), Floats(pyramid->coordinates));
    EXPECT_EQ(Ints(loft->triangulatedIndices), Ints(pyramid->triangulatedIndices));

    for (const std::uint16_t flags : {16, 32}) {
        Calc box(new RkStoredSCalcTessData);
        ASSERT_TRUE(MeshSolidLoft(box.Get(), 1.0f, 1.0f, 2.0f, 2.0f, 0, 0, 0.0, 1.0, 0.0, Parameters(17, 0, flags)));
        EXPECT_EQ(box->coordinates.size, 24u);
        ASSERT_EQ(box->faces.size, 3u);
        for (std::uint32_t f = 0; f < 2; ++f) {
            EXPECT_EQ(box->faces.data[f].usedEntities, 64);
            EXPECT_EQ(Ints(box->faces.data[f].triangulatedSizes), (std::vector<std::uint32_t>{1, 4 | kOne}));
        }
        // One record for all the sides: four strips of four points, each with its own normal.
        EXPECT_EQ(Ints(box->faces.data[2].triangulatedSizes),
                  (std::vector<std::uint32_t>{4, 4 | kOne, 4 | kOne, 4 | kOne, 4 | kOne}));
        if (flags == 32) {
            // The cap wires declare the closing point they write.
            EXPECT_EQ(Shorts(box->faces.data[0].wireSizes), (std::vector<std::uint16_t>{5 | 0x8000}));
        }
        EXPECT_TRUE(StoredLayoutHolds(*box)) << flags;
        const MeshFacts facts = Examine(*box);
        EXPECT_TRUE(facts.closed) << facts.openEdge;
        // A frustum of squares 2 and 1, height 1.
        EXPECT_NEAR(facts.volume, (4.0 + 1.0 + 2.0) / 3.0, 1e-4);
        EXPECT_GT(facts.worstNormal, 0.999);
    }
}

TEST(MeshSolidExtrusion, OpenAndClosedProfiles) {
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    std::vector<float> closed = square;
    // Repeats the first corner, so the profile has five points for four corners. That is why its
    // caps need the triangulation, while those of the open square do not.
    closed.insert(closed.end(), {0, 0, 0});
    const bool triangulates = PolyFacesTriangulate();
    EXPECT_TRUE(triangulates) << "caps of five or more corners are triangulated";
    struct Case {
        std::vector<float> profile;
        double dy;
        bool needsTriangulation;
    };
    const Case cases[] = {{square, 1.0, false}, {square, -2.0, false}, {closed, 1.0, true}};
    for (const Case& c : cases) {
        RkgArray<float> profile;
        for (const float v : c.profile) {
            profile.Append(v);
        }
        Calc solid(new RkStoredSCalcTessData);
        const bool made = MeshSolidExtrusion(solid.Get(), 0, 0, 0.0, c.dy, 0.0, profile, Parameters(17, 0, 32));
        // The three records exist even when the caps could not be made, so this and the side are
        // checked before the result is looked at.
        ASSERT_EQ(solid->faces.size, 3u);
        // Four side quads either way: the closed profile adds no closing one.
        EXPECT_EQ(solid->faces.data[2].triangulatedSizes.data[0], 4u);
        EXPECT_TRUE(StoredLayoutHolds(*solid));
        if (c.needsTriangulation && !triangulates) {
            // A cap that cannot be triangulated is reported, never left open.
            EXPECT_FALSE(made);
            EXPECT_EQ(solid->faces.data[0].triangulatedSizes.size, 0u);
            continue;
        }
        ASSERT_TRUE(made);
        const MeshFacts facts = Examine(*solid);
        EXPECT_TRUE(facts.closed) << facts.openEdge;
        // The profile is a unit square, so the volume equals the height, and it must be positive
        // for a downward extrusion too.
        EXPECT_NEAR(facts.volume, std::fabs(c.dy), 1e-4);
        EXPECT_GT(facts.worstNormal, 0.999);
    }
    RkgArray<float> two;
    // Eight values are two whole points and part of a third, too few for a profile.
    for (const float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}) {
        two.Append(v);
    }
    Calc none(new RkStoredSCalcTessData);
    EXPECT_FALSE(MeshSolidExtrusion(none.Get(), 0, 0, 0.0, 1.0, 0.0, two, Parameters()));
    EXPECT_TRUE(Empty(*none));
    EXPECT_EQ(none->faces.size, 0u);
}

TEST(MeshTransition, CircleToRectangle) {
    Calc transition(new RkStoredSCalcTessData);
    RkTessPrimitiveParameters p = Parameters(9, 0, 32);
    ASSERT_TRUE(MeshTransition(transition.Get(), 1.0f, 2.0f, 1.0f, 0, 0, 0.0, 3.0, 0.0, p));
    EXPECT_EQ(transition->coordinates.size, 11u * 3);
    EXPECT_EQ(Ints(transition->faces.data[0].triangulatedSizes), (std::vector<std::uint32_t>{1, 6 | kOne}));
    EXPECT_TRUE(StoredLayoutHolds(*transition));
    for (const std::uint32_t count : {9u, 17u, 41u}) {
        Calc t(new RkStoredSCalcTessData);
        // The offset has parts in x and z, so the circle is not centred over the rectangle and the
        // shape leans.
        ASSERT_TRUE(MeshTransition(t.Get(), 1.0f, 2.0f, 1.0f, 0, 0, 0.5, 3.0, -0.5, Parameters(count)));
        EXPECT_TRUE(StoredLayoutHolds(*t));
        // The rectangle cap keeps its four corners while the side splits
        // the rectangle's sides.
        const MeshFacts facts = Examine(*t, {}, true);
        EXPECT_TRUE(facts.closed) << count << " " << facts.openEdge;
        EXPECT_GT(facts.volume, 0.0) << count;
    }

    Calc few(new RkStoredSCalcTessData);
    EXPECT_FALSE(MeshTransition(few.Get(), 1.0f, 2.0f, 1.0f, 0, 0, 0.0, 3.0, 0.0, Parameters(7)));
    // Unlike the generators that leave no records behind, this refusal leaves three empty ones, so
    // callers have to look at the return value and not at the number of faces.
    EXPECT_EQ(few->faces.size, 3u);
    for (std::uint32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(few->faces.data[f].triangulatedSizes.size, 0u);
    }
}

TEST(MeshTransition, ZeroRadiusIsThePyramidOfItsRectangle) {
    RkTessPrimitiveParameters p = Parameters();
    SetOrigin(p, 4.0f, 5.0f, 6.0f);
    Calc transition(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshTransition(transition.Get(), 0.0f, 2.0f, 1.0f, 0, 0, 0.0, 3.0, 0.0, p));
    RkTessPrimitiveParameters moved = Parameters();
    // The transition takes half sizes around its origin, the pyramid full sizes from a corner.
    // Half sizes 2 and 1 around (4, 5, 6) are a rectangle of 4 by 2 starting at (2, 5, 5).
    SetOrigin(moved, 2.0f, 5.0f, 5.0f);
    Calc pyramid(new RkStoredSCalcTessData);
    ASSERT_TRUE(MeshPyramid(pyramid.Get(), 4.0f, 2.0f, 0, 0, 0.0, 3.0, 0.0, moved));
    EXPECT_EQ(Floats(transition->coordinates), Floats(pyramid->coordinates));
    EXPECT_EQ(Ints(transition->triangulatedIndices), Ints(pyramid->triangulatedIndices));
    // Apex over the centre O.
    const V3 apex = Point(*transition, 0);
    EXPECT_NEAR(apex.x, 4.0, 1e-6);
    EXPECT_NEAR(apex.z, 6.0, 1e-6);
}

// Every generator, plain, textured and with wires: the layout holds, the
// mesh is closed and wound outwards, the stored normals agree with it.
TEST(TessPrimitives, EveryGeneratorMakesAClosedOutwardMesh) {
    using Make = std::function<bool(RkStoredSTessData*&, RkgCountedPtr<RkStoredSTessData>&,
                                    const RkTessPrimitiveParameters&)>;
    // Wraps a generator call so that all shapes fit one table. The body is captured by value
    // because the lambda passed in is a temporary that is gone when the case runs.
    const auto calc = [](auto&& body) {
        return [body](RkStoredSTessData*& raw, RkgCountedPtr<RkStoredSTessData>& keep,
                      const RkTessPrimitiveParameters& p) {
            RkStoredSCalcTessData* t = new RkStoredSCalcTessData;
            // The counted pointer takes the mesh before the body runs, so it is released on
            // failure too. The raw pointer is valid only as long as keep holds the mesh.
            keep = t;
            raw = t;
            return body(t, p);
        };
    };
    // Regular hexagon of radius 1 in the plane y = 0, one corner each 60 degrees and the first not
    // repeated. The extrusion case holds a reference to it, so it has to outlive the table.
    RkgArray<float> hexagon;
    for (int k = 0; k < 6; ++k) {
        hexagon.Append(static_cast<float>(std::cos(k * 1.0471975511965976)));
        hexagon.Append(0.0f);
        hexagon.Append(static_cast<float>(std::sin(k * 1.0471975511965976)));
    }
    const bool triangulates = PolyFacesTriangulate();
    EXPECT_TRUE(triangulates) << "caps of five or more corners are triangulated";
    struct Case {
        const char* name;
        Make make;
        bool needsTriangulation;
        // Lower bound for the agreement of normals. Shapes with flat faces must match almost
        // exactly; round ones carry smooth normals on flat triangles, and for cones and the
        // transition it is enough that no normal points to the wrong side.
        double worstNormal;
        bool tJunctions = false;
    };
    const std::vector<Case> cases = {
        {"box", calc([](auto* t, auto& p) { return MeshBox(t, 1, 2, 3, p); }), false, 0.999},
        {"sphere",
         [](RkStoredSTessData*& raw, RkgCountedPtr<RkStoredSTessData>& keep, const RkTessPrimitiveParameters& p) {
             // The sphere is written to the raw kind of mesh, with a single face record, so it
             // cannot use the wrapper above.
             RkStoredSRawTessData* t = new RkStoredSRawTessData;
             keep = t;
             raw = t;
             return MeshSphere(t, 2.0f, p);
         },
         false, 0.5},
        {"half ellipsoid", calc([](auto* t, auto& p) { return MeshSemiEllipsoid(t, 2, 1, p); }), false, 0.2},
        {"torus", calc([](auto* t, auto& p) { return MeshTorus(t, 1, 3, 270, p); }), false, 0.9},
        {"cylinder", calc([](auto* t, auto& p) { return MeshCylinder(t, 1, 1, 0.0, 2.0, 0.0, p); }), false, 0.2},
        {"frustum", calc([](auto* t, auto& p) { return MeshCylinder(t, 2, 1, 0.0, -2.0, 0.0, p); }), false, 0.2},
        {"cone", calc([](auto* t, auto& p) { return MeshCone(t, 1, 0.0, 3.0, 0.0, 0, p); }), false, 0.0},
        {"swapped cone", calc([](auto* t, auto& p) { return MeshCone(t, 1, 0.0, 3.0, 0.0, 1, p); }), false, 0.0},
        {"pyramid", calc([](auto* t, auto& p) { return MeshPyramid(t, 2, 4, 0, 0, 0.0, 3.0, 0.0, p); }), false, 0.999},
        {"loft", calc([](auto* t, auto& p) { return MeshSolidLoft(t, 1, 1, 2, 2, 0, 0, 0.5, 1.0, 0.5, p); }), false,
         0.999},
        {"extrusion",
         calc([&hexagon](auto* t, auto& p) { return MeshSolidExtrusion(t, 0, 0, 0.0, -1.0, 0.0, hexagon, p); }), true,
         0.999},
        {"transition",
         calc([](auto* t, auto& p) { return MeshTransition(t, 1, 2, 1, 0, 0, 0.0, 3.0, 0.0, p); }), false, 0.0,
         true},
    };
    for (const Case& c : cases) {
        for (const auto& [textured, flags] : std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0, 16}, {1, 16}, {0, 32}}) {
            // A point count of 0 sends each shape through the chord rule, where the tests above
            // mostly give a count. With the default ratio that makes 41 points per turn.
            RkTessPrimitiveParameters p = Parameters(0, textured, flags);
            SetOrigin(p, 0.25f, -0.5f, 0.75f);
            RkStoredSTessData* t = nullptr;
            RkgCountedPtr<RkStoredSTessData> keep;
            const bool made = c.make(t, keep, p);
            const std::string what = std::string(c.name) + (textured ? " textured" : "") + (flags == 32 ? " wires" : "");
            // Checked before the result, since the records must stay consistent even when a
            // generator reports failure.
            EXPECT_TRUE(StoredLayoutHolds(*t)) << what;
            if (c.needsTriangulation && !triangulates) {
                EXPECT_FALSE(made) << what;
                continue;
            }
            ASSERT_TRUE(made) << what;
            const MeshFacts facts = Examine(*t, {}, c.tJunctions);
            EXPECT_TRUE(facts.closed) << what << ": " << facts.openEdge;
            EXPECT_GT(facts.volume, 0.0) << what;
            EXPECT_GT(facts.worstNormal, c.worstNormal) << what;
            EXPECT_EQ(facts.strayWireSegments, 0u) << what;
            // Wires must be present exactly when flag word 32 asks for them, except for the
            // sphere, the half ellipsoid and the torus, which write none in any case.
            EXPECT_EQ(t->wireIndices.size != 0, flags == 32 && std::string(c.name) != "sphere" &&
                                                    std::string(c.name) != "half ellipsoid" &&
                                                    std::string(c.name) != "torus")
                << what;
        }
    }
}
