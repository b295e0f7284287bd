#pragma once
#include "rkgeom/core/RkgDefs.h"

namespace palvex {
// The library's version, as the build stamped it ("0.1.0").
PALVEX_API const char* LibraryVersion();
}  // namespace palvex
