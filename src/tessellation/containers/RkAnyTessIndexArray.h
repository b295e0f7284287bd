#pragma once
// The index-array record of the 2D wire tessellation: u32 entries that cut
// the tessellation's 2D points into runs, refer to nested records and to
// attached objects.
// Members on other floors (see docs/layout.md): geometry, serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkFileMapMgr;
class RkSerialization;
class RkSerializationWriteContext;
class RkMatrix;
class RkStoredW2DTessData;

// A plain record. Entry bits 0-19 hold the value (a run's point count, a
// nested or referenced record's or an object's number, 32 for the matrix); an
// entry with none of bits 26-28 is a run of value (x, y) pairs. A record's
// data start at its coordinate offset, entries following each other by the
// slot rule at ComputeTotals.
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

    // Entry kinds and edits of the drawing tessellators.
    static constexpr std::uint32_t kObjectKind = 0x00200000;
    static constexpr std::uint32_t kStatusPastEnd = 20;
    static constexpr std::uint32_t kStatusNoMemory = 200;
    // Bit 26 with kind 1 in bits 21-25: an attached object by number.
    bool IsObjectReference(std::int32_t i) const {
        return (entries[i] & (kReference | kKindMask)) == (kReference | kObjectKind);
    }
    bool IsSpecialEntry(std::int32_t i) const { return (entries[i] & kSpecial) != 0; }
    // Each 0, or 20 with nothing changed for an i not below the count
    // (negative included). SetPointSet clears bits 20-28 and sets 20;
    // SetPlainReference clears 21-28 and sets 26; SetObjectReference clears
    // 21-28 and sets 26 and 21 (so the object takes no slots).
    std::uint32_t SetEntry(std::int32_t i, std::uint32_t raw);
    std::uint32_t SetHidden(std::int32_t i);
    std::uint32_t SetPointSet(std::int32_t i);
    std::uint32_t SetPlainReference(std::int32_t i);
    std::uint32_t SetObjectReference(std::int32_t i);
    // Appends number | 0x10200000: a nested record whose data lie in its own
    // range. 0.
    std::uint32_t AppendDetachedNested(std::uint32_t number);
    // Out becomes a new copy of source (the caller deletes it): 0; null and
    // 200 when the copy cannot be allocated.
    static std::uint32_t Clone(const RkAnyTessIndexArray& source, RkAnyTessIndexArray*& out);
    // On a record without entries: the 16 doubles appended byte for byte as
    // 32 coordinate slots, then the matrix entry; 0. A record with entries
    // (the matrix must come first, at its offset) answers 0xFFFFFFFF and
    // nothing changes. The RkMatrix form is defined on the matrix's floor.
    std::uint32_t AppendMatrix(RkStoredW2DTessData& tessellation, const double values[16]);
    std::uint32_t AppendMatrix(RkStoredW2DTessData& tessellation, const RkMatrix& matrix);

    // Appends the raw entry: its position.
    std::uint32_t AppendEntry(std::uint32_t raw) { return entries.Append(raw); }
    void SetCoordinateOffset(std::uint32_t offset) noexcept { coordinateOffset = offset; }
    std::uint32_t GetCoordinateOffset() const noexcept { return coordinateOffset; }
    std::uint32_t GetEntryTotal() const noexcept { return entryTotal; }
    std::uint32_t GetFloatCount() const noexcept { return floatCount; }
    const RkgArray<std::uint32_t>& Entries() const noexcept { return entries; }

    // The slots entries take in a record's range, alike in every walk: a
    // run (hidden and point-set runs too) 2 per point; a detached entry
    // none; a nested record its float count; a plain reference (a filled
    // area: box and points in a record of their own) 2 x (value 3 + value 4)
    // of the referenced record; another special entry its value.
    //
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
    // A special entry or a position past the entries gives empty outputs.
    // 0, or a nested failure.
    std::uint32_t GetPolyline(const RkStoredW2DTessData& tessellation, std::uint32_t entry, const RkMatrix* parent,
                              RkgArray<float>& points, RkgArray<std::uint32_t>* sizes);
    // Appends the points of every polyline run of the tree (point sets and
    // hidden runs skipped, their slots passed over). 0, or a nested failure.
    std::uint32_t CollectPolylines(const RkStoredW2DTessData& tessellation, const RkMatrix* parent,
                                   RkgArray<float>& points, RkgArray<std::uint32_t>* sizes);

    // The record's own steps in its owner's swap slots: the entries stay in
    // memory, so nothing is written or mapped. 0; the mapping is released.
    std::uint32_t SaveExtra();
    std::uint32_t RestoreExtra(RkgCountedPtr<RkFileMapMgr> manager);

    // The matrix at the offset (a copy: the slots are floats); the identity
    // without one. A matrix past the coordinates raises RkStrongAssertFailed.
    void GetMatrix(const RkStoredW2DTessData& tessellation, double values[16]) const;

    // Native form: offset, entry count, the raw entries, entry total and
    // float count. Serialize answers 1, Deserialize 1 or 0 with the input
    // status set; nothing to prepare.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);
    void PrepareSerialize(RkSerializationWriteContext& context) const;

private:
    // The slots of special entry i in this record's range (the rule above);
    // a nested record's count as its last totals left it.
    std::uint64_t SpecialSlots(const RkStoredW2DTessData& tessellation, std::int32_t i) const;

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
