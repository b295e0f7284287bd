#pragma once
// The process-wide list of feature-function handlers, filled when the session
// starts and emptied when it ends.
//
// Only the list itself is here so far: the generic handler and the three
// module handlers join with the feature plug-in modules.

#include <cstdint>

#include "rkgeom/RkgArray.h"
#include "rkgeom/RkgDefs.h"

// The registered handlers; the list owns them. A load-time global.
PALVEX_API RkgArray<void*>& FeatureFunctionsHandlers();

// Fills the list; answers 0. No handler exists yet.
PALVEX_API std::int32_t LoadFeatureFunctionHandlers();
// Deletes every handler and frees the list's storage; answers 0.
PALVEX_API std::int32_t UnloadFeatureFunctionHandlers();
