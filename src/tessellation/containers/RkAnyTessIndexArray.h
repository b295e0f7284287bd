#pragma once
// The index-array record of the 2D wire tessellation: u32 entries that cut
// the tessellation's 2D points into runs, refer to nested records and to
// attached objects.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFileMapMgr;
class RkMatrix;
class RkStoredW2DTessData;

// A plain record. Entry bits 0-19 hold the value (a run's point count, a
// nested record's or an object's number, 32 for the matrix); an entry with
// none of bits 26-28 is a run of value (x, y) pairs. A record's data start at
// its coordinate offset, runs following each other; a special entry without
// the detached bit takes its value's slots, a nested record its float count.
class PALVEX_API RkAnyTessIndexArray {
public:
    static constexpr std::uint32_t kValueMask = 0x000FFFFF;
    static constexpr std::uint32_t kPointSet = 0x00100000;
    static constexpr std::uint32_t kDetached = 0x00200000;
    static constexpr std::uint32_t kKindMask = 0x03E00000;
    static constexpr std::uint32_t kReference = 0x04000000;
    static constexpr std::uint32_t kMatrix = 0x08000000;
    static constexpr std::uint32_t kNested = 0x10000000;
    static constexpr std::uint32_t kSpecial = 0x1C000000;
    static constexpr std::uint32_t kHidden = 0x40000000;
    // The matrix entry: 16 doubles in 32 float slots at the offset.
    static constexpr std::uint32_t kMatrixEntry = kMatrix | 32;

    // Offset 0, no entries, both counts 0.
    RkAnyTessIndexArray() noexcept = default;
    RkAnyTessIndexArray(const RkAnyTessIndexArray& other) = default;
    RkAnyTessIndexArray& operator=(const RkAnyTessIndexArray& other) = default;
    ~RkAnyTessIndexArray() = default;

    std::uint32_t GetCount() const noexcept { return entries.size; }
    // The value of entry i; special when any of bits 26-28 is set. An i
    // outside the entries raises RkStrongAssertFailed.
    std::uint32_t GetIndex(std::int32_t i) const;
    std::uint32_t GetIndex(std::int32_t i, bool& special) const;
    bool IsNestedArray(std::int32_t i) const { return (entries[i] & kNested) != 0; }
    bool IsVisible(std::int32_t i) const { return (entries[i] & kHidden) == 0; }
    bool IsDetached(std::int32_t i) const { return (entries[i] & kDetached) != 0; }
    bool IsPointSet(std::int32_t i) const { return (entries[i] & (kReference | kPointSet)) == kPointSet; }
    bool IsPlainReference(std::int32_t i) const { return (entries[i] & (kReference | kKindMask)) == kReference; }
    bool HasMatrix() const noexcept { return entries.size != 0 && (entries.data[0] & kMatrix) != 0; }

    // Appends the raw entry: its position.
    std::uint32_t AppendEntry(std::uint32_t raw) { return entries.Append(raw); }
    void SetCoordinateOffset(std::uint32_t offset) noexcept { coordinateOffset = offset; }
    std::uint32_t GetCoordinateOffset() const noexcept { return coordinateOffset; }
    std::uint32_t GetEntryTotal() const noexcept { return entryTotal; }
    std::uint32_t GetFloatCount() const noexcept { return floatCount; }
    const RkgArray<std::uint32_t>& Entries() const noexcept { return entries; }

    // Fills the entry total (nested entries included) and the float count
    // of this record and, first, of its nested records; the float count in
    // *out too. 0, or the first failure of a nested record.
    std::uint32_t ComputeTotals(RkStoredW2DTessData& tessellation, std::uint32_t* out);
    // 3 floats per point of every run, nested records included.
    static std::uint32_t CountPolylineFloats(const RkStoredW2DTessData& tessellation,
                                             const RkAnyTessIndexArray& array);
    std::uint32_t CountPoints(const RkStoredW2DTessData& tessellation) const;

    // Finds the element numbered target in preorder (this record numbered
    // *counter; each entry takes the next number, a nested record that of
    // its entry): found, the record holding it, its entry (0xFFFFFFFF for a
    // whole record) and, when enclosing records carry matrices, a new matrix
    // (the caller deletes it) of their product, outermost first. 0, or a
    // nested failure.
    std::uint32_t FindEntry(RkStoredW2DTessData& tessellation, std::uint32_t* counter, std::uint32_t target,
                            bool* found, RkAnyTessIndexArray** foundArray, std::uint32_t* foundEntry,
                            RkMatrix** matrix);
    // The points of run `entry` (every run for 0xFFFFFFFF) as (x, y, 0)
    // floats through parent × this record's matrix, with one size per run.
    // 0, or a nested failure.
    std::uint32_t GetPolyline(const RkStoredW2DTessData& tessellation, std::uint32_t entry, const RkMatrix* parent,
                              RkgArray<float>& points, RkgArray<std::uint32_t>* sizes);
    // Appends the points of every polyline run of the tree (point sets and
    // hidden runs skipped). 0, or a nested failure.
    std::uint32_t CollectPolylines(const RkStoredW2DTessData& tessellation, const RkMatrix* parent,
                                   RkgArray<float>& points, RkgArray<std::uint32_t>* sizes);

    // The record's own steps in its owner's swap slots: the entries stay in
    // memory, so nothing is written or mapped. 0; the mapping is released.
    std::uint32_t SaveExtra();
    std::uint32_t RestoreExtra(RkgCountedPtr<RkFileMapMgr> manager);

    // The matrix at the offset (a copy: the slots are floats); the identity
    // without one. A matrix past the coordinates raises RkStrongAssertFailed.
    void GetMatrix(const RkStoredW2DTessData& tessellation, double values[16]) const;

private:
    // Marks the record for the length of one walk step.
    class VisitScope {
    public:
        explicit VisitScope(const RkAnyTessIndexArray& array);
        VisitScope(const VisitScope&) = delete;
        VisitScope& operator=(const VisitScope&) = delete;
        ~VisitScope() { record.visiting = false; }

    private:
        const RkAnyTessIndexArray& record;
    };

    std::uint32_t coordinateOffset = 0;
    RkgArray<std::uint32_t> entries;
    std::uint32_t entryTotal = 0;
    std::uint32_t floatCount = 0;
    // Set while a walk is inside the record: a record nested in itself
    // raises RkStrongAssertFailed instead of recursing without end.
    mutable bool visiting = false;
};
