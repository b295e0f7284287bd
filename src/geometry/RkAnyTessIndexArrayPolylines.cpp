// The walks of the 2D index-array tree that apply the records' matrices,
// defined on the floor of the matrix.

#include <memory>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

namespace {

// Both callers test HasMatrix() first, so GetMatrix is asked for values only when the record has a
// matrix.
RkMatrix RecordMatrix(const RkAnyTessIndexArray& array, const RkStoredW2DTessData& tessellation) {
    double values[16];
    array.GetMatrix(tessellation, values);
    return RkMatrix(values);
}

// parent × the record's matrix, either alone, or none (false).
bool CombinedMatrix(const RkAnyTessIndexArray& array, const RkStoredW2DTessData& tessellation, const RkMatrix* parent,
                    RkMatrix& out) {
    if (array.HasMatrix()) {
        out = parent != nullptr ? *parent * RecordMatrix(array, tessellation) : RecordMatrix(array, tessellation);
        return true;
    }
    if (parent != nullptr) {
        out = *parent;
        return true;
    }
    return false;
}

// Appends `count` points (x, y, 0) read from float slot `from`.
void AppendRun(const RkStoredW2DTessData& tessellation, std::uint64_t from, std::uint32_t count,
               const RkMatrix* matrix, RkgArray<float>& points, RkgArray<std::uint32_t>* sizes) {
    const RkgArray<float>& slots = tessellation.coordinates;
    // The bound is worked out in 64 bits, so a large count cannot wrap round and pass the check.
    // With from 14 and count 3, slots 14 to 19 are read and the array must hold at least 20.
    if (from + std::uint64_t{2} * count > slots.size) {
        RaiseStrongAssert();
    }
    points.Reserve(points.size + 3 * count);
    for (std::uint32_t p = 0; p < count; ++p) {
        float x = slots.data[from + 2 * p];
        float y = slots.data[from + 2 * p + 1];
        float z = 0.0f;
        // z starts at 0 but goes through the matrix with x and y, so a placed point may leave the
        // plane.
        if (matrix != nullptr) {
            Matrix4TransformFloatPoint(*matrix, x, y, z);
        }
        points.Append(x);
        points.Append(y);
        points.Append(z);
    }
    if (sizes != nullptr) {
        sizes->Append(count);
    }
}

void ClearFound(bool* found, RkAnyTessIndexArray** foundArray, std::uint32_t* foundEntry, RkMatrix** matrix) {
    *found = false;
    *foundArray = nullptr;
    *foundEntry = 0xFFFFFFFF;
    *matrix = nullptr;
}

}  // namespace

std::uint32_t RkAnyTessIndexArray::AppendMatrix(RkStoredW2DTessData& tessellation, const RkMatrix& matrix) {
    // The cast picks the overload that takes doubles; passing matrix itself would call this method
    // again without end.
    return AppendMatrix(tessellation, static_cast<const double*>(matrix));
}

// Numbers the tree in pre-order: an array takes the number in *counter, then its entries follow.
// With the entries run, nested array of two runs, run, the root is 0, the first run 1, the nested
// array 2, its runs 3 and 4, and the last run 5. A match on an array itself leaves *foundEntry at
// 0xFFFFFFFF. *matrix receives the product of the enclosing arrays' matrices, without the matched
// array's own, and the caller must delete it.
std::uint32_t RkAnyTessIndexArray::FindEntry(RkStoredW2DTessData& tessellation, std::uint32_t* counter,
                                             std::uint32_t target, bool* found, RkAnyTessIndexArray** foundArray,
                                             std::uint32_t* foundEntry, RkMatrix** matrix) {
    // Skips a subtree that ends before the target. Looking for 5 in the example, the nested array
    // with entryTotal 2 sees 5 > 2 + 2 and sets the counter to 4, so the parent's next step
    // reaches 5.
    if (std::uint64_t{target} > std::uint64_t{*counter} + entryTotal) {
        ClearFound(found, foundArray, foundEntry, matrix);
        *counter += entryTotal;
        return 0;
    }
    if (target == *counter) {
        ClearFound(found, foundArray, foundEntry, matrix);
        *found = true;
        *foundArray = this;
        return 0;
    }
    const VisitScope scope(*this);
    ClearFound(found, foundArray, foundEntry, matrix);
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        ++*counter;
        bool special = false;
        const std::uint32_t value = GetIndex(at, special);
        if (special && IsNestedArray(at)) {
            RkAnyTessIndexArray& nested = *tessellation.GetIndexArray(value);
            const std::uint32_t status =
                nested.FindEntry(tessellation, counter, target, found, foundArray, foundEntry, matrix);
            if (status != 0) {
                return status;
            }
            // The nested call has already moved the counter past its own entries, so the walk
            // simply goes on.
            if (!*found) {
                continue;
            }
            // This runs as the recursion unwinds: each enclosing array multiplies on the left,
            // which gives the same parent × own order as CombinedMatrix.
            if (HasMatrix()) {
                const RkMatrix own = RecordMatrix(*this, tessellation);
                if (*matrix == nullptr) {
                    *matrix = new RkMatrix(own);
                } else {
                    **matrix = own * **matrix;
                }
            }
            return 0;
        }
        if (target == *counter) {
            *found = true;
            *foundArray = this;
            *foundEntry = i;
            return 0;
        }
    }
    return 0;
}

// Reads one entry, or the whole subtree for 0xFFFFFFFF. An entry out of range or a special one
// leaves the arrays empty with status 0. A single entry is read without the visibility test that
// CollectPolylines makes. The parent matrix must leave out this array's own, which is multiplied
// in here.
std::uint32_t RkAnyTessIndexArray::GetPolyline(const RkStoredW2DTessData& tessellation, std::uint32_t entry,
                                               const RkMatrix* parent, RkgArray<float>& points,
                                               RkgArray<std::uint32_t>* sizes) {
    points.SetCapacity(0);
    if (sizes != nullptr) {
        sizes->SetCapacity(0);
    }
    if (entry == 0xFFFFFFFF) {
        points.SetCapacity(CountPolylineFloats(tessellation, *this));
        return CollectPolylines(tessellation, parent, points, sizes);
    }
    if (entry >= entries.size) {
        return 0;
    }
    const auto wanted = static_cast<std::int32_t>(entry);
    bool special = false;
    const std::uint32_t count = GetIndex(wanted, special);
    if (special) {
        return 0;
    }
    // The start of a run is found by adding up the slots of the entries before it. Counts 3 and 4
    // ahead of entry 2 give 6 + 8 = 14, so reading starts at coordinateOffset + 14.
    std::uint64_t position = 0;
    for (std::int32_t j = 0; j < wanted; ++j) {
        bool isSpecial = false;
        const std::uint32_t value = GetIndex(j, isSpecial);
        position += isSpecial ? SpecialSlots(tessellation, j) : 2 * std::uint64_t{value};
    }
    RkMatrix matrix;
    const bool placed = CombinedMatrix(*this, tessellation, parent, matrix);
    AppendRun(tessellation, coordinateOffset + position, count, placed ? &matrix : nullptr, points, sizes);
    return 0;
}

// Appends without clearing, because nested calls add to the same output; GetPolyline empties the
// arrays first.
std::uint32_t RkAnyTessIndexArray::CollectPolylines(const RkStoredW2DTessData& tessellation, const RkMatrix* parent,
                                                    RkgArray<float>& points, RkgArray<std::uint32_t>* sizes) {
    const VisitScope scope(*this);
    RkMatrix matrix;
    const bool placed = CombinedMatrix(*this, tessellation, parent, matrix);
    const RkMatrix* const own = placed ? &matrix : nullptr;
    std::uint64_t position = 0;
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        bool special = false;
        const std::uint32_t value = GetIndex(at, special);
        if (special) {
            // A nested array reads from its own coordinateOffset, while the position here still
            // moves on by SpecialSlots. A special entry that is not nested adds no points.
            if (IsNestedArray(at)) {
                const RkAnyTessIndexArray& nested = *tessellation.GetIndexArray(value);
                const std::uint32_t status =
                    const_cast<RkAnyTessIndexArray&>(nested).CollectPolylines(tessellation, own, points, sizes);
                if (status != 0) {
                    return status;
                }
            }
            position += SpecialSlots(tessellation, at);
        } else if (!IsVisible(at) || IsPointSet(at)) {
            // Not drawn here, but its points lie before the next run's.
            position += 2 * std::uint64_t{value};
        } else {
            AppendRun(tessellation, coordinateOffset + position, value, own, points, sizes);
            position += 2 * std::uint64_t{value};
        }
    }
    return 0;
}

// A miss is status 0 with found 0 and a null record and placement. On a hit, a placement that is
// not null belongs to the caller.
std::uint32_t RkStoredW2DTessData::FindElement(std::uint32_t element, std::uint8_t& found,
                                               RkAnyTessIndexArray*& record, std::uint32_t& entry,
                                               RkMatrix*& placement) {
    std::uint32_t counter = 0;
    bool hit = false;
    const std::uint32_t status =
        mainIndexArray.FindEntry(*this, &counter, element, &hit, &record, &entry, &placement);
    found = hit ? 1 : 0;
    return status;
}

std::uint32_t RkStoredW2DTessData::GetElementPoints(std::uint32_t element, RkgArray<float>& points,
                                                    RkgArray<std::uint32_t>* counts) {
    points.SetCapacity(0);
    if (counts != nullptr) {
        counts->SetCapacity(0);
    }
    if (element == 0xFFFFFFFF) {
        return mainIndexArray.GetPolyline(*this, 0xFFFFFFFF, nullptr, points, counts);
    }
    std::uint8_t found = 0;
    RkAnyTessIndexArray* record = nullptr;
    std::uint32_t entry = 0xFFFFFFFF;
    RkMatrix* placement = nullptr;
    const std::uint32_t status = FindElement(element, found, record, entry, placement);
    // Ownership is taken before the status test, so the matrix is freed on each return below.
    const std::unique_ptr<RkMatrix> owned(placement);
    if (status != 0) {
        return status;
    }
    if (found == 0 || record == nullptr) {
        return kNoSuchElement;
    }
    // When the element is an array, entry is still 0xFFFFFFFF and its whole subtree is read.
    return record->GetPolyline(*this, entry, owned.get(), points, counts);
}
