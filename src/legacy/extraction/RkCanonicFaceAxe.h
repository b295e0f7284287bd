#pragma once
// One axis found on a canonical face: where it runs, how long the face's
// straight boundary is and the radius of its circle.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkCanonicFaceAxe : public RkMemoryManageableObject {
public:
    RkCanonicFaceAxe() noexcept = default;
    RkCanonicFaceAxe(std::uint32_t faceIndex, const double point[3], const double direction[3],
                     const double xDirection[3], double length, double radius) noexcept;
    RkCanonicFaceAxe(const RkCanonicFaceAxe& other) = default;
    RkCanonicFaceAxe& operator=(const RkCanonicFaceAxe& other) = default;
    ~RkCanonicFaceAxe() override;

    // The face asked for; 0xFFFFFFFF when all faces were asked.
    std::uint32_t FaceIndex = 0;
    double Point[3] = {0.0, 0.0, 0.0};
    // Z direction of the placement of the face's circle.
    double Direction[3] = {0.0, 0.0, 0.0};
    // X direction of that placement.
    double XDirection[3] = {0.0, 0.0, 0.0};
    // Length of the face's straight boundary segment.
    double Length = 0.0;
    // Radius of the face's circle.
    double Radius = 0.0;
};

// Held by value; grows 5, then size + 5 below 50, then by a tenth.
using RkCanonicFaceAxeArray = RkgArray<RkCanonicFaceAxe>;

// Raw, uninitialised storage for count records from AllocAligned (alignment
// mask 15), freed with FreeAligned. A byte size beyond 32 bits raises
// RkStrongAssertFailed before anything is allocated.
PALVEX_API void* AllocCanonicFaceAxeStorage(std::uint64_t count);
