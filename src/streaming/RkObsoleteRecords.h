#pragma once
// Records that only old native streams carry, and the guard the native
// model-file writer restores values with.

#include <cstdint>

#include "base/RkCyclicReferenceFathers.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;

// The record of type id 1000610 (after its type id), which streams below
// version 3101 carry: a discarded base record, additional-data objects, an
// optional coordinate-system number (one in line is not read yet and fails
// the record), then markups that
// become the reference fathers handed out in `out`. The additional-data
// objects are appended to `objects` when given. 1, or 0 with the input
// status set; `out` then keeps the list with the markups read so far.
PALVEX_API std::uint32_t ReadObsoleteFathersRecord(RkDeserialization& stream,
                                                   RkgCountedPtr<RkArrayOfCyclicReferenceFathers>& out,
                                                   RkgArray<RkgCountedPtr<RkgAdditionalData>>* objects = nullptr);

// Puts three saved 8-byte values back into slots 0, 2 and 3 of a block of
// at least four when it ends; nothing while no block is set.
class PALVEX_API FieldRestoreGuard {
public:
    FieldRestoreGuard() noexcept = default;
    // Saves slots 0, 2 and 3 of `block`.
    explicit FieldRestoreGuard(double* block) noexcept;
    FieldRestoreGuard(const FieldRestoreGuard&) = delete;
    FieldRestoreGuard& operator=(const FieldRestoreGuard&) = delete;
    ~FieldRestoreGuard();

    double* Block = nullptr;
    double Saved[3] = {0.0, 0.0, 0.0};
};
