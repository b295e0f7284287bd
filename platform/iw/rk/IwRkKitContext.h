#pragma once
// The session's toolkit context as the toolkit side sees it: one
// process-wide pointer, set at session start and cleared at session end by
// the runtime (CreateKitContext, DestroyKitContext). The conversions and the
// adapter factories create their toolkit objects in it. Unguarded: one
// session on one thread at a time.

#include "rkgeom/core/RkgDefs.h"

class IwRkContext;

// Null outside a session.
PALVEX_API IwRkContext* IwRkGetKitContext() noexcept;
// Only the runtime sets it; the context is neither made nor destroyed here.
PALVEX_API void IwRkSetKitContext(IwRkContext* context) noexcept;
