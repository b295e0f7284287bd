/*
 * Holds a borrowed context pointer, null from program load until first set.
 */
#include "iw/rk/IwRkKitContext.h"

namespace {
constinit IwRkContext* kitContext = nullptr;
}  // namespace

IwRkContext* IwRkGetKitContext() noexcept { return kitContext; }

void IwRkSetKitContext(IwRkContext* context) noexcept { kitContext = context; }
