/*
 * Reads the thread's current flag before raising it, so nested guards unwind in order.
 */
#include "base/runtime/RkThreadFlagGuard.h"

#include "base/PalvexException.h"

RkThreadFlagGuard::RkThreadFlagGuard() : savedFlag(PalvexException::IsFlagSet()) { PalvexException::SetFlag(1); }

RkThreadFlagGuard::~RkThreadFlagGuard() { PalvexException::SetFlag(savedFlag); }
