#pragma once
// The one process-wide context of the NURBS toolkit, alive from session start
// to session end.

#include "rkgeom/core/RkgDefs.h"

class IwRkContext;

// Makes the context (all four cache sizes requested as 0) and keeps it as the
// process's; null when it cannot be allocated. A context already kept is
// replaced, not destroyed.
PALVEX_API IwRkContext* CreateKitContext();
// Deletes the kept context, if any; the process is left without one.
PALVEX_API void DestroyKitContext();

namespace palvex::detail {
// The kept context, null outside a session.
PALVEX_API IwRkContext* KitContext() noexcept;
}  // namespace palvex::detail
