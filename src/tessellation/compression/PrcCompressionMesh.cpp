#include "tessellation/compression/PrcCompressionMesh.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/util/PrefetchLines.h"
#include "tessellation/compression/PrcMeshAdjacency.h"

namespace {

// The triangle on the taken side of an edge with one free side; `full` when
// both sides are taken.
std::uint32_t TakenTriangle(const PrcMeshEdge* e, bool& full) {
    full = false;
    if (e == nullptr) {
        return kPrcNone;
    }
    if (e->triangle[0] != kPrcNone && e->triangle[1] != kPrcNone) {
        full = true;
        return kPrcNone;
    }
    return e->triangle[0] != kPrcNone ? e->triangle[0] : e->triangle[1];
}

// FindEdge's order of the ends: the smaller index as signed 32-bit first
// (the second when equal). The builder numbers each record by its place in
// the array, so the index is known without reading the record, whose index
// lies on another cache line than its list head.
void OrderEnds(PrcMeshVertex* vertices, std::uint32_t p, std::uint32_t q, PrcMeshVertex*& lo, PrcMeshVertex*& hi) {
    const bool pFirst = static_cast<std::int32_t>(p) < static_cast<std::int32_t>(q);
    lo = vertices + (pFirst ? p : q);
    hi = vertices + (pFirst ? q : p);
}


// Every edge in a vertex's list has that vertex as one end, with its ends
// in OrderEnds' order: two such edges share their ends exactly when they
// share this key, one compare a link in place of two.
std::uintptr_t EndsKey(const PrcMeshVertex* a, const PrcMeshVertex* b) {
    return reinterpret_cast<std::uintptr_t>(a) ^ reinterpret_cast<std::uintptr_t>(b);
}

// FindEdge(&p->edges, p, q) and FindEdge(&p->edges, p, r) in one walk of
// p's list: the first link of each pair of ends. `end` receives the list's
// empty last link when the walk reached it, else stays null.
void FindTwoEdges(PrcMeshVertex* vertices, std::uint32_t p, std::uint32_t q, std::uint32_t r, PrcMeshEdge*& pq,
                  PrcMeshEdge*& pr, PrcEdgeLink*& end) {
    const std::uintptr_t keyPQ = EndsKey(vertices + p, vertices + q);
    const std::uintptr_t keyPR = EndsKey(vertices + p, vertices + r);
    pq = nullptr;
    pr = nullptr;
    PrcEdgeLink* link = &vertices[p].edges;
    for (; link != nullptr && link->edge != nullptr; link = link->next) {
        PrcMeshEdge* e = link->edge;
        const std::uintptr_t key = EndsKey(e->lo, e->hi);
        // The builder lists one edge a pair of ends: each key matches once.
        if (key == keyPQ) {
            pq = e;
        } else if (key == keyPR) {
            pr = e;
        }
        if (pq != nullptr && pr != nullptr) {
            return;
        }
    }
    end = link;
}

// FindOrderedEdge(list, lo, hi), giving the list's empty last link in `end`
// when the walk reached it.
PrcMeshEdge* FindOrderedEdgeToEnd(PrcEdgeLink* list, PrcMeshVertex* lo, PrcMeshVertex* hi, PrcEdgeLink*& end) {
    const std::uintptr_t wanted = EndsKey(lo, hi);
    PrcEdgeLink* link = list;
    for (; link != nullptr && link->edge != nullptr; link = link->next) {
        if (EndsKey(link->edge->lo, link->edge->hi) == wanted) {
            return link->edge;
        }
    }
    end = link;
    return nullptr;
}

// A third side on an edge, or one neighbour met across two edges. The edges
// (p, q), (p, r) and (q, r) found on the way, null where there is none yet,
// and the empty last links of p's and q's lists where the walks reached
// them (null otherwise). p, q and r are records of the builder's numbering.
bool MustCutLoose(PrcMeshVertex* vertices, std::uint32_t p, std::uint32_t q, std::uint32_t r,
                  PrcMeshEdge* (&found)[3], PrcEdgeLink* (&ends)[3]) {
    bool full = false;
    FindTwoEdges(vertices, p, q, r, found[0], found[1], ends[0]);
    const std::uint32_t npq = TakenTriangle(found[0], full);
    if (full) {
        return true;
    }
    const std::uint32_t npr = TakenTriangle(found[1], full);
    if (full) {
        return true;
    }
    PrcMeshVertex* lo = nullptr;
    PrcMeshVertex* hi = nullptr;
    OrderEnds(vertices, q, r, lo, hi);
    found[2] = FindOrderedEdgeToEnd(&vertices[q].edges, lo, hi, ends[1]);
    const std::uint32_t nqr = TakenTriangle(found[2], full);
    if (full) {
        return true;
    }
    return (npq != kPrcNone && (npq == npr || npq == nqr)) || (npr != kPrcNone && npr == nqr);
}

// How many triangles ahead the build asks for the records of their corners.
constexpr std::uint32_t kLookAhead = 8;

// The pool's take while its current block has room, without the call; the
// pool's own take (`slow`) otherwise. Records and counts come out alike.
// Inlined: GCC kept it a call, four or five a triangle.
template <class T, class Slow>
[[gnu::always_inline]] inline bool TakeRecord(PrcMeshRecordPool& pools, PrcSubPool<T>& pool, T*& out, Slow slow) {
    PrcPoolBlock<T>* block = pool.current;
    const std::uint32_t i = pool.nextIndex;
    if (block != nullptr && block->items != nullptr && i < block->count) {
        out = block->items + i;
        if (block->large != 0) {
            new (out) T;
        }
        ++pool.nextIndex;
        ++pool.handedOut;
        return true;
    }
    out = nullptr;
    return (pools.*slow)(out) == 0 && out != nullptr;
}

// A sub-pool's current block handed out by moving a pointer: one compare a
// record in place of TakeRecord's tests and two counts in the pool. The
// pool's counts are brought up to date before its own take runs (when the
// block is spent) and when the cursor goes, so that records and counts come
// out as TakeRecord leaves them. Nothing else may take from the sub-pool
// while a cursor holds it.
template <class T>
class RecordCursor {
public:
    explicit RecordCursor(PrcSubPool<T>& p) : pool(p) { Seed(); }
    ~RecordCursor() { Sync(); }
    RecordCursor(const RecordCursor&) = delete;
    RecordCursor& operator=(const RecordCursor&) = delete;

    template <class Slow>
    [[gnu::always_inline]] bool Take(PrcMeshRecordPool& pools, T*& out, Slow slow) {
        if (next != limit) {
            out = next++;
            if (large) {
                new (out) T;
            }
            return true;
        }
        Sync();
        out = nullptr;
        const bool taken = (pools.*slow)(out) == 0 && out != nullptr;
        Seed();
        return taken;
    }

private:
    void Seed() {
        PrcPoolBlock<T>* block = pool.current;
        if (block != nullptr && block->items != nullptr && pool.nextIndex < block->count) {
            start = next = block->items + pool.nextIndex;
            limit = block->items + block->count;
            large = block->large != 0;
        } else {
            start = next = limit = nullptr;
            large = false;
        }
    }
    void Sync() {
        const auto taken = static_cast<std::uint32_t>(next - start);
        pool.nextIndex += taken;
        pool.handedOut += taken;
        start = next;
    }

    PrcSubPool<T>& pool;
    T* start = nullptr;
    T* next = nullptr;
    T* limit = nullptr;
    bool large = false;
};

// From this many triangles on the builder's edges, links and vertices come
// from large blocks (AllocateLargeBlock).
constexpr std::uint64_t kLargeMeshTriangles = 32768;

// AddTriangleEdge for the builder, which has just looked the edge up and
// knows where each vertex's list ends (null: at the vertex's own first
// link): an edge found is in both lists already, a new one is appended to
// both without walking them. The lists and records come out as
// AddTriangleEdge leaves them. The pool is the one the builder made
// current, taken once. `endI` and `endJ` name the empty last links of i's
// and j's lists where the caller has them at hand (null: looked up here),
// and receive the new ones: the end table is read at random, a line a
// vertex, while the walks just passed those links.
class SideAdder {
public:
    SideAdder(PrcMesh& m, PrcMeshRecordPool& p)
        : mesh(m), pools(p), edgeRecords(p.edges), linkRecords(p.links), ends(m.vertexCount, nullptr),
          bound(m.vertexCount) {}
    void Grown() {
        ends.resize(mesh.vertexCount, nullptr);
        bound = mesh.vertexCount;
    }

    // `made` receives the edge given the side. `coloured` false says both
    // colours are all zero bytes, which a record holds from the pool and a
    // free side still holds: they are not copied in again.
    // Inlined: three calls a triangle with a dozen arguments each.
    [[gnu::always_inline]] bool Add(std::uint32_t i, std::uint32_t j, PrcMeshEdge* found, std::uint32_t t,
                                    std::uint32_t faceId, std::uint32_t cornerI, std::uint32_t cornerJ,
                                    PrcUVNode* uvI, PrcUVNode* uvJ, std::uint16_t style, bool coloured,
                                    const std::uint8_t colourI[5], const std::uint8_t colourJ[5],
                                    PrcEdgeLink*& endI, PrcEdgeLink*& endJ, PrcMeshEdge*& made) {
        // The builder's corners are records below points.size, which the
        // records cover: i and j need no test against vertexCount here.
        const bool iFirst = static_cast<std::int32_t>(i) < static_cast<std::int32_t>(j);
        const std::uint32_t loIndex = iFirst ? i : j;
        const std::uint32_t hiIndex = iFirst ? j : i;
        PrcMeshEdge* e = found;
        if (e == nullptr) {
            if (!edgeRecords.Take(pools, e, &PrcMeshRecordPool::AllocateEdge)) {
                return false;
            }
            e->lo = mesh.vertices + loIndex;
            e->hi = mesh.vertices + hiIndex;
        }
        // An edge found was found by these very ends, in this order.
        made = e;
        // SetEdgeSide: side 0 while free, else side 1. A fresh record's
        // sides are both free.
        int side = 0;
        if (found != nullptr) {
            side = e->triangle[0] == kPrcNone ? 0 : e->triangle[1] == kPrcNone ? 1 : -1;
            if (side < 0) {
                return false;
            }
        }
        e->triangle[side] = t;
        e->faceId[side] = faceId;
        e->loCorner[side] = iFirst ? cornerI : cornerJ;
        e->hiCorner[side] = iFirst ? cornerJ : cornerI;
        e->style[side] = style;
        // A free side holds null lists and zero colours, with or without
        // the edge's texture record: only a mesh with either makes one.
        if (uvI != nullptr || uvJ != nullptr || coloured) {
            PrcEdgeExtras* x = e->extras;
            if (x == nullptr) {
                if (!TakeRecord(pools, pools.extras, x, &PrcMeshRecordPool::AllocEdgeExtras)) {
                    return false;
                }
                e->extras = x;
            }
            x->loUV[side] = iFirst ? uvI : uvJ;
            x->hiUV[side] = iFirst ? uvJ : uvI;
            if (coloured) {
                std::memcpy(x->loColour[side], iFirst ? colourI : colourJ, 5);
                std::memcpy(x->hiColour[side], iFirst ? colourJ : colourI, 5);
            }
        }
        return found != nullptr ||
               (Append(loIndex, e, iFirst ? endI : endJ) && Append(hiIndex, e, iFirst ? endJ : endI));
    }

    // The records the corners c[0..2] will be looked up in: their vertices
    // and list ends, or with `firstEdges` the edge and the second link of
    // the first two corners' lists, the ones walked (the vertex asked for
    // before). The first corner's list end comes from the walk of its list,
    // so its entry is not asked for. Reads nothing it does not check.
    [[gnu::always_inline]] void Prefetch(const std::uint32_t* c, bool firstEdges) const {
        for (int k = 0; k < 3; ++k) {
            if (c[k] >= bound) {
                continue;
            }
            const PrcMeshVertex* v = mesh.vertices + c[k];
            if (firstEdges) {
                if (k < 2) {
                    palvex::detail::PrefetchLine(v->edges.edge);
                    palvex::detail::PrefetchLine(v->edges.next);
                }
                if (k > 0) {
                    palvex::detail::PrefetchLine(ends[c[k]]);
                }
            } else {
                palvex::detail::PrefetchLine(v);
                if (k > 0) {
                    palvex::detail::PrefetchLine(&ends[c[k]]);
                }
            }
        }
    }

private:
    // Fills the list's empty last link (`known` when not null) and ends the
    // list with a fresh one, which `known` then names.
    [[gnu::always_inline]] bool Append(std::uint32_t v, PrcMeshEdge* e, PrcEdgeLink*& known) {
        PrcEdgeLink* end = known != nullptr ? known : ends[v] != nullptr ? ends[v] : &mesh.vertices[v].edges;
        PrcEdgeLink* fresh = nullptr;
        if (end->edge != nullptr || !linkRecords.Take(pools, fresh, &PrcMeshRecordPool::AllocEdgeLink)) {
            return false;
        }
        fresh->edge = nullptr;
        fresh->next = nullptr;
        end->edge = e;
        end->next = fresh;
        ends[v] = fresh;
        known = fresh;
        return true;
    }

    PrcMesh& mesh;
    PrcMeshRecordPool& pools;
    RecordCursor<PrcMeshEdge> edgeRecords;
    RecordCursor<PrcEdgeLink> linkRecords;
    std::vector<PrcEdgeLink*> ends;
    // Both vertexCount and the entries of `ends`: the corners Prefetch may
    // look up.
    std::uint32_t bound;
};

// One texture list of `layers` nodes from the current pool; null when the
// pool runs dry.
PrcUVNode* NewUVList(std::uint32_t layers) {
    PrcMeshRecordPool* pools = GetCurrentMeshPools();
    PrcUVNode* head = nullptr;
    PrcUVNode** tail = &head;
    for (std::uint32_t k = 0; k < layers; ++k) {
        PrcUVNode* node = nullptr;
        if (pools == nullptr || pools->AllocUVNode(node) != 0) {
            return nullptr;
        }
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    return head;
}

// The walk over the faces' layout: which face the next triangle belongs to
// and where its style, colours and texture values start.
class FaceCursor {
public:
    FaceCursor(const std::uint32_t* counts, std::uint32_t faceCount, const RkgArray<std::uint8_t>& modes,
               const RkgArray<std::uint8_t>& colourFlags, const RkgArray<std::uint32_t>& layerCounts,
               const RkgArray<std::uint8_t>& colours)
        : counts(counts), faceCount(faceCount), modes(modes), colourFlags(colourFlags), layerCounts(layerCounts),
          colours(colours) {}

    bool Start() { return Enter(0); }

    // Moves past finished faces (and faces without triangles) to the face
    // of the next triangle; false when the faces run out first.
    bool Next() {
        while (taken == counts[face]) {
            styleBase += StyleEntries(face);
            if (face + 1 >= faceCount || !Enter(face + 1)) {
                return false;
            }
        }
        return true;
    }

    std::uint64_t StyleSlot() const { return styleBase + (modes.data[face] != 0 ? taken : 0); }
    void Took() { ++taken; }

    std::uint32_t face = 0;
    bool hasColours = false;
    bool hasAlpha = false;
    std::uint32_t layers = 0;
    std::uint64_t colourCursor = 0;
    std::uint64_t uvCursor = 0;

private:
    // The analysis writes one style for a face of mode 0 or without
    // triangles, one per triangle otherwise.
    std::uint64_t StyleEntries(std::uint32_t f) const {
        return counts[f] != 0 && modes.data[f] != 0 ? counts[f] : 1;
    }
    // Every face carries its format byte, coloured or not.
    bool Enter(std::uint32_t f) {
        if (colourCursor >= colours.size) {
            return false;
        }
        const std::uint8_t format = colours.data[colourCursor++];
        face = f;
        taken = 0;
        hasColours = colourFlags.data[f] != 0;
        hasAlpha = hasColours && (format & 1u) != 0;
        layers = layerCounts.data[f];
        return true;
    }

    const std::uint32_t* counts;
    std::uint32_t faceCount;
    const RkgArray<std::uint8_t>& modes;
    const RkgArray<std::uint8_t>& colourFlags;
    const RkgArray<std::uint32_t>& layerCounts;
    const RkgArray<std::uint8_t>& colours;
    std::uint32_t taken = 0;
    std::uint64_t styleBase = 0;
};

// Moves the vertex array to one of `capacity` records: the records keep
// their values, and every edge that names an old record names its copy.
// Edges are reached through the lists of the records in use. False when
// memory runs out (the mesh is unchanged).
bool GrowVertices(PrcMesh& mesh, std::uint32_t used, std::uint32_t capacity) {
    PrcMeshVertex* fresh = new (std::nothrow) PrcMeshVertex[capacity];
    if (fresh == nullptr) {
        return false;
    }
    PrcMeshVertex* old = mesh.vertices;
    const auto moved = [&](PrcMeshVertex*& v) {
        if (v >= old && v < old + mesh.vertexCount) {
            v = fresh + (v - old);
        }
    };
    for (std::uint32_t i = 0; i < used; ++i) {
        for (PrcEdgeLink* link = &old[i].edges; link != nullptr && link->edge != nullptr; link = link->next) {
            moved(link->edge->lo);
            moved(link->edge->hi);
        }
    }
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
        fresh[i] = old[i];
    }
    FreeMeshVertices(mesh);
    mesh.vertices = fresh;
    mesh.vertexCount = capacity;
    return true;
}

}  // namespace

std::int32_t AddTriangleEdge(PrcMesh& mesh, std::uint32_t i, std::uint32_t j, std::uint32_t t,
                             std::uint32_t faceId, std::uint32_t cornerI, std::uint32_t cornerJ, PrcUVNode* uvI,
                             PrcUVNode* uvJ, std::uint16_t style, const std::uint8_t colourI[5],
                             const std::uint8_t colourJ[5]) {
    if (mesh.vertices == nullptr || i >= mesh.vertexCount || j >= mesh.vertexCount) {
        return -1;
    }
    const bool iFirst = static_cast<std::int32_t>(i) < static_cast<std::int32_t>(j);
    PrcMeshVertex* lo = mesh.vertices + (iFirst ? i : j);
    PrcMeshVertex* hi = mesh.vertices + (iFirst ? j : i);
    PrcMeshEdge* e = FindOrCreateEdge(&lo->edges, lo, hi);
    if (e == nullptr) {
        return -1;
    }
    e->lo = lo;
    e->hi = hi;
    if (SetEdgeSide(*e, t, faceId, iFirst ? cornerI : cornerJ, iFirst ? cornerJ : cornerI, iFirst ? uvI : uvJ,
                    iFirst ? uvJ : uvI, style, iFirst ? colourI : colourJ, iFirst ? colourJ : colourI) != 0) {
        return -1;
    }
    if (AddEdgeToVertex(*lo, e) != 0 || AddEdgeToVertex(*hi, e) != 0) {
        return -1;
    }
    return 0;
}

std::int32_t BuildCompressionMesh(RkgArray<PrcTessPt>& points, RkgArray<std::uint32_t>& indices,
                                  const RkgArray<PrcPt>* /*cornerNormals*/, const RkgArray<std::uint32_t>& layerCounts,
                                  const RkgArray<double>& textureCoordinates, const std::uint32_t* triangleCounts,
                                  std::uint8_t recordFaceIds, const RkgArray<std::uint8_t>& styleModes,
                                  const RkgArray<std::uint16_t>& styles, const RkgArray<std::uint8_t>& colourFlags,
                                  const RkgArray<std::uint8_t>& colours, PrcMesh*& out) {
    out = nullptr;
    const std::uint64_t triangleCount = indices.size / 3;
    const std::uint64_t vertexSlots = 3 * triangleCount;
    const std::uint32_t faceCount = styleModes.size;
    if (triangleCount == 0 || vertexSlots > 0xFFFFFFFFu || faceCount == 0 || triangleCounts == nullptr ||
        layerCounts.size != faceCount || colourFlags.size != faceCount) {
        return -1;
    }
    PrcMesh* mesh = new (std::nothrow) PrcMesh;
    if (mesh == nullptr) {
        return -1;
    }
    auto* pools = new (std::nothrow) PrcMeshRecordPool(kPrcPoolBlockSize);
    if (pools == nullptr || pools->Initialise() != 0) {
        // Nothing was made current: a release must not reach the context in
        // force, which is not ours.
        delete pools;
        delete mesh;
        return -1;
    }
    // A large mesh takes its edges and links from one table each: each
    // triangle makes at most three edges and each edge two links; the
    // pages past those used are never touched.
    if (triangleCount >= kLargeMeshTriangles) {
        pools->ReserveEdges(static_cast<std::uint32_t>(std::min<std::uint64_t>(vertexSlots, 0x7FFFFFFFu)));
        pools->ReserveLinks(static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * vertexSlots, 0x7FFFFFFFu)));
    }
    SetCurrentMeshPools(pools);
    out = mesh;
    mesh->indices = &indices;
    if (points.size > vertexSlots) {
        return -1;
    }
    // A record per point and a few spare for the copies of triangles cut
    // loose; the array grows on demand. Each triangle is cut loose at most
    // once, so the points and three copies per triangle bound it: a fixed
    // 3 x triangleCount would refuse a mesh whose points are shared by many
    // cut-loose triangles (a book of pages on one edge), and making every
    // record at once would touch six times the memory a closed mesh needs.
    const std::uint64_t recordLimit = std::min<std::uint64_t>(std::uint64_t{points.size} + vertexSlots, 0xFFFFFFFFu);
    const auto initial = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(recordLimit, std::uint64_t{points.size} + 3 + triangleCount / 64));
    if (triangleCount >= kLargeMeshTriangles) {
        void* block = AllocateLargeBlock(sizeof(PrcMeshVertex) * std::size_t{initial});
        if (block != nullptr) {
            mesh->vertices = static_cast<PrcMeshVertex*>(block);
            mesh->largeVertexRecords = initial;
            for (std::uint32_t i = 0; i < initial; ++i) {
                new (mesh->vertices + i) PrcMeshVertex;
            }
        }
    }
    if (mesh->vertices == nullptr) {
        mesh->vertices = new (std::nothrow) PrcMeshVertex[initial];
    }
    if (mesh->vertices == nullptr) {
        return -1;
    }
    mesh->vertexCount = initial;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        mesh->vertices[i].index = i;
    }
    SideAdder sides(*mesh, *pools);
    // Each triangle's three edges go straight into their places; whatever
    // way the build ends, the table holds the triangles built, no more.
    struct TableFill {
        PrcMesh& mesh;
        std::size_t filled = 0;
        ~TableFill() { mesh.triangleEdges.resize(filled); }
    } table{*mesh};
    mesh->triangleEdges.resize(3 * std::size_t{triangleCount});

    FaceCursor cursor(triangleCounts, faceCount, styleModes, colourFlags, layerCounts, colours);
    if (!cursor.Start()) {
        return -1;
    }
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        // The corners of a mesh in no particular order are met at random:
        // the vertex records and list ends of a triangle a few ahead, and the
        // first edge of each of a nearer one, are asked for now.
        if (t + 2 * kLookAhead < triangleCount) {
            sides.Prefetch(indices.data + 3 * (std::size_t{t} + 2 * kLookAhead), false);
            sides.Prefetch(indices.data + 3 * (std::size_t{t} + kLookAhead), true);
        }
        if (!cursor.Next()) {
            return -1;
        }
        const std::uint64_t slot = cursor.StyleSlot();
        if (slot >= styles.size) {
            return -1;
        }
        const std::uint16_t style = styles.data[slot];

        std::uint32_t* corner = indices.data + 3 * std::size_t{t};
        std::uint32_t p = corner[0];
        std::uint32_t q = corner[1];
        std::uint32_t r = corner[2];
        if (p >= points.size || q >= points.size || r >= points.size || p == q || q == r || p == r) {
            return -1;
        }
        PrcMeshEdge* found[3] = {nullptr, nullptr, nullptr};
        // The empty last links of p's, q's and r's lists, where known.
        PrcEdgeLink* listEnds[3] = {nullptr, nullptr, nullptr};
        if (MustCutLoose(mesh->vertices, p, q, r, found, listEnds)) {
            found[0] = found[1] = found[2] = nullptr;
            // The copies' lists are not the ones walked (and the records
            // may move).
            listEnds[0] = listEnds[1] = listEnds[2] = nullptr;
            const std::uint32_t n = points.size;
            if (std::uint64_t{n} + 2 >= recordLimit) {
                return -1;
            }
            if (std::uint64_t{n} + 2 >= mesh->vertexCount &&
                !GrowVertices(*mesh, n, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                            recordLimit, std::max<std::uint64_t>(2 * std::uint64_t{mesh->vertexCount},
                                                                                 std::uint64_t{n} + 3))))) {
                return -1;
            }
            sides.Grown();
            const PrcTessPt copies[3] = {points.data[p], points.data[q], points.data[r]};
            for (std::uint32_t k = 0; k < 3; ++k) {
                mesh->vertices[n + k].index = n + k;
                corner[k] = n + k;
                points.Append(copies[k]);
            }
            p = n;
            q = n + 1;
            r = n + 2;
        }

        // Read only for a coloured face, which fills all of it.
        std::uint8_t colour[3][5];
        if (cursor.hasColours) {
            const std::uint32_t width = cursor.hasAlpha ? 4 : 3;
            if (cursor.colourCursor + 3 * width > colours.size) {
                return -1;
            }
            for (auto& c : colour) {
                const std::uint8_t* bytes = colours.data + cursor.colourCursor;
                c[0] = cursor.hasAlpha ? 1 : 0;
                c[1] = bytes[0];
                c[2] = bytes[1];
                c[3] = bytes[2];
                c[4] = cursor.hasAlpha ? bytes[3] : 0;
                cursor.colourCursor += width;
            }
        }

        PrcUVNode* uv[3] = {nullptr, nullptr, nullptr};
        if (cursor.layers > 0) {
            const std::uint64_t values = 6 * std::uint64_t{cursor.layers};
            if (cursor.uvCursor + values > textureCoordinates.size) {
                return -1;
            }
            for (int k = 0; k < 3; ++k) {
                uv[k] = NewUVList(cursor.layers);
                if (uv[k] == nullptr) {
                    return -1;
                }
            }
            const double* at = textureCoordinates.data + cursor.uvCursor;
            for (int k = 0; k < 3; ++k) {
                PrcUVNode* node = uv[k];
                for (std::uint32_t layer = 0; layer < cursor.layers; ++layer, node = node->next) {
                    SetUVNode(*node, at[6 * layer + 2 * k], at[6 * layer + 2 * k + 1]);
                }
            }
            cursor.uvCursor += values;
        }

        const std::uint32_t faceId = recordFaceIds != 0 ? cursor.face : kPrcNone;
        const std::uint32_t c0 = 3 * t;
        PrcMeshEdge** made = mesh->triangleEdges.data() + std::size_t{c0};
        const bool coloured = cursor.hasColours;
        if (!sides.Add(p, q, found[0], t, faceId, c0, c0 + 1, uv[0], uv[1], style, coloured, colour[0], colour[1],
                       listEnds[0], listEnds[1], made[0]) ||
            !sides.Add(p, r, found[1], t, faceId, c0, c0 + 2, uv[0], uv[2], style, coloured, colour[0], colour[2],
                       listEnds[0], listEnds[2], made[1]) ||
            !sides.Add(q, r, found[2], t, faceId, c0 + 1, c0 + 2, uv[1], uv[2], style, coloured, colour[1],
                       colour[2], listEnds[1], listEnds[2], made[2])) {
            return -1;
        }
        table.filled = std::size_t{c0} + 3;
        cursor.Took();
    }
    return 0;
}
