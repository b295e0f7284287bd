#include "tessellation/containers/RkPoolOfPoints.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "tessellation/containers/PointMergeTable.h"

namespace {

std::uint32_t AppendTriple(RkgArray<float>& values, float x, float y, float z) {
    const std::uint32_t index = values.size;
    values.Append(x);
    values.Append(y);
    values.Append(z);
    return index;
}

// Lets go of lent storage without freeing it.
void ForgetStorage(RkgArray<float>& values) noexcept { (void)values.Detach(); }

// Exactly the source's size as capacity, and its values.
void CopyExact(RkgArray<float>& target, const RkgArray<float>& source) {
    target.SetCapacity(source.size);
    for (std::uint32_t i = 0; i < source.size; ++i) {
        target.data[i] = source.data[i];
    }
    target.size = source.size;
}

// The storage goes, unless it was lent: then it is only let go of.
void DropStorage(RkgArray<float>& values, bool borrowed) noexcept {
    if (borrowed) {
        ForgetStorage(values);
    } else {
        values.Clear();
    }
}

// ---------------------------------------------------------------------------
// The grid hash of the merges
//
// Points share a representative when they fall into the same cube cell of
// side tolerance on a grid anchored at the origin; the first point of a cell
// in index order represents the later ones. The products and floors stay in
// f32, as the cells of the stored data were always found. Both tables below
// find a cell by exact comparison of its three values, so the bucket a cell
// lands in decides only how long a lookup takes, never what it finds.

std::atomic<palvex::detail::MergeTableSizing> gMergeTableSizing{palvex::detail::MergeTableSizing::Automatic};

constexpr std::uint32_t kLargestStepTable = 53003;
constexpr std::uint32_t kNoPoint = 0xFFFFFFFF;

struct Cell {
    float c[3];
    // NaN equals nothing: such a cell represents itself and is never looked up.
    bool Comparable() const { return c[0] == c[0] && c[1] == c[1] && c[2] == c[2]; }
    bool operator==(const Cell& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};

Cell CellOf(const float* p, float scale) {
    return Cell{{std::floor(p[0] * scale), std::floor(p[1] * scale), std::floor(p[2] * scale)}};
}

std::uint32_t StepTableSize(std::uint32_t count) {
    if (count < 5003) {
        return 5003;
    }
    return count < 17003 ? 17003 : kLargestStepTable;
}

// Chained buckets of |fmod(17 cx + 101 cy + cz, size)| in double over 5003,
// 17003 or 53003 heads; new cells go to the head of their chain.
class StepTable {
public:
    explicit StepTable(std::uint32_t count) : size(StepTableSize(count)), heads(size, -1) { nodes.reserve(count); }

    // The representative of the cell, or point when it is the cell's first.
    std::uint32_t FindOrAdd(const Cell& cell, std::uint32_t point) {
        const std::uint32_t bucket = Bucket(cell);
        for (std::int32_t at = heads[bucket]; at >= 0;) {
            const Node& node = nodes[static_cast<std::size_t>(at)];
            if (node.cell == cell) {
                return node.point;
            }
            at = node.next;
        }
        nodes.push_back(Node{cell, point, heads[bucket]});
        heads[bucket] = static_cast<std::int32_t>(nodes.size() - 1);
        return point;
    }

    std::uint32_t LongestChain() const {
        std::vector<std::uint32_t> lengths(size, 0);
        std::uint32_t longest = 0;
        for (const Node& node : nodes) {
            longest = std::max(longest, ++lengths[Bucket(node.cell)]);
        }
        return longest;
    }

private:
    struct Node {
        Cell cell;
        std::uint32_t point;
        std::int32_t next;
    };

    std::uint32_t Bucket(const Cell& cell) const {
        const double cx = cell.c[0];
        const double cy = cell.c[1];
        const double cz = cell.c[2];
        double key = std::fabs(std::fmod(cx * 17.0 + cy * 101.0 + cz, static_cast<double>(size)));
        // A cell that is not finite has no defined bucket: it takes the first.
        if (!std::isfinite(key) || key >= static_cast<double>(size)) {
            key = 0.0;
        }
        return static_cast<std::uint32_t>(key);
    }

    std::uint32_t size;
    std::vector<std::int32_t> heads;
    std::vector<Node> nodes;
};

// Open addressing over a power of two of at least twice the point count,
// linear probing from a mix of the cells' bits: one cache line per lookup
// where the chained table walks nodes spread over the whole list, and a
// spread that the small factors 17 and 101 do not give a regular grid.
class SizedTable {
public:
    explicit SizedTable(std::uint32_t count) {
        std::size_t capacity = 64;
        while (capacity < 2 * static_cast<std::size_t>(count)) {
            capacity *= 2;
        }
        mask = capacity - 1;
        slots.assign(capacity, Slot{{{0.0f, 0.0f, 0.0f}}, kNoPoint});
    }

    std::uint32_t FindOrAdd(const Cell& cell, std::uint32_t point) {
        for (std::size_t at = Home(cell);; at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (slot.point == kNoPoint) {
                slot = Slot{cell, point};
                return point;
            }
            if (slot.cell == cell) {
                return slot.point;
            }
        }
    }

    std::uint32_t LongestChain() const {
        std::uint32_t longest = 0;
        for (std::size_t at = 0; at <= mask; ++at) {
            if (slots[at].point != kNoPoint) {
                const std::size_t run = ((at - Home(slots[at].cell)) & mask) + 1;
                longest = std::max(longest, static_cast<std::uint32_t>(run));
            }
        }
        return longest;
    }

private:
    struct Slot {
        Cell cell;
        std::uint32_t point;
    };

    static std::uint64_t Bits(float v) {
        v += 0.0f;  // -0 and +0 are one cell
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }

    std::size_t Home(const Cell& cell) const {
        std::uint64_t h = Bits(cell.c[0]) * 0x9E3779B97F4A7C15ull;
        h ^= Bits(cell.c[1]) * 0xC2B2AE3D27D4EB4Full;
        h ^= Bits(cell.c[2]) * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask;
    }

    std::size_t mask = 0;
    std::vector<Slot> slots;
};

bool UsesSizedTable(palvex::detail::MergeTableSizing sizing, std::uint32_t count) {
    switch (sizing) {
        case palvex::detail::MergeTableSizing::ThreeStep:
            return false;
        case palvex::detail::MergeTableSizing::SizedToCount:
            return true;
        case palvex::detail::MergeTableSizing::Automatic:
            break;
    }
    return count > kLargestStepTable;
}

// mapping[i] = the representative of point i; true when one merged.
template <class Table>
bool RunMerge(const RkgArray<float>& values, float scale, Table& table, RkgArray<std::uint32_t>& mapping) {
    bool merged = false;
    for (std::uint32_t i = 0; i < mapping.size; ++i) {
        const Cell cell = CellOf(values.data + 3 * i, scale);
        if (!cell.Comparable()) {
            continue;
        }
        const std::uint32_t representative = table.FindOrAdd(cell, i);
        if (representative != i) {
            mapping.data[i] = representative;
            merged = true;
        }
    }
    return merged;
}

std::uint32_t FindCoincident(const RkgArray<float>& values, float tolerance, RkgArray<std::uint32_t>& mapping) {
    const std::uint32_t count = values.size / 3;
    mapping.size = 0;
    mapping.SetCapacity(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        mapping.data[i] = i;
    }
    mapping.size = count;
    // A tolerance of 0 or less (or NaN) gives no grid: nothing merges.
    if (!(tolerance > 0.0f) || count == 0) {
        return 1;
    }
    const float scale = 1.0f / tolerance;
    bool merged = false;
    if (UsesSizedTable(gMergeTableSizing.load(std::memory_order_relaxed), count)) {
        SizedTable table(count);
        merged = RunMerge(values, scale, table, mapping);
    } else {
        StepTable table(count);
        merged = RunMerge(values, scale, table, mapping);
    }
    return merged ? 0 : 1;
}

void IdentityRemap(std::uint32_t count, RkgArray<std::uint32_t>& remap) {
    remap.size = 0;
    remap.SetCapacity(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        remap.data[i] = 3 * i;
    }
    remap.size = count;
}

// Appends the representatives to target in index order and turns mapping
// into the remap of float offsets in target.
void GatherRepresentatives(const RkgArray<float>& source, RkgArray<std::uint32_t>& mapping, RkgArray<float>& target) {
    const std::uint32_t count = mapping.size;
    std::vector<std::uint32_t> offsets(count, 0xFFFFFFFF);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mapping.data[i] == i) {
            const float* p = source.data + 3 * i;
            offsets[i] = AppendTriple(target, p[0], p[1], p[2]);
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        mapping.data[i] = offsets[mapping.data[i]];
    }
}

bool ValidBitCount(std::uint32_t bits) { return bits >= 1 && bits <= 32; }

}  // namespace

// ---------------------------------------------------------------------------
// The table knob

namespace palvex::detail {

void SetMergeTableSizing(MergeTableSizing sizing) noexcept {
    gMergeTableSizing.store(sizing, std::memory_order_relaxed);
}

MergeTableSizing GetMergeTableSizing() noexcept { return gMergeTableSizing.load(std::memory_order_relaxed); }

std::uint32_t LongestMergeChain(const RkgArray<float>& coordinates, float tolerance, MergeTableSizing sizing) {
    const std::uint32_t count = coordinates.size / 3;
    if (!(tolerance > 0.0f) || count == 0) {
        return 0;
    }
    RkgArray<std::uint32_t> mapping;
    mapping.SetCapacity(count);
    mapping.size = count;
    const float scale = 1.0f / tolerance;
    if (UsesSizedTable(sizing, count)) {
        SizedTable table(count);
        RunMerge(coordinates, scale, table, mapping);
        return table.LongestChain();
    }
    StepTable table(count);
    RunMerge(coordinates, scale, table, mapping);
    return table.LongestChain();
}

}  // namespace palvex::detail

// ---------------------------------------------------------------------------
// Construction and slots

RkPoolOfPoints::RkPoolOfPoints(const RkPoolOfPoints& other)
    : RkMemoryManageableObject(other),
      FirstPassMark(other.FirstPassMark),
      SecondPassMark(other.SecondPassMark),
      ExtraPointMark(other.ExtraPointMark),
      FirstPartCount(other.FirstPartCount),
      SecondCount(other.SecondCount),
      CountOverride(other.CountOverride) {
    CopyExact(Coordinates, other.Coordinates);
}

RkPoolOfPoints::~RkPoolOfPoints() {
    if (BorrowedStorage != 0) {
        ForgetStorage(Coordinates);
    }
    Owner.Release();
}

RKG_DEFINE_KIND(RkPoolOfPoints, kRkPoolOfPointsType)

RKG_DEFINE_CLONE(RkPoolOfPoints, RkPoolOfPoints)

RkPoolOfPoints* RkPoolOfPoints::Clear() {
    Coordinates.size = 0;
    return this;
}

void RkPoolOfPoints::Dump() const {}

std::uint32_t RkPoolOfPoints::AddPoint(float x, float y, float z) { return AppendTriple(Coordinates, x, y, z); }

std::uint32_t RkPoolOfPoints::AddPoint3d(const Point3& p) {
    return AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

void RkPoolOfPoints::Scale(double factor) {
    const auto f = static_cast<float>(factor);
    for (std::uint32_t i = 0; i < Coordinates.size; ++i) {
        Coordinates.data[i] *= f;
    }
}

// ---------------------------------------------------------------------------
// Merging

std::uint32_t RkPoolOfPoints::FindCoincidentPoints(float tolerance, RkgArray<std::uint32_t>& mapping) const {
    return FindCoincident(Coordinates, tolerance, mapping);
}

std::uint32_t RkPoolOfPoints::MergePoints(float tolerance, RkgArray<std::uint32_t>& remap,
                                          RkgCountedPtr<RkPoolOfPoints>& result) {
    remap.size = 0;
    if (FindCoincidentPoints(tolerance, remap) != 0) {
        IdentityRemap(remap.size, remap);
        result = this;
        return 0;
    }
    RkgCountedPtr<RkPoolOfPoints> merged(new RkPoolOfPoints);
    GatherRepresentatives(Coordinates, remap, merged->Coordinates);
    DropStorage(Coordinates, BorrowedStorage != 0);
    result = merged;
    return 0;
}

std::uint32_t MergeCoordinateArray(float tolerance, RkgArray<float>& coordinates, RkgArray<std::uint32_t>& remap,
                                   double referenceSize) {
    if (referenceSize > 1e-12 && !(tolerance < referenceSize)) {
        tolerance = static_cast<float>(referenceSize / 10.0);
    }
    RkgCountedPtr<RkPoolOfPoints> scratch(new RkPoolOfPoints);
    // Moved, not copied: the caller's storage becomes the pool's.
    RkgArray<float>& held = scratch->Coordinates;
    const std::uint32_t count = coordinates.size;
    const std::uint32_t slots = coordinates.capacity;
    held.Adopt(coordinates.Detach(), count, slots);
    RkgCountedPtr<RkPoolOfPoints> merged;
    scratch->MergePoints(tolerance, remap, merged);
    RkgArray<float>& back = merged->Coordinates;
    const std::uint32_t mergedCount = back.size;
    const std::uint32_t mergedSlots = back.capacity;
    coordinates.Adopt(back.Detach(), mergedCount, mergedSlots);
    return 0;
}

// ---------------------------------------------------------------------------
// Quantisation

std::uint32_t QuantizeCoordinates(const float* values, std::uint32_t count, const double box[6], std::uint32_t bits,
                                  std::uint32_t* out) {
    if (!ValidBitCount(bits)) {
        return 0xFFFFFFFF;
    }
    const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
    const auto limit = static_cast<double>(top);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t axis = i % 3;
        const double extent = box[axis + 3] - box[axis];
        if (extent == 0.0) {
            out[i] = 0;
            continue;
        }
        double t = limit * ((static_cast<double>(values[i]) - box[axis]) / extent);
        // Values outside the box (and NaN) take the nearest end, never an
        // undefined conversion.
        if (!(t >= 0.0)) {
            t = 0.0;
        } else if (t > limit) {
            t = limit;
        }
        const double whole = std::floor(t);
        std::uint64_t q = static_cast<std::uint64_t>(whole);
        if (t - whole >= 0.5 && q < top) {
            ++q;
        }
        out[i] = static_cast<std::uint32_t>(q);
    }
    return 0;
}

std::uint32_t DequantizeCoordinates(const std::uint32_t* values, std::uint32_t count, const double box[6],
                                    std::uint32_t bits, float* out) {
    if (!ValidBitCount(bits)) {
        return 0xFFFFFFFF;
    }
    const auto limit = static_cast<double>((std::uint64_t{1} << bits) - 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t axis = i % 3;
        const double extent = box[axis + 3] - box[axis];
        out[i] = static_cast<float>(box[axis] + extent * static_cast<double>(values[i]) / limit);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Normalized pool

RkNormalizedPoolOfPoints::RkNormalizedPoolOfPoints(const RkNormalizedPoolOfPoints& other) : RkPoolOfPoints(other) {
    CopyExact(NormalCoordinates, other.NormalCoordinates);
}

RkNormalizedPoolOfPoints::~RkNormalizedPoolOfPoints() {
    if (BorrowedStorage != 0) {
        ForgetStorage(NormalCoordinates);
    }
}

RKG_DEFINE_CLONE(RkNormalizedPoolOfPoints, RkPoolOfPoints)

RkPoolOfPoints* RkNormalizedPoolOfPoints::Clear() {
    RkPoolOfPoints::Clear();
    NormalCoordinates.size = 0;
    return this;
}

void RkNormalizedPoolOfPoints::Dump() const {}

RKG_DEFINE_KIND(RkNormalizedPoolOfPoints, kRkNormalizedPoolOfPointsType)

std::uint32_t RkNormalizedPoolOfPoints::AddNormal(float x, float y, float z) {
    return AppendTriple(NormalCoordinates, x, y, z);
}

std::uint32_t RkNormalizedPoolOfPoints::AddNormal3d(const Point3& n) {
    return AddNormal(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
}

void RkNormalizedPoolOfPoints::FlipNormal(std::uint32_t i) {
    // All three checked before any changes, so a refused flip leaves the pool as it was.
    float& x = NormalCoordinates[static_cast<std::int32_t>(i)];
    float& y = NormalCoordinates[static_cast<std::int32_t>(i + 1)];
    float& z = NormalCoordinates[static_cast<std::int32_t>(i + 2)];
    x = -x;
    y = -y;
    z = -z;
}

std::uint32_t RkNormalizedPoolOfPoints::FindCoincidentNormals(float tolerance,
                                                              RkgArray<std::uint32_t>& mapping) const {
    return FindCoincident(NormalCoordinates, tolerance, mapping);
}

std::uint32_t RkNormalizedPoolOfPoints::MergePointsAndNormals(float pointTolerance, float normalTolerance,
                                                              RkgArray<std::uint32_t>& pointRemap,
                                                              RkgArray<std::uint32_t>& normalRemap,
                                                              RkgCountedPtr<RkNormalizedPoolOfPoints>& result) {
    pointRemap.size = 0;
    normalRemap.size = 0;
    const bool pointsApart = FindCoincidentPoints(pointTolerance, pointRemap) != 0;
    const bool normalsApart = FindCoincidentNormals(normalTolerance, normalRemap) != 0;
    if (pointsApart && normalsApart) {
        IdentityRemap(pointRemap.size, pointRemap);
        IdentityRemap(normalRemap.size, normalRemap);
        result = this;
        return 0;
    }
    RkgCountedPtr<RkNormalizedPoolOfPoints> merged(new RkNormalizedPoolOfPoints);
    GatherRepresentatives(Coordinates, pointRemap, merged->Coordinates);
    GatherRepresentatives(NormalCoordinates, normalRemap, merged->NormalCoordinates);
    merged->ShrinkToFit();
    const bool borrowed = BorrowedStorage != 0;
    DropStorage(Coordinates, borrowed);
    DropStorage(NormalCoordinates, borrowed);
    result = merged;
    return 0;
}

void RkNormalizedPoolOfPoints::ShrinkToFit() {
    Coordinates.SetCapacity(Coordinates.size);
    NormalCoordinates.SetCapacity(NormalCoordinates.size);
}
