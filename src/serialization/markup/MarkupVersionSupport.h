#pragma once
// Which markup classes an own-format stream of a given version can carry: a
// markup whose class the version did not know yet is not written as such.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkgCountedObjectWithType;

// True when the markup's type id is a markup class the version knows; false
// for null, for any other type id and for the classes that never travel on
// their own (leaders, tolerances, dimension parts).
PALVEX_API bool IsMarkupSupportedInVersion(const RkgCountedObjectWithType* markup, std::uint32_t version);
// The same test under the name the product-definition writer uses.
PALVEX_API bool IsMarkupTypeInVersion(const RkgCountedObjectWithType* markup, std::uint32_t version);
