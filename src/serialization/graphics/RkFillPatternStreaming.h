#pragma once
// The factory that creates a fill pattern while a pattern table is read.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkPattern;

// The type code, then 723 to 726 make and read a dotting, hatching, solid
// or vector-picture pattern; an entity of another code is passed over and
// gives no pattern. A pattern that failed to read is still handed out, for
// its caller to drop. 1 or 0.
PALVEX_API int ReadFillPattern(RkDeserialization& stream, RkgCountedPtr<RkPattern>& pattern);
