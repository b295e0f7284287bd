#pragma once
// The factory that creates a GD&T row while a reference frame is read.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkRow;

// The rows' records are not read yet: any row fails with status 1 and a
// trace, so a reference frame without rows is the only one that travels.
PALVEX_API std::uint32_t ReadGdtRow(RkDeserialization& stream, RkgCountedPtr<RkRow>& out);
