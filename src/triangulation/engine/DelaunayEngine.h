#pragma once
// The Delaunay engine's records, handles, block pools and process-wide state,
// with starting, stopping and the creation and lookup of vertices.
//
// Handles hold raw pointers; records hold 32-bit slots. Each of the three
// pools takes its blocks from one reserved address range, so a slot is the
// byte offset of its record in that range: a neighbour slot is offset |
// orientation, a corner slot the vertex's offset with two tag bits (bit 0:
// read shifted by one period in u, bit 1: in v), 0 for no vertex. A range is
// at most 4 GiB; a build that would pass it fails with PoolLimitException.
// Everything lives in the engine's pools between one start and its stop; one
// mesh exists at a time in the process.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/RkDelaunayException.h"

constexpr std::int32_t DeadVertexMark = static_cast<std::int32_t>(0xC0000000u);

struct PALVEX_API MeshVertex {
    double u;
    double v;
    double x;
    double y;
    double z;
    std::int32_t pointIndex;
    std::int32_t number;
};

// A vertex item holds the record alone (48 bytes), or, when the engine was
// started for refinement, the record and two 8-byte words behind it (64):
// most builds then carry no unused words per vertex.
inline std::uint64_t* RefineData(MeshVertex* v) noexcept {
    return reinterpret_cast<std::uint64_t*>(reinterpret_cast<char*>(v) + sizeof(MeshVertex));
}

// A record's reference to another: a byte offset in its pool's range with
// flag bits below it.
using MeshSlot = std::uint32_t;

// 36 bytes, items 4-aligned.
struct PALVEX_API MeshTriangle {
    MeshSlot neighbor[3];
    MeshSlot corner[3];
    MeshSlot subsegment[3];
};

struct PALVEX_API MeshSubsegment {
    MeshSlot adjacentSubsegment[2];
    MeshVertex* endpoint[2];
    MeshSlot adjacentTriangle[2];
    std::int32_t marker;
};

struct PALVEX_API TriangleHandle {
    MeshTriangle* tri = nullptr;
    std::int32_t orient = 0;

    bool operator==(const TriangleHandle& o) const noexcept { return tri == o.tri && orient == o.orient; }
};

struct PALVEX_API SubsegmentHandle {
    MeshSubsegment* ss = nullptr;
    std::int32_t orient = 0;

    bool operator==(const SubsegmentHandle& o) const noexcept { return ss == o.ss && orient == o.orient; }
};

// The caller's point: parameters, 3D position and its index in the face's
// pool of points (an integer, so that indices past 2^24 stay exact).
struct PALVEX_API DelaunayInputPoint {
    float u;
    float v;
    float x;
    float y;
    float z;
    std::uint32_t pointIndex;
};

struct PALVEX_API ItemPool {
    void* firstBlock = nullptr;
    void* currentBlock = nullptr;
    void* nextFreeItem = nullptr;
    void* deadItemStack = nullptr;
    void* walkBlock = nullptr;
    void* walkItem = nullptr;
    std::int32_t wordKind = 0;
    std::int32_t alignBytes = 0;
    std::int32_t itemBytes = 0;
    std::int32_t itemWords = 0;
    std::int32_t itemsPerBlock = 0;
    std::int32_t liveItems = 0;
    std::int32_t maxItems = 0;
    std::int32_t unallocatedItems = 0;
    std::int32_t walkItemsLeft = 0;
};

namespace palvex::detail {
class VertexIndex;
}
class RkPoolOfPoints;

struct PALVEX_API DelaunayEngineState {
    ItemPool trianglePool;
    ItemPool subsegmentPool;
    ItemPool vertexPool;
    MeshTriangle* outerTriangle = nullptr;
    MeshSubsegment* outerSubsegment = nullptr;
    void* outerTriangleBlock = nullptr;
    void* outerSubsegmentBlock = nullptr;
    std::int32_t triangleSlotCount = 9;
    std::int32_t triangleWords = 9;
    std::int32_t subsegmentWords = 7;
    std::int32_t vertexDoubles = 6;
    std::int32_t vertexCount = 0;
    double uScale = 1.0;
    double vScale = 1.0;
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    std::uint8_t uPeriodic = 0;
    std::uint8_t vPeriodic = 0;
    double uPeriod = 0.0;
    double vPeriod = 0.0;
    Box2 periodicDomain;
    std::int32_t hullSize = 0;
    std::int32_t meshBuilt = 0;
    std::int32_t randomSeed = 1;
    double epsilon = 0.0;
    double splitter = 0.0;
    double orientErrBoundA = 0.0;
    double orientErrBoundB = 0.0;
    double resultErrBound = 0.0;
    double orientErrBoundC = 0.0;
    double incircleErrBoundA = 0.0;
    double incircleErrBoundB = 0.0;
    double incircleErrBoundC = 0.0;
    // Where the last walk ended: a hint only, detected as freed by its corners.
    MeshTriangle* recentTriangle = nullptr;
    // Segment insertion: the two counters, the snapping switch with its
    // reference segment, and the crossing and periodic switches.
    std::int32_t directionSearchCount = 0;
    std::int32_t scoutStepCount = 0;
    std::uint8_t snapToChord = 0;
    MeshVertex* snapSegmentStart = nullptr;
    MeshVertex* snapSegmentEnd = nullptr;
    std::uint8_t loopsCrossed = 0;
    std::uint8_t periodicInsertion = 0;
    // Spatial index that makes FindVertex answer what its scan answers.
    palvex::detail::VertexIndex* vertexIndex = nullptr;
    // Start addresses of the pools' ranges (slot 0 of a corner is no vertex,
    // so no vertex lies at offset 0), and of the records a construction
    // places in corners while it builds.
    std::uintptr_t triangleBase = 0;
    std::uintptr_t subsegmentBase = 0;
    std::uintptr_t vertexBase = 0;
    std::uintptr_t copyBase = 0;
};

// The engine's one state.
extern PALVEX_API DelaunayEngineState delaunayEngine;

constexpr std::int32_t NextOrientation[3] = {1, 2, 0};
constexpr std::int32_t PrevOrientation[3] = {2, 0, 1};
constexpr MeshSlot CornerTagMask = 3;

// ---- Encoded slots and corners ----------------------------------------------

namespace palvex::detail {
// The slot of a record at p in the range starting at base (null: 0).
inline MeshSlot SlotOf(const void* p, std::uintptr_t base) noexcept {
    return p == nullptr ? 0 : static_cast<MeshSlot>(reinterpret_cast<std::uintptr_t>(p) - base);
}
// The record a slot's offset names (offset 0: none).
template <class T>
inline T* RecordAt(MeshSlot offset, std::uintptr_t base) noexcept {
    return offset == 0 ? nullptr : reinterpret_cast<T*>(base + offset);
}
}  // namespace palvex::detail

inline MeshSlot EncodeTriangle(const TriangleHandle& h) noexcept {
    return static_cast<MeshSlot>(reinterpret_cast<std::uintptr_t>(h.tri) - delaunayEngine.triangleBase) |
           static_cast<MeshSlot>(h.orient);
}
inline TriangleHandle DecodeTriangle(MeshSlot word) noexcept {
    const auto orient = static_cast<std::int32_t>(word & 3);
    return {reinterpret_cast<MeshTriangle*>(delaunayEngine.triangleBase + (word & ~MeshSlot{3})), orient};
}
inline MeshSlot EncodeSubsegment(const SubsegmentHandle& h) noexcept {
    return static_cast<MeshSlot>(reinterpret_cast<std::uintptr_t>(h.ss) - delaunayEngine.subsegmentBase) |
           static_cast<MeshSlot>(h.orient);
}
// A triangle's subsegment slot also carries a mark in bit value 2 (the
// infection mark in slot 0, the side bit in slot 1, the seam knit's work
// mark in slot 2), so decoding drops it.
inline SubsegmentHandle DecodeSubsegment(MeshSlot word) noexcept {
    const auto orient = static_cast<std::int32_t>(word & 1);
    return {reinterpret_cast<MeshSubsegment*>(delaunayEngine.subsegmentBase + (word & ~MeshSlot{3})), orient};
}
constexpr MeshSlot TriangleMarkBit = 2;
inline MeshVertex* CornerVertex(MeshSlot corner) noexcept {
    return palvex::detail::RecordAt<MeshVertex>(corner & ~CornerTagMask, delaunayEngine.vertexBase);
}
inline std::uint32_t CornerTag(MeshSlot corner) noexcept { return corner & CornerTagMask; }
inline MeshSlot TaggedCorner(const MeshVertex* v, std::uint32_t tag) noexcept {
    return palvex::detail::SlotOf(v, delaunayEngine.vertexBase) | (tag & CornerTagMask);
}

// ---- Navigation ---------------------------------------------------------------

inline MeshVertex* Origin(const TriangleHandle& h) noexcept {
    return CornerVertex(h.tri->corner[NextOrientation[h.orient]]);
}
inline MeshVertex* Destination(const TriangleHandle& h) noexcept {
    return CornerVertex(h.tri->corner[PrevOrientation[h.orient]]);
}
inline MeshVertex* Apex(const TriangleHandle& h) noexcept { return CornerVertex(h.tri->corner[h.orient]); }
inline MeshSlot& OriginSlot(const TriangleHandle& h) noexcept {
    return h.tri->corner[NextOrientation[h.orient]];
}
inline MeshSlot& DestinationSlot(const TriangleHandle& h) noexcept {
    return h.tri->corner[PrevOrientation[h.orient]];
}
inline MeshSlot& ApexSlot(const TriangleHandle& h) noexcept { return h.tri->corner[h.orient]; }
inline void SetOrigin(const TriangleHandle& h, const MeshVertex* v) noexcept { OriginSlot(h) = TaggedCorner(v, 0); }
inline void SetDestination(const TriangleHandle& h, const MeshVertex* v) noexcept {
    DestinationSlot(h) = TaggedCorner(v, 0);
}
inline void SetApex(const TriangleHandle& h, const MeshVertex* v) noexcept { ApexSlot(h) = TaggedCorner(v, 0); }

namespace palvex::detail {
// The same navigation over corners that hold another record type: the
// construction may place its own compact records there while it builds,
// read from copyBase.
template <class V>
inline std::uintptr_t CornerBase() noexcept {
    if constexpr (std::is_same_v<std::remove_const_t<V>, MeshVertex>) {
        return delaunayEngine.vertexBase;
    } else {
        return delaunayEngine.copyBase;
    }
}
template <class V>
inline V* CornerAs(MeshSlot corner) noexcept {
    return RecordAt<V>(corner & ~CornerTagMask, CornerBase<V>());
}
template <class V>
inline V* OriginAs(const TriangleHandle& h) noexcept {
    return CornerAs<V>(OriginSlot(h));
}
template <class V>
inline V* DestinationAs(const TriangleHandle& h) noexcept {
    return CornerAs<V>(DestinationSlot(h));
}
template <class V>
inline V* ApexAs(const TriangleHandle& h) noexcept {
    return CornerAs<V>(ApexSlot(h));
}
template <class V>
inline MeshSlot TaggedCornerOf(const V* v, std::uint32_t tag) noexcept {
    return SlotOf(v, CornerBase<V>()) | (tag & CornerTagMask);
}
}  // namespace palvex::detail

inline TriangleHandle NextEdge(const TriangleHandle& h) noexcept { return {h.tri, NextOrientation[h.orient]}; }
inline TriangleHandle PrevEdge(const TriangleHandle& h) noexcept { return {h.tri, PrevOrientation[h.orient]}; }
inline TriangleHandle Opposite(const TriangleHandle& h) noexcept { return DecodeTriangle(h.tri->neighbor[h.orient]); }
inline void Bond(const TriangleHandle& a, const TriangleHandle& b) noexcept {
    a.tri->neighbor[a.orient] = EncodeTriangle(b);
    b.tri->neighbor[b.orient] = EncodeTriangle(a);
}
inline void Dissolve(const TriangleHandle& h) noexcept {
    h.tri->neighbor[h.orient] = EncodeTriangle({delaunayEngine.outerTriangle, 0});
}
inline bool IsOuter(const TriangleHandle& h) noexcept { return h.tri == delaunayEngine.outerTriangle; }

// The subsegment bonded to h's edge (the OuterSubsegment when none).
inline SubsegmentHandle SubsegmentAt(const TriangleHandle& h) noexcept {
    return DecodeSubsegment(h.tri->subsegment[h.orient]);
}
// Stores s in h's slot, keeping the slot's mark bit.
inline void SetSubsegmentAt(const TriangleHandle& h, const SubsegmentHandle& s) noexcept {
    MeshSlot& slot = h.tri->subsegment[h.orient];
    slot = EncodeSubsegment(s) | (slot & TriangleMarkBit);
}
inline bool IsOuterSubsegment(const SubsegmentHandle& s) noexcept { return s.ss == delaunayEngine.outerSubsegment; }
// Bonds triangle edge and subsegment side to each other.
inline void BondSubsegment(const TriangleHandle& h, const SubsegmentHandle& s) noexcept {
    SetSubsegmentAt(h, s);
    s.ss->adjacentTriangle[s.orient] = EncodeTriangle(h);
}
inline bool IsInfected(const MeshTriangle* t) noexcept { return (t->subsegment[0] & TriangleMarkBit) != 0; }
inline bool HasSideBit(const MeshTriangle* t) noexcept { return (t->subsegment[1] & TriangleMarkBit) != 0; }
// Copies the infection mark and the side bit of `from` onto `to`.
inline void CopyTriangleMarks(const MeshTriangle* from, MeshTriangle* to) noexcept {
    for (int i = 0; i < 2; ++i) {
        to->subsegment[i] = (to->subsegment[i] & ~TriangleMarkBit) | (from->subsegment[i] & TriangleMarkBit);
    }
}

// ---- Pools --------------------------------------------------------------------

// Word kinds of InitItemPool.
constexpr std::int32_t PoolOfPointers = 0;
constexpr std::int32_t PoolOfDoubles = 1;

PALVEX_API void InitItemPool(ItemPool& pool, std::int32_t itemBytes, std::int32_t itemsPerBlock,
                             std::int32_t wordKind, std::int32_t alignment);
PALVEX_API void ResetItemPool(ItemPool& pool);
PALVEX_API void ReleaseItemPool(ItemPool& pool);
PALVEX_API void* AllocPoolItem(ItemPool& pool);
PALVEX_API void FreePoolItem(ItemPool& pool, void* item);
PALVEX_API void BeginPoolWalk(ItemPool& pool);
PALVEX_API void* NextPoolItem(ItemPool& pool);

namespace palvex::detail {
// The pool's next item when one is ready without a new block (a freed item
// first, as AllocPoolItem takes it); null otherwise.
inline void* TakeReadyItem(ItemPool& pool) noexcept {
    void* item = pool.deadItemStack;
    if (item != nullptr) {
        // Items may be 4-aligned: the link is copied, not loaded as a pointer.
        std::memcpy(&pool.deadItemStack, item, sizeof(void*));
    } else if (pool.unallocatedItems > 0) {
        item = pool.nextFreeItem;
        pool.nextFreeItem = static_cast<char*>(item) + pool.itemBytes;
        pool.unallocatedItems -= 1;
        pool.maxItems += 1;
    } else {
        return nullptr;
    }
    pool.liveItems += 1;
    return item;
}
}  // namespace palvex::detail

namespace palvex::detail {
// The walk positions of a pool's items found by address in logarithmic
// time, where counting through the blocks would take linear time; blocks
// the pool gains after a lookup are taken in when an address is not found.
class PALVEX_API PoolWalkIndex {
public:
    explicit PoolWalkIndex(const ItemPool& pool) : pool_(pool) {}
    // The item's position in BeginPoolWalk's order; -1 for an address in
    // no block of the pool.
    std::int64_t Rank(const void* item);

private:
    struct Block {
        std::uintptr_t first;
        std::int64_t base;
    };
    void Refresh();
    std::int64_t Find(std::uintptr_t address) const;

    const ItemPool& pool_;
    // By first item address.
    std::vector<Block> blocks_;
};
}  // namespace palvex::detail

PALVEX_API MeshTriangle* NextLiveTriangle();
PALVEX_API MeshTriangle* NextAnyTriangle();
PALVEX_API MeshVertex* NextLiveVertex();

PALVEX_API void MakeTriangle(TriangleHandle& out);
namespace palvex::detail {
// MakeTriangle for the construction's inner loops: inline while the pool's
// block has room.
inline void MakeTriangleInline(TriangleHandle& out) {
    DelaunayEngineState& e = delaunayEngine;
    void* item = TakeReadyItem(e.trianglePool);
    if (item == nullptr) {
        item = AllocPoolItem(e.trianglePool);
    }
    auto* t = static_cast<MeshTriangle*>(item);
    const MeshSlot outerTri = EncodeTriangle({e.outerTriangle, 0});
    const MeshSlot outerSub = EncodeSubsegment({e.outerSubsegment, 0});
    for (int i = 0; i < 3; ++i) {
        t->neighbor[i] = outerTri;
        t->corner[i] = 0;
        t->subsegment[i] = outerSub;
    }
    out.tri = t;
    out.orient = 0;
}
}  // namespace palvex::detail
PALVEX_API void FreeTriangle(MeshTriangle* t);
PALVEX_API void FreeVertex(MeshVertex* v);

// ---- Engine and vertices ---------------------------------------------------------

PALVEX_API void StartDelaunayEngine(bool withRefineData);
PALVEX_API void StopDelaunayEngine();

// Number of the vertex at (u, v) (unscaled), creating it when none is found.
PALVEX_API std::int32_t AddVertex(const DelaunayInputPoint& input, bool* sameSurfacePoint);
PALVEX_API std::int32_t AddVertexUV(const DelaunayInputPoint& input);
// The first live vertex in pool order within 1e-12 squared scaled distance of
// (u, v) (one period shift each way), else, when tolerance3d is given, the
// first within it in 3D; 0 when none.
PALVEX_API std::int32_t FindVertex(double u, double v, bool* sameSurfacePoint, double x, double y, double z,
                                   MeshVertex** found, const double* tolerance3d);
PALVEX_API std::int32_t NumberVertices();
// The index the output gave a vertex's normal, -1 until it sets one. Kept
// beside the records, not in them: only the output reads it, and a word in
// every record would widen each by eight bytes.
PALVEX_API std::int32_t VertexAuxIndex(const MeshVertex* v);
PALVEX_API void SetVertexAuxIndex(const MeshVertex* v, std::int32_t index);
// A new record's index: -1.
PALVEX_API void ClearVertexAuxIndex(const MeshVertex* v);
// True when two of the point indices are equal, or (with a pool) when the
// three 3D points are collinear.
PALVEX_API bool IsFlatIn3D(std::uint32_t a, std::uint32_t b, std::uint32_t c, const RkPoolOfPoints* points);

// Stops the engine when it leaves scope, on every exit.
class PALVEX_API DelaunayEngineGuard {
public:
    DelaunayEngineGuard() noexcept = default;
    DelaunayEngineGuard(const DelaunayEngineGuard&) = delete;
    DelaunayEngineGuard& operator=(const DelaunayEngineGuard&) = delete;
    ~DelaunayEngineGuard() { StopDelaunayEngine(); }
};

namespace palvex::detail {
// The plain scan FindVertex answers like; kept as the reference of its index.
PALVEX_API std::int32_t FindVertexByScan(double u, double v, bool* sameSurfacePoint, double x, double y, double z,
                                         MeshVertex** found, const double* tolerance3d);
// Enters a vertex made outside AddVertex into FindVertex's index.
PALVEX_API void IndexVertex(MeshVertex* v);
// Frees FindVertex's index while a construction holds the most memory; the
// next FindVertex makes it again, with the same answers.
PALVEX_API void SetVertexIndexAside();
// Bytes a pool's range may hold at most; 32-bit slots reach no further.
constexpr std::size_t kPoolRangeBytes = std::size_t{1} << 32;

// The pool blocks of a stopped engine stay for the next start up to this many
// bytes in all (a build of about 10^5 points); the rest go back to the system.
// Blocks kept resident lie under the next build's working arrays and raise
// its peak: a large build must start from the memory the first one had.
constexpr std::size_t kMaxKeptBlockBytes = std::size_t{16} << 20;
// Bytes of blocks kept between builds now.
PALVEX_API std::size_t KeptDelaunayBlockBytes();
// Frees the kept blocks and working arrays; the session's end calls it, a
// running engine keeps its own.
PALVEX_API void ReleaseKeptDelaunayBlocks();
// The construction's mid-sized working arrays that could not lie in the
// triangle range stay mapped for the next build up to this many bytes in all
// (those of a build of about 350,000 points).
constexpr std::size_t kMaxKeptScratchBytes = std::size_t{32} << 20;
// Bytes of working arrays kept between builds now.
PALVEX_API std::size_t KeptDelaunayScratchBytes();
// Frees the kept working arrays alone.
PALVEX_API void ReleaseKeptDelaunayScratch();
// A working block of the engine: from 128 KiB on, while the running engine
// has no live triangles, one in the triangle range (AllocateAheadOfTriangles);
// otherwise mid-sized ones come from the kept working arrays and go back to
// them, large ones are mapped on their own and unmapped when freed, small ones
// come from the heap. Throws std::bad_alloc.
PALVEX_API void* AllocateDelaunayScratch(std::size_t bytes);
PALVEX_API void FreeDelaunayScratch(void* block) noexcept;
// A working block in the running engine's triangle range, past its blocks,
// for a build that has no live triangles yet: the triangles made after it is
// freed reuse its pages. Null when the range cannot take it.
PALVEX_API void* AllocateAheadOfTriangles(std::size_t bytes) noexcept;
// False for a block that is not one of those.
PALVEX_API bool FreeAheadOfTriangles(void* block) noexcept;
// The same for standard containers.
template <class T>
struct DelaunayScratchAllocator {
    using value_type = T;
    DelaunayScratchAllocator() noexcept = default;
    template <class U>
    DelaunayScratchAllocator(const DelaunayScratchAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateDelaunayScratch(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreeDelaunayScratch(p); }
    template <class U>
    bool operator==(const DelaunayScratchAllocator<U>&) const noexcept {
        return true;
    }
};
}  // namespace palvex::detail
