#include "rkgeom/RkStrongAssertFailed.h"

void RaiseStrongAssert() {
    throw RkStrongAssertFailed();
}
