#pragma once
// The process-wide registry of the 36 readers the library knows: built in a
// fixed order when the session starts, released when it ends. Handlers are
// found by type id or by name, and loaded from their modules on demand.

#include <cstdint>

#include "base/RkString.h"
#include "plugins/readers/RkReaderHandler.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Told the reader type of every handler about to be loaded, once its module
// is in memory and before the module's entry runs.
using RkReaderLoadCallback = void (*)(std::uint32_t readerType);

// The registered handlers in registration order; the registry owns them. A
// load-time global, so it exists before and after every session.
PALVEX_API RkgArray<RkReaderHandler*>& ReaderRegistry();

// Answered wherever no reader fits: empty texts, type 0, default slots. It is
// not in the registry, and exists while the registry does (null otherwise).
PALVEX_API extern RkReaderHandler* NullReaderHandler;
// Null until the host sets it.
PALVEX_API extern RkReaderLoadCallback ReaderLoadCallback;

// Registers the 36 handlers in their fixed order; answers 0.
PALVEX_API std::int32_t RegisterReaderHandlers();
// Deletes every handler and the null handler and frees the registry's
// storage; modules stay loaded. Answers 0.
PALVEX_API std::int32_t ReleaseReaderHandlers();

// `root` + ".dll" in one process-wide buffer that the next call overwrites.
PALVEX_API const RkWChar* MakeModuleFileName(const RkWChar* root);

// The first handler of that type, else the null handler.
PALVEX_API RkReaderHandler* FindReaderHandlerByType(std::uint32_t readerType);

// The named handler (exact, case-sensitive name) with its module loaded and
// its slots filled, else the null handler. Every call loads again.
PALVEX_API RkReaderHandler* GetLoadedReaderHandler(const RkString& name, const RkString& messageModule);

// True for the PRC reader; otherwise whether FastCheck, SetPrintFunctions and
// LoadFile all hold module functions.
PALVEX_API bool IsReaderHandlerLoaded(const RkReaderHandler* handler);

// Null switches the callback off.
PALVEX_API void SetReaderLoadCallback(RkReaderLoadCallback callback);

// Hands each distinct module file name, in registration order, to a hook
// that does nothing.
PALVEX_API void VisitReaderModuleFiles();

namespace palvex::detail {

// Row 3 of the load-time globals: the reader-handler list.
PALVEX_API RkgArray<RkReaderHandler*>& ReaderHandlerList();

}  // namespace palvex::detail
