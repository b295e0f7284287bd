#pragma once
// The result array of a tessellation request.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTessData.h"

// One entry per face or item of the request (null for a skipped or dropped
// face), all sharing one pool of points. Boxes and spheres join with the
// tessellation drivers.
class PALVEX_API RkArrayOfTessData : public RkMemoryManageableObject {
public:
    // No entries, no pool, sphere not computed.
    RkArrayOfTessData() noexcept = default;
    RkArrayOfTessData(const RkArrayOfTessData&) = delete;
    RkArrayOfTessData& operator=(const RkArrayOfTessData&) = delete;
    // Releases the pool, then every entry.
    ~RkArrayOfTessData() override;

    // Counted assignment; nothing when it is that pool already.
    virtual void SetPoolOfPoints(RkPoolOfPoints* pool);

    RkgArray<RkgCountedPtr<RkTessData>> Items;
    RkgCountedPtr<RkPoolOfPoints> PoolOfPoints;
    RkBoundingSphere BoundingSphere;
};
