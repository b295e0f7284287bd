#pragma once
// Copies of a conversion record's three type tables, so that a cached
// toolkit B-rep can be compared with a later request after the caller's
// tables have changed or gone. Never modified after construction.

#include <cstdint>

#include "brepservices/models/RkConversionParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkCurveSurfaceTypesHolder : public RkgCountedObject {
public:
    // Count 0; a list whose table pointer is null stays empty.
    explicit RkCurveSurfaceTypesHolder(const RkConversionParameters& parameters);
    RkCurveSurfaceTypesHolder(const RkCurveSurfaceTypesHolder&) = delete;
    RkCurveSurfaceTypesHolder& operator=(const RkCurveSurfaceTypesHolder&) = delete;
    // Empties the lists in reverse field order.
    ~RkCurveSurfaceTypesHolder() override;

    // The same lists in size and content, in field order.
    bool HoldsSameTypes(const RkCurveSurfaceTypesHolder& other) const noexcept;

    RkgArray<std::uint8_t> typeTable2Copy;
    RkgArray<std::uint8_t> typeTable1Copy;
    RkgArray<std::uint8_t> typeTable3Copy;
};
