/*
 * Writes the meshed face held by the global Delaunay engine into the face record, either as
 * separate triangles or as strips. The entry point numbers the vertices, then picks a writer from
 * the face's output kind bits. Both writers skip triangles marked outside and take point indices
 * from the mesh vertices. With normals on, they append normals to the face's pool and cache each
 * index on its vertex, so corners share it. The triangle writer only reads the mesh, while the
 * strip writer frees each triangle as it takes it. Once all corners are written, the normals added
 * by the call are flipped if the face orientation is 0.
 */
#include "triangulation/face/WriteFaceTessellation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TriangulatePlanarPolygon.h"
#include "triangulation/face/WriteFaceTessellationPlain.h"

namespace {

constexpr double kSurfaceTolerance = 5e-9;
// Stands for no normal in a strip entry, no replacement normal yet, and no candidate strip.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

// What the writers share for one call.
struct OutputContext {
    // Held by reference, so the context must not outlive the writer call that built it.
    const RkgSurface& surface;
    double uOrigin;
    double vOrigin;
    // May be set even when withNormals is false, because it depends only on the type of the pool.
    // In that case nothing is appended and the final flip has nothing to do.
    RkNormalizedPoolOfPoints* normals;
    bool withNormals;
};

Point3 Position(const MeshVertex* v) { return Point3(v->x, v->y, v->z); }

// Mesh parameters are stored multiplied by the engine scales, so a stored u of 6 with uScale 2
// gives 3.
Point2 UnscaledUV(const MeshVertex* v) {
    return Point2(v->u / delaunayEngine.uScale, v->v / delaunayEngine.vScale);
}

// Freed, the OuterTriangle (both have a null first corner) or outside.
bool IsTaken(const MeshTriangle* t) { return t->corner[0] == 0 || IsInfected(t); }

// The face's pool as a normal pool; asking for normals on a plain pool
// raises before anything is written.
RkNormalizedPoolOfPoints* NormalPool(RkSolidFaceTessData& face, bool withNormals) {
    RkPoolOfPoints* pool = face.pool.GetPointer();
    const bool normalized = pool != nullptr && pool->IsOfType(kRkNormalizedPoolOfPointsType);
    if (withNormals && !normalized) {
        RaiseStrongAssert();
    }
    return normalized ? static_cast<RkNormalizedPoolOfPoints*>(pool) : nullptr;
}

void ReserveNormals(RkNormalizedPoolOfPoints* normals) {
    if (normals == nullptr) {
        return;
    }
    // Normals are stored like points, three numbers each, so the size of the coordinate array is
    // the room for one normal per pool point. The extra tenth leaves space for facet normals added
    // at singular corners.
    const std::uint32_t needed = normals->Coordinates.size;
    if (normals->NormalCoordinates.capacity < needed) {
        normals->NormalCoordinates.Reserve(static_cast<std::uint32_t>(needed * 1.1));
    }
}

// Base is the size of the normal array before the caller wrote anything, so normals that were
// already in the pool keep their sign. Going through the array rather than the triangles flips a
// shared normal once, however many corners use it.
void FlipNormalsFrom(RkNormalizedPoolOfPoints* normals, std::uint32_t base) {
    if (normals == nullptr) {
        return;
    }
    for (std::uint32_t i = base; i + 2 < normals->NormalCoordinates.size; i += 3) {
        normals->FlipNormal(i);
    }
}

// The index is the position of the x component in the flat array, not the number of the normal:
// the second normal has index 3.
Point3 NormalAt(const RkNormalizedPoolOfPoints& pool, std::uint32_t index) {
    const RkgArray<float>& n = pool.NormalCoordinates;
    return Point3(n[static_cast<std::int32_t>(index)], n[static_cast<std::int32_t>(index + 1)],
                  n[static_cast<std::int32_t>(index + 2)]);
}

// Corners at a singular parameter whose normal turns away from the facet
// take the facet normal, appended once for the triangle.
void ReplaceSingularCorners(const OutputContext& c, MeshVertex* const* corners, std::uint32_t* normal) {
    const Point3 o = Position(corners[0]);
    Point3 f = Vector3Cross(Vector3Difference(Position(corners[1]), o), Vector3Difference(Position(corners[2]), o));
    const double f2 = Vector3Dot(f, f);
    // f2 is a squared length, so the limit drops facets whose cross product is shorter than about
    // 1e-12. The negated test also returns when f2 is not a number.
    if (!(f2 > 1e-24)) {
        return;
    }
    f = Point3(f.x / std::sqrt(f2), f.y / std::sqrt(f2), f.z / std::sqrt(f2));
    std::uint32_t replacement = kNoIndex;
    for (int k = 0; k < 3; ++k) {
        const Point3 n = NormalAt(*c.normals, normal[k]);
        const double n2 = Vector3Dot(n, n);
        // A near zero normal has no usable direction, and one within 90 degrees of the facet
        // normal already agrees with it. Only the remaining corners pay for the singularity test.
        if (std::sqrt(n2) < 1e-12 || Vector3Dot(n, f) >= 0.0) {
            continue;
        }
        bool constantV = false;
        bool singular = false;
        c.surface.TestSingularity(UnscaledUV(corners[k]), &kSurfaceTolerance, &constantV, &singular);
        if (!singular) {
            continue;
        }
        if (replacement == kNoIndex) {
            replacement = c.normals->AddNormal3d(f);
        }
        // Only this triangle's index changes. The cache on the vertex keeps the surface normal, so
        // other triangles around the same singular point decide for themselves.
        normal[k] = replacement;
    }
}

std::uint32_t CornerNormal(const OutputContext& c, MeshVertex* const* corners, std::int32_t k) {
    if (!c.withNormals) {
        return kNoIndex;
    }
    return ComputeVertexNormal(c.surface, c.uOrigin, c.vOrigin, *c.normals, corners, k, true);
}

// Appends corners start to 2. All three corners are passed even when only the last is wanted,
// because the normal falls back to the facet when the surface gives none.
void AppendStripCorners(const OutputContext& c, std::int32_t start, MeshVertex* const* corners,
                        RkTriangleStripe& strip) {
    for (std::int32_t k = start; k < 3; ++k) {
        strip.Indices.Append({static_cast<std::uint32_t>(corners[k]->pointIndex), CornerNormal(c, corners, k)});
    }
}

// The next triangle of the strip from h (its edge o shared with the previous
// one); turning the other way costs two repeated entries.
bool NextStripTriangle(const OutputContext& c, bool turn, const TriangleHandle& h, TriangleHandle& next,
                       RkTriangleStripe& strip) {
    // An edge of h that holds the last two strip entries can be crossed at no cost. Which one that
    // is alternates from triangle to triangle, and turn tracks it.
    const TriangleHandle edgeA = turn ? NextEdge(h) : PrevEdge(h);
    const TriangleHandle edgeB = turn ? PrevEdge(h) : NextEdge(h);
    const TriangleHandle a = Opposite(edgeA);
    const TriangleHandle b = Opposite(edgeB);
    const bool deadA = IsTaken(a.tri);
    const bool deadB = IsTaken(b.tri);
    if (deadA && deadB) {
        return false;
    }
    // Edge a wins ties. The strip turns to b only if a is taken or b has more taken side
    // neighbours, since such a triangle is closer to being left alone.
    if (!deadA && (deadB || CountFreeSideEdges(b) <= CountFreeSideEdges(a))) {
        next = a;
        return true;
    }
    // Repeating the apex and then the far end of edge a makes the edge to b the last pair. With 0
    // 3 6 9 in the strip, crossing 6-9 is free, while crossing 3-9 gives 0 3 6 9 9 3. Two entries
    // leave the parity unchanged, so the winding of what follows still holds.
    MeshVertex* const apex[3] = {Origin(h), Destination(h), Apex(h)};
    AppendStripCorners(c, 2, apex, strip);
    MeshVertex* const far[3] = {Origin(h), Apex(h), Apex(edgeA)};
    AppendStripCorners(c, 2, far, strip);
    next = b;
    return true;
}

void AppendFrom(RkTriangleStripe& e, const RkTriangleStripe& s, std::uint32_t from) {
    for (std::uint32_t i = from; i < s.Indices.size; ++i) {
        e.Indices.Append(s.Indices.data[i]);
    }
}

// Answers what FindStripStart answers without walking the pool for every
// strip: free-edge counts only grow while strips are taken, so a triangle
// stays a candidate of a level once it reaches it.
class StripStartFinder {
public:
    StripStartFinder() {
        BeginPoolWalk(delaunayEngine.trianglePool);
        for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
            if (IsInfected(t)) {
                continue;
            }
            // Positions follow the pool walk, so the smallest position in a set is the triangle
            // that a fresh walk would meet first.
            position.emplace(t, static_cast<std::uint32_t>(order.size()));
            order.push_back(t);
            Update(t);
        }
    }

    // Looks for two or more free edges, then one, then any live triangle. Taken triangles are
    // dropped from the sets only when they come up first, so taking one needs no search in the
    // sets.
    MeshTriangle* Next() {
        for (int need = 2; need >= 1; --need) {
            std::set<std::uint32_t>& level = atLeast[need];
            while (!level.empty()) {
                MeshTriangle* t = order[*level.begin()];
                if (!IsTaken(t)) {
                    return t;
                }
                level.erase(level.begin());
            }
        }
        // Taken triangles do not come back while strips are written, so the cursor only moves
        // forward and the whole run passes over the order once.
        while (cursor < order.size() && IsTaken(order[cursor])) {
            ++cursor;
        }
        return cursor < order.size() ? order[cursor] : nullptr;
    }

    // Frees t and raises the counts of its live neighbours.
    void Take(MeshTriangle* t) {
        // The neighbours must be read before t is freed, because its links are not to be relied on
        // afterwards.
        MeshTriangle* around[3];
        for (int i = 0; i < 3; ++i) {
            around[i] = DecodeTriangle(t->neighbor[i]).tri;
        }
        FreeTriangle(t);
        for (MeshTriangle* n : around) {
            if (!IsTaken(n)) {
                Update(n);
            }
        }
    }

private:
    // Puts t in each level it reaches: with three free edges it enters both 1 and 2. Inserting it
    // again changes nothing, so repeated updates are harmless.
    void Update(MeshTriangle* t) {
        const auto found = position.find(t);
        if (found == position.end()) {
            return;
        }
        const std::int32_t free = CountFreeEdges(t);
        for (int need = 1; need <= 2; ++need) {
            if (free >= need) {
                atLeast[need].insert(found->second);
            }
        }
    }

    std::vector<MeshTriangle*> order;
    std::unordered_map<MeshTriangle*, std::uint32_t> position;
    // Indexed by the free edge count, 1 or 2. Entry 0 stays empty because the cursor serves that
    // level.
    std::set<std::uint32_t> atLeast[3];
    std::size_t cursor = 0;
};

// Selects the full pool search for each strip start instead of the finder. It must not change
// while strips are being written: with it on, triangles are freed without the finder raising the
// counts of their neighbours.
bool plainStripStart = false;

MeshTriangle* NextStripStart(StripStartFinder& finder) { return plainStripStart ? FindStripStart() : finder.Next(); }

void TakeTriangle(StripStartFinder& finder, MeshTriangle* t) {
    if (plainStripStart) {
        FreeTriangle(t);
        return;
    }
    finder.Take(t);
}

bool SamePair(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) { return a == c && b == d; }

// The strips that start or end at each edge, so that a new strip is offered
// only to strips whose end pairs can match its own: any other offer fails
// without changing either strip. Offers still run in strip order, and a
// refused offer may have reversed either strip, so both are read again.
class StripEndIndex {
public:
    // Strips already in the face are indexed too, so new strips can join them.
    explicit StripEndIndex(RkgArray<RkTriangleStripe>& strips) : strips_(strips) {
        for (std::uint32_t i = 0; i < strips_.size; ++i) {
            Add(i);
        }
    }

    // Offers s to the strips as MergeStrips is offered it in turn; true when
    // one of them took it.
    bool Merge(RkTriangleStripe& s) {
        for (std::uint32_t from = 0;;) {
            const std::uint32_t j = NextCandidate(s, from);
            if (j == kNoIndex) {
                return false;
            }
            // The offer can lengthen or reverse strip j and so change its end pairs. It must leave
            // the index under its old keys first and come back under the new ones, whether or not
            // it merged.
            Remove(j);
            const bool merged = MergeStrips(s, strips_.data[j], true);
            Add(j);
            if (merged) {
                return true;
            }
            from = j + 1;
        }
    }

    // To be called right after a strip is appended to the array, since it indexes the last one.
    void Appended() { Add(strips_.size - 1); }

private:
    // The smaller point goes in the high half, so 9,3 and 3,9 give the same key. Merging accepts a
    // pair in either order, and the index must find both.
    static std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
        return (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
    }

    // The keys of the first and the last pair; one key when they are equal.
    static std::vector<std::uint64_t> EndKeys(const RkTriangleStripe& strip) {
        const RkgArray<PointNormalIndex>& e = strip.Indices;
        if (e.size < 2) {
            return {};
        }
        const std::uint64_t head = Key(e.data[0].point, e.data[1].point);
        const std::uint64_t tail = Key(e.data[e.size - 2].point, e.data[e.size - 1].point);
        return head == tail ? std::vector<std::uint64_t>{head} : std::vector<std::uint64_t>{head, tail};
    }

    // Finds the lowest strip number not below from that shares an end key with s. The lists are
    // not sorted, as a strip is put back at the end after each offer, so they are read in full.
    std::uint32_t NextCandidate(const RkTriangleStripe& s, std::uint32_t from) const {
        std::uint32_t best = kNoIndex;
        for (const std::uint64_t key : EndKeys(s)) {
            const auto found = byEnd_.find(key);
            if (found == byEnd_.end()) {
                continue;
            }
            for (const std::uint32_t j : found->second) {
                if (j >= from && j < best) {
                    best = j;
                }
            }
        }
        return best;
    }

    void Add(std::uint32_t j) {
        for (const std::uint64_t key : EndKeys(strips_.data[j])) {
            byEnd_[key].push_back(j);
        }
    }

    void Remove(std::uint32_t j) {
        for (const std::uint64_t key : EndKeys(strips_.data[j])) {
            std::vector<std::uint32_t>& list = byEnd_[key];
            list.erase(std::remove(list.begin(), list.end(), j), list.end());
        }
    }

    // The index stores strip numbers rather than pointers, so it stays valid when the array grows.
    RkgArray<RkTriangleStripe>& strips_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byEnd_;
};

bool plainStripMerge = false;

// Offers the strip to every strip in turn, the reference of the index.
bool MergeIntoAnyStrip(RkTriangleStripe& strip, RkgArray<RkTriangleStripe>& strips) {
    bool merged = false;
    for (std::uint32_t i = 0; i < strips.size && !merged; ++i) {
        merged = MergeStrips(strip, strips.data[i], true);
    }
    return merged;
}

}  // namespace

namespace palvex::detail {
void SetPlainStripStart(bool plain) { plainStripStart = plain; }
void SetPlainStripMerge(bool plain) { plainStripMerge = plain; }
}  // namespace palvex::detail

std::uint32_t ComputeVertexNormal(const RkgSurface& surface, double uOrigin, double vOrigin,
                                  RkNormalizedPoolOfPoints& pool, MeshVertex* const* corners, std::int32_t k,
                                  bool keepSign) {
    MeshVertex* v = corners[k];
    // An aux index of -1 means that no normal has been written for this vertex. Otherwise the
    // first one is reused and keepSign has no effect.
    if (const std::int32_t cached = VertexAuxIndex(v); cached != -1) {
        return static_cast<std::uint32_t>(cached);
    }
    const Point2 uv(v->u / delaunayEngine.uScale + uOrigin, v->v / delaunayEngine.vScale + vOrigin);
    Point3 n;
    // A nonzero result means the surface gave no normal here. The vertex then takes the normal of
    // the facet that reached it first, and the cache passes that on to later triangles.
    if (surface.EvaluateNormal(uv, &kSurfaceTolerance, 1, n) != 0) {
        const Point3 o = Position(corners[0]);
        n = Vector3Cross(Vector3Difference(Position(corners[1]), o), Vector3Difference(Position(corners[2]), o));
        Vector3Normalize(n);
    }
    if (!keepSign) {
        n = Point3(-n.x, -n.y, -n.z);
    }
    const std::uint32_t index = pool.AddNormal3d(n);
    SetVertexAuxIndex(v, static_cast<std::int32_t>(index));
    return index;
}

std::int32_t WriteFaceTessellation(RkSolidFaceTessData& face, const RkgSurface& surface, double uOrigin,
                                   double vOrigin, RkgArray<Point2>* pointUVOutput,
                                   RkgArray<std::uint32_t>* regionOutput, const RkMapPtrToPtr* map) {
    // Must come before the writers, which read the point index of each vertex.
    NumberVertices();
    // The bits are tested in this order, so strips win over triangles when several are set, and
    // triangles with normals are the default. Only that default fills the parameter and region
    // outputs.
    if (face.outputKind & FaceOutputStripsWithNormals) {
        return WriteFaceStrips(surface, true, uOrigin, vOrigin, face);
    }
    if (face.outputKind & FaceOutputStripsNoNormals) {
        return WriteFaceStrips(surface, false, uOrigin, vOrigin, face);
    }
    if (face.outputKind & FaceOutputTrianglesNoNormals) {
        return WriteFaceTriangles(surface, false, uOrigin, vOrigin, face, nullptr, nullptr, nullptr);
    }
    return WriteFaceTriangles(surface, true, uOrigin, vOrigin, face, pointUVOutput, regionOutput, map);
}

std::int32_t WriteFaceTriangles(const RkgSurface& surface, bool withNormals, double uOrigin, double vOrigin,
                                RkSolidFaceTessData& face, RkgArray<Point2>* pointUVOutput,
                                RkgArray<std::uint32_t>* regionOutput, const RkMapPtrToPtr* map) {
    std::uint32_t highest = 0;
    std::uint32_t count = 0;
    CountOutputTriangles(&highest, &count, nullptr);
    // Point indices are offsets into flat coordinates, so a highest index below 3 means that every
    // corner is the first point. The call returns -1 before it changes the face.
    if (count == 0 || highest < 3) {
        return -1;
    }
    const OutputContext c{surface, uOrigin, vOrigin, NormalPool(face, withNormals), withNormals};
    RkgArray<TriangleIndices>& out = face.triangles;
    // New records go after those already in the face. The count leaves out outside and flat
    // triangles, and the loop below must skip the same ones, or the records and the count would
    // not match.
    std::uint32_t at = out.size;
    out.Reserve(out.size + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out.Append(TriangleIndices());
    }
    ReserveNormals(c.normals);
    RkPoolOfPoints* pool = face.pool.GetPointer();
    if (pointUVOutput != nullptr && pool != nullptr) {
        const std::uint32_t points = pool->Coordinates.size / 3;
        pointUVOutput->Reserve(points);
        // One slot for each pool point. Slots already present keep their values, and points not
        // used by a written triangle keep what they had.
        while (pointUVOutput->size < points) {
            pointUVOutput->Append(Point2());
        }
        pointUVOutput->size = points;
    }
    const std::uint32_t normalBase = c.normals != nullptr ? c.normals->NormalCoordinates.size : 0;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        if (IsInfected(t)) {
            continue;
        }
        const TriangleHandle h{t, 0};
        MeshVertex* const corners[3] = {Origin(h), Destination(h), Apex(h)};
        const std::uint32_t p[3] = {static_cast<std::uint32_t>(corners[0]->pointIndex),
                                    static_cast<std::uint32_t>(corners[1]->pointIndex),
                                    static_cast<std::uint32_t>(corners[2]->pointIndex)};
        if (IsFlatIn3D(p[0], p[1], p[2], nullptr)) {
            continue;
        }
        if (pointUVOutput != nullptr) {
            for (MeshVertex* v : corners) {
                (*pointUVOutput)[static_cast<std::int32_t>(static_cast<std::uint32_t>(v->pointIndex) / 3)] =
                    UnscaledUV(v);
            }
        }
        // One region is added for each written record, in the same order, so the two arrays can be
        // read side by side.
        if (regionOutput != nullptr && map != nullptr) {
            std::uintptr_t region = 0;
            map->Lookup(reinterpret_cast<std::uintptr_t>(t), region);
            regionOutput->Append(static_cast<std::uint32_t>(region));
        }
        TriangleIndices& record = out.data[at++];
        record.SetPoints(p[0], p[1], p[2]);
        if (withNormals) {
            // A braced list is evaluated from left to right, so new normals enter the pool in
            // corner order.
            std::uint32_t n[3] = {CornerNormal(c, corners, 0), CornerNormal(c, corners, 1),
                                  CornerNormal(c, corners, 2)};
            ReplaceSingularCorners(c, corners, n);
            record.SetNormals(n[0], n[1], n[2]);
        }
    }
    // This waits until all triangles are done, because the singular corner test compares surface
    // normals with facet normals before any flip. The corner order of the records is not changed
    // here.
    if (face.orientation == 0) {
        FlipNormalsFrom(c.normals, normalBase);
    }
    return 0;
}

std::int32_t CountFreeEdges(const MeshTriangle* t) {
    std::int32_t free = 0;
    for (int i = 0; i < 3; ++i) {
        free += IsTaken(DecodeTriangle(t->neighbor[i]).tri) ? 1 : 0;
    }
    return free;
}

// Leaves out the edge of h itself, so the answer is 0 to 2 and does not depend on the triangle the
// strip comes from.
std::int32_t CountFreeSideEdges(const TriangleHandle& h) {
    return (IsTaken(Opposite(NextEdge(h)).tri) ? 1 : 0) + (IsTaken(Opposite(PrevEdge(h)).tri) ? 1 : 0);
}

MeshTriangle* FindStripStart() {
    for (std::int32_t need = 2; need >= 0; --need) {
        BeginPoolWalk(delaunayEngine.trianglePool);
        for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
            if (!IsInfected(t) && CountFreeEdges(t) >= need) {
                return t;
            }
        }
    }
    return nullptr;
}

// Returns the edge to leave t by, or -1 when t should form a strip alone. That happens with no
// live neighbour, or with several when none has a taken side.
std::int32_t ChooseStripDirection(const MeshTriangle* t) {
    std::int32_t c[3] = {0, 0, 0};
    std::int32_t live = 0;
    std::int32_t onlyEdge = -1;
    for (std::int32_t e = 0; e < 3; ++e) {
        const TriangleHandle n = Opposite({const_cast<MeshTriangle*>(t), e});
        if (IsTaken(n.tri)) {
            continue;
        }
        c[e] = CountFreeSideEdges(n);
        live += 1;
        onlyEdge = e;
    }
    if (live == 0) {
        return -1;
    }
    if (live == 1) {
        return onlyEdge;
    }
    if (c[0] == 0 && c[1] == 0 && c[2] == 0) {
        return -1;
    }
    // Taken neighbours keep a count of 0, and the largest count is above 0 here, so the chosen
    // edge is live. Ties go to the lower edge: counts 1, 2, 2 give edge 1.
    if (c[0] >= c[1] && c[0] >= c[2]) {
        return 0;
    }
    return c[1] >= c[2] ? 1 : 2;
}

std::int32_t WriteFaceStrips(const RkgSurface& surface, bool withNormals, double uOrigin, double vOrigin,
                             RkSolidFaceTessData& face) {
    std::uint32_t highest = 0;
    std::uint32_t count = 0;
    CountOutputTriangles(&highest, &count, nullptr);
    if (count == 0 || highest < 3) {
        return -1;
    }
    const OutputContext c{surface, uOrigin, vOrigin, NormalPool(face, withNormals), withNormals};
    ReserveNormals(c.normals);
    const std::uint32_t normalBase = c.normals != nullptr ? c.normals->NormalCoordinates.size : 0;
    const bool sense = face.orientation != 0;
    // A strip of k triangles needs k + 2 entries when it never turns. This is only a hint, since
    // turns add entries and flat triangles enter strips without being in the count.
    std::uint32_t capacityHint = count + 2;
    StripStartFinder finder;
    StripEndIndex ends(face.triangleStrips);
    for (MeshTriangle* t = NextStripStart(finder); t != nullptr; t = NextStripStart(finder)) {
        const std::int32_t d = ChooseStripDirection(t);
        TriangleHandle h{t, d >= 0 ? d : 0};
        RkTriangleStripe strip;
        strip.Indices.Reserve(capacityHint);
        // Reversing the first triangle for orientation 0 also swaps which edge continues the strip
        // for free, so turn has to start from the same flag as the corner order below.
        bool turn = !sense;
        std::uint32_t n = 0;
        MeshVertex* const first[3] = {Apex(h), sense ? Origin(h) : Destination(h),
                                      sense ? Destination(h) : Origin(h)};
        AppendStripCorners(c, 0, first, strip);
        n += 1;
        // The neighbour has to be found before t is freed, and the loop likewise finds the next
        // triangle before it frees the current one.
        const TriangleHandle across = Opposite(h);
        bool more = d >= 0 && !IsTaken(across.tri);
        TakeTriangle(finder, t);
        h = across;
        while (more) {
            MeshVertex* const corners[3] = {Origin(h), Destination(h), Apex(h)};
            AppendStripCorners(c, 2, corners, strip);
            n += 1;
            TriangleHandle next;
            more = NextStripTriangle(c, turn, h, next, strip);
            turn = !turn;
            TakeTriangle(finder, h.tri);
            h = next;
        }
        // The hint is unsigned, so it is lowered only while it stays above zero.
        if (capacityHint > n) {
            capacityHint -= n;
        }
        if (strip.Indices.size == 0) {
            continue;
        }
        const bool merged = plainStripMerge ? MergeIntoAnyStrip(strip, face.triangleStrips) : ends.Merge(strip);
        if (!merged) {
            // Gives back the unused part of the reserve, which was sized for all remaining
            // triangles.
            strip.Indices.SetCapacity(strip.Indices.size);
            face.triangleStrips.Append(strip);
            ends.Appended();
        }
    }
    if (!sense) {
        FlipNormalsFrom(c.normals, normalBase);
    }
    return 0;
}

bool MergeStrips(RkTriangleStripe& s, RkTriangleStripe& e, bool allowReverse) {
    const std::uint32_t n = e.Indices.size;
    const std::uint32_t m = s.Indices.size;
    if (n < 2 || m < 2) {
        return false;
    }
    const auto pe = [&](std::uint32_t i) { return e.Indices.data[i].point; };
    const auto ps = [&](std::uint32_t i) { return s.Indices.data[i].point; };
    const std::uint32_t e0 = pe(0), e1 = pe(1), eL2 = pe(n - 2), eL1 = pe(n - 1);
    const std::uint32_t s0 = ps(0), s1 = ps(1), sL2 = ps(m - 2), sL1 = ps(m - 1);
    // s goes on with its first pair in its own order at an even position
    // of e, so that its triangles keep their winding; repeated entries
    // between make only degenerate triangles.
    if (SamePair(eL2, eL1, s0, s1)) {
        // Odd example: 0 3 6 and 3 6 9 give 0 3 6 6 3 6 9, where the second strip starts at
        // position 4. Even example: 0 3 6 9 and 6 9 12 share the pair and give 0 3 6 9 12.
        if (n % 2 == 1) {
            e.Indices.Append(e.Indices.data[n - 1]);
            AppendFrom(e, s, 0);
        } else {
            AppendFrom(e, s, 2);
        }
        return true;
    }
    if (SamePair(eL2, eL1, s1, s0)) {
        // Here the pair meets in opposite order. 0 3 6 and 6 3 9 share the 6 and give 0 3 6 3 9,
        // with the second strip starting at position 2. With an even length all of s is appended:
        // 0 3 6 9 and 9 6 12 give 0 3 6 9 9 6 12.
        if (n % 2 == 1) {
            AppendFrom(e, s, 1);
        } else {
            AppendFrom(e, s, 0);
        }
        return true;
    }
    if (!allowReverse) {
        return false;
    }
    if (SamePair(eL2, eL1, sL2, sL1) || SamePair(eL2, eL1, sL1, sL2)) {
        // The second try runs without reversal, so the recursion ends there. It can still fail,
        // because reversing an odd strip doubles its first point: 3 6 9 becomes 9 9 6 3, which no
        // longer starts with the pair 6, 9. The result is then false and s stays reversed.
        ReverseStrip(s);
        return MergeStrips(s, e, false);
    }
    if (SamePair(e0, e1, s0, s1) || SamePair(e0, e1, s1, s0)) {
        ReverseStrip(e);
        return MergeStrips(s, e, false);
    }
    if (SamePair(e0, e1, sL2, sL1) || SamePair(e0, e1, sL1, sL2)) {
        // The start of e meets the end of s, so e is joined onto s instead. The result is copied
        // back because callers expect it in e.
        if (!MergeStrips(e, s, false)) {
            return false;
        }
        e.Indices = s.Indices;
        return true;
    }
    return false;
}

// Reversing an even strip keeps the winding of its triangles, but reversing an odd one turns them
// over. Doubling the new first entry shifts each triangle by one position and restores it: 0 3 6
// becomes 6 6 3 0. Below three entries there is no triangle, and nothing changes.
void ReverseStrip(RkTriangleStripe& s) {
    RkgArray<PointNormalIndex>& a = s.Indices;
    if (a.size < 3) {
        return;
    }
    std::reverse(a.data, a.data + a.size);
    if (a.size % 2 == 1) {
        const PointNormalIndex first = a.data[0];
        a.InsertAt(0, first);
    }
}

// Reverses every record in the face, including those written by earlier calls, and leaves strips
// alone.
void ReverseFaceTriangles(RkSolidFaceTessData& face) {
    for (std::uint32_t i = 0; i < face.triangles.size; ++i) {
        face.triangles.data[i].Reverse();
    }
}
