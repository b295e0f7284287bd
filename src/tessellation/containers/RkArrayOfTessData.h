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
    // The box of the points of every pool the non-null entries use; empty
    // without such an entry. The flag is unused. 0.
    std::int32_t ComputeBoundingBox(Box3& box, std::uint8_t flag) const;
    // The sphere around that box, when it is not computed yet or when forced.
    void ComputeBoundingSphere(bool force);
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
