#pragma once
// Test hook of the face driver.

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {
// The countdown-th face call from now throws the engine's exception just
// before its construction (0: never).
PALVEX_API void SetFaceFaultCountdown(int countdown);
}  // namespace palvex::detail
