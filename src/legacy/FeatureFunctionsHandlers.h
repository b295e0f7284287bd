#pragma once
// The process-wide list of feature-function handlers, filled when the session
// starts and emptied when it ends.
//
// Only the list itself is here so far: the generic handler and the three
// module handlers join with the feature plug-in modules.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// The registered handlers; the list owns them. A load-time global.
PALVEX_API RkgArray<void*>& FeatureFunctionsHandlers();

// Fills the list; answers 0. No handler exists yet.
PALVEX_API std::int32_t LoadFeatureFunctionHandlers();
// Deletes every handler and frees the list's storage; answers 0.
PALVEX_API std::int32_t UnloadFeatureFunctionHandlers();

// The feature handler of the named reader, loaded, with its message module
// set. No handler exists yet, so the answer is null: there is no generic
// handler to fall back on either.
PALVEX_API void* GetLoadedFeatureHandler(const RkString& name, const RkString& messageModule);

namespace palvex::detail {

// Row 2 of the load-time globals: the feature-handler list.
PALVEX_API RkgArray<void*>& FeatureHandlerList();

}  // namespace palvex::detail
