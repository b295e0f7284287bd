// The traversal coding of the compressed 3D tessellation. The reader
// (RebuildTess3DMesh) replays this walk over the arrays it leaves, so the
// order of every step, and the arithmetic of every prediction, is part of
// the format.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "base/util/PrefetchLines.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcFloatRoot.h"
#include "tessellation/compression/PrcMeshAnalysis.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcUVCoding.h"
#include "tessellation/TessellationFaultHooks.h"

namespace {

bool neighbourBounds = true;

// Appends to an array reserved for the walk: its capacity test in line even
// where the walk's size keeps the compiler from inlining Push.
template <class T>
[[gnu::always_inline]] inline void Store(RkgArray<T>& array, const std::type_identity_t<T>& value) {
    if (array.size < array.capacity) [[likely]] {
        array.data[array.size++] = value;
    } else {
        array.Append(value);
    }
}

std::uint32_t OtherSide(const PrcMeshEdge& e, std::uint32_t t) {
    return e.triangle[0] == t ? e.triangle[1] : e.triangle[0];
}

// The edge accessors the walk asks several times a triangle, here where
// they inline; each answers as its namesake does.
int SideOf(const PrcMeshEdge& e, std::uint32_t t) {
    return e.triangle[0] == t ? 0 : e.triangle[1] == t ? 1 : -1;
}

// CornerOfVertex.
bool CornerOf(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, std::uint32_t& out) {
    const int s = SideOf(e, t);
    if (s < 0 || v == nullptr || (v != e.lo && v != e.hi)) {
        return false;
    }
    out = v == e.lo ? e.loCorner[s] : e.hiCorner[s];
    return true;
}

// UVListOfVertex.
bool UVListOf(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, PrcUVNode*& out) {
    const int s = SideOf(e, t);
    if (s < 0 || v == nullptr || (v != e.lo && v != e.hi)) {
        return false;
    }
    out = v == e.lo ? e.LoUV(s) : e.HiUV(s);
    return true;
}

// FaceIdOfSide.
bool FaceOf(const PrcMeshEdge& e, std::uint32_t t, std::uint32_t& out) {
    const int s = SideOf(e, t);
    if (s < 0) {
        return false;
    }
    out = e.faceId[s];
    return true;
}

// ThirdVertexOfTriangle.
bool ThirdVertexOf(const PrcMesh& mesh, const PrcMeshEdge& e, std::uint32_t t, PrcMeshVertex*& out) {
    if (e.lo == nullptr || e.hi == nullptr || mesh.indices == nullptr) {
        return false;
    }
    const std::uint64_t at = std::uint64_t{3} * t;
    for (std::uint32_t k = 0; k < 3; ++k) {
        if (at + k >= mesh.indices->size) {
            return false;
        }
        const std::uint32_t p = mesh.indices->data[at + k];
        if (p != e.lo->index && p != e.hi->index) {
            if (p >= mesh.vertexCount) {
                return false;
            }
            out = mesh.vertices + p;
            return true;
        }
    }
    return false;
}

// Whether corners a and b (both held) hold the same normal to the bit, as
// At gives them. Floats without a NaN widen one to one, so their own bits
// answer without widening them; the same bits give the same normal with a
// NaN too (a wide one by the same place), so only differing bits with a NaN
// are widened.
bool SameCornerNormal(const PrcCornerNormals& normals, std::uint32_t a, std::uint32_t b) {
    const PrcCornerNormal& p = normals.data[a];
    const PrcCornerNormal& q = normals.data[b];
    if (std::memcmp(&p, &q, sizeof p) == 0) {
        return true;
    }
    if (p.x == p.x && p.y == p.y && p.z == p.z && q.x == q.x && q.y == q.y && q.z == q.z) {
        return false;
    }
    const PrcPt n = normals.At(a);
    const PrcPt m = normals.At(b);
    return std::memcmp(&n, &m, sizeof n) == 0;
}

// A grid point near an offset v: its multiples of the step and its squared
// distance from v, in steps.
struct GridChoice {
    std::int32_t q[3] = {0, 0, 0};
    double distance2 = 0;  // from v, in steps squared
};

// The grid points within one step of v, nearest first: the nearest one (each
// coordinate rounded half away from zero, as before any choice), then
// those that move some coordinates to the next grid line on v's side. The
// coordinate of v's largest offset from the nearest point moved alone is
// always within a step, so a second choice always exists. False beyond 2^30
// steps. With nearestOnly, the nearest alone: nearly every point takes it,
// and the others are asked for only when it is refused.
bool GridChoices(const PrcPt& v, double step, bool nearestOnly, GridChoice (&out)[8], std::uint32_t& count) {
    const double c[3] = {v.x, v.y, v.z};
    std::int32_t q[3];
    std::int32_t toward[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
        const double ratio = std::fabs(c[k]) / step;
        if (!(ratio <= double{1u << 30})) {
            return false;
        }
        const auto r = static_cast<std::int32_t>(std::floor(ratio + 0.5));
        q[k] = c[k] < 0 ? -r : r;
        f[k] = c[k] / step - q[k];
        toward[k] = f[k] >= 0 ? 1 : -1;
    }
    if (nearestOnly) {
        out[0] = GridChoice{{q[0], q[1], q[2]}, 0};
        count = 1;
        return true;
    }
    count = 0;
    for (std::uint32_t mask = 0; mask < 8; ++mask) {
        GridChoice g;
        for (int k = 0; k < 3; ++k) {
            const bool moved = (mask >> k & 1u) != 0;
            g.q[k] = q[k] + (moved ? toward[k] : 0);
            const double d = moved ? 1 - std::fabs(f[k]) : std::fabs(f[k]);
            g.distance2 += d * d;
        }
        if (mask == 0 || g.distance2 <= 1.0) {
            out[count++] = g;
        }
    }
    std::sort(out + 1, out + count,
              [](const GridChoice& a, const GridChoice& b) { return a.distance2 < b.distance2; });
    return true;
}

// GridChoices' nearest choice alone, in line: false beyond 2^30 steps.
[[gnu::always_inline]] inline bool NearestChoice(const PrcPt& v, double step, GridChoice& out) {
    const double c[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
        const double ratio = std::fabs(c[k]) / step;
        if (!(ratio <= double{1u << 30})) {
            return false;
        }
        // ratio + 0.5 is not negative: its truncation is its floor.
        const auto r = static_cast<std::int32_t>(ratio + 0.5);
        out.q[k] = c[k] < 0 ? -r : r;
    }
    return true;
}

// The residual as the reader forms it from the integers the stream carries:
// step · q per coordinate, so that a zero is +0 on both ends.
PrcPt Residual(const GridChoice& g, double step) {
    return PrcPt(step * static_cast<double>(g.q[0]), step * static_cast<double>(g.q[1]),
                 step * static_cast<double>(g.q[2]));
}

// How many triangles ahead a pass in triangle order asks for the records of
// their corners.
constexpr std::uint32_t kLookAhead = 8;

class Traversal {
public:
    Traversal(PrcMeshAnalysis& a, std::uint8_t recalculate, double step, const PrcPt& centre, RkgArray<PrcPt>& r,
              RkgArray<std::uint8_t>& flags, RkgArray<std::uint32_t>& refs, RkgArray<std::uint8_t>& codes,
              RkgArray<std::uint32_t>& faces, PrcByteBitStream& bits, RkgArray<std::uint16_t>& normalCodes,
              RkgArray<std::uint8_t>& orientation, RkgArray<std::uint8_t>& colours,
              RkgArray<std::uint16_t>& styles, PrcCodedDoubleArray& texture)
        : analysis(a), mesh(*a.mesh), recalculate(recalculate), step(step), centre(centre), residuals(r),
          vertexFlags(flags), references(refs), gateCodes(codes), triangleFaces(faces), normalBits(bits),
          normalCodes(normalCodes), orientationFlags(orientation), colourBytes(colours), styleValues(styles),
          texture(texture) {}

    std::int32_t Run();

private:
    PrcPt& P(const PrcMeshVertex* v) { return analysis.points.data[v->index]; }
    PrcMeshVertex* Corner(std::uint32_t t, std::uint32_t k) {
        const std::uint32_t p = analysis.triangleIndices.data[3 * t + k];
        return p < mesh.vertexCount && p < analysis.points.size ? mesh.vertices + p : nullptr;
    }
    // Writes one vertex occurrence. New vertices get `predict` applied to
    // give their residual and reconstructed position.
    template <class Predict>
    bool WriteVertex(PrcMeshVertex* v, Predict predict);
    // Places the new vertex v at `offset` (in its prediction's frame) from
    // its prediction: `map` gives the point the reader rebuilds from a
    // residual, which becomes v's position.
    template <class Map>
    bool Place(PrcMeshVertex* v, const PrcPt& offset, Map map, PrcPt& residual);
    bool ApartFromWrittenNeighbours(const PrcMeshVertex* v, const PrcPt& p);
    // A move not a number makes every later point look at its neighbours.
    void NoteMove(const PrcPt& moved) {
        const double m = PrcPt::Dot(moved, moved);
        if (!(m <= farthestMove2)) {
            farthestMove2 = m;
        }
    }
    // Asks the caches for what triangle t, across the gate just pushed, will
    // read when it is coded: the gate popped next is the one pushed last,
    // and the normals coded meanwhile leave the loads time to arrive. A
    // large mesh in no particular order otherwise meets each of them as a
    // miss of its own, one after the other. No value read here is used.
    void Prefetch(const PrcMeshEdge& gate, std::uint32_t t);
    // The lines of triangle t's own entries in the triangle-indexed tables,
    // whose places need no load: asked for as soon as t is known to lie
    // across an edge of the triangle entered, so that Prefetch's reads of
    // its corners and edges find them, instead of holding the walk up
    // behind two misses in a row.
    void PrefetchTables(std::uint32_t t);
    // The triangles all of whose entries those tables hold.
    std::uint32_t tablesEnd = 0;
    // The points with a vertex record, a point and facts.
    std::uint32_t pointsEnd = 0;
    bool MarkNormals(PrcMeshVertex* v);
    bool Triangle(PrcMeshEdge& g, std::uint32_t tNew, std::uint32_t tOld, bool startGate);
    // Codes the normal of v's corner (its index) in the triangle e0, e1, x.
    bool Code(PrcMeshVertex* v, std::uint32_t corner, PrcMeshVertex* e0, PrcMeshVertex* e1, PrcMeshVertex* x,
              PrcPt& out);
    // TriangleEdge(mesh, t, a, x) and TriangleEdge(mesh, t, b, x), the
    // triangle's edges read once for both.
    void EdgesToThird(std::uint32_t t, PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshVertex* x, PrcMeshEdge*& toA,
                      PrcMeshEdge*& toB);

    PrcMeshAnalysis& analysis;
    PrcMesh& mesh;
    std::uint8_t recalculate;
    double step;
    PrcPt centre;
    RkgArray<PrcPt>& residuals;
    RkgArray<std::uint8_t>& vertexFlags;
    RkgArray<std::uint32_t>& references;
    RkgArray<std::uint8_t>& gateCodes;
    RkgArray<std::uint32_t>& triangleFaces;
    PrcByteBitStream& normalBits;
    RkgArray<std::uint16_t>& normalCodes;
    RkgArray<std::uint8_t>& orientationFlags;
    RkgArray<std::uint8_t>& colourBytes;
    RkgArray<std::uint16_t>& styleValues;
    PrcCodedDoubleArray& texture;

    std::uint32_t triangleCount = 0;
    std::uint32_t nextNumber = 0;
    std::vector<std::uint8_t> visited;
    // What the walk asks of a point when it writes it, gathered in one pass
    // over the triangles and kept side by side, so that a point of a mesh
    // in no particular order costs one cache line instead of several: its
    // writing number once written; how its one normal measures against the
    // match tolerance, none where another corner's normal differs from the
    // first one's in a bit (or a corner has none); its squared distance to
    // its nearest neighbour as read. The measure is taken when the first
    // corner is met, in triangle order, rather than when the point is
    // written: the walk would read that corner's normal at random. Sixteen
    // bytes, four to a line: a million-triangle mesh's table is a third of
    // what it was with the first normal held here, so more of it stays in
    // the caches and fewer fresh pages are made for it.
    struct PointFacts {
        double nearest = std::numeric_limits<double>::infinity();
        // While the table is filled, the first corner; then a OneNormal, or
        // none.
        std::uint32_t oneNormal = kPrcNone;
        // While the table is filled, kMixed for a point whose corners
        // differ, else its first corner's OneNormal plus one once it has
        // one; none for every point once it is.
        std::uint32_t number = kPrcNone;
    };
    static constexpr std::uint32_t kMixed = 0;
    // The angle of a point's one normal with itself against the match
    // tolerance: within it, beyond it, or not measurable (the walk fails
    // when it writes that point).
    enum OneNormal : std::uint32_t { kWithin = 0, kBeyond = 1, kUnmeasured = 2 };
    OneNormal MeasureOneNormal(std::uint32_t corner) const;
    // The writing number of point i, none for a point not written (or
    // beyond the points).
    std::uint32_t NumberOf(std::uint32_t i) const { return i < facts.size() ? facts[i].number : kPrcNone; }
    std::vector<PointFacts, PrcLargeTableAllocator<PointFacts>> facts;
    // How far a placed point may lie from where it was read: a step, with
    // room for the rounding of coordinates of the mesh's magnitude.
    double reach = 0;
    // The square of the farthest any point placed so far lies from where it
    // was read: within the reach, and mostly well within it.
    double farthestMove2 = 0;
    // The gates waiting, last in first out as PrcGateList keeps them, in
    // one array: a list node per gate costs a heap block while the walk's
    // front grows, a cold node at each pop and a free of each at the end.
    // Each keeps the triangles on its sides as they were when it was pushed,
    // pushed from and across, so that a gate whose far triangle was reached
    // another way meanwhile (a third of the gates of a closed mesh) is
    // passed over without its edge, long out of the caches, being read.
    // None from: an edge with neither side on the triangle it was pushed
    // from, looked at as it stands when popped.
    struct Gate {
        PrcMeshEdge* edge = nullptr;
        std::uint32_t from = kPrcNone;
        std::uint32_t across = kPrcNone;
    };
    std::vector<Gate> gates;
    std::vector<std::uint8_t> normalKnown;
    std::vector<PrcPt> faceNormals;
    std::vector<std::uint8_t> firstTriangle;
    std::uint32_t highestFace = 0;
    std::uint32_t normalCounter = 0;
    PrcCodeFrame codeFrame;
    // The match tolerance of the walk, with its cosine.
    PrcAngleBound matchBound;
};

[[gnu::always_inline]] inline void Traversal::Prefetch(const PrcMeshEdge& gate, std::uint32_t t) {
    const std::size_t at = 3 * std::size_t{t};
    if (t >= tablesEnd || gate.lo == nullptr || gate.hi == nullptr) {
        return;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        palvex::detail::PrefetchLine(mesh.triangleEdges[at + k]);
    }
    const std::uint32_t lo = gate.lo->index;
    const std::uint32_t hi = gate.hi->index;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t p = analysis.triangleIndices.data[at + k];
        if (p == lo || p == hi || p >= pointsEnd) {
            continue;
        }
        palvex::detail::PrefetchLine(mesh.vertices + p);
        palvex::detail::PrefetchLine(reinterpret_cast<const char*>(mesh.vertices + p) + sizeof(PrcMeshVertex) - 1);
        palvex::detail::PrefetchLine(analysis.points.data + p);
        palvex::detail::PrefetchLine(&facts[p]);
    }
}

[[gnu::always_inline]] inline void Traversal::PrefetchTables(std::uint32_t t) {
    if (t >= tablesEnd) {
        return;
    }
    const std::size_t at = 3 * std::size_t{t};
    palvex::detail::PrefetchLine(visited.data() + t);
    palvex::detail::PrefetchLine(analysis.triangleIndices.data + at);
    palvex::detail::PrefetchLine(analysis.triangleIndices.data + at + 2);
    palvex::detail::PrefetchLine(mesh.triangleEdges.data() + at);
    palvex::detail::PrefetchLine(mesh.triangleEdges.data() + at + 2);
    palvex::detail::PrefetchLine(analysis.cornerNormals.data + at);
    palvex::detail::PrefetchLine(analysis.cornerNormals.data + at + 2);
}

template <class Predict>
bool Traversal::WriteVertex(PrcMeshVertex* v, Predict predict) {
    // Every vertex a triangle names has its point.
    if (v->index >= analysis.points.size || v->index >= facts.size()) {
        return false;
    }
    std::uint32_t& number = facts[v->index].number;
    if (number != kPrcNone) {
        Store(vertexFlags, 1);
        Store(references, number);
        return true;
    }
    Store(vertexFlags, 0);
    if (!MarkNormals(v)) {
        return false;
    }
    PrcPt residual{0, 0, 0};
    if (!predict(residual)) {
        return false;
    }
    number = nextNumber++;
    Store(residuals, residual);
    return true;
}

// Whether the vertex's corners carry several normals. A vertex whose
// corners all hold the same normal (one normal per point) gives what the
// walk over its edges gives, without the walk: the one angle it measures,
// between that normal and itself, and no second normal.
bool Traversal::MarkNormals(PrcMeshVertex* v) {
    const std::uint32_t i = v->index;
    if (i >= facts.size() || facts[i].oneNormal == kPrcNone) {
        return MarkSeveralNormals(*v, analysis.cornerNormals) == 0;
    }
    if (facts[i].oneNormal == kUnmeasured) {
        return false;
    }
    v->normal.severalNormals = facts[i].oneNormal == kBeyond ? 1 : 0;
    return true;
}

// AngleBetween(n, n) against the tolerance, by its cosine where it can.
Traversal::OneNormal Traversal::MeasureOneNormal(std::uint32_t corner) const {
    const PrcPt n = analysis.cornerNormals.At(corner);
    int order = 0;
    if (CompareAngle(n, n, matchBound, order) != 0) {
        return kUnmeasured;
    }
    return order > 0 ? kBeyond : kWithin;
}

// Two ends of an edge on one point give the reader an edge it cannot
// normalise and a triangle it cannot frame a normal in; points closer than a
// few float steps would meet once written as floats, and a read copy saved
// again would lose the triangle. A vertex is therefore kept apart from every
// neighbour already written: the nearest grid point that is, within a step
// of the vertex (the error stays within the tolerance). None left (a
// tolerance below the float resolution) fails the walk.
bool Traversal::ApartFromWrittenNeighbours(const PrcMeshVertex* v, const PrcPt& p) {
    const double size = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double apart = std::max(4 * kPrcShortestVector, 8 * double{std::numeric_limits<float>::epsilon()} * size);
    // Every point the walk places lies within reach of where it was read,
    // so neighbours read farther apart than twice that and twice the margin
    // stay apart without looking at them.
    if (neighbourBounds && v->index < facts.size() && std::isfinite(facts[v->index].nearest) &&
        std::isfinite(size)) {
        const double nearest = std::sqrt(facts[v->index].nearest);
        if (nearest - 2 * reach >= 2 * apart) {
            return true;
        }
        // Nor those read closer, where the distance v itself moves (it is
        // not placed yet: its point is still as read) leaves room for the
        // farthest move of a point placed before. A walk over the
        // neighbours of a point is a chain of misses in a large mesh, and
        // most points move much less than the reach.
        const PrcPt moved = p - analysis.points.data[v->index];
        if (nearest - (std::sqrt(PrcPt::Dot(moved, moved)) + std::sqrt(farthestMove2)) >= 2 * apart) {
            return true;
        }
    }
    // The records of a neighbour lie anywhere in a mesh in no particular
    // order: a few neighbours' edges, then their far ends, then those ends'
    // facts and points are asked for together, so that their misses
    // overlap instead of coming one after the other. Any neighbour too
    // close refuses the point, so the order they are looked at in is free.
    constexpr int kBatch = 8;
    const PrcEdgeLink* link = &v->edges;
    while (link != nullptr && link->edge != nullptr) {
        const PrcMeshEdge* edges[kBatch];
        int n = 0;
        for (; n < kBatch && link != nullptr && link->edge != nullptr; link = link->next) {
            edges[n] = link->edge;
            palvex::detail::PrefetchLine(edges[n]);
            ++n;
        }
        const PrcMeshVertex* far[kBatch];
        for (int k = 0; k < n; ++k) {
            far[k] = edges[k]->lo == v ? edges[k]->hi : edges[k]->lo;
            if (far[k] != nullptr) {
                palvex::detail::PrefetchLine(&far[k]->index);
                // The facts and point of the record's place, which is its
                // index in a mesh the builder made, along with it.
                const std::size_t place = (reinterpret_cast<std::uintptr_t>(far[k]) -
                                           reinterpret_cast<std::uintptr_t>(mesh.vertices)) /
                                          sizeof(PrcMeshVertex);
                if (place < facts.size() && place < analysis.points.size) {
                    palvex::detail::PrefetchLine(&facts[place]);
                    palvex::detail::PrefetchLine(analysis.points.data + place);
                }
            }
        }
        std::uint32_t index[kBatch];
        for (int k = 0; k < n; ++k) {
            index[k] = far[k] != nullptr ? far[k]->index : kPrcNone;
            if (index[k] < facts.size() && index[k] < analysis.points.size) {
                palvex::detail::PrefetchLine(&facts[index[k]]);
                palvex::detail::PrefetchLine(analysis.points.data + index[k]);
            }
        }
        for (int k = 0; k < n; ++k) {
            if (far[k] == nullptr || NumberOf(index[k]) == kPrcNone) {
                continue;
            }
            const PrcPt d = p - analysis.points.data[index[k]];
            if (!(PrcPt::Dot(d, d) >= apart * apart)) {
                return false;
            }
        }
    }
    return true;
}

template <class Map>
bool Traversal::Place(PrcMeshVertex* v, const PrcPt& offset, Map map, PrcPt& residual) {
    // The nearest first, then the others after it in their order: those
    // are asked for only when it is refused.
    GridChoice nearest;
    if (!NearestChoice(offset, step, nearest)) {
        return false;
    }
    if (const PrcPt r = Residual(nearest, step), p = map(r); ApartFromWrittenNeighbours(v, p)) [[likely]] {
        residual = r;
        NoteMove(p - P(v));
        P(v) = p;
        return true;
    }
    GridChoice choices[8];
    std::uint32_t count = 0;
    if (!GridChoices(offset, step, false, choices, count)) {
        return false;
    }
    for (std::uint32_t i = 1; i < count; ++i) {
        const PrcPt r = Residual(choices[i], step);
        const PrcPt p = map(r);
        if (ApartFromWrittenNeighbours(v, p)) {
            residual = r;
            NoteMove(p - P(v));
            P(v) = p;
            return true;
        }
    }
    return false;
}

[[gnu::always_inline]] inline bool Traversal::Code(PrcMeshVertex* v, std::uint32_t corner, PrcMeshVertex* e0,
                                                  PrcMeshVertex* e1, PrcMeshVertex* x, PrcPt& out) {
    if (corner >= analysis.cornerNormals.size) {
        return false;
    }
    // A vertex of one normal already coded gives it again and codes nothing.
    PrcNormalNode& node = v->normal;
    if (node.severalNormals == 0 && node.ownerTriangle != kPrcNone) {
        ++normalCounter;
        out = node.normal;
        return true;
    }
    const PrcPt n = analysis.cornerNormals.At(corner);
    return EncodeWalkNormal(codeFrame, node, normalCounter++, P(e0), P(e1), P(x), n, normalBits, normalCodes, out) ==
           0;
}

// TriangleEdge orders the ends by index as signed (the second first when
// equal) and takes the first of the triangle's edges with those ends, else
// searches the first end's list.
[[gnu::always_inline]] inline void Traversal::EdgesToThird(std::uint32_t t, PrcMeshVertex* a, PrcMeshVertex* b,
                                                           PrcMeshVertex* x, PrcMeshEdge*& toA, PrcMeshEdge*& toB) {
    toA = nullptr;
    toB = nullptr;
    const std::size_t at = 3 * std::size_t{t};
    if (a != nullptr && b != nullptr && x != nullptr && at + 2 < mesh.triangleEdges.size()) {
        const auto ordered = [](PrcMeshVertex* p, PrcMeshVertex* q, PrcMeshVertex*& lo, PrcMeshVertex*& hi) {
            const bool pFirst = static_cast<std::int32_t>(p->index) < static_cast<std::int32_t>(q->index);
            lo = pFirst ? p : q;
            hi = pFirst ? q : p;
        };
        PrcMeshVertex* aLo = nullptr;
        PrcMeshVertex* aHi = nullptr;
        PrcMeshVertex* bLo = nullptr;
        PrcMeshVertex* bHi = nullptr;
        ordered(a, x, aLo, aHi);
        ordered(b, x, bLo, bHi);
        for (std::size_t k = 0; k < 3; ++k) {
            PrcMeshEdge* e = mesh.triangleEdges[at + k];
            if (e == nullptr) {
                continue;
            }
            if (toA == nullptr && e->lo == aLo && e->hi == aHi) {
                toA = e;
            }
            if (toB == nullptr && e->lo == bLo && e->hi == bHi) {
                toB = e;
            }
        }
    }
    if (toA == nullptr) [[unlikely]] {
        toA = TriangleEdge(mesh, t, a, x);
    }
    if (toB == nullptr) [[unlikely]] {
        toB = TriangleEdge(mesh, t, b, x);
    }
}

bool Traversal::Triangle(PrcMeshEdge& g, std::uint32_t tNew, std::uint32_t tOld, bool startGate) {
    if (g.lo == nullptr || g.hi == nullptr || g.lo->index >= facts.size() || g.hi->index >= facts.size()) {
        return false;
    }
    const bool loFirst = facts[g.lo->index].number < facts[g.hi->index].number;
    PrcMeshVertex* earlier = loFirst ? g.lo : g.hi;
    PrcMeshVertex* later = loFirst ? g.hi : g.lo;
    g.flags = static_cast<std::uint8_t>(g.flags | 1u);
    // The triangles across its other edges are the next ones the walk may
    // enter: its edges were asked for when its gate was pushed.
    if (const std::size_t at = 3 * std::size_t{tNew}; at + 2 < mesh.triangleEdges.size()) {
        for (std::size_t k = 0; k < 3; ++k) {
            const PrcMeshEdge* e = mesh.triangleEdges[at + k];
            if (e != nullptr && e != &g && (e->flags & 1u) == 0) {
                PrefetchTables(OtherSide(*e, tNew));
            }
        }
    }
    // The normals of this triangle are coded in its own frame.
    codeFrame.held = false;
    codeFrame.givenEdge = false;
    PrcMeshVertex* x = nullptr;
    std::uint32_t f = 0;
    // The face of the new triangle's own side: searching the faces around
    // the gate can find the old triangle's face on both new edges.
    if (!ThirdVertexOf(mesh, g, tNew, x) || !FaceOf(g, tNew, f) || f >= analysis.flat.size) {
        return false;
    }
    // A record built for the walk carries its own place as its index, a
    // cache line away from its head: the facts and point of that place are
    // asked for now, so that their miss overlaps the index's own instead of
    // following it.
    if (const auto place = static_cast<std::size_t>(x - mesh.vertices); place < facts.size()) {
        palvex::detail::PrefetchLine(&facts[place]);
        if (place < analysis.points.size) {
            palvex::detail::PrefetchLine(analysis.points.data + place);
        }
    }
    Store(triangleFaces, f);
    highestFace = f > highestFace ? f : highestFace;
    visited[tNew] = 1;

    if (g.lo == g.hi || (tOld != kPrcNone && tOld >= triangleCount)) {
        return false;
    }
    const bool local = tOld != kPrcNone && visited[tOld] != 0 && !startGate;
    const bool written = WriteVertex(x, [&](PrcPt& residual) {
        const PrcPt m = (P(g.lo) + P(g.hi)) / 2;
        const PrcPt px = P(x);
        if (!local) {
            return Place(x, px - m, [&](const PrcPt& r) { return r + m; }, residual);
        }
        PrcPt e = P(earlier) - P(later);
        if (palvex::detail::InlineNormalize(e) != 0) {
            return false;
        }
        // The frame of the triangle's normals starts on this very edge: it
        // takes the unit instead of normalising the edge again, as the
        // reader's frame does.
        codeFrame.unit01 = e;
        codeFrame.givenEdge = true;
        PrcMeshVertex* c = nullptr;
        if (!ThirdVertexOf(mesh, g, tOld, c)) {
            return false;
        }
        const PrcPt& pc = P(c);
        PrcPt w = Cross(pc - m, e);
        PrcPt u{0, 0, 0};
        if (palvex::detail::InlineNormalize(w) != 0 && e.BuildFrame(u, w) != 0) {
            return false;
        }
        u = Cross(w, e);
        if (palvex::detail::InlineNormalize(u) != 0) {
            return false;
        }
        if (PrcPt::Dot(u, m - pc) > 0) {
            u = -u;
            w = -w;
        }
        const PrcPt d = px - m;
        // The reader's order of the sum, so that both ends agree bit for bit.
        return Place(x, PrcPt(PrcPt::Dot(d, e), PrcPt::Dot(d, u), PrcPt::Dot(d, w)),
                     [&](const PrcPt& r) { return ((m + r.x * e) + r.y * u) + r.z * w; }, residual);
    });
    if (!written) {
        return false;
    }

    PrcMeshEdge* toLater = nullptr;
    PrcMeshEdge* toEarlier = nullptr;
    EdgesToThird(tNew, later, earlier, x, toLater, toEarlier);
    if (toLater == nullptr || toEarlier == nullptr) {
        return false;
    }
    // The gate's side is tNew's (its face was found) and its ends differ:
    // the corners of its ends there.
    const int gateSide = SideOf(g, tNew);
    const std::uint32_t earlierCorner = loFirst ? g.loCorner[gateSide] : g.hiCorner[gateSide];
    const std::uint32_t laterCorner = loFirst ? g.hiCorner[gateSide] : g.loCorner[gateSide];
    PrcPt normal{0, 0, 0};
    const bool flat = analysis.flat.data[f] != 0;
    if (recalculate == 0) {
        if (flat && normalKnown[f] != 0) {
            normal = faceNormals[f];
        } else if (!Code(earlier, earlierCorner, earlier, later, x, normal)) {
            return false;
        }
        if (flat && normalKnown[f] == 0) {
            faceNormals[f] = normal;
        }
        normalKnown[f] = 1;
    }
    const PrcPt X = Cross(P(x) - (P(earlier) + P(later)) / 2, P(later) - P(earlier));
    bool swapped = false;
    if (recalculate != 0) {
        // The stored normal of the earlier corner says which way the
        // triangle faces.
        const std::uint32_t corner = earlierCorner;
        if (corner >= analysis.cornerNormals.size) {
            return false;
        }
        const std::uint8_t against = PrcPt::Dot(X, analysis.cornerNormals.At(corner)) < 0 ? 1 : 0;
        Store(orientationFlags, against);
        swapped = against != 0;
    } else {
        swapped = PrcPt::Dot(normal, X) < 0;
    }
    PrcMeshEdge* first = swapped ? toEarlier : toLater;
    PrcMeshEdge* second = swapped ? toLater : toEarlier;
    std::uint8_t code = 0;
    for (const auto& [bit, edge] : {std::pair{1u, first}, std::pair{2u, second}}) {
        if ((edge->flags & 1u) != 0) {
            continue;
        }
        const std::uint32_t across = OtherSide(*edge, tNew);
        if (across == kPrcNone || across >= triangleCount || visited[across] != 0) {
            continue;
        }
        const bool sides = (edge->triangle[0] == tNew && edge->triangle[1] == across) ||
                           (edge->triangle[1] == tNew && edge->triangle[0] == across);
        gates.push_back(Gate{edge, sides ? tNew : kPrcNone, across});
        edge->flags = static_cast<std::uint8_t>(edge->flags | 1u);
        code = static_cast<std::uint8_t>(code | bit);
        Prefetch(*edge, across);
    }
    PrcPt laterNormal = normal;
    PrcPt xNormal = normal;
    if (recalculate == 0 && !flat) {
        std::uint32_t xCorner = 0;
        if (!Code(later, laterCorner, earlier, later, x, laterNormal) || !CornerOf(*second, x, tNew, xCorner) ||
            !Code(x, xCorner, earlier, later, x, xNormal)) {
            return false;
        }
    }
    if (recalculate == 0 && analysis.codedNormals != nullptr) {
        analysis.codedNormals->Append(normal);
        analysis.codedNormals->Append(laterNormal);
        analysis.codedNormals->Append(xNormal);
    }
    // The texture lists EncodeCornerUV would look up first: without any
    // it codes nothing. The gate's side and ends are known good, so without
    // a texture record its lists are none.
    PrcUVNode* uvLists[3] = {nullptr, nullptr, nullptr};
    if ((g.extras != nullptr && (!UVListOf(g, earlier, tNew, uvLists[0]) || !UVListOf(g, later, tNew, uvLists[1]))) ||
        !UVListOf(*second, x, tNew, uvLists[2])) {
        return false;
    }
    if ((uvLists[0] != nullptr || uvLists[1] != nullptr || uvLists[2] != nullptr) &&
        EncodeCornerUV(texture, earlier, later, x, g, *second, tNew) != 0) {
        return false;
    }
    Store(gateCodes, code);

    // The face of the gate's side, as found above.
    std::uint32_t r = f;
    if (analysis.hasColours.size == 1) {
        r = 0;
    }
    if (r >= firstTriangle.size() || r >= analysis.severalStyles.size || r >= analysis.hasColours.size) {
        return false;
    }
    // The gate has the side (its face was found): its style and colours
    // are read only where they are written.
    if (firstTriangle[r] != 0 || analysis.severalStyles.data[r] != 0) {
        Store(styleValues, g.style[SideOf(g, tNew)]);
    }
    if (analysis.hasColours.data[r] != 0) {
        std::uint16_t style = 0;
        std::uint8_t lo[5];
        std::uint8_t hi[5];
        if (StyleAndColoursOfSide(g, tNew, style, lo, hi) != 0) {
            return false;
        }
        std::uint16_t unusedStyle = 0;
        std::uint8_t xlo[5];
        std::uint8_t xhi[5];
        if (StyleAndColoursOfSide(*second, tNew, unusedStyle, xlo, xhi) != 0) {
            return false;
        }
        const std::uint8_t* ofEarlier = loFirst ? lo : hi;
        const std::uint8_t* ofLater = loFirst ? hi : lo;
        const std::uint8_t* ofX = second->lo == x ? xlo : xhi;
        for (const std::uint8_t* bytes : {ofEarlier, ofLater, ofX}) {
            for (int k = 0; k < 5; ++k) {
                Store(colourBytes, bytes[k]);
            }
        }
    }
    firstTriangle[r] = 0;
    return true;
}

std::int32_t Traversal::Run() {
    triangleCount = analysis.triangleIndices.size / 3;
    if (triangleCount == 0 || mesh.vertices == nullptr || !(step > 0)) {
        return -1;
    }
    visited.assign(triangleCount, 0);
    normalKnown.assign(analysis.flat.size, 0);
    faceNormals.assign(analysis.flat.size, PrcPt(0, 0, 0));
    firstTriangle.assign(std::max<std::uint32_t>(analysis.hasColours.size, 1), 1);
    double magnitude = std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z)});
    for (const PrcPt& corner : {PrcPt(analysis.boxMin), PrcPt(analysis.boxMax)}) {
        magnitude = std::max({magnitude, std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z)});
    }
    reach = step + 1e-9 * magnitude;
    tablesEnd = static_cast<std::uint32_t>(
        std::min<std::size_t>({triangleCount, mesh.triangleEdges.size() / 3, analysis.cornerNormals.size / 3}));
    facts.assign(analysis.points.size, PointFacts{});
    pointsEnd = std::min(mesh.vertexCount, analysis.points.size);
    SetAngleBound(matchBound, GetNormalMatchTolerance());
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        const std::uint32_t* c = analysis.triangleIndices.data + 3 * std::size_t{t};
        // The points of a mesh in no particular order are met at random:
        // those of a triangle a few ahead are asked for now.
        if (t + kLookAhead < triangleCount) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t ahead = c[3 * kLookAhead + k];
                if (ahead < analysis.points.size) {
                    palvex::detail::PrefetchLine(&facts[ahead]);
                    palvex::detail::PrefetchLine(analysis.points.data + ahead);
                }
            }
        }
        if (c[0] >= analysis.points.size || c[1] >= analysis.points.size || c[2] >= analysis.points.size) {
            for (int k = 0; k < 3; ++k) {
                if (c[k] < analysis.points.size) {
                    facts[c[k]].nearest = std::numeric_limits<double>::quiet_NaN();
                    facts[c[k]].number = kMixed;
                }
            }
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            PointFacts& f = facts[c[k]];
            const std::uint32_t corner = 3 * t + k;
            if (corner >= analysis.cornerNormals.size) {
                f.number = kMixed;
            } else if (f.oneNormal == kPrcNone) {
                f.oneNormal = corner;
                if (f.number != kMixed) {
                    f.number = MeasureOneNormal(corner) + 1;
                }
            } else if (f.number != kMixed) {
                // The first corner's triangle came a little before in a
                // mesh's order: its normal is seldom far.
                if (!SameCornerNormal(analysis.cornerNormals, corner, f.oneNormal)) {
                    f.number = kMixed;
                }
            }
            const PrcPt d = analysis.points.data[c[k]] - analysis.points.data[c[(k + 1) % 3]];
            // A distance that is not a number sticks: that point is always
            // looked at.
            const double d2 = PrcPt::Dot(d, d);
            for (PointFacts* end : {&f, &facts[c[(k + 1) % 3]]}) {
                end->nearest = std::isnan(d2) || std::isnan(end->nearest) ? d2 + end->nearest
                                                                          : std::min(end->nearest, d2);
            }
        }
    }
    for (PointFacts& f : facts) {
        f.oneNormal = f.number == kMixed || f.oneNormal == kPrcNone ? kPrcNone : f.number - 1;
        f.number = kPrcNone;
    }
    residuals.size = 0;
    vertexFlags.size = 0;
    references.size = 0;
    gateCodes.size = 0;
    triangleFaces.size = 0;
    orientationFlags.size = 0;
    colourBytes.size = 0;
    styleValues.size = 0;
    residuals.Reserve(3 * triangleCount);
    vertexFlags.Reserve(3 * triangleCount);
    gateCodes.Reserve(3 * triangleCount);
    triangleFaces.Reserve(triangleCount);
    colourBytes.Reserve(15 * triangleCount);
    styleValues.Reserve(triangleCount);
    // Room for what the walk appends at the rate a closed mesh with one
    // normal per point asks: growing by a tenth at a time would copy each
    // of these arrays many times over, onto fresh pages each time. Slots
    // never used are never touched.
    references.Reserve(3 * triangleCount);
    if (recalculate == 0) {
        normalCodes.Reserve(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(0xFFFFFFFFu / sizeof(std::uint16_t),
                                    std::uint64_t{normalCodes.size} + 2 * std::uint64_t{analysis.points.size})));
    }

    std::uint32_t nextStart = 0;
    while (nextStart < triangleCount) {
        PrcMeshEdge* g = nullptr;
        if (!gates.empty()) {
            const Gate gate = gates.back();
            gates.pop_back();
            g = gate.edge;
            if (gate.from != kPrcNone) {
                // Its sides are still those it was pushed with, the near one
                // visited: it leads on exactly when the far one is not.
                if (visited[gate.across] != 0) {
                    continue;
                }
                if (!Triangle(*g, gate.across, gate.from, false)) {
                    return -1;
                }
                continue;
            }
        } else {
            const std::uint32_t t = nextStart++;
            if (visited[t] != 0) {
                continue;
            }
            PrcMeshVertex* a = Corner(t, 0);
            PrcMeshVertex* b = Corner(t, 1);
            if (a == nullptr || b == nullptr || a == b) {
                return -1;
            }
            visited[t] = 1;
            const bool wroteA = WriteVertex(a, [&](PrcPt& residual) {
                return Place(a, P(a) - centre, [&](const PrcPt& r) { return r + centre; }, residual);
            });
            const bool wroteB = wroteA && WriteVertex(b, [&](PrcPt& residual) {
                const PrcPt pa = P(a);
                return Place(b, P(b) - pa, [&](const PrcPt& r) { return r + pa; }, residual);
            });
            g = wroteB ? TriangleEdge(mesh, t, a, b) : nullptr;
            if (g == nullptr || !Triangle(*g, t, OtherSide(*g, t), true)) {
                return -1;
            }
            continue;
        }
        const std::uint32_t t0 = g->triangle[0];
        const std::uint32_t t1 = g->triangle[1];
        if (t0 >= triangleCount || t1 >= triangleCount) {
            return -1;
        }
        if (visited[t0] == visited[t1]) {
            continue;
        }
        const std::uint32_t tNew = visited[t0] == 0 ? t0 : t1;
        if (!Triangle(*g, tNew, tNew == t0 ? t1 : t0, false)) {
            return -1;
        }
    }
    texture.reuseBits.FlushBits();
    analysis.flat.size = highestFace + 1;
    return 0;
}

}  // namespace

namespace palvex::detail {
void SetCompressedTessNeighbourBounds(bool on) noexcept { neighbourBounds = on; }
}  // namespace palvex::detail

std::int32_t PrcMeshAnalysis::EncodeTraversal(std::uint8_t mustRecalculate, const double* tolerance, PrcPt& centre,
                                              RkgArray<PrcPt>& residuals, RkgArray<std::uint8_t>& vertexFlags,
                                              RkgArray<std::uint32_t>& references, RkgArray<std::uint8_t>& gateCodes,
                                              RkgArray<std::uint32_t>& triangleFaces, PrcByteBitStream& normalBits,
                                              RkgArray<std::uint16_t>& normalCodes,
                                              RkgArray<std::uint8_t>& orientationFlags,
                                              RkgArray<std::uint8_t>& colourBytes,
                                              RkgArray<std::uint16_t>& styleValues, PrcCodedDoubleArray& texture) {
    if (mesh == nullptr || tolerance == nullptr) {
        return -1;
    }
    centre.x = static_cast<float>(centre.x);
    centre.y = static_cast<float>(centre.y);
    centre.z = static_cast<float>(centre.z);
    try {
        Traversal walk(*this, mustRecalculate, *tolerance, centre, residuals, vertexFlags, references, gateCodes,
                       triangleFaces, normalBits, normalCodes, orientationFlags, colourBytes, styleValues, texture);
        return walk.Run();
    } catch (const RkStrongAssertFailed&) {
    } catch (const std::bad_alloc&) {
    }
    return -1;
}
