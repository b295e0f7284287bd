#pragma once
// The PRC types whose entities carry a PRC unique identifier and can be
// referenced by it, within a file structure and across file structures.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkgCountedObjectWithType;

PALVEX_API bool IsReferencablePrcType(std::uint32_t prcType) noexcept;
// The test on the object's PRC type code; false for null.
PALVEX_API bool IsReferencableEntity(const RkgCountedObjectWithType* object);
