#pragma once
// Maintenance of attribute lists held by value.

#include <cstdint>

#include "base/attributes/RkModellerAttribute.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Later attributes move one place down; an index past the end does nothing.
PALVEX_API void RemoveModellerAttributeAt(RkgArray<RkModellerAttribute>& attributes, std::uint32_t index);
