#include "triangulation/engine/DelaunayEngine.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "base/util/PrefetchLines.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/engine/DelaunayPredicates.h"

DelaunayEngineState delaunayEngine;

namespace palvex::detail {

namespace {

int poolBlockFailureCountdown = 0;

// Squared scaled distance under which two parameter points are one vertex.
constexpr double kSameVertexDistance2 = 1e-12;
// Cell side of the vertex index and the reach searched around a query: the
// reach covers 1e-6 and the rounding of a one-period shift.
constexpr double kCellSize = 6e-5;
constexpr double kReach = 1.5e-6;
constexpr double kMaxCellCoordinate = 1e15;

}  // namespace

void SetPoolBlockFailureCountdown(int countdown) { poolBlockFailureCountdown = countdown; }

namespace {

std::size_t poolRangeLimit = 0;

// The blocks of each of the three pools are carved in order from one range
// of address space reserved once per process, so that 32-bit offsets name
// the records. The range is made writable as blocks need it; after a stop
// its blocks stay for the next start (a build after another does not fault
// its memory in again) up to kMaxKeptBlockBytes in all, the rest go back to
// the system. The session's end releases them.
struct PoolRange {
    char* base = nullptr;
    std::size_t reserved = 0;
    // Bytes from base blocks may reach during this build.
    std::size_t limit = 0;
    std::size_t committed = 0;
    // Block bytes in use by the running build, and those of earlier builds
    // still committed.
    std::size_t used = 0;
    std::size_t kept = 0;
    bool live = false;
};

// The sentinel lies in the range's first bytes, the blocks after them: no
// record lies at offset 0.
constexpr std::size_t kSentinelOffset = 8;
constexpr std::size_t kRangeHeader = 64;
constexpr std::size_t kCommitStep = std::size_t{1} << 20;
constexpr std::size_t kSmallestReservation = std::size_t{16} << 20;

enum RangeKind { kTriangleRange, kSubsegmentRange, kVertexRange, kRangeCount };
PoolRange poolRanges[kRangeCount];

std::size_t PageBytes() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t RoundUp(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

PoolRange* RangeOf(const ItemPool& pool) {
    DelaunayEngineState& e = delaunayEngine;
    if (&pool == &e.trianglePool) {
        return &poolRanges[kTriangleRange];
    }
    if (&pool == &e.subsegmentPool) {
        return &poolRanges[kSubsegmentRange];
    }
    if (&pool == &e.vertexPool) {
        return &poolRanges[kVertexRange];
    }
    return nullptr;
}

// Address space only: nothing is committed until Commit. A system that
// refuses the whole range gets a smaller one, whose end is then the limit.
bool Reserve(PoolRange& r) {
    for (std::size_t bytes = kPoolRangeBytes; bytes >= kSmallestReservation; bytes /= 2) {
        void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            r.base = static_cast<char*>(p);
            r.reserved = bytes;
            r.committed = 0;
            return true;
        }
    }
    return false;
}

bool Commit(PoolRange& r, std::size_t end) {
    if (end <= r.committed) {
        return true;
    }
    const std::size_t upTo = std::min(RoundUp(end, kCommitStep), r.reserved);
    if (mprotect(r.base + r.committed, upTo - r.committed, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    r.committed = upTo;
    return true;
}

// Gives the pages from `from` on back to the system; the range stays reserved.
void Decommit(PoolRange& r, std::size_t from) {
    from = RoundUp(from, PageBytes());
    if (from >= r.committed) {
        return;
    }
    void* p = mmap(r.base + from, r.committed - from, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
                   -1, 0);
    if (p != MAP_FAILED) {
        r.committed = from;
    }
}

// Makes the range ready for a start: reserved, its header writable.
void OpenRange(PoolRange& r) {
    if (r.base == nullptr && !Reserve(r)) {
        throw MemoryProblemException();
    }
    if (r.live) {
        r.kept = std::max(r.kept, r.used);
    }
    r.limit = poolRangeLimit != 0 ? std::min(r.reserved, std::max(poolRangeLimit, kRangeHeader)) : r.reserved;
    if (!Commit(r, kRangeHeader)) {
        throw MemoryProblemException();
    }
    r.used = 0;
    r.live = true;
}

// A stopped pool's blocks stay as far as this build used them (an earlier,
// larger build's beyond them go back), while the bound allows. Above the
// bound the stopped ranges share it in proportion to what they keep, each
// its first blocks, which the next build takes first: no range is left
// faulting its pages in at every build while another holds the bound.
void CloseRange(PoolRange& r) {
    r.kept = r.used;
    r.used = 0;
    r.live = false;
    std::size_t total = 0;
    for (const PoolRange& stopped : poolRanges) {
        total += stopped.live ? 0 : stopped.kept;
    }
    for (PoolRange& stopped : poolRanges) {
        if (stopped.live || stopped.base == nullptr) {
            continue;
        }
        if (total > kMaxKeptBlockBytes) {
            const double share = static_cast<double>(kMaxKeptBlockBytes) / static_cast<double>(total);
            const auto allowed = static_cast<std::size_t>(static_cast<double>(stopped.kept) * share);
            stopped.kept = std::min(stopped.kept, allowed / PageBytes() * PageBytes());
        }
        Decommit(stopped, kRangeHeader + stopped.kept);
    }
}

// Working blocks laid in the triangle range past the pool's blocks (offsets
// from the range's base, live ones only): the triangles a build makes after
// them take the same pages, so that its peak holds the larger of the two
// rather than both, and a build after it finds them resident.
struct AheadBlock {
    std::size_t begin;
    std::size_t end;
};
std::vector<AheadBlock> aheadBlocks;
constexpr std::size_t kAheadAlignment = 64;

// The first offset from start on where bytes meet no live working block.
std::size_t FitBetweenAheadBlocks(std::size_t start, std::size_t bytes) {
    for (bool moved = true; moved;) {
        moved = false;
        for (const AheadBlock& b : aheadBlocks) {
            if (start < b.end && b.begin < start + bytes) {
                start = b.end;
                moved = true;
            }
        }
    }
    return start;
}

std::size_t AheadTop() {
    std::size_t top = 0;
    for (const AheadBlock& b : aheadBlocks) {
        top = std::max(top, b.end);
    }
    return top;
}

void* AllocateBlock(ItemPool& pool, std::size_t bytes) {
    if (poolBlockFailureCountdown > 0 && --poolBlockFailureCountdown == 0) {
        return nullptr;
    }
    PoolRange* r = RangeOf(pool);
    if (r == nullptr) {
        return std::malloc(bytes);
    }
    std::size_t start = kRangeHeader + r->used;
    if (r == &poolRanges[kTriangleRange] && !aheadBlocks.empty()) {
        start = FitBetweenAheadBlocks(start, bytes);
    }
    if (start > r->limit || bytes > r->limit - start) {
        throw PoolLimitException();
    }
    if (!Commit(*r, start + bytes)) {
        return nullptr;
    }
    r->used = start + bytes - kRangeHeader;
    return r->base + start;
}

void* Sentinel(ItemPool& pool) { return RangeOf(pool)->base + kSentinelOffset; }

}  // namespace

void* AllocateAheadOfTriangles(std::size_t bytes) noexcept {
    PoolRange& r = poolRanges[kTriangleRange];
    // A bounded range (the tests' limits) leaves its room to the triangles.
    if (!r.live || poolRangeLimit != 0 || delaunayEngine.trianglePool.liveItems != 0) {
        return nullptr;
    }
    const std::size_t rounded = RoundUp(bytes, kAheadAlignment);
    const std::size_t start = FitBetweenAheadBlocks(RoundUp(kRangeHeader + r.used, kAheadAlignment), rounded);
    // Most of the range stays for the triangles.
    if (start + rounded > r.limit / 4 || !Commit(r, start + rounded)) {
        return nullptr;
    }
    aheadBlocks.push_back({start, start + rounded});
    return r.base + start;
}

bool FreeAheadOfTriangles(void* block) noexcept {
    const PoolRange& r = poolRanges[kTriangleRange];
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto base = reinterpret_cast<std::uintptr_t>(r.base);
    if (r.base == nullptr || address < base || address - base >= r.reserved) {
        return false;
    }
    for (std::size_t i = 0; i < aheadBlocks.size(); ++i) {
        if (aheadBlocks[i].begin == address - base) {
            aheadBlocks[i] = aheadBlocks.back();
            aheadBlocks.pop_back();
            return true;
        }
    }
    return false;
}

// Hash grid of the live vertices by scaled (u, v). Candidates are confirmed by
// the scan's own test, and the first in pool order wins, so answers equal the
// scan's. Coordinates too large for the grid make the index step aside.
//
// A slot holds a 32-bit hash of its cell and the head of the cell's entries
// (0: empty slot): cells of one hash share a chain, which only adds
// candidates the test turns away. Large inputs come in no spatial order, so a
// table access misses the caches whatever the layout. New vertices therefore
// wait in a short list and enter the table in batches, whose accesses
// overlap; a bit per hash, a few bits per slot, says which cells may hold a
// vertex, so that most lookups touch neither table nor list.
class VertexIndex {
public:
    VertexIndex() = default;
    VertexIndex(const VertexIndex&) = delete;
    VertexIndex& operator=(const VertexIndex&) = delete;
    ~VertexIndex() { FreeSlots(slots, slotCount); }

    void Insert(MeshVertex* v) {
        std::int64_t cu = 0;
        std::int64_t cv = 0;
        if (!Cell(v->u, v->v, cu, cv)) {
            complete = false;
            return;
        }
        if (slotCount == 0) {
            Grow();
        }
        const std::uint32_t hash = Hash(cu, cv);
        Mark(hash);
        pending[pendingCount++] = {v, hash};
        if (pendingCount == kPendingCapacity) {
            Flush();
        }
    }

    void Remove(const MeshVertex* v) {
        std::int64_t cu = 0;
        std::int64_t cv = 0;
        if (slotCount == 0 || !Cell(v->u, v->v, cu, cv)) {
            return;
        }
        const std::uint32_t hash = Hash(cu, cv);
        for (std::uint32_t e = Head(hash); e != 0; e = entries[e - 1].next) {
            if (entries[e - 1].vertex == v) {
                entries[e - 1].vertex = nullptr;
                return;
            }
        }
        for (std::size_t i = 0; i < pendingCount; ++i) {
            if (pending[i].vertex == v) {
                pending[i].vertex = nullptr;
                return;
            }
        }
    }

    bool Complete() const noexcept { return complete; }

    // Whether its blocks are those of a small build, worth keeping for the
    // next start.
    bool Small() const noexcept { return slotCount <= kFirstSlotCount && entries.capacity() <= kSpareEntries; }

    // Empty again, as a new index answers, its blocks kept.
    void Reset() noexcept {
        if (slotCount != 0) {
            std::memset(slots, 0, slotCount * sizeof(Slot));
        }
        std::fill(marks.begin(), marks.end(), 0);
        entries.clear();
        pendingCount = 0;
        used = 0;
        complete = true;
    }

    // Calls visit(vertex) for every indexed vertex whose cell meets the box of
    // half side kReach around (u, v).
    template <class Visit>
    void VisitNear(double u, double v, Visit&& visit) {
        std::int64_t lowU = 0;
        std::int64_t lowV = 0;
        std::int64_t highU = 0;
        std::int64_t highV = 0;
        if (slotCount == 0 || !Cell(u - kReach, v - kReach, lowU, lowV) ||
            !Cell(u + kReach, v + kReach, highU, highV)) {
            return;
        }
        for (std::int64_t cu = lowU; cu <= highU; ++cu) {
            for (std::int64_t cv = lowV; cv <= highV; ++cv) {
                const std::uint32_t hash = Hash(cu, cv);
                if (!Marked(hash)) {
                    continue;
                }
                for (std::uint32_t e = Head(hash); e != 0; e = entries[e - 1].next) {
                    if (entries[e - 1].vertex != nullptr) {
                        visit(entries[e - 1].vertex);
                    }
                }
                for (std::size_t i = 0; i < pendingCount; ++i) {
                    if (pending[i].hash == hash && pending[i].vertex != nullptr) {
                        visit(pending[i].vertex);
                    }
                }
            }
        }
    }

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t head;
    };
    struct Entry {
        MeshVertex* vertex;
        std::uint32_t next;
    };
    struct Pending {
        MeshVertex* vertex;
        std::uint32_t hash;
    };

    static constexpr std::size_t kPendingCapacity = 256;
    // Table slots whose accesses a batch has asked for ahead of use.
    static constexpr std::size_t kFetchAhead = 8;
    static constexpr std::size_t kMarkBitsPerSlot = 4;
    static constexpr std::size_t kFirstSlotCount = 1024;
    static constexpr std::size_t kSpareEntries = 4096;

    static constexpr double kInverseCellSize = 1.0 / kCellSize;

    // floor below 2^63 in magnitude, by truncation: exact.
    static double Floor(double q) {
        const auto t = static_cast<double>(static_cast<std::int64_t>(q));
        return t > q ? t - 1.0 : t;
    }

    // The grid reads the coordinates times the inverse cell side: a monotone
    // map, so the cells met by a box still hold every vertex inside it.
    static bool Cell(double u, double v, std::int64_t& cu, std::int64_t& cv) {
        const double qu = u * kInverseCellSize;
        const double qv = v * kInverseCellSize;
        if (!(std::fabs(qu) < kMaxCellCoordinate) || !(std::fabs(qv) < kMaxCellCoordinate)) {
            return false;
        }
        cu = static_cast<std::int64_t>(Floor(qu));
        cv = static_cast<std::int64_t>(Floor(qv));
        return true;
    }

    // Every key bit reaches the low bits the table reads: neighbouring cells
    // of a dense input must not fall into one probe run.
    static std::uint32_t Hash(std::int64_t cu, std::int64_t cv) {
        std::uint64_t k = static_cast<std::uint64_t>(cu) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cv);
        k ^= k >> 33;
        k *= 0xFF51AFD7ED558CCDull;
        k ^= k >> 33;
        k *= 0xC4CEB9FE1A85EC53ull;
        k ^= k >> 33;
        return static_cast<std::uint32_t>(k);
    }

    // The slot of a hash, made empty-headed when there is none; the caller
    // fills its head at once.
    Slot& Find(std::uint32_t hash) {
        const std::size_t mask = slotCount - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.head == 0) {
                slot.hash = hash;
                ++used;
                return slot;
            }
            if (slot.hash == hash) {
                return slot;
            }
        }
    }

    // The first entry of a cell, 0 for an empty one; a query makes no slot.
    std::uint32_t Head(std::uint32_t hash) const {
        const std::size_t mask = slotCount - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.head == 0) {
                return 0;
            }
            if (slot.hash == hash) {
                return slot.head;
            }
        }
    }

    // Every table comes from the engine's working blocks: mid-sized ones
    // from the kept working arrays, so that a build after a heap trim does
    // not fault them in again, large ones mapped on their own on huge pages.
    static void FreeSlots(Slot* p, std::size_t) noexcept { palvex::detail::FreeDelaunayScratch(p); }

    // Cleared slots.
    static Slot* AllocateSlots(std::size_t count) {
        const std::size_t bytes = count * sizeof(Slot);
        void* p = nullptr;
        try {
            p = palvex::detail::AllocateDelaunayScratch(bytes);
        } catch (const std::bad_alloc&) {
            throw MemoryProblemException();
        }
        std::memset(p, 0, bytes);
        return static_cast<Slot*>(p);
    }

    void Mark(std::uint32_t hash) {
        const std::size_t bit = hash & (marks.size() * 64 - 1);
        marks[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    bool Marked(std::uint32_t hash) const {
        const std::size_t bit = hash & (marks.size() * 64 - 1);
        return (marks[bit / 64] >> (bit % 64) & 1) != 0;
    }

    // Moves the waiting vertices into the table, in the order they came.
    void Flush() {
        for (std::size_t i = 0; i < pendingCount; ++i) {
            if ((used + 1) * 2 > slotCount) {
                Grow();
            }
            if (i + kFetchAhead < pendingCount) {
                palvex::detail::PrefetchLine(&slots[pending[i + kFetchAhead].hash & (slotCount - 1)]);
            }
            if (pending[i].vertex == nullptr) {
                continue;
            }
            Slot& slot = Find(pending[i].hash);
            entries.push_back({pending[i].vertex, slot.head});
            slot.head = static_cast<std::uint32_t>(entries.size());
        }
        pendingCount = 0;
    }

    // Doubles the table; the marks follow its size.
    void Grow() {
        const std::size_t newCount = slotCount == 0 ? kFirstSlotCount : slotCount * 2;
        Slot* old = slots;
        const std::size_t oldCount = slotCount;
        slots = AllocateSlots(newCount);
        slotCount = newCount;
        used = 0;
        marks.assign(newCount * kMarkBitsPerSlot / 64, 0);
        for (std::size_t i = 0; i < oldCount; ++i) {
            if (old[i].head != 0) {
                Find(old[i].hash).head = old[i].head;
                Mark(old[i].hash);
            }
        }
        for (std::size_t i = 0; i < pendingCount; ++i) {
            Mark(pending[i].hash);
        }
        FreeSlots(old, oldCount);
    }

    Slot* slots = nullptr;
    std::size_t slotCount = 0;
    std::vector<Entry, palvex::detail::DelaunayScratchAllocator<Entry>> entries;
    std::vector<std::uint64_t, palvex::detail::DelaunayScratchAllocator<std::uint64_t>> marks;
    Pending pending[kPendingCapacity];
    std::size_t pendingCount = 0;
    std::size_t used = 0;
    bool complete = true;
};

}  // namespace palvex::detail

using palvex::detail::VertexIndex;

namespace {

DelaunayEngineState& E() { return delaunayEngine; }

// The vertices' output indices by record position in the vertex range; empty
// until the output sets one, so that a build writes none.
std::vector<std::int32_t> auxIndices;

// Positions are slots over the record size: the range holds the records
// back to back but for a few bytes per block.
std::size_t AuxPosition(const MeshVertex* v) {
    return palvex::detail::SlotOf(v, delaunayEngine.vertexBase) / sizeof(MeshVertex);
}

// A large store goes back at the next start; a small one stays for the next
// face.
void ReleaseAuxIndices() {
    constexpr std::size_t kKeptAuxIndices = std::size_t{1} << 16;
    if (auxIndices.capacity() > kKeptAuxIndices) {
        std::vector<std::int32_t>().swap(auxIndices);
    } else {
        auxIndices.clear();
    }
}

// Set while the vertex index is set aside for a construction; the next
// FindVertex makes it again from the live vertices.
bool vertexIndexAside = false;

// The last small index let go, kept for the next one: a run of small faces
// would otherwise allocate and free its blocks at every start, and on a
// heap holding a large body each of those calls costs more.
VertexIndex* spareVertexIndex = nullptr;

VertexIndex* NewVertexIndex() {
    VertexIndex* index = spareVertexIndex;
    if (index == nullptr) {
        return new VertexIndex();
    }
    spareVertexIndex = nullptr;
    index->Reset();
    return index;
}

void DeleteVertexIndex(VertexIndex* index) {
    if (index != nullptr && spareVertexIndex == nullptr && index->Small()) {
        spareVertexIndex = index;
        return;
    }
    delete index;
}

char* FirstAlignedItem(void* block, std::int32_t alignBytes) {
    const auto p = reinterpret_cast<std::uintptr_t>(block) + 8;
    return reinterpret_cast<char*>(p + static_cast<std::uintptr_t>(alignBytes) -
                                   p % static_cast<std::uintptr_t>(alignBytes));
}

std::size_t BlockBytes(const ItemPool& pool) {
    const std::size_t bytes = static_cast<std::size_t>(pool.itemsPerBlock) * static_cast<std::size_t>(pool.itemBytes) +
                              static_cast<std::size_t>(pool.alignBytes) + 8;
    return (bytes + 7) & ~std::size_t{7};
}

void*& BlockLink(void* block) { return *static_cast<void**>(block); }

// Position of an item in the pool's walk order.
std::int64_t PoolOrdinal(const ItemPool& pool, const void* item) {
    const auto address = reinterpret_cast<std::uintptr_t>(item);
    std::int64_t base = 0;
    for (void* block = pool.firstBlock; block != nullptr; block = BlockLink(block)) {
        const auto first = reinterpret_cast<std::uintptr_t>(FirstAlignedItem(block, pool.alignBytes));
        const std::uintptr_t span = static_cast<std::uintptr_t>(pool.itemsPerBlock) * static_cast<std::uintptr_t>(pool.itemBytes);
        if (address >= first && address < first + span) {
            return base + static_cast<std::int64_t>((address - first) / static_cast<std::uintptr_t>(pool.itemBytes));
        }
        base += pool.itemsPerBlock;
    }
    return -1;
}

void MakeSentinels() {
    DelaunayEngineState& e = E();
    e.triangleWords = e.trianglePool.itemWords;
    e.subsegmentWords = e.subsegmentPool.itemWords;
    static_assert(sizeof(MeshTriangle) <= palvex::detail::kRangeHeader - palvex::detail::kSentinelOffset);
    static_assert(sizeof(MeshSubsegment) <= palvex::detail::kRangeHeader - palvex::detail::kSentinelOffset);
    e.outerTriangle = static_cast<MeshTriangle*>(palvex::detail::Sentinel(e.trianglePool));
    e.outerSubsegment = static_cast<MeshSubsegment*>(palvex::detail::Sentinel(e.subsegmentPool));
    e.outerTriangleBlock = nullptr;
    e.outerSubsegmentBlock = nullptr;
    const MeshSlot outerTri = EncodeTriangle({e.outerTriangle, 0});
    const MeshSlot outerSub = EncodeSubsegment({e.outerSubsegment, 0});
    for (int i = 0; i < 3; ++i) {
        e.outerTriangle->neighbor[i] = outerTri;
        e.outerTriangle->corner[i] = 0;
        e.outerTriangle->subsegment[i] = outerSub;
    }
    for (int i = 0; i < 2; ++i) {
        e.outerSubsegment->adjacentSubsegment[i] = outerSub;
        e.outerSubsegment->endpoint[i] = nullptr;
        e.outerSubsegment->adjacentTriangle[i] = outerTri;
    }
    e.outerSubsegment->marker = 0;
}

bool IsFinite(double value) { return std::isfinite(value); }

double PeriodReduced(double d, double period) {
    if (std::fabs(d + period) < std::fabs(d)) {
        d += period;
    }
    if (std::fabs(d - period) < std::fabs(d)) {
        d -= period;
    }
    return d;
}

// The scan's test of one vertex: 1 on a parameter match, 2 on a 3D match.
int MatchVertex(const MeshVertex* vertex, double su, double sv, double x, double y, double z,
                const double* tolerance3d) {
    const DelaunayEngineState& e = E();
    double du = vertex->u - su;
    double dv = vertex->v - sv;
    if (e.uPeriodic) {
        du = PeriodReduced(du, e.uPeriod * e.uScale);
    }
    if (e.vPeriodic) {
        dv = PeriodReduced(dv, e.vPeriod * e.vScale);
    }
    if (du * du + dv * dv < palvex::detail::kSameVertexDistance2) {
        return 1;
    }
    if (tolerance3d != nullptr) {
        const double dx = vertex->x - x;
        const double dy = vertex->y - y;
        const double dz = vertex->z - z;
        if (dx * dx + dy * dy + dz * dz < *tolerance3d * *tolerance3d) {
            return 2;
        }
    }
    return 0;
}

std::int32_t AnswerMatch(MeshVertex* vertex, int kind, bool* sameSurfacePoint, double x, double y, double z,
                         MeshVertex** found) {
    if (kind == 1 && sameSurfacePoint != nullptr && *sameSurfacePoint &&
        (std::fabs(vertex->x - x) > 1e-8 || std::fabs(vertex->y - y) > 1e-8 || std::fabs(vertex->z - z) > 1e-8)) {
        *sameSurfacePoint = false;
    }
    if (found != nullptr) {
        *found = vertex;
    }
    return vertex->number;
}

std::int32_t CreateVertex(const DelaunayInputPoint& input) {
    DelaunayEngineState& e = E();
    auto* v = static_cast<MeshVertex*>(AllocPoolItem(e.vertexPool));
    v->u = static_cast<double>(input.u) * e.uScale;
    v->v = static_cast<double>(input.v) * e.vScale;
    v->x = input.x;
    v->y = input.y;
    v->z = input.z;
    v->pointIndex = static_cast<std::int32_t>(input.pointIndex);
    ClearVertexAuxIndex(v);
    if (e.vertexDoubles == 8) {
        RefineData(v)[0] = 0;
        RefineData(v)[1] = 0;
    }
    e.uMin = std::fmin(e.uMin, v->u);
    e.uMax = std::fmax(e.uMax, v->u);
    e.vMin = std::fmin(e.vMin, v->v);
    e.vMax = std::fmax(e.vMax, v->v);
    e.vertexCount += 1;
    v->number = e.vertexCount;
    if (e.vertexIndex != nullptr) {
        e.vertexIndex->Insert(v);
    }
    return v->number;
}

void RefuseNonFinite(const DelaunayInputPoint& input) {
    if (!IsFinite(input.u) || !IsFinite(input.v) || !IsFinite(input.x) || !IsFinite(input.y) ||
        !IsFinite(input.z)) {
        throw RkDelaunayException();
    }
}

}  // namespace

// ---- Pools ---------------------------------------------------------------------

void InitItemPool(ItemPool& pool, std::int32_t itemBytes, std::int32_t itemsPerBlock, std::int32_t wordKind,
                  std::int32_t alignment) {
    pool.wordKind = wordKind;
    // Items of 32-bit slots may be 4-aligned; 0 asks for 8.
    pool.alignBytes = alignment >= 4 ? alignment : 8;
    pool.itemBytes = (itemBytes + pool.alignBytes - 1) / pool.alignBytes * pool.alignBytes;
    pool.itemWords = (pool.itemBytes + 7) / 8;
    pool.itemsPerBlock = itemsPerBlock;
    pool.firstBlock = palvex::detail::AllocateBlock(pool, BlockBytes(pool));
    if (pool.firstBlock == nullptr) {
        throw MemoryProblemException();
    }
    BlockLink(pool.firstBlock) = nullptr;
    ResetItemPool(pool);
}

void ResetItemPool(ItemPool& pool) {
    pool.liveItems = 0;
    pool.maxItems = 0;
    pool.currentBlock = pool.firstBlock;
    pool.nextFreeItem = FirstAlignedItem(pool.currentBlock, pool.alignBytes);
    pool.unallocatedItems = pool.itemsPerBlock;
    pool.deadItemStack = nullptr;
}

void ReleaseItemPool(ItemPool& pool) {
    if (palvex::detail::PoolRange* range = palvex::detail::RangeOf(pool)) {
        palvex::detail::CloseRange(*range);
        pool.firstBlock = nullptr;
    }
    while (pool.firstBlock != nullptr) {
        void* next = BlockLink(pool.firstBlock);
        std::free(pool.firstBlock);
        pool.firstBlock = next;
    }
    pool.currentBlock = nullptr;
    pool.nextFreeItem = nullptr;
    pool.deadItemStack = nullptr;
    pool.walkBlock = nullptr;
    pool.walkItem = nullptr;
}

void* AllocPoolItem(ItemPool& pool) {
    if (void* item = palvex::detail::TakeReadyItem(pool)) {
        return item;
    }
    if (BlockLink(pool.currentBlock) == nullptr) {
        void* block = palvex::detail::AllocateBlock(pool, BlockBytes(pool));
        if (block == nullptr) {
            throw MemoryProblemException();
        }
        BlockLink(block) = nullptr;
        BlockLink(pool.currentBlock) = block;
    }
    pool.currentBlock = BlockLink(pool.currentBlock);
    pool.nextFreeItem = FirstAlignedItem(pool.currentBlock, pool.alignBytes);
    pool.unallocatedItems = pool.itemsPerBlock;
    return palvex::detail::TakeReadyItem(pool);
}

void FreePoolItem(ItemPool& pool, void* item) {
    std::memcpy(item, &pool.deadItemStack, sizeof(void*));
    pool.deadItemStack = item;
    pool.liveItems -= 1;
}

void BeginPoolWalk(ItemPool& pool) {
    pool.walkBlock = pool.firstBlock;
    pool.walkItem = pool.firstBlock == nullptr ? nullptr : FirstAlignedItem(pool.walkBlock, pool.alignBytes);
    pool.walkItemsLeft = pool.itemsPerBlock;
}

void* NextPoolItem(ItemPool& pool) {
    if (pool.walkItem == nullptr || pool.walkItem == pool.nextFreeItem) {
        return nullptr;
    }
    if (pool.walkItemsLeft == 0) {
        pool.walkBlock = BlockLink(pool.walkBlock);
        pool.walkItem = FirstAlignedItem(pool.walkBlock, pool.alignBytes);
        pool.walkItemsLeft = pool.itemsPerBlock;
        if (pool.walkItem == pool.nextFreeItem) {
            return nullptr;
        }
    }
    void* item = pool.walkItem;
    pool.walkItem = static_cast<char*>(pool.walkItem) + pool.itemBytes;
    pool.walkItemsLeft -= 1;
    return item;
}

namespace {

// The walk's next item that `keep` accepts; null at the walk's end.
template <class Item, class Keep>
Item* NextKeptItem(ItemPool& pool, Keep keep) {
    for (;;) {
        auto* item = static_cast<Item*>(NextPoolItem(pool));
        if (item == nullptr || keep(*item)) {
            return item;
        }
    }
}

}  // namespace

void palvex::detail::PoolWalkIndex::Refresh() {
    blocks_.clear();
    std::int64_t base = 0;
    for (void* block = pool_.firstBlock; block != nullptr; block = BlockLink(block)) {
        blocks_.push_back({reinterpret_cast<std::uintptr_t>(FirstAlignedItem(block, pool_.alignBytes)), base});
        base += pool_.itemsPerBlock;
    }
    std::sort(blocks_.begin(), blocks_.end(), [](const Block& a, const Block& b) { return a.first < b.first; });
}

std::int64_t palvex::detail::PoolWalkIndex::Find(std::uintptr_t address) const {
    auto after = std::upper_bound(blocks_.begin(), blocks_.end(), address,
                                  [](std::uintptr_t a, const Block& b) { return a < b.first; });
    if (after == blocks_.begin()) {
        return -1;
    }
    const Block& block = *(after - 1);
    const auto span = static_cast<std::uintptr_t>(pool_.itemsPerBlock) * static_cast<std::uintptr_t>(pool_.itemBytes);
    if (address - block.first >= span) {
        return -1;
    }
    return block.base + static_cast<std::int64_t>((address - block.first) / static_cast<std::uintptr_t>(pool_.itemBytes));
}

std::int64_t palvex::detail::PoolWalkIndex::Rank(const void* item) {
    const auto address = reinterpret_cast<std::uintptr_t>(item);
    std::int64_t rank = Find(address);
    if (rank < 0) {
        Refresh();
        rank = Find(address);
    }
    return rank;
}

MeshTriangle* NextLiveTriangle() {
    return NextKeptItem<MeshTriangle>(E().trianglePool, [](const MeshTriangle& t) { return t.corner[0] != 0; });
}

MeshTriangle* NextAnyTriangle() {
    return NextKeptItem<MeshTriangle>(E().trianglePool, [](const MeshTriangle& t) {
        return t.corner[0] != 0 || t.corner[1] != 0 || t.corner[2] != 0;
    });
}

MeshVertex* NextLiveVertex() {
    return NextKeptItem<MeshVertex>(E().vertexPool, [](const MeshVertex& v) { return v.number != DeadVertexMark; });
}

void MakeTriangle(TriangleHandle& out) { palvex::detail::MakeTriangleInline(out); }

void FreeTriangle(MeshTriangle* t) {
    t->corner[0] = 0;
    t->corner[1] = 0;
    t->corner[2] = 0;
    FreePoolItem(E().trianglePool, t);
}

void FreeVertex(MeshVertex* v) {
    DelaunayEngineState& e = E();
    if (e.vertexIndex != nullptr) {
        e.vertexIndex->Remove(v);
    }
    v->number = DeadVertexMark;
    FreePoolItem(e.vertexPool, v);
}

// ---- Start and stop -----------------------------------------------------------------

void StartDelaunayEngine(bool withRefineData) {
    DelaunayEngineState& e = E();
    // A triangle of an earlier mesh, whose blocks are gone, never starts a walk.
    e.recentTriangle = nullptr;
    e.directionSearchCount = 0;
    e.scoutStepCount = 0;
    e.vertexCount = 0;
    e.randomSeed = 1;
    e.triangleSlotCount = 9;
    e.vertexDoubles = withRefineData ? 8 : 6;
    e.hullSize = 0;
    e.meshBuilt = 0;
    // An index left by a start without a stop may have its tables in the
    // triangle range, which the new pools write over.
    DeleteVertexIndex(e.vertexIndex);
    e.vertexIndex = nullptr;
    using palvex::detail::poolRanges;
    for (palvex::detail::PoolRange& range : poolRanges) {
        palvex::detail::OpenRange(range);
    }
    e.triangleBase = reinterpret_cast<std::uintptr_t>(poolRanges[palvex::detail::kTriangleRange].base);
    e.subsegmentBase = reinterpret_cast<std::uintptr_t>(poolRanges[palvex::detail::kSubsegmentRange].base);
    e.vertexBase = reinterpret_cast<std::uintptr_t>(poolRanges[palvex::detail::kVertexRange].base);
    static_assert(sizeof(MeshTriangle) == 36);
    InitItemPool(e.trianglePool, static_cast<std::int32_t>(sizeof(MeshTriangle)), 4092, PoolOfPointers, 4);
    InitItemPool(e.subsegmentPool, static_cast<std::int32_t>(sizeof(MeshSubsegment)), 508, PoolOfPointers, 8);
    MakeSentinels();
    // The record, and the two refinement words behind it when refining.
    static_assert(sizeof(MeshVertex) == 48);
    InitItemPool(e.vertexPool, static_cast<std::int32_t>(sizeof(MeshVertex)) + (withRefineData ? 16 : 0), 4092,
                 PoolOfDoubles, 8);
    ReleaseAuxIndices();
    InitPredicateBounds();
    e.uMin = DBL_MAX;
    e.vMin = DBL_MAX;
    e.uMax = -DBL_MAX;
    e.vMax = -DBL_MAX;
    BeginPoolWalk(e.vertexPool);
    e.scoutStepCount = 0;
    e.vertexIndex = NewVertexIndex();
    vertexIndexAside = false;
}

void StopDelaunayEngine() {
    DelaunayEngineState& e = E();
    // Its tables may lie in the triangle range.
    DeleteVertexIndex(e.vertexIndex);
    e.vertexIndex = nullptr;
    if (e.trianglePool.firstBlock != nullptr) {
        ReleaseItemPool(e.trianglePool);
    }
    e.outerTriangle = nullptr;
    e.recentTriangle = nullptr;
    if (e.subsegmentPool.firstBlock != nullptr) {
        ReleaseItemPool(e.subsegmentPool);
    }
    e.outerSubsegment = nullptr;
    if (e.vertexPool.firstBlock != nullptr) {
        ReleaseItemPool(e.vertexPool);
    }
    // A start that failed part way leaves ranges open without pools.
    for (palvex::detail::PoolRange& range : palvex::detail::poolRanges) {
        if (range.live) {
            palvex::detail::CloseRange(range);
        }
    }
    DeleteVertexIndex(e.vertexIndex);
    e.vertexIndex = nullptr;
    vertexIndexAside = false;
}

void palvex::detail::SetPoolRangeLimit(std::size_t bytes) { poolRangeLimit = bytes; }

std::size_t palvex::detail::KeptDelaunayBlockBytes() {
    std::size_t total = 0;
    for (const PoolRange& r : poolRanges) {
        total += r.kept > r.used ? r.kept - r.used : 0;
    }
    return total;
}

void palvex::detail::ReleaseKeptDelaunayBlocks() {
    ReleaseKeptDelaunayScratch();
    delete spareVertexIndex;
    spareVertexIndex = nullptr;
    for (PoolRange& r : poolRanges) {
        r.kept = 0;
        if (r.live) {
            // Working blocks ahead of the triangles are in use too.
            const std::size_t inUse = kRangeHeader + r.used;
            Decommit(r, &r == &poolRanges[kTriangleRange] ? std::max(inUse, AheadTop()) : inUse);
        } else if (r.base != nullptr) {
            munmap(r.base, r.reserved);
            r = PoolRange{};
        }
    }
}

namespace {
void RemakeVertexIndex() {
    DelaunayEngineState& e = E();
    vertexIndexAside = false;
    std::unique_ptr<VertexIndex, void (*)(VertexIndex*)> index(NewVertexIndex(), DeleteVertexIndex);
    BeginPoolWalk(e.vertexPool);
    for (MeshVertex* v = NextLiveVertex(); v != nullptr; v = NextLiveVertex()) {
        index->Insert(v);
    }
    e.vertexIndex = index.release();
}
}  // namespace

void palvex::detail::SetVertexIndexAside() {
    DelaunayEngineState& e = E();
    if (e.vertexIndex != nullptr) {
        DeleteVertexIndex(e.vertexIndex);
        e.vertexIndex = nullptr;
        vertexIndexAside = true;
    }
}

void palvex::detail::IndexVertex(MeshVertex* v) {
    if (delaunayEngine.vertexIndex != nullptr) {
        delaunayEngine.vertexIndex->Insert(v);
    }
}

// ---- Vertices -------------------------------------------------------------------------

std::int32_t palvex::detail::FindVertexByScan(double u, double v, bool* sameSurfacePoint, double x, double y,
                                              double z, MeshVertex** found, const double* tolerance3d) {
    DelaunayEngineState& e = E();
    const double su = u * e.uScale;
    const double sv = v * e.vScale;
    BeginPoolWalk(e.vertexPool);
    for (MeshVertex* vertex = NextLiveVertex(); vertex != nullptr; vertex = NextLiveVertex()) {
        const int kind = MatchVertex(vertex, su, sv, x, y, z, tolerance3d);
        if (kind != 0) {
            return AnswerMatch(vertex, kind, sameSurfacePoint, x, y, z, found);
        }
    }
    return 0;
}

std::int32_t FindVertex(double u, double v, bool* sameSurfacePoint, double x, double y, double z,
                        MeshVertex** found, const double* tolerance3d) {
    DelaunayEngineState& e = E();
    if (vertexIndexAside) {
        RemakeVertexIndex();
    }
    if (tolerance3d != nullptr || e.vertexIndex == nullptr || !e.vertexIndex->Complete()) {
        return palvex::detail::FindVertexByScan(u, v, sameSurfacePoint, x, y, z, found, tolerance3d);
    }
    const double su = u * e.uScale;
    const double sv = v * e.vScale;
    const double pu = e.uPeriodic ? e.uPeriod * e.uScale : 0.0;
    const double pv = e.vPeriodic ? e.vPeriod * e.vScale : 0.0;
    MeshVertex* best = nullptr;
    std::int64_t bestOrdinal = 0;
    auto consider = [&](MeshVertex* vertex) {
        if (vertex == best || MatchVertex(vertex, su, sv, x, y, z, nullptr) == 0) {
            return;
        }
        const std::int64_t ordinal = PoolOrdinal(e.vertexPool, vertex);
        if (best == nullptr || ordinal < bestOrdinal) {
            best = vertex;
            bestOrdinal = ordinal;
        }
    };
    const int uShifts = e.uPeriodic ? 1 : 0;
    const int vShifts = e.vPeriodic ? 1 : 0;
    for (int i = -uShifts; i <= uShifts; ++i) {
        for (int j = -vShifts; j <= vShifts; ++j) {
            e.vertexIndex->VisitNear(su + i * pu, sv + j * pv, consider);
        }
    }
    if (best == nullptr) {
        return 0;
    }
    return AnswerMatch(best, 1, sameSurfacePoint, x, y, z, found);
}

std::int32_t AddVertex(const DelaunayInputPoint& input, bool* sameSurfacePoint) {
    RefuseNonFinite(input);
    const std::int32_t number = FindVertex(input.u, input.v, sameSurfacePoint, input.x, input.y, input.z, nullptr,
                                           nullptr);
    if (number != 0) {
        return number;
    }
    if (sameSurfacePoint != nullptr) {
        *sameSurfacePoint = false;
    }
    return CreateVertex(input);
}

std::int32_t AddVertexUV(const DelaunayInputPoint& input) {
    RefuseNonFinite(input);
    const std::int32_t number = FindVertex(input.u, input.v, nullptr, DBL_MAX, DBL_MAX, DBL_MAX, nullptr, nullptr);
    if (number != 0) {
        return number;
    }
    return CreateVertex(input);
}

std::int32_t VertexAuxIndex(const MeshVertex* v) {
    const std::size_t at = AuxPosition(v);
    return at < auxIndices.size() ? auxIndices[at] : -1;
}

void SetVertexAuxIndex(const MeshVertex* v, std::int32_t index) {
    const std::size_t at = AuxPosition(v);
    if (at >= auxIndices.size()) {
        auxIndices.resize(at + 1, -1);
    }
    auxIndices[at] = index;
}

void ClearVertexAuxIndex(const MeshVertex* v) {
    const std::size_t at = AuxPosition(v);
    if (at < auxIndices.size()) {
        auxIndices[at] = -1;
    }
}

std::int32_t NumberVertices() {
    DelaunayEngineState& e = E();
    BeginPoolWalk(e.vertexPool);
    std::int32_t number = 0;
    for (MeshVertex* vertex = NextLiveVertex(); vertex != nullptr; vertex = NextLiveVertex()) {
        vertex->number = ++number;
    }
    return 0;
}

bool IsFlatIn3D(std::uint32_t a, std::uint32_t b, std::uint32_t c, const RkPoolOfPoints* points) {
    if (a == b || b == c || c == a) {
        return true;
    }
    if (points == nullptr) {
        return false;
    }
    const RkgArray<float>& xyz = points->Coordinates;
    auto read = [&](std::uint32_t i) {
        if (static_cast<std::uint64_t>(i) + 2 >= xyz.size) {
            RaiseStrongAssert();
        }
        return Point3(xyz.data[i], xyz.data[i + 1], xyz.data[i + 2]);
    };
    const Point3 pa = read(a);
    Point3 d1 = Vector3Difference(read(b), pa);
    Point3 d2 = Vector3Difference(read(c), pa);
    Vector3Normalize(d1);
    Vector3Normalize(d2);
    return 1.0 - std::fabs(Vector3Dot(d1, d2)) < 1e-12;
}
