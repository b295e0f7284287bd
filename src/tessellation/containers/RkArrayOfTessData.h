#pragma once
// The result array of a tessellation request.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTessData.h"

class RkMatrix;
class RkPolyBrepData;

// One entry per face or item of the request (null for a skipped or dropped
// face), all sharing one pool of points.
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
    // The union of the non-null entries' boxes, each placed by the matrix
    // when given: 0, the box empty without entries; -1 at the first entry
    // whose box fails, the box then holding the entries before it.
    virtual std::int32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const;
    // Unless forced, a radius above 0 is kept (0). One entry: its own
    // sphere, computed from its box when forced or not yet computed, is
    // copied (1 for a null entry or a failing box). Otherwise every entry
    // whose box succeeds gets its sphere from it, and the array's sphere
    // comes from the union of those boxes (kept when there is none): 0.
    std::int32_t ComputeBoundingSphere(bool force);
    // Multiplies the points by the factor; the first non-null entry's pool,
    // which every entry shares, is scaled once.
    void Scale(double factor);
    // One box per entry, index-aligned; a null entry keeps the empty box.
    // When every non-null entry shares the first non-null entry's pool (one
    // entry counts as sharing), each must be a solid-face tessellation
    // (others raise RkStrongAssertFailed) and its box is that of the pool
    // points its triangles and strips use, or of its stripes when it has
    // neither; otherwise each entry computes its own box. 0.
    std::uint32_t EvaluateBoxes(RkgArray<Box3>& boxes, const RkMatrix* matrix) const;
    // The caller's n entries reordered by increasing box diagonal of their
    // tessellations, equal sizes keeping their order (an empty box counts
    // 2). 0.
    std::uint32_t SortBySize(std::uint32_t* indices) const;

    // One self-contained poly B-rep data from the entries' triangles, on a
    // new normalized pool holding only the points and normals they use,
    // renumbered in ascending order of their old offsets; tolerance 0.001
    // (tessellation/polybrep). result is released first: 0 with the data;
    // -1, result null, without a normalized pool or without any triangle.
    // An index outside the pool raises RkStrongAssertFailed before anything
    // is made.
    std::int32_t CreatePolyBrepData(RkgCountedPtr<RkPolyBrepData>& result) const;

    RkgArray<RkgCountedPtr<RkTessData>> Items;
    RkgCountedPtr<RkPoolOfPoints> PoolOfPoints;
    RkBoundingSphere BoundingSphere;
};
