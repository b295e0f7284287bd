/*
 * Edits the packed entries of an index-array record, stores and reads back its optional matrix,
 * and measures how much coordinate data the record covers. The measuring walks go depth first into
 * nested records, which the tessellation looks up by number, and a visiting mark on each record
 * stops cycles. ComputeTotals leaves its counts in the record and SpecialSlots reads a nested
 * record's count from there, so totals have to be current before slot sizes are asked for.
 */
#include "tessellation/containers/RkAnyTessIndexArray.h"

#include <cstring>
#include <new>

#include "base/runtime/RkFileMapMgr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

// A refused scope never finishes construction, so its destructor does not run and the mark stays
// with the outer walk that set it. Two entries naming the same nested record are accepted, since
// the first visit clears the mark before the second begins.
RkAnyTessIndexArray::VisitScope::VisitScope(const RkAnyTessIndexArray& array) : record(array) {
    if (record.visiting) {
        RaiseStrongAssert();
    }
    record.visiting = true;
}

std::uint32_t RkAnyTessIndexArray::GetIndex(std::int32_t i) const { return entries[i] & kValueMask; }

std::uint32_t RkAnyTessIndexArray::GetIndex(std::int32_t i, bool& special) const {
    const std::uint32_t raw = entries[i];
    special = (raw & kSpecial) != 0;
    return raw & kValueMask;
}

namespace {

// Edits of entry i of a record's entries: 20 past the end.
template <class Edit>
std::uint32_t EditEntry(RkgArray<std::uint32_t>& entries, std::int32_t i, Edit&& edit) {
    if (i < 0 || static_cast<std::uint32_t>(i) >= entries.size) {
        return RkAnyTessIndexArray::kStatusPastEnd;
    }
    std::uint32_t& raw = entries.data[i];
    raw = edit(raw);
    return 0;
}

}  // namespace

std::uint32_t RkAnyTessIndexArray::SetEntry(std::int32_t i, std::uint32_t raw) {
    return EditEntry(entries, i, [raw](std::uint32_t) { return raw; });
}

std::uint32_t RkAnyTessIndexArray::SetHidden(std::int32_t i) {
    return EditEntry(entries, i, [](std::uint32_t raw) { return raw | kHidden; });
}

std::uint32_t RkAnyTessIndexArray::SetPointSet(std::int32_t i) {
    // Bits 29-31 survive the mask, so a hidden run stays hidden: 0x40000007 becomes 0x40100007.
    return EditEntry(entries, i, [](std::uint32_t raw) { return (raw & 0xE00FFFFFu) | kPointSet; });
}

std::uint32_t RkAnyTessIndexArray::SetPlainReference(std::int32_t i) {
    return EditEntry(entries, i, [](std::uint32_t raw) { return (raw & 0xE01FFFFFu) | kReference; });
}

std::uint32_t RkAnyTessIndexArray::SetObjectReference(std::int32_t i) {
    // Kind 1 is the same bit as kDetached, which is how SpecialSlots comes to give an object no
    // room: 5 becomes 0x04200005, and IsDetached answers true for it.
    return EditEntry(entries, i, [](std::uint32_t raw) { return (raw & 0xE01FFFFFu) | kReference | kObjectKind; });
}

std::uint32_t RkAnyTessIndexArray::AppendDetachedNested(std::uint32_t number) {
    entries.Append(number | kNested | kDetached);
    return 0;
}

std::uint32_t RkAnyTessIndexArray::Clone(const RkAnyTessIndexArray& source, RkAnyTessIndexArray*& out) {
    out = nullptr;
    try {
        out = new RkAnyTessIndexArray(source);
    } catch (const std::bad_alloc&) {
        return kStatusNoMemory;
    }
    return 0;
}

std::uint32_t RkAnyTessIndexArray::AppendMatrix(RkStoredW2DTessData& tessellation, const double values[16]) {
    if (entries.size != 0) {
        return 0xFFFFFFFF;
    }
    RkgArray<float>& slots = tessellation.coordinates;
    const std::uint32_t at = slots.size;
    slots.Reserve(at + 32);
    // Appending zeros first grows the array's size over the 32 slots, so the byte copy below lands
    // in existing elements.
    for (int k = 0; k < 32; ++k) {
        slots.Append(0.0f);
    }
    // The bytes of the doubles, not their values as floats.
    std::memcpy(slots.data + at, values, 16 * sizeof(double));
    entries.Append(kMatrixEntry);
    return 0;
}

std::uint64_t RkAnyTessIndexArray::SpecialSlots(const RkStoredW2DTessData& tessellation, std::int32_t i) const {
    // Tested before the nested case: a detached nested record has a float count of its own, but
    // its data lie outside this range.
    if (IsDetached(i)) {
        return 0;
    }
    const std::uint32_t value = GetIndex(i);
    if (IsNestedArray(i)) {
        return tessellation.GetIndexArray(value)->GetFloatCount();
    }
    if (IsPlainReference(i)) {
        // A reference entry's value is a record number, not a slot count.
        const RkAnyTessIndexArray& referenced = *tessellation.GetIndexArray(value);
        // With values 2 and 10 in entries 3 and 4 this gives 2 x 12 = 24 slots.
        return 2 * (std::uint64_t{referenced.GetIndex(3)} + referenced.GetIndex(4));
    }
    return value;
}

std::uint32_t RkAnyTessIndexArray::ComputeTotals(RkStoredW2DTessData& tessellation, std::uint32_t* out) {
    const VisitScope scope(*this);
    entryTotal = 0;
    floatCount = 0;
    if (out != nullptr) {
        *out = 0;
    }
    // Summed in 64 bits because one run can take 0x1FFFFE slots, so 2049 full runs already pass
    // the 32-bit range.
    std::uint64_t floats = 0;
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        ++entryTotal;
        bool special = false;
        const std::uint32_t value = GetIndex(at, special);
        if (!special) {
            floats += 2 * std::uint64_t{value};
            continue;
        }
        // The nested totals come first because SpecialSlots below reads the stored count. Detached
        // records are walked too: they add to the entry total while taking no slots here. If one
        // fails, this record keeps a float count of 0 and a partly summed entry total.
        if (IsNestedArray(at)) {
            RkAnyTessIndexArray& nested = *tessellation.GetIndexArray(value);
            std::uint32_t nestedFloats = 0;
            if (const std::uint32_t status = nested.ComputeTotals(tessellation, &nestedFloats); status != 0) {
                return status;
            }
            entryTotal += nested.entryTotal;
        }
        floats += SpecialSlots(tessellation, at);
    }
    if (floats > 0xFFFFFFFFu) {
        // A count the record's u32 cannot hold would misplace every run.
        RaiseStrongAssert();
    }
    floatCount = static_cast<std::uint32_t>(floats);
    if (out != nullptr) {
        *out = floatCount;
    }
    return 0;
}

std::uint32_t RkAnyTessIndexArray::CountPolylineFloats(const RkStoredW2DTessData& tessellation,
                                                      const RkAnyTessIndexArray& array) {
    const VisitScope scope(array);
    std::uint32_t floats = 0;
    for (std::uint32_t i = 0; i < array.entries.size; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        bool special = false;
        const std::uint32_t value = array.GetIndex(at, special);
        // Hidden runs and point sets have none of the special bits, so they count as well: a run
        // of 4 points gives 12 floats.
        if (!special) {
            floats += 3 * value;
        } else if (array.IsNestedArray(at)) {
            floats += CountPolylineFloats(tessellation, *tessellation.GetIndexArray(value));
        }
    }
    return floats;
}

std::uint32_t RkAnyTessIndexArray::CountPoints(const RkStoredW2DTessData& tessellation) const {
    return CountPolylineFloats(tessellation, *this) / 3;
}

void RkAnyTessIndexArray::GetMatrix(const RkStoredW2DTessData& tessellation, double values[16]) const {
    if (!HasMatrix()) {
        for (int k = 0; k < 16; ++k) {
            // Elements 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
            values[k] = k % 5 == 0 ? 1.0 : 0.0;
        }
        return;
    }
    const RkgArray<float>& slots = tessellation.coordinates;
    // Widened before adding, since an offset near the top of the 32-bit range would wrap round and
    // pass the test.
    if (std::uint64_t{coordinateOffset} + 32 > slots.size) {
        RaiseStrongAssert();
    }
    std::memcpy(values, slots.data + coordinateOffset, 16 * sizeof(double));
}

std::uint32_t RkAnyTessIndexArray::SaveExtra() { return 0; }

std::uint32_t RkAnyTessIndexArray::RestoreExtra(RkgCountedPtr<RkFileMapMgr> manager) {
    manager.Release();
    return 0;
}
