#pragma once
// Test hooks of the strip writer.

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {
// True: every strip start is found by walking the pool from its start, the
// reference the indexed search must agree with.
PALVEX_API void SetPlainStripStart(bool plain);
// True: every new strip is offered to every strip in turn, the reference the
// indexed offers must agree with.
PALVEX_API void SetPlainStripMerge(bool plain);
}  // namespace palvex::detail
