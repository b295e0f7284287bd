/*
 * Both raisers throw the same empty type, so a handler cannot tell them apart.
 */
#include "rkgeom/core/RkStrongAssertFailed.h"

void RaiseStrongAssert() {
    throw RkStrongAssertFailed();
}

void RaiseZeroVector() {
    throw RkStrongAssertFailed();
}
