/*
 * Hands out mesh records from growing block chains, fills and reads two-sided edges, and tears the
 * mesh down again. Requests pass through Take, which asks RecordAt for the next slot and lets the
 * chain grow; the first block may be swapped for a mapped large block before anything is taken.
 * Edge setters look for a free side, the getters find a side by its triangle, and texture or
 * colour data pulls in an extra record from the process-wide current pool. That pool must
 * therefore be set before such data is stored, and must outlive the vertices and edges that point
 * into it.
 */
#include "tessellation/compression/PrcMeshRecords.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Read by EdgeExtras, CopyMeshVertex and ReleaseCompressionMesh, which take no pool argument.
// There is no locking, so two runs cannot overlap.
PrcMeshRecordPool* currentMeshPools = nullptr;

#if defined(__linux__)
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Rounds up to whole large pages: 3 MiB gives 4 MiB, and exactly 4 MiB stays 4 MiB. Allocation and
// release both derive the mapped length here, so they must agree on the byte count.
std::size_t LargeBlockSpan(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}
#endif

// Null when memory runs out: a pool reports exhaustion, it never throws.
template <class T>
T* NewRecords(std::uint32_t count) noexcept {
    try {
        // Runs every record's default initialisers, so records of an ordinary block are ready
        // before they are handed out.
        return new T[count];
    } catch (...) {
        return nullptr;
    }
}

// Side holding triangle t: 0, 1, or -1.
int SideOf(const PrcMeshEdge& e, std::uint32_t t) {
    if (e.triangle[0] == t) {
        return 0;
    }
    return e.triangle[1] == t ? 1 : -1;
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) noexcept {
#if defined(__linux__)
    // The upper limit of 1 TiB also keeps the rounding and the extra page below from overflowing.
    if (bytes == 0 || bytes > (std::size_t{1} << 40)) {
        return nullptr;
    }
    const std::size_t span = LargeBlockSpan(bytes);
    // Mapped one page over and trimmed to a page boundary: the system lends
    // whole large pages only to aligned ranges.
    void* mapped = mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Example: a 4 MiB span is mapped as 6 MiB. If it starts 1 MiB past a boundary, 1 MiB is cut
    // off in front and 1 MiB behind. If it starts on a boundary, nothing is cut in front and 2 MiB
    // behind.
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    if (aligned + span < start + span + kLargePage) {
        munmap(reinterpret_cast<void*>(aligned + span), start + span + kLargePage - (aligned + span));
    }
    auto* block = reinterpret_cast<void*>(aligned);
    // Only advice: refused, the block still works on small pages.
    madvise(block, span, MADV_HUGEPAGE);
    return block;
#else
    (void)bytes;
    return nullptr;
#endif
}

// Depends on the size alone. PrcLargeTableAllocator asks once when allocating and again when
// freeing, and a different answer the second time would send the memory to the wrong release
// function.
bool LargeTable(std::size_t bytes) noexcept {
#if defined(__linux__)
    return bytes >= kPrcLargeTableBytes;
#else
    (void)bytes;
    return false;
#endif
}

void ReleaseLargeBlock(void* block, std::size_t bytes) noexcept {
#if defined(__linux__)
    if (block != nullptr) {
        // The length is recomputed from bytes, so the caller must pass the size it allocated with,
        // not the size in use.
        munmap(block, LargeBlockSpan(bytes));
    }
#else
    (void)block;
    (void)bytes;
#endif
}

template <class T>
std::int32_t PrcPoolBlock<T>::AppendBlock(std::uint32_t blockCount) {
    PrcPoolBlock<T>* block = nullptr;
    try {
        block = new PrcPoolBlock<T>;
    } catch (...) {
        return -1;
    }
    if (block == nullptr) {
        return -1;
    }
    block->items = NewRecords<T>(blockCount);
    if (block->items == nullptr) {
        delete block;
        return -1;
    }
    block->count = blockCount;
    block->level = level + 1;
    next = block;
    return 0;
}

template <class T>
T* PrcPoolBlock<T>::RecordAt(std::uint32_t index, std::uint32_t growCount) {
    PrcPoolBlock* at = this;
    // A block without items, never set up or already released, ends the walk with null instead of
    // growing.
    while (at->items != nullptr) {
        if (index < at->count) {
            return at->items + index;
        }
        if (at->next == nullptr && at->AppendBlock(growCount != 0 ? growCount : at->count) != 0) {
            return nullptr;
        }
        index -= at->count;
        at = at->next;
    }
    return nullptr;
}

template <class T>
void PrcPoolBlock<T>::Release() noexcept {
    PrcPoolBlock* chain = next;
    while (chain != nullptr) {
        PrcPoolBlock* following = chain->next;
        // Chained blocks always come from AppendBlock, hence from new[]; only a first block can be
        // large.
        delete[] chain->items;
        delete chain;
        chain = following;
    }
    next = nullptr;
    if (large != 0) {
        // Records of a large block hold nothing to destroy.
        static_assert(std::is_trivially_destructible_v<T>);
        // Needs count as ReserveLarge stored it, since the mapped length follows from it; count is
        // therefore cleared only afterwards.
        ReleaseLargeBlock(items, sizeof(T) * std::size_t{count});
    } else {
        delete[] items;
    }
    items = nullptr;
    count = 0;
    large = 0;
}

// The member functions are defined in this source, not in the header, so a new record kind needs
// its own line here or it will not link.
template struct PrcPoolBlock<PrcMeshEdge>;
template struct PrcPoolBlock<PrcEdgeLink>;
template struct PrcPoolBlock<PrcUVNode>;
template struct PrcPoolBlock<PrcUVSetLink>;
template struct PrcPoolBlock<PrcNormalNode>;
template struct PrcPoolBlock<PrcEdgeExtras>;

PrcMeshRecordPool::PrcMeshRecordPool(std::uint32_t size) : blockSize(size) {}

// Every record pointer handed out becomes invalid here. A sub-pool never used, as extras often is,
// has null items and releases nothing.
PrcMeshRecordPool::~PrcMeshRecordPool() {
    edges.first.Release();
    links.first.Release();
    uvNodes.first.Release();
    uvSetLinks.first.Release();
    normals.first.Release();
    extras.first.Release();
}

namespace {
template <class T>
bool FirstBlock(PrcSubPool<T>& pool, std::uint32_t count) {
    pool.first.items = NewRecords<T>(count);
    if (pool.first.items == nullptr) {
        return false;
    }
    pool.first.count = count;
    pool.current = &pool.first;
    return true;
}
}  // namespace

std::int32_t PrcMeshRecordPool::Initialise() {
    // A block size of 0 is refused because RecordAt could never place an index in empty blocks and
    // would go on appending them. If a later block fails, those already made stay for the
    // destructor to free.
    if (blockSize == 0 || !FirstBlock(edges, blockSize) || !FirstBlock(links, blockSize) ||
        !FirstBlock(uvNodes, blockSize) || !FirstBlock(uvSetLinks, blockSize) || !FirstBlock(normals, blockSize)) {
        return -1;
    }
    return 0;
}

template <class T>
std::int32_t PrcMeshRecordPool::Take(PrcSubPool<T>& pool, T*& out) {
    out = nullptr;
    if (pool.current == nullptr) {
        return -1;
    }
    const std::uint32_t i = pool.nextIndex;
    // Decided before RecordAt: when i equals count, the record comes from the next block, whose
    // records new[] has already constructed.
    const bool large = i < pool.current->count && pool.current->large != 0;
    T* record = pool.current->RecordAt(i, blockSize);
    if (record == nullptr) {
        // Nothing moved: a later request may still find memory.
        return -1;
    }
    if (large) {
        // Mapped memory is zero-filled, but a fresh edge needs kPrcNone in its triangle, face and
        // corner fields. Constructing one record at a time also leaves the unused pages untouched.
        new (record) T;
    }
    // With blocks of 500, the 501st request has i = 500 and gets record 0 of the second block.
    // nextIndex becomes 501, so current moves on and nextIndex restarts at 1, record 0 being taken
    // already.
    if (++pool.nextIndex > pool.current->count) {
        pool.current = pool.current->next;
        pool.nextIndex = 1;
    }
    ++pool.handedOut;
    out = record;
    return 0;
}

template <class T>
void PrcMeshRecordPool::ReserveLarge(PrcSubPool<T>& pool, std::uint32_t count) {
    // Replacing the block is possible only while no record points into it and the pool has been
    // initialised. A count that fits the usual block gains nothing.
    if (pool.current != &pool.first || pool.nextIndex != 0 || pool.handedOut != 0 || pool.first.next != nullptr ||
        pool.first.large != 0 || count <= blockSize) {
        return;
    }
    void* block = AllocateLargeBlock(sizeof(T) * std::size_t{count});
    if (block == nullptr) {
        return;
    }
    // The old records go only after the large block is in hand, so a failed request leaves the
    // pool working as before.
    delete[] pool.first.items;
    pool.first.items = static_cast<T*>(block);
    pool.first.count = count;
    pool.first.large = 1;
}

void PrcMeshRecordPool::ReserveEdges(std::uint32_t count) { ReserveLarge(edges, count); }
void PrcMeshRecordPool::ReserveLinks(std::uint32_t count) { ReserveLarge(links, count); }

std::int32_t PrcMeshRecordPool::AllocateEdge(PrcMeshEdge*& out) { return Take(edges, out); }
std::int32_t PrcMeshRecordPool::AllocEdgeLink(PrcEdgeLink*& out) { return Take(links, out); }
std::int32_t PrcMeshRecordPool::AllocUVNode(PrcUVNode*& out) { return Take(uvNodes, out); }
std::int32_t PrcMeshRecordPool::AllocUVSetLink(PrcUVSetLink*& out) { return Take(uvSetLinks, out); }
std::int32_t PrcMeshRecordPool::AllocNormalNode(PrcNormalNode*& out) { return Take(normals, out); }
std::int32_t PrcMeshRecordPool::AllocEdgeExtras(PrcEdgeExtras*& out) {
    // Initialise leaves this sub-pool empty, so current is null until the first request. On
    // failure Take is not reached, which is why out is cleared here.
    if (extras.current == nullptr && (blockSize == 0 || !FirstBlock(extras, blockSize))) {
        out = nullptr;
        return -1;
    }
    return Take(extras, out);
}

PrcMeshRecordPool* GetCurrentMeshPools() {
    return currentMeshPools;
}

// Stores the pointer and frees nothing: the previous context stays with whoever holds it.
// ReleaseCompressionMesh deletes the one stored, so for that call it must come from new.
void SetCurrentMeshPools(PrcMeshRecordPool* pools) {
    currentMeshPools = pools;
}

std::int32_t AllocMeshEdge(PrcMeshRecordPool* pools, PrcMeshEdge*& out) {
    out = nullptr;
    return pools != nullptr ? pools->AllocateEdge(out) : -1;
}

PrcEdgeExtras* EdgeExtras(PrcMeshEdge& e) {
    if (e.extras == nullptr) {
        PrcMeshRecordPool* pools = GetCurrentMeshPools();
        PrcEdgeExtras* made = nullptr;
        // The record comes from the current context, not from the pool that made the edge, so that
        // context has to live as long as the edge is used.
        if (pools == nullptr || pools->AllocEdgeExtras(made) != 0) {
            return nullptr;
        }
        e.extras = made;
    }
    return e.extras;
}

std::int32_t PrcMeshEdge::GetRegion(std::uint32_t t, std::uint32_t& out) const {
    return FaceIdOfSide(*this, t, out);
}

std::int32_t PrcMeshEdge::GetSideAttributes(std::uint32_t t, std::uint16_t& styleOut, std::uint8_t colours[10]) const {
    // Splits the caller's ten bytes: 0-4 receive the lo colour, 5-9 the hi colour.
    return StyleAndColoursOfSide(*this, t, styleOut, colours, colours + 5);
}

std::int32_t PrcMeshEdge::SetSide(std::uint32_t t, std::uint32_t face, std::uint32_t loC, std::uint32_t hiC,
                                  PrcUVNode* loList, PrcUVNode* hiList, std::uint16_t sideStyle,
                                  const std::uint8_t* loCol, const std::uint8_t* hiCol) {
    return SetEdgeSide(*this, t, face, loC, hiC, loList, hiList, sideStyle, loCol, hiCol);
}

std::int32_t PrcMeshEdge::SetTriangle(std::uint32_t t, std::uint32_t face, std::uint32_t loC, std::uint32_t hiC) {
    return SetEdgeSideIndices(*this, t, face, loC, hiC);
}

void PrcMeshEdge::GetTriangles(std::uint32_t out[2]) const {
    GetEdgeTriangles(*this, out);
}

void GetEdgeTriangles(const PrcMeshEdge& e, std::uint32_t out[2]) {
    out[0] = e.triangle[0];
    out[1] = e.triangle[1];
}

void GetEdgeFaceIds(const PrcMeshEdge& e, std::uint32_t out[2]) {
    out[0] = e.faceId[0];
    out[1] = e.faceId[1];
}

// Order is lo side 0, lo side 1, hi side 0, hi side 1, unlike the arguments of SetEdgeSides, which
// go side by side.
void GetEdgeCorners(const PrcMeshEdge& e, std::uint32_t out[4]) {
    out[0] = e.loCorner[0];
    out[1] = e.loCorner[1];
    out[2] = e.hiCorner[0];
    out[3] = e.hiCorner[1];
}

// Same order as SetEdgeUVLists expects, so the four lists can be read from one edge and set on
// another.
void GetEdgeUVLists(const PrcMeshEdge& e, PrcUVNode* out[4]) {
    out[0] = e.LoUV(0);
    out[1] = e.LoUV(1);
    out[2] = e.HiUV(0);
    out[3] = e.HiUV(1);
}

std::int32_t CornerOfVertex(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, std::uint32_t& out) {
    const int s = SideOf(e, t);
    // On failure out keeps its old value, so the result must be tested before out is used.
    if (s < 0 || v == nullptr || (v != e.lo && v != e.hi)) {
        return -1;
    }
    out = v == e.lo ? e.loCorner[s] : e.hiCorner[s];
    return 0;
}

std::int32_t UVListOfVertex(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, PrcUVNode*& out) {
    const int s = SideOf(e, t);
    if (s < 0 || v == nullptr || (v != e.lo && v != e.hi)) {
        return -1;
    }
    out = v == e.lo ? e.LoUV(s) : e.HiUV(s);
    return 0;
}

std::int32_t FaceIdOfSide(const PrcMeshEdge& e, std::uint32_t t, std::uint32_t& out) {
    const int s = SideOf(e, t);
    if (s < 0) {
        return -1;
    }
    out = e.faceId[s];
    return 0;
}

std::int32_t StyleAndColoursOfSide(const PrcMeshEdge& e, std::uint32_t t, std::uint16_t& style,
                                   std::uint8_t loColour[5], std::uint8_t hiColour[5]) {
    const int s = SideOf(e, t);
    if (s < 0) {
        return -1;
    }
    style = e.style[s];
    std::memcpy(loColour, e.LoColour(s), 5);
    std::memcpy(hiColour, e.HiColour(s), 5);
    return 0;
}

namespace {
// A side counts as free while its triangle is kPrcNone, which makes the triangle field the mark of
// occupation for both setters.
int FreeSide(const PrcMeshEdge& e) {
    if (e.triangle[0] == kPrcNone) {
        return 0;
    }
    return e.triangle[1] == kPrcNone ? 1 : -1;
}
}  // namespace

std::int32_t SetEdgeSide(PrcMeshEdge& e, std::uint32_t t, std::uint32_t faceId, std::uint32_t loCorner,
                         std::uint32_t hiCorner, PrcUVNode* loUV, PrcUVNode* hiUV, std::uint16_t style,
                         const std::uint8_t* loColour, const std::uint8_t* hiColour) {
    const int s = FreeSide(e);
    if (s < 0) {
        return -1;
    }
    // Colours count only as a pair: with one pointer null, neither end's colour is stored.
    const bool colours = loColour != nullptr && hiColour != nullptr;
    // A free side holds null lists and zero colours already.
    PrcEdgeExtras* x = e.extras;
    const bool anyColour = colours && (AnyColour(loColour) || AnyColour(hiColour));
    // Null lists and all-zero colours are what an edge without a record reports anyway, so no
    // record is spent on them.
    if (x == nullptr && (loUV != nullptr || hiUV != nullptr || anyColour)) {
        x = EdgeExtras(e);
        if (x == nullptr) {
            // Still before the first write to the edge, so a failed allocation leaves the side
            // free.
            return -1;
        }
    }
    e.triangle[s] = t;
    e.faceId[s] = faceId;
    e.loCorner[s] = loCorner;
    e.hiCorner[s] = hiCorner;
    e.style[s] = style;
    if (x != nullptr) {
        x->loUV[s] = loUV;
        x->hiUV[s] = hiUV;
        if (colours) {
            std::memcpy(x->loColour[s], loColour, 5);
            std::memcpy(x->hiColour[s], hiColour, 5);
        }
    }
    return 0;
}

// Leaves style, texture lists and colours as they are; only SetEdgeSide fills those.
std::int32_t SetEdgeSideIndices(PrcMeshEdge& e, std::uint32_t t, std::uint32_t faceId, std::uint32_t loCorner,
                                std::uint32_t hiCorner) {
    const int s = FreeSide(e);
    if (s < 0) {
        return -1;
    }
    e.triangle[s] = t;
    e.faceId[s] = faceId;
    e.loCorner[s] = loCorner;
    e.hiCorner[s] = hiCorner;
    return 0;
}

// Overwrites both sides without looking for a free one, and passing kPrcNone as a triangle frees
// that side.
std::int32_t SetEdgeSides(PrcMeshEdge& e, std::uint32_t t0, std::uint32_t t1, std::uint32_t f0, std::uint32_t f1,
                          std::uint32_t lo0, std::uint32_t hi0, std::uint32_t lo1, std::uint32_t hi1) {
    e.triangle[0] = t0;
    e.triangle[1] = t1;
    e.faceId[0] = f0;
    e.faceId[1] = f1;
    e.loCorner[0] = lo0;
    e.hiCorner[0] = hi0;
    e.loCorner[1] = lo1;
    e.hiCorner[1] = hi1;
    return 0;
}

std::int32_t SetEdgeUVLists(PrcMeshEdge& e, PrcUVNode* const lists[4]) {
    if (e.extras == nullptr && lists[0] == nullptr && lists[1] == nullptr && lists[2] == nullptr &&
        lists[3] == nullptr) {
        return 0;
    }
    PrcEdgeExtras* x = EdgeExtras(e);
    if (x == nullptr) {
        return -1;
    }
    x->loUV[0] = lists[0];
    x->loUV[1] = lists[1];
    x->hiUV[0] = lists[2];
    x->hiUV[1] = lists[3];
    return 0;
}

std::int32_t SwapEdgeEnds(PrcMeshEdge& e) {
    std::swap(e.lo, e.hi);
    // Each side's corners move with the ends, so CornerOfVertex gives the same answer as before:
    // with lo at corner 7 and hi at 9, the former lo is now hi and still finds 7.
    std::swap(e.loCorner[0], e.hiCorner[0]);
    std::swap(e.loCorner[1], e.hiCorner[1]);
    return 0;
}

std::int32_t CopyMeshVertex(PrcMeshVertex& destination, const PrcMeshVertex& source) {
    // Copies the embedded head link only; the links after it are shared with the source, and the
    // edges themselves go on pointing at the source vertex.
    destination.edges = source.edges;
    destination.normal = source.normal;
    destination.index = source.index;
    destination.visited = source.visited;
    // Cleared before the source is read, so source and destination must be different vertices.
    destination.uvSets = nullptr;
    PrcUVSetLink** tail = &destination.uvSets;
    for (const PrcUVSetLink* link = source.uvSets; link != nullptr; link = link->next) {
        PrcMeshRecordPool* pools = GetCurrentMeshPools();
        PrcUVSetLink* copy = nullptr;
        if (pools == nullptr || pools->AllocUVSetLink(copy) != 0) {
            // The copies made so far stay linked and end in null, so the shortened list can still
            // be walked.
            return -1;
        }
        copy->uvList = link->uvList;
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
    return 0;
}

void DestroyMeshVertex(PrcMeshVertex& vertex) {
    // A detached vertex leaves its edges alone, so their lo and hi are not changed.
    if (vertex.detached != 0) {
        vertex.edges.edge = nullptr;
        vertex.normal.next = nullptr;
        return;
    }
    for (PrcEdgeLink* link = &vertex.edges; link != nullptr; link = link->next) {
        PrcMeshEdge* e = link->edge;
        // The empty link that ends a list has no edge, and an edge whose two ends are already null
        // has nothing left to clear.
        if (e == nullptr || (e->lo == nullptr && e->hi == nullptr)) {
            continue;
        }
        if (e->lo == &vertex) {
            e->lo = nullptr;
        } else if (e->hi == &vertex) {
            e->hi = nullptr;
        }
    }
    vertex.uvSets = nullptr;
    vertex.normal.next = nullptr;
    // Reset last, because the loop above starts from this embedded link.
    vertex.edges = PrcEdgeLink{};
}

void FreeMeshVertices(PrcMesh& mesh) noexcept {
    static_assert(std::is_trivially_destructible_v<PrcMeshVertex>);
    if (mesh.largeVertexRecords != 0) {
        // Sized by the records reserved at allocation, which is what the release needs, not by
        // vertexCount.
        ReleaseLargeBlock(mesh.vertices, sizeof(PrcMeshVertex) * std::size_t{mesh.largeVertexRecords});
    } else {
        delete[] mesh.vertices;
    }
    mesh.vertices = nullptr;
    mesh.largeVertexRecords = 0;
}

void ReleaseCompressionMesh(PrcMesh& mesh) {
    // Assigning an empty vector gives the storage back, where clear() would keep the capacity.
    mesh.triangleEdges = decltype(mesh.triangleEdges)();
    if (mesh.vertices != nullptr) {
        for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
            // Must come before the pool is deleted: the vertex follows links and writes to edges
            // that live in that pool.
            DestroyMeshVertex(mesh.vertices[i]);
        }
        FreeMeshVertices(mesh);
        mesh.vertexCount = 0;
    }
    if (PrcMeshRecordPool* pools = GetCurrentMeshPools()) {
        // Deletes whatever context is current, whether or not it served this mesh, and even when
        // the mesh has no vertices.
        delete pools;
        SetCurrentMeshPools(nullptr);
    }
}

std::int32_t PrcGateList::Push(PrcMeshEdge* value) {
    Node* node = spare;
    if (node != nullptr) {
        // Taken off the spare list before the node is reset, since the reset wipes next.
        spare = node->next;
        *node = Node{};
    } else {
        node = new (std::nothrow) Node;
        if (node == nullptr) {
            return -1;
        }
    }
    node->value = value;
    node->next = head;
    if (head != nullptr) {
        head->previous = node;
    } else {
        // In an empty list the new node is both head and tail.
        tail = node;
    }
    head = node;
    return 0;
}

std::int32_t PrcGateList::Pop(PrcMeshEdge*& out) {
    if (head == nullptr) {
        return -1;
    }
    Node* old = head;
    out = old->value;
    // Read before old->next is reused to chain the node into the spare list.
    head = old->next;
    if (head != nullptr) {
        head->previous = nullptr;
    }
    if (tail == old) {
        tail = nullptr;
    }
    // A walk pushes and pops about once per triangle: the node waits for the
    // next push instead of going back to the heap.
    old->next = spare;
    spare = old;
    return 0;
}

void PrcGateList::Clear() noexcept {
    // Head and tail are reset too, so a cleared list is empty and reusable.
    while (head != nullptr) {
        Node* following = head->next;
        delete head;
        head = following;
    }
    tail = nullptr;
    while (spare != nullptr) {
        Node* following = spare->next;
        delete spare;
        spare = following;
    }
}

int CompareUnsignedKeys(const void* a, const void* b) {
    // Compared rather than subtracted: 0xFFFFFFFF minus 0 forced into an int would come out as -1
    // and put the largest key first.
    return *static_cast<const std::uint32_t*>(a) > *static_cast<const std::uint32_t*>(b) ? 1 : -1;
}

PrcCandidateList::~PrcCandidateList() {
    while (first != nullptr) {
        Node* following = first->next;
        delete first;
        first = following;
    }
}

std::int32_t PrcCandidateList::Append(PrcMeshEdge* edge) {
    Node* node = new (std::nothrow) Node;
    if (node == nullptr) {
        // The list is still untouched here, so a failed append loses no candidate.
        return -1;
    }
    node->edge = edge;
    node->previous = last;
    if (last != nullptr) {
        last->next = node;
    } else {
        first = node;
    }
    last = node;
    return 0;
}

// Searches from the front and removes one node only, so an edge appended twice stays in the list
// once. The result is 0 in every case.
std::int32_t RemoveSimplifierCandidate(PrcCandidateList* list, PrcMeshEdge* edge) {
    if (list == nullptr) {
        return 0;
    }
    for (PrcCandidateList::Node* node = list->first; node != nullptr; node = node->next) {
        if (node->edge != edge) {
            continue;
        }
        (node->previous != nullptr ? node->previous->next : list->first) = node->next;
        (node->next != nullptr ? node->next->previous : list->last) = node->previous;
        // Neighbours, or the list's first and last, already bypass the node; removing the only one
        // leaves both null.
        delete node;
        return 0;
    }
    return 0;
}
