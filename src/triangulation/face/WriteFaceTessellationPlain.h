#pragma once
// Test hook of the strip writer.

#include "rkgeom/RkgDefs.h"

namespace palvex::detail {
// True: every strip start is found by walking the pool from its start, the
// reference the indexed search must agree with.
PALVEX_API void SetPlainStripStart(bool plain);
}  // namespace palvex::detail
