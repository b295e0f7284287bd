#include "triangulation/engine/BuildDelaunay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include <sys/mman.h>

#include "base/util/PrefetchLines.h"
#include "triangulation/engine/DelaunayPredicates.h"
#include "triangulation/engine/HullMerge.h"
#include "triangulation/engine/StitchPeriodic.h"

namespace {

using namespace palvex::detail;

constexpr std::int64_t kFixedLoopLimit = 10000;

inline const double* P(const MeshVertex* v) { return &v->u; }

inline double Coordinate(const MeshVertex* v, std::int32_t axis) { return axis == 0 ? v->u : v->v; }

// A sort item that carries its vertex's coordinates, so that the partitions
// never chase the vertex pointers; it moves exactly as the pointer would.
struct SortEntry {
    double u;
    double v;
    MeshVertex* vertex;
};
inline double Coordinate(const SortEntry& s, std::int32_t axis) { return axis == 0 ? s.u : s.v; }

// Key order of the sort and the selection: coordinate axis, then the other.
// Keys are distinct once exact duplicates are gone, so any sort or selection
// under this order arranges the vertices alike and the mesh does not depend
// on how they were ordered.
template <std::int32_t kAxis>
struct KeyLess {
    template <class Item>
    bool operator()(const Item& a, const Item& b) const noexcept {
        const double a1 = Coordinate(a, kAxis);
        const double b1 = Coordinate(b, kAxis);
        return a1 < b1 || (a1 == b1 && Coordinate(a, 1 - kAxis) < Coordinate(b, 1 - kAxis));
    }
};

template <class Item>
void SortItems(Item* a, std::int32_t n) {
    std::sort(a, a + n, KeyLess<0>{});
}

// Working arrays lie in the triangle range where they can (see Scratch).
// Elsewhere, those of this size or more are mapped on their own, so that they
// go back to the system when freed: the triangles, made after them in their
// own range, could not reuse their pages in the heap, and the build's peak
// would hold both.
constexpr std::size_t kMappedScratchBytes = std::size_t{8} << 20;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Mid-sized working arrays (a build of about 2,700 to 350,000 points) outside
// the triangle range take mappings kept between builds: from the heap, a
// build after the heap was trimmed would fault all their pages in again.
// Larger ones are not kept, so that the largest builds' peak stays as it is.
constexpr std::size_t kKeptScratchMinimum = std::size_t{64} << 10;
constexpr std::size_t kKeptScratchSlots = 16;

struct KeptMapping {
    void* base = nullptr;
    std::size_t bytes = 0;
};
KeptMapping keptScratch[kKeptScratchSlots];

std::size_t KeptScratchTotal() noexcept {
    std::size_t total = 0;
    for (const KeptMapping& m : keptScratch) {
        total += m.bytes;
    }
    return total;
}

// The smallest kept mapping of at least bytes, taken out of the kept ones;
// null when none fits.
void* TakeKeptMapping(std::size_t bytes, std::size_t& mapped) noexcept {
    KeptMapping* best = nullptr;
    for (KeptMapping& m : keptScratch) {
        if (m.base != nullptr && m.bytes >= bytes && (best == nullptr || m.bytes < best->bytes)) {
            best = &m;
        }
    }
    if (best == nullptr) {
        return nullptr;
    }
    void* p = best->base;
    mapped = best->bytes;
    *best = KeptMapping{};
    return p;
}

// A kept mapping for bytes, or a new one rounded up so that it serves the
// next build of a few more points.
void* MapKeptScratch(std::size_t bytes, std::size_t& mapped) {
    void* p = TakeKeptMapping(bytes, mapped);
    if (p != nullptr) {
        return p;
    }
    mapped = (bytes + bytes / 8 + kKeptScratchMinimum - 1) & ~(kKeptScratchMinimum - 1);
    p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return p;
}

// Keeps a mapping for the next build, making room by unmapping smaller kept
// ones; unmaps it when the bound leaves no room.
void KeepMapping(void* p, std::size_t bytes) noexcept {
    for (;;) {
        KeptMapping* empty = nullptr;
        KeptMapping* smallest = nullptr;
        for (KeptMapping& m : keptScratch) {
            if (m.base == nullptr) {
                empty = &m;
            } else if (smallest == nullptr || m.bytes < smallest->bytes) {
                smallest = &m;
            }
        }
        if (empty != nullptr && KeptScratchTotal() + bytes <= kMaxKeptScratchBytes) {
            *empty = {p, bytes};
            return;
        }
        if (smallest == nullptr || smallest->bytes >= bytes || bytes > kMaxKeptScratchBytes) {
            munmap(p, bytes);
            return;
        }
        munmap(smallest->base, smallest->bytes);
        *smallest = KeptMapping{};
    }
}

// Frees a working array: hands one in the triangle range back to it, keeps
// or unmaps a mapped one (mapping and bytes set), or deletes one from the
// heap.
template <class Item>
struct ScratchFree {
    void* mapping = nullptr;
    std::size_t bytes = 0;
    bool keep = false;
    bool ahead = false;
    void operator()(Item* p) const noexcept {
        if (ahead) {
            FreeAheadOfTriangles(p);
        } else if (mapping == nullptr) {
            delete[] p;
        } else if (keep) {
            KeepMapping(mapping, bytes);
        } else {
            munmap(mapping, bytes);
        }
    }
};
template <class Item>
using ScratchArray = std::unique_ptr<Item[], ScratchFree<Item>>;

// Working arrays the construction fills before reading, so left unset:
// clearing them would write as much again at the largest sizes. Before the
// first triangle they lie in the triangle range, where the triangles made
// after them take their pages. Otherwise a mapped one starts on a huge-page
// boundary and asks for huge pages: a fault a huge page. alone maps a
// mid-sized array on its own too, for a build that keeps none.
template <class Item>
ScratchArray<Item> Scratch(std::size_t n, bool alone = false) {
    static_assert(std::is_trivially_default_constructible_v<Item> && std::is_trivially_destructible_v<Item>);
    const std::size_t bytes = n * sizeof(Item);
    if (bytes < kKeptScratchMinimum) {
        return ScratchArray<Item>(new Item[n]);
    }
    if (void* p = AllocateAheadOfTriangles(bytes)) {
        ScratchFree<Item> free;
        free.ahead = true;
        return ScratchArray<Item>(static_cast<Item*>(p), free);
    }
    if (bytes < kMappedScratchBytes && !alone) {
        std::size_t mapped = 0;
        void* p = MapKeptScratch(bytes, mapped);
        return ScratchArray<Item>(static_cast<Item*>(p), ScratchFree<Item>{p, mapped, true});
    }
    const std::size_t mapped = bytes + kHugePageBytes;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (address + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return ScratchArray<Item>(reinterpret_cast<Item*>(aligned), ScratchFree<Item>{p, mapped});
}

// Below this many items a comparison sort is quicker than the radix passes.
constexpr std::size_t kRadixMinimum = 2048;

// The bits of a coordinate as an unsigned key of the same order; -0 reads as
// +0, which the comparisons take as equal.
inline std::uint64_t OrderedBits(double d) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(d + 0.0);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Stable least-significant-digit radix sort of a[0, n) by key(item), a byte
// a pass; a byte that every key shares costs no pass (coordinates widened
// from floats leave their low bytes zero). spare holds n items.
template <class Item, class KeyOf>
void RadixSort(Item* a, Item* spare, std::size_t n, KeyOf keyOf) {
    std::vector<std::array<std::uint32_t, 256>> counts(8);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = keyOf(a[i]);
        for (int b = 0; b < 8; ++b) {
            ++counts[b][(key >> (8 * b)) & 0xFF];
        }
    }
    Item* from = a;
    Item* to = spare;
    const std::uint64_t first = keyOf(a[0]);
    for (int b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& count = counts[b];
        if (count[(first >> (8 * b)) & 0xFF] == n) {
            continue;
        }
        std::uint32_t sum = 0;
        for (std::uint32_t& c : count) {
            const std::uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            to[count[(keyOf(from[i]) >> (8 * b)) & 0xFF]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != a) {
        std::copy(from, from + n, a);
    }
}

// The key order on the entries: radix by u, then the runs of equal u by v.
void SortEntries(SortEntry* a, std::size_t n) {
    if (n < kRadixMinimum) {
        std::sort(a, a + n, KeyLess<0>{});
        return;
    }
    const ScratchArray<SortEntry> spare = Scratch<SortEntry>(n);
    RadixSort(a, spare.get(), n, [](const SortEntry& e) { return OrderedBits(e.u); });
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && a[j].u == a[i].u) {
            ++j;
        }
        if (j - i > 1) {
            std::sort(a + i, a + j, KeyLess<0>{});
        }
        i = j;
    }
}

// Puts the item of rank median in place, the smaller ones before it and the
// larger ones after.
template <class Item>
void SelectItems(Item* a, std::int32_t n, std::int32_t median, std::int32_t axis) {
    if (median < 0 || median >= n) {
        return;
    }
    if (axis == 0) {
        std::nth_element(a, a + median, a + n, KeyLess<0>{});
    } else {
        std::nth_element(a, a + median, a + n, KeyLess<1>{});
    }
}

template <class Item>
void AlternateItems(Item* a, std::int32_t n, std::int32_t axis) {
    const std::int32_t divider = n / 2;
    if (n <= 3) {
        axis = 0;
    }
    SelectItems(a, n, divider, axis);
    if (n - divider >= 2) {
        if (n >= 4) {
            AlternateItems(a, divider, 1 - axis);
        }
        AlternateItems(a + divider, n - divider, 1 - axis);
    }
}

// A vertex by its ranks in the two key orders (distinct keys: ranks are
// positions in the sorted lists).
struct RankPair {
    std::uint32_t u;
    std::uint32_t v;
};

// Copies from[0, n) to to[], the ranks below cut on kAxis (divider of them)
// first, each side in its order.
template <std::int32_t kAxis>
void SplitAtCut(const RankPair* from, RankPair* to, std::int32_t n, std::int32_t divider, std::uint32_t cut) {
    std::size_t low = 0;
    std::size_t high = static_cast<std::size_t>(divider);
    for (std::int32_t i = 0; i < n; ++i) {
        const RankPair r = from[i];
        const std::size_t below = (kAxis == 0 ? r.u : r.v) < cut ? 1 : 0;
        // A select by arithmetic: the side is a coin toss on random input.
        to[high ^ ((low ^ high) & (0 - below))] = r;
        low += below;
        high += 1 - below;
    }
}

// The arrangement AlternateItems makes, from the set held twice: byAxis
// sorted on axis, byOther on the other axis. The lower half of a cut is the
// head of byAxis; byOther is split stably against the cut's rank into spare,
// so every list stays sorted and no level sorts or selects again. Writes the
// u-ranks in cut order to out; leaves of two or three vertices go by u.
void ArrangeByRanks(RankPair* byAxis, RankPair* byOther, RankPair* spare, std::int32_t n, std::int32_t axis,
                    std::uint32_t* out) {
    if (n <= 3) {
        const RankPair* byU = axis == 0 ? byAxis : byOther;
        for (std::int32_t i = 0; i < n; ++i) {
            out[i] = byU[i].u;
        }
        return;
    }
    const std::int32_t divider = n / 2;
    if (axis == 0) {
        SplitAtCut<0>(byOther, spare, n, divider, byAxis[divider].u);
    } else {
        SplitAtCut<1>(byOther, spare, n, divider, byAxis[divider].v);
    }
    ArrangeByRanks(spare, byAxis, byOther, divider, 1 - axis, out);
    ArrangeByRanks(spare + divider, byAxis + divider, byOther + divider, n - divider, 1 - axis, out + divider);
}

// The u-ranks of s[0, n) (sorted on u, keys distinct) in cut order, in a
// working array (mapped alone when alone is set): a heap block of that size
// would stay resident after it is freed, under the triangles made next.
ScratchArray<std::uint32_t> CutOrder(const SortEntry* s, std::int32_t n, bool alone) {
    struct VKey {
        double v;
        std::uint32_t rank;
    };
    const auto count = static_cast<std::size_t>(n);
    const ScratchArray<VKey> byV = Scratch<VKey>(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        byV[k] = {s[k].v, k};
    }
    // Equal v: the u-rank orders as u does, the key order's second rule; the
    // radix sort is stable and the ranks come in order.
    if (count < kRadixMinimum) {
        std::sort(byV.get(), byV.get() + count, [](const VKey& a, const VKey& b) {
            return a.v < b.v || (a.v == b.v && a.rank < b.rank);
        });
    } else {
        RadixSort(byV.get(), Scratch<VKey>(count).get(), count, [](const VKey& k) { return OrderedBits(k.v); });
    }
    const ScratchArray<RankPair> lists = Scratch<RankPair>(3 * count);
    RankPair* byU = lists.get();
    RankPair* byVRank = byU + count;
    for (std::uint32_t k = 0; k < count; ++k) {
        byU[byV[k].rank].v = k;
        byVRank[k] = {byV[k].rank, k};
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        byU[k].u = k;
    }
    ScratchArray<std::uint32_t> out = Scratch<std::uint32_t>(count, alone);
    ArrangeByRanks(byU, byVRank, byVRank + count, n, 0, out.get());
    return out;
}

// A vertex's parameters as the merges read them, laid out in cut order: the
// vertex it stands for sits at the same index of a side array of slots, so
// that a copy is two doubles and the build's peak holds 4 bytes less per
// vertex than a copy carrying its pointer.
struct CutCopy {
    double u;
    double v;
};

// The same when every parameter of the build is a float widened (the
// callers' points are floats; with unit scales the parameters stay so): two
// floats, read back widened, so the predicates see the very same doubles.
struct NarrowCutCopy {
    float u;
    float v;
};

// Both parameters widened, alive to the end of the call that reads them.
struct WidenedPair {
    double uv[2];
    operator const double*() const noexcept { return uv; }
};

// The construction runs over the engine's vertices (an array of pointers) or
// over compact copies laid out in cut order (an array of records).
inline MeshVertex* At(MeshVertex** a, std::int32_t k) { return a[k]; }
inline CutCopy* At(CutCopy* a, std::int32_t k) { return a + k; }
inline const double* P(const CutCopy* v) { return &v->u; }
inline NarrowCutCopy* At(NarrowCutCopy* a, std::int32_t k) { return a + k; }
inline WidenedPair P(const NarrowCutCopy* v) { return {{v->u, v->v}}; }

template <class V>
inline void PutOrigin(const TriangleHandle& h, const V* v) noexcept {
    OriginSlot(h) = TaggedCornerOf(v, 0);
}
template <class V>
inline void PutDestination(const TriangleHandle& h, const V* v) noexcept {
    DestinationSlot(h) = TaggedCornerOf(v, 0);
}
template <class V>
inline void PutApex(const TriangleHandle& h, const V* v) noexcept {
    ApexSlot(h) = TaggedCornerOf(v, 0);
}

template <class A>
void RecurseTwo(A a, TriangleHandle& farleft, TriangleHandle& farright) {
    TriangleHandle t1;
    TriangleHandle t2;
    MakeTriangleInline(t1);
    PutOrigin(t1, At(a, 0));
    PutDestination(t1, At(a, 1));
    MakeTriangleInline(t2);
    PutOrigin(t2, At(a, 1));
    PutDestination(t2, At(a, 0));
    Bond(t1, t2);
    t1 = PrevEdge(t1);
    t2 = NextEdge(t2);
    Bond(t1, t2);
    t1 = PrevEdge(t1);
    t2 = NextEdge(t2);
    Bond(t1, t2);
    farright = t2;
    farleft = PrevEdge(farright);
}

template <class A>
void RecurseThree(A a, TriangleHandle& farleft, TriangleHandle& farright) {
    TriangleHandle mid;
    TriangleHandle t1;
    TriangleHandle t2;
    TriangleHandle t3;
    MakeTriangleInline(mid);
    MakeTriangleInline(t1);
    MakeTriangleInline(t2);
    MakeTriangleInline(t3);
    const double area = OrientFiltered(P(At(a, 0)), P(At(a, 1)), P(At(a, 2)));
    if (area == 0.0) {
        PutOrigin(mid, At(a, 0));
        PutDestination(mid, At(a, 1));
        PutOrigin(t1, At(a, 1));
        PutDestination(t1, At(a, 0));
        PutOrigin(t2, At(a, 2));
        PutDestination(t2, At(a, 1));
        PutOrigin(t3, At(a, 1));
        PutDestination(t3, At(a, 2));
        Bond(mid, t1);
        Bond(t2, t3);
        mid = NextEdge(mid);
        t1 = PrevEdge(t1);
        t2 = NextEdge(t2);
        t3 = PrevEdge(t3);
        Bond(mid, t3);
        Bond(t1, t2);
        mid = NextEdge(mid);
        t1 = PrevEdge(t1);
        t2 = NextEdge(t2);
        t3 = PrevEdge(t3);
        Bond(mid, t1);
        Bond(t2, t3);
        farleft = t1;
        farright = t2;
        return;
    }
    PutOrigin(mid, At(a, 0));
    PutDestination(t1, At(a, 0));
    PutOrigin(t3, At(a, 0));
    const auto* second = area > 0.0 ? At(a, 1) : At(a, 2);
    const auto* third = area > 0.0 ? At(a, 2) : At(a, 1);
    PutDestination(mid, second);
    PutOrigin(t1, second);
    PutDestination(t2, second);
    PutApex(mid, third);
    PutOrigin(t2, third);
    PutDestination(t3, third);
    Bond(mid, t1);
    mid = NextEdge(mid);
    Bond(mid, t2);
    mid = NextEdge(mid);
    Bond(mid, t3);
    t1 = PrevEdge(t1);
    t2 = NextEdge(t2);
    Bond(t1, t2);
    t1 = PrevEdge(t1);
    t3 = PrevEdge(t3);
    Bond(t1, t3);
    t2 = NextEdge(t2);
    t3 = PrevEdge(t3);
    Bond(t2, t3);
    farleft = t1;
    farright = area > 0.0 ? t2 : NextEdge(farleft);
}

template <class V>
void MoveToHorizontalExtremes(TriangleHandle& farleft, TriangleHandle& farright) {
    for (TriangleHandle check = Opposite(farleft); ApexAs<V>(check)->u < OriginAs<V>(farleft)->u;
         check = Opposite(farleft)) {
        farleft = PrevEdge(check);
    }
    while (ApexAs<V>(farright)->u > DestinationAs<V>(farright)->u) {
        farright = Opposite(PrevEdge(farright));
    }
}

}  // namespace

std::int64_t MergeRoundLimit(std::int32_t leftVertices, std::int32_t rightVertices) {
    return std::max<std::int64_t>(kFixedLoopLimit, std::int64_t{leftVertices} + rightVertices + 1);
}

std::int64_t MergeFlipLimit(std::int32_t sideVertices) {
    return std::max<std::int64_t>(kFixedLoopLimit, 3 * std::int64_t{sideVertices} + 3);
}

std::int32_t RandomChoice(std::int32_t n) {
    DelaunayEngineState& e = delaunayEngine;
    e.randomSeed = (e.randomSeed * 1366 + 150889) % 714025;
    return e.randomSeed / (714025 / n + 1);
}

void SortVertices(MeshVertex** a, std::int32_t n) { SortItems(a, n); }

void SelectMedian(MeshVertex** a, std::int32_t n, std::int32_t median, std::int32_t axis) {
    SelectItems(a, n, median, axis);
}

void AlternateCuts(MeshVertex** a, std::int32_t n, std::int32_t axis) { AlternateItems(a, n, axis); }

namespace {

template <class V>
void MergeHulls(TriangleHandle& farleft, TriangleHandle& innerleft, TriangleHandle& innerright,
                TriangleHandle& farright, std::int32_t axis, std::int32_t leftVertices, std::int32_t rightVertices) {
    if (axis == 1) {
        MoveToVerticalExtremes<V>(farleft, innerleft, innerright, farright);
    }
    const auto above = [](const V* a, const V* b, const V* c) {
        return OrientFiltered(P(a), P(b), P(c)) > 0.0;
    };
    V* innerleftdest = nullptr;
    V* innerrightorg = nullptr;
    FindLowerTangent(innerleft, innerright, innerleftdest, innerrightorg, above, above);
    TriangleHandle leftcand = Opposite(innerleft);
    TriangleHandle rightcand = Opposite(innerright);
    TriangleHandle base;
    MakeTriangleInline(base);
    Bond(base, innerleft);
    base = NextEdge(base);
    Bond(base, innerright);
    base = NextEdge(base);
    PutOrigin(base, innerrightorg);
    PutDestination(base, innerleftdest);
    if (innerleftdest == OriginAs<V>(farleft)) {
        farleft = NextEdge(base);
    }
    if (innerrightorg == DestinationAs<V>(farright)) {
        farright = PrevEdge(base);
    }
    V* lowerleft = innerleftdest;
    V* lowerright = innerrightorg;
    V* upperleft = ApexAs<V>(leftcand);
    V* upperright = ApexAs<V>(rightcand);
    const bool sized = leftVertices > 0 || rightVertices > 0;
    const std::int64_t roundLimit = sized ? MergeRoundLimit(leftVertices, rightVertices) : kFixedLoopLimit;
    const std::int64_t leftFlipLimit = sized ? MergeFlipLimit(leftVertices) : kFixedLoopLimit;
    const std::int64_t rightFlipLimit = sized ? MergeFlipLimit(rightVertices) : kFixedLoopLimit;
    for (std::int64_t round = 1;; ++round) {
        ThrowIfPast(round, roundLimit);
        const bool leftfinished = OrientFiltered(P(upperleft), P(lowerleft), P(lowerright)) <= 0.0;
        const bool rightfinished = OrientFiltered(P(upperright), P(lowerleft), P(lowerright)) <= 0.0;
        if (leftfinished && rightfinished) {
            TriangleHandle top;
            MakeTriangleInline(top);
            PutOrigin(top, lowerleft);
            PutDestination(top, lowerright);
            Bond(top, base);
            top = NextEdge(top);
            Bond(top, rightcand);
            top = NextEdge(top);
            Bond(top, leftcand);
            if (axis == 1) {
                MoveToHorizontalExtremes<V>(farleft, farright);
            }
            return;
        }
        if (!leftfinished) {
            FlipCandidate<true>(leftcand, lowerleft, upperleft, leftFlipLimit,
                                [&](const V* upper, const V* next) {
                                    return IncircleFiltered(P(lowerleft), P(lowerright), P(upper), P(next));
                                });
        }
        if (!rightfinished) {
            FlipCandidate<false>(rightcand, lowerright, upperright, rightFlipLimit,
                                 [&](const V* upper, const V* next) {
                                     return IncircleFiltered(P(lowerleft), P(lowerright), P(upper), P(next));
                                 });
        }
        if (leftfinished ||
            (!rightfinished && IncircleFiltered(P(upperleft), P(lowerleft), P(lowerright), P(upperright)) > 0.0)) {
            RaiseBaseRight(base, rightcand, lowerright, upperright, lowerleft, 0);
        } else {
            RaiseBaseLeft(base, leftcand, lowerleft, upperleft, lowerright, 0);
        }
    }
}

// How far ahead in cut order the leaves fetch vertex records when they run
// over the engine's own: the records lie in the order they were made, so each
// is a cache miss on first reading, which the merge of its leaf would
// otherwise wait for.
constexpr std::ptrdiff_t kFetchAhead = 48;

template <class A>
void RecurseWithin(A a, std::int32_t n, std::int32_t axis, TriangleHandle& farleft, TriangleHandle& farright,
                   A end) {
    if (n <= 3) {
        if constexpr (std::is_same_v<A, MeshVertex**>) {
            for (std::int32_t k = 0; k < n && a + kFetchAhead + k < end; ++k) {
                palvex::detail::PrefetchLine(a[kFetchAhead + k]);
            }
        }
        if (n == 2) {
            RecurseTwo(a, farleft, farright);
        } else {
            RecurseThree(a, farleft, farright);
        }
        return;
    }
    const std::int32_t divider = n / 2;
    TriangleHandle innerleft;
    TriangleHandle innerright;
    RecurseWithin(a, divider, 1 - axis, farleft, innerleft, end);
    RecurseWithin(a + divider, n - divider, 1 - axis, innerright, farright, end);
    MergeHulls<std::remove_pointer_t<decltype(At(a, 0))>>(farleft, innerleft, innerright, farright, axis, divider,
                                                          n - divider);
}

}  // namespace

void DelaunayRecurse(MeshVertex** a, std::int32_t n, std::int32_t axis, TriangleHandle& farleft,
                     TriangleHandle& farright) {
    // Fewer than two vertices make no hull to merge.
    if (n < 2) {
        throw RkDelaunayException();
    }
    if (n == 2) {
        RecurseTwo(a, farleft, farright);
        return;
    }
    if (n == 3) {
        RecurseThree(a, farleft, farright);
        return;
    }
    RecurseWithin(a, n, axis, farleft, farright, a + n);
}

void MergeTriangulations(TriangleHandle& farleft, TriangleHandle& innerleft, TriangleHandle& innerright,
                         TriangleHandle& farright, std::int32_t axis, std::int32_t leftVertices,
                         std::int32_t rightVertices) {
    MergeHulls<MeshVertex>(farleft, innerleft, innerright, farright, axis, leftVertices, rightVertices);
}

namespace {

std::int32_t RemoveGhosts(const TriangleHandle& startghost) {
    DelaunayEngineState& e = delaunayEngine;
    const TriangleHandle searchedge = Opposite(PrevEdge(startghost));
    e.outerTriangle->neighbor[0] = EncodeTriangle(searchedge);
    TriangleHandle dissolveedge = startghost;
    std::int32_t count = 0;
    do {
        ++count;
        const TriangleHandle deadtri = NextEdge(dissolveedge);
        dissolveedge = Opposite(PrevEdge(dissolveedge));
        Dissolve(dissolveedge);
        dissolveedge = Opposite(deadtri);
        FreeTriangle(deadtri.tri);
    } while (!(dissolveedge == startghost));
    return count;
}

// Points every corner at the vertex of the copy it holds (the slot at the
// copy's index), keeping the corner's tag: the construction ran on a pool
// without live triangles, so every vertex corner holds a copy.
template <class Copy>
void RestoreCorners(const Copy* copies, const MeshSlot* vertexSlots) {
    const std::uintptr_t vertexBase = delaunayEngine.vertexBase;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextAnyTriangle(); t != nullptr; t = NextAnyTriangle()) {
        for (MeshSlot& corner : t->corner) {
            if (const auto* copy = CornerAs<const Copy>(corner)) {
                const MeshSlot slot = vertexSlots[copy - copies];
                corner = TaggedCorner(RecordAt<MeshVertex>(slot, vertexBase), CornerTag(corner));
            }
        }
    }
    delaunayEngine.copyBase = 0;
}

std::int32_t RemovePeriodicGhosts() {
    DelaunayEngineState& e = delaunayEngine;
    const MeshSlot outer = EncodeTriangle({e.outerTriangle, 0});
    std::vector<MeshTriangle*> ghosts;
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextAnyTriangle(); t != nullptr; t = NextAnyTriangle()) {
        if (t == e.outerTriangle) {
            continue;
        }
        if (CornerVertex(t->corner[0]) != nullptr && CornerVertex(t->corner[1]) != nullptr &&
            CornerVertex(t->corner[2]) != nullptr) {
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle n = DecodeTriangle(t->neighbor[i]);
            if (n.tri != e.outerTriangle) {
                n.tri->neighbor[n.orient] = outer;
                t->neighbor[i] = outer;
            }
        }
        ghosts.push_back(t);
    }
    for (MeshTriangle* t : ghosts) {
        FreeTriangle(t);
    }
    return 1;
}

}  // namespace

namespace {

// The construction over copies of the sorted entries s (in entries) laid out
// in the cut order: the merges read compact copies of the vertices, where
// the records themselves lie in the order they were made; the corners get
// the vertices back once the hull is closed, on every exit. Spends entries
// and order before the triangles are made, which lowers the build's peak.
template <class Copy>
std::int32_t BuildOverCopies(ScratchArray<SortEntry>& entries, ScratchArray<std::uint32_t>& order, std::int32_t n,
                             bool large) {
    DelaunayEngineState& e = delaunayEngine;
    ScratchArray<Copy> cut;
    ScratchArray<MeshSlot> cutVertices;
    try {
        cut = Scratch<Copy>(static_cast<std::size_t>(n), large);
        cutVertices = Scratch<MeshSlot>(static_cast<std::size_t>(n), large);
    } catch (const std::bad_alloc&) {
        throw RkDelaunayException();
    }
    const SortEntry* s = entries.get();
    const std::uintptr_t vertexBase = e.vertexBase;
    for (std::int32_t k = 0; k < n; ++k) {
        const SortEntry& entry = s[order[k]];
        using Coordinate = decltype(Copy::u);
        cut[k] = {static_cast<Coordinate>(entry.u), static_cast<Coordinate>(entry.v)};
        cutVertices[k] = SlotOf(entry.vertex, vertexBase);
    }
    entries.reset();
    order.reset();
    // One entry's width before the first copy: no copy lies at offset 0.
    e.copyBase = reinterpret_cast<std::uintptr_t>(cut.get()) - sizeof(Copy);
    TriangleHandle farleft;
    TriangleHandle farright;
    try {
        RecurseWithin(cut.get(), n, 0, farleft, farright, cut.get() + n);
    } catch (...) {
        RestoreCorners(cut.get(), cutVertices.get());
        throw;
    }
    RestoreCorners(cut.get(), cutVertices.get());
    return RemoveGhosts(farleft);
}

}  // namespace

std::int32_t DivideAndConquerDelaunay() {
    DelaunayEngineState& e = delaunayEngine;
    // The triangles about to be made are most of the build's memory; the
    // index is not read until a vertex is looked up again.
    palvex::detail::SetVertexIndexAside();
    // A build whose working arrays are mapped on their own reads none of the
    // kept ones: they go back now rather than add to its peak.
    const bool large = static_cast<std::size_t>(std::max(e.vertexCount, 0)) * sizeof(SortEntry) >= kMappedScratchBytes;
    if (large) {
        ReleaseKeptDelaunayScratch();
    }
    ScratchArray<SortEntry> entries;
    std::vector<MeshVertex*> sorted;
    try {
        entries = Scratch<SortEntry>(static_cast<std::size_t>(std::max(e.vertexCount, 0)));
    } catch (const std::bad_alloc&) {
        throw RkDelaunayException();
    }
    std::int32_t total = 0;
    BeginPoolWalk(e.vertexPool);
    for (MeshVertex* v = NextLiveVertex(); v != nullptr && total < e.vertexCount; v = NextLiveVertex()) {
        entries[static_cast<std::size_t>(total++)] = {v->u, v->v, v};
    }
    SortEntry* s = entries.get();
    if (total < 2) {
        return 0;
    }
    try {
        SortEntries(s, static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        throw RkDelaunayException();
    }
    std::int32_t i = 0;
    for (std::int32_t j = 1; j < total; ++j) {
        if (s[j].u == s[i].u && s[j].v == s[i].v) {
            // The sort leaves equal keys in no set order: the first vertex
            // made stays, so the survivor does not depend on the sort.
            if (s[j].vertex->number < s[i].vertex->number) {
                std::swap(s[i], s[j]);
            }
            FreeVertex(s[j].vertex);
        } else {
            s[++i] = s[j];
        }
    }
    const std::int32_t n = i + 1;
    if (n < 2) {
        return 0;
    }
    ScratchArray<std::uint32_t> order;
    // Corners name the copies by 32-bit offsets from copyBase, which must
    // tell them from the vertices of triangles made before.
    const bool copies = !e.uPeriodic && !e.vPeriodic && e.trianglePool.liveItems == 0 &&
                        (static_cast<std::size_t>(n) + 1) * sizeof(CutCopy) < kPoolRangeBytes;
    try {
        order = CutOrder(s, n, large);
        if (!copies) {
            sorted.resize(static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        throw RkDelaunayException();
    }
    if (copies) {
        bool narrow = true;
        for (std::int32_t k = 0; k < n && narrow; ++k) {
            narrow = static_cast<double>(static_cast<float>(s[k].u)) == s[k].u &&
                     static_cast<double>(static_cast<float>(s[k].v)) == s[k].v;
        }
        return narrow ? BuildOverCopies<NarrowCutCopy>(entries, order, n, large)
                      : BuildOverCopies<CutCopy>(entries, order, n, large);
    }
    TriangleHandle farleft;
    TriangleHandle farright;
    for (std::int32_t k = 0; k < n; ++k) {
        sorted[k] = s[order[k]].vertex;
    }
    entries.reset();
    order.reset();
    DelaunayRecurse(sorted.data(), n, 0, farleft, farright);
    if (e.uPeriodic || e.vPeriodic) {
        TriangleHandle innerleft = farright;
        TriangleHandle innerright = farleft;
        StitchPeriodicSeam(farleft, innerleft, innerright, farright, e.vPeriodic != 0, n);
        if (e.uPeriodic && e.vPeriodic) {
            StitchPeriodicCorners(innerleft, innerright);
        }
        return RemovePeriodicGhosts();
    }
    return RemoveGhosts(farleft);
}

std::int32_t BuildDelaunay() {
    DelaunayEngineState& e = delaunayEngine;
    if (e.vertexCount < 3) {
        return -1;
    }
    e.meshBuilt = 0;
    e.hullSize = DivideAndConquerDelaunay();
    if (e.hullSize == 0) {
        return -1;
    }
    e.meshBuilt = 1;
    return 0;
}

std::size_t palvex::detail::KeptDelaunayScratchBytes() { return KeptScratchTotal(); }

void palvex::detail::ReleaseKeptDelaunayScratch() {
    for (KeptMapping& m : keptScratch) {
        if (m.base != nullptr) {
            munmap(m.base, m.bytes);
            m = KeptMapping{};
        }
    }
}

// A header before the block keeps its mapping's size for the free: 0 for a
// block from the heap, kOwnMapping then the mapping's start and size for a
// large block mapped on its own.
constexpr std::size_t kKeptScratchHeader = 64;
constexpr std::size_t kOwnMapping = ~std::size_t{0};
constexpr std::size_t kAheadOfTriangles = ~std::size_t{0} - 1;
// Blocks from this size on lie in the triangle range while it has no live
// triangles. Smaller ones may belong to a small vertex index, which stays for
// the next start, when the range no longer holds them.
constexpr std::size_t kAheadMinimum = std::size_t{128} << 10;

void* palvex::detail::AllocateDelaunayScratch(std::size_t bytes) {
    if (bytes + kKeptScratchHeader >= kAheadMinimum) {
        if (void* p = AllocateAheadOfTriangles(bytes + kKeptScratchHeader)) {
            std::memcpy(p, &kAheadOfTriangles, sizeof kAheadOfTriangles);
            return static_cast<char*>(p) + kKeptScratchHeader;
        }
    }
    if (bytes + kKeptScratchHeader >= kMappedScratchBytes) {
        // Not from the heap: once a large block was freed, the heap serves
        // the next ones of that size itself and keeps their pages after the
        // build, so that each build would peak above the one before. The
        // block starts on a huge-page boundary and asks for huge pages.
        const std::size_t mapped = bytes + kKeptScratchHeader + kHugePageBytes;
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const auto address = reinterpret_cast<std::uintptr_t>(p) + kKeptScratchHeader;
        auto* block = reinterpret_cast<char*>((address + kHugePageBytes - 1) & ~(kHugePageBytes - 1));
        madvise(block, bytes, MADV_HUGEPAGE);
        const std::size_t header[3] = {kOwnMapping, reinterpret_cast<std::uintptr_t>(p), mapped};
        std::memcpy(block - kKeptScratchHeader, header, sizeof header);
        return block;
    }
    if (bytes + kKeptScratchHeader < kKeptScratchMinimum) {
        void* p = std::malloc(bytes + kKeptScratchHeader);
        if (p == nullptr) {
            throw std::bad_alloc();
        }
        std::memset(p, 0, sizeof(std::size_t));
        return static_cast<char*>(p) + kKeptScratchHeader;
    }
    std::size_t mapped = 0;
    void* p = MapKeptScratch(bytes + kKeptScratchHeader, mapped);
    std::memcpy(p, &mapped, sizeof mapped);
    return static_cast<char*>(p) + kKeptScratchHeader;
}

void palvex::detail::FreeDelaunayScratch(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    void* p = static_cast<char*>(block) - kKeptScratchHeader;
    std::size_t mapped = 0;
    std::memcpy(&mapped, p, sizeof mapped);
    if (mapped == 0) {
        std::free(p);
    } else if (mapped == kAheadOfTriangles) {
        FreeAheadOfTriangles(p);
    } else if (mapped == kOwnMapping) {
        std::size_t header[3];
        std::memcpy(header, p, sizeof header);
        munmap(reinterpret_cast<void*>(header[1]), header[2]);
    } else {
        KeepMapping(p, mapped);
    }
}
