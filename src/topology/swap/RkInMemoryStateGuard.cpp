/*
 * Reads a context's swap flags on taking it and passes them to SetEntityInMemory on letting go, so
 * a guard nested inside another leaves the context as the outer one needs it.
 */
#include "topology/swap/RkInMemoryStateGuard.h"

#include "topology/swap/RkSwapState.h"
#include "topology/RkTopoContext.h"

RkInMemoryStateGuard::RkInMemoryStateGuard(RkTopoContext* guarded) noexcept
    : context(guarded), savedFlags(guarded != nullptr ? GetEntitySwapFlags(*guarded) : 0) {}

RkInMemoryStateGuard::~RkInMemoryStateGuard() { Restore(); }

void RkInMemoryStateGuard::Reset(RkTopoContext* newContext) noexcept {
    // Must run before the fields change, as it uses both.
    Restore();
    context = newContext;
    savedFlags = newContext != nullptr ? GetEntitySwapFlags(*newContext) : 0;
}

void RkInMemoryStateGuard::Restore() noexcept {
    if (context != nullptr) {
        SetEntityInMemory(*context, savedFlags);
    }
}
