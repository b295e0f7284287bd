#pragma once
// The registry of feature-function handlers: the three module handlers,
// registered when the session starts, and the generic handler without module.
//
// The handler objects are made once and live until the library unloads:
// features kept past a session still point to them. The session end lets
// each module go and resets its table, so such features meet the defaults.

#include <cstdint>

#include "base/RkString.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// The registered handlers, Proevek, Cv5vek and Ugvek in that order. A
// load-time global.
PALVEX_API RkgArray<RkFeatureFunctionsHandler*>& FeatureFunctionsHandlers();

// Registers the three module handlers and makes the generic one current; no
// module is loaded. 0.
PALVEX_API std::int32_t LoadFeatureFunctionHandlers();
// Releases each module's context once, resets the tables, empties the
// registry and clears the generic and current handlers. 0.
PALVEX_API std::int32_t UnloadFeatureFunctionHandlers();

// After a reader module has loaded: the first registered handler of that
// exact name whose module functions load, made current with its message file
// set; else the generic handler, made current.
PALVEX_API RkFeatureFunctionsHandler* GetLoadedFeatureFunctionsHandler(const RkString& name,
                                                                       const RkString& messageFile);

// The first registered handler of that reader type, else the generic handler.
PALVEX_API RkFeatureFunctionsHandler* GetFeatureFunctionsHandler(std::uint32_t readerType);

namespace palvex::detail {

// Row 2 of the load-time globals: the feature-handler list.
PALVEX_API RkgArray<RkFeatureFunctionsHandler*>& FeatureHandlerList();

}  // namespace palvex::detail
