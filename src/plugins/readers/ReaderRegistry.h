#pragma once
// The process-wide list of the readers the library knows, built when the
// session starts and released when it ends.
//
// Only the list itself is here so far: the reader handlers, the null handler
// and the default reader functions join with the reader framework.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// The registered handlers (RkReaderHandler pointers) in registration order;
// the list owns them. A load-time global, so it exists before and after every
// session.
PALVEX_API RkgArray<void*>& ReaderRegistry();

// Builds the registry; answers 0. No reader is registered yet.
PALVEX_API std::int32_t RegisterReaderHandlers();
// Deletes every registered handler and frees the list's storage; answers 0.
PALVEX_API std::int32_t ReleaseReaderHandlers();

namespace palvex::detail {

// Row 3 of the load-time globals: the reader-handler list.
PALVEX_API RkgArray<void*>& ReaderHandlerList();

}  // namespace palvex::detail
