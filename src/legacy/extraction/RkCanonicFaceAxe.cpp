/*
 * Fills one axis record from plain arrays and hands out raw memory for blocks of such records.
 * That memory is not constructed, so a caller has to construct records in it before using them.
 */
#include "legacy/extraction/RkCanonicFaceAxe.h"

#include <limits>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgMemory.h"

RkCanonicFaceAxe::RkCanonicFaceAxe(std::uint32_t faceIndex, const double point[3], const double direction[3],
                                   const double xDirection[3], double length, double radius) noexcept
    : FaceIndex(faceIndex), Length(length), Radius(radius) {
    for (int i = 0; i < 3; ++i) {
        Point[i] = point[i];
        Direction[i] = direction[i];
        XDirection[i] = xDirection[i];
    }
}

RkCanonicFaceAxe::~RkCanonicFaceAxe() = default;

void* AllocCanonicFaceAxeStorage(std::uint64_t count) {
    // Array sizes are 32-bit: a larger request would wrap to a short block.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
    // Dividing the limit, rather than multiplying count, keeps this test itself from overflowing.
    if (count > kLimit / sizeof(RkCanonicFaceAxe)) {
        RaiseStrongAssert();
    }
    return AllocAligned(static_cast<std::size_t>(count * sizeof(RkCanonicFaceAxe)), 15);
}
