// The stripe's own operations: kind, boundary UVs, reversal, copy and box.
// Plain data work on the tessellation floor; GetPoint, which builds the
// engine's input record, stays with the triangulation.

#include "tessellation/containers/RkStripe.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTessData.h"

void RkStripe::Reserve(std::uint32_t n) {
    pointIndices.Reserve(n);
    uvs.Reserve(n);
}

void RkStripe::SetCapacity(std::uint32_t n) {
    pointIndices.SetCapacity(n);
    uvs.SetCapacity(n);
}

// Compares the counts only; the boundary lists and the index values play no part.
bool RkStripe::IsConsistent() const noexcept { return pointIndices.size == uvs.size; }

std::int32_t RkStripe::AppendBoundaryUV(const UVFloatPair& uv, std::uint8_t atStart) {
    GetBoundaryUVs(atStart).Append(uv);
    return 0;
}

RkgArray<UVFloatPair>& RkStripe::GetBoundaryUVs(std::uint8_t atStart) noexcept {
    return atStart != 0 ? startUVs : endUVs;
}

std::uint8_t RkStripe::GetKind() const noexcept {
    // Bits 0, left by SetKind(0) on an unset kind, read as 2, so the answer is 1, 2 or 3.
    const std::uint8_t bits = kind & 3;
    return bits == 3 ? 3 : bits == 1 ? 1 : 2;
}

void RkStripe::SetKind(std::uint8_t value) noexcept {
    if ((kind & 3) == 3) {
        kind = static_cast<std::uint8_t>(kind & ~3);
    }
    kind = static_cast<std::uint8_t>(kind | value);
}

void RkStripe::Reverse() noexcept {
    pointIndices.Reverse(0, pointIndices.size);
    uvs.Reverse(0, uvs.size);
    // Whole-storage exchange: no copy, nothing to fail.
    const std::uint32_t startCount = startUVs.size;
    const std::uint32_t startSlots = startUVs.capacity;
    // Count and capacity are read before the block is detached, because Adopt needs all three to
    // describe the storage.
    UVFloatPair* const startBlock = startUVs.Detach();
    const std::uint32_t endCount = endUVs.size;
    const std::uint32_t endSlots = endUVs.capacity;
    startUVs.Adopt(endUVs.Detach(), endCount, endSlots);
    endUVs.Adopt(startBlock, startCount, startSlots);
    // The lists have changed places by now: start (a, b) and end (c, d, e) finish as start (e, d,
    // c) and end (b, a).
    startUVs.Reverse(0, startUVs.size);
    endUVs.Reverse(0, endUVs.size);
}

namespace {

// Appends, so the target must be empty to end up equal to the source; reserving first means the
// append needs no further growth.
template <class T>
void CopyExactly(RkgArray<T>& target, const RkgArray<T>& source) {
    target.Reserve(source.size);
    target.AppendArray(source);
}

}  // namespace

RkStripe* RkStripe::Clone() const {
    auto* copy = new RkStripe;
    if (copy == nullptr) {
        return nullptr;
    }
    try {
        // A new stripe's kind is unset (3), so SetKind clears it before storing the value; bits 0
        // in the source arrive as 2.
        copy->SetKind(GetKind());
        CopyExactly(copy->pointIndices, pointIndices);
        CopyExactly(copy->uvs, uvs);
        CopyExactly(copy->startUVs, startUVs);
        CopyExactly(copy->endUVs, endUVs);
    } catch (...) {
        // The copy has no other owner yet, so it is deleted here before the exception goes on to
        // the caller.
        delete copy;
        throw;
    }
    return copy;
}

void RkStripe::ComputeBoundingBox(Box3& box, const RkPoolOfPoints& points, const RkMatrix* matrix) const {
    Box3InitEmpty(box);
    const RkgArray<float>& xyz = points.Coordinates;
    for (std::uint32_t i = 0; i < pointIndices.size; ++i) {
        const std::uint32_t index = pointIndices.data[i];
        // The index is the offset of the point's x float, not a point number: with 9 floats, 6
        // passes (8 < 9) and 7 raises. The sum is taken in 64 bits so that an index near 2^32
        // cannot wrap.
        if (static_cast<std::uint64_t>(index) + 2 >= xyz.size) {
            RaiseStrongAssert();
        }
        Point3 p(xyz.data[index], xyz.data[index + 1], xyz.data[index + 2]);
        if (matrix != nullptr) {
            // Works on the local copy, so the shared pool keeps its unplaced coordinates.
            palvex::detail::PlaceTessPoint(*matrix, p);
        }
        Box3AddPoint(box, p, true);
    }
}

void RkStripe::SetEntry(std::uint32_t i, std::uint32_t poolIndex, const UVFloatPair& uv) {
    // Both sizes are tested before either write, as the arrays may differ in length. The pool
    // index itself is stored unchecked; ComputeBoundingBox raises on a bad one.
    if (i >= pointIndices.size || i >= uvs.size) {
        RaiseStrongAssert();
    }
    pointIndices.data[i] = poolIndex;
    uvs.data[i] = uv;
}
