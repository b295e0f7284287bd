#pragma once
// Where a corner's normal lives in a normal pool.

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/TriangleIndices.h"

// The three normal floats of the record's normal index; an index past the
// normal array raises RkStrongAssertFailed.
PALVEX_API float* NormalAddress(const PointNormalIndex& record, RkNormalizedPoolOfPoints& pool);
