#pragma once
// The point operation the PRC reader of Cartesian transformations uses.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// AddVectorToPoint, which the reader uses, lives with the plain value
// operations.
#include "base/util/RkPointOperations.h"
