#pragma once
// Base of all the library's own classes.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

// Adds no data to RKGEOM's root: it gives the library's classes their common
// id, under which every kind test of the library ends.
class PALVEX_API RkMemoryManageableObject : public RkgObjectWithAdditionalData {
public:
    RkMemoryManageableObject() noexcept = default;
    RkMemoryManageableObject(const RkMemoryManageableObject& other) = default;
    RkMemoryManageableObject& operator=(const RkMemoryManageableObject& other) = default;
    ~RkMemoryManageableObject() override;

    // Slots 1 and 2: 1000040 only; RKGEOM's own test is not consulted, so no
    // RKGEOM kind is ever accepted for a library object.
    RKG_ROOT_KIND();
};
