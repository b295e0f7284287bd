#pragma once
// The steps of the model-wide geometry maintenance of RkModelFile
// (ForEachGeometryOwner, CloneSharedGeometry, BuildGeometricSets).

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkGeometricSet;
class RkSet;
class RkTopoContext;

// Records the geometry with the context that first used it: false when it
// was not recorded yet (it is now) or is recorded with this context, true
// when another context holds it.
PALVEX_API bool MapKeepFirstValue(RkMapPtrToPtr& map, const void* geometry, const RkTopoContext* context);

// The unsharing step for one geometry owner; `map` is the RkMapPtrToPtr of
// the pass. Wire bodies record the curves of their wire edges and keep them;
// a B-rep data gives each face, edge and coedge whose geometry another
// context recorded first a clone of its own. A coedge's parameter-space curve
// is replaced only by a clone that is a 2D curve: otherwise it is kept.
// Other owners are left alone.
PALVEX_API void UnshareContextGeometry(void* map, RkgCountedObjectWithType* owner);

// A new geometric set (count 0) with a copy of the set's record and a copy of
// its coordinate system, holding its points, curves and surface models in
// their lists and everything else, nested sets converted, among the other
// items; nothing is marked. A set nested in itself raises
// RkStrongAssertFailed.
PALVEX_API RkGeometricSet* ConvertSetToGeometricSet(const RkSet& set);
