#pragma once
// The leaves of a 2D drawing: curves, 3D curves seen through a plane, filled
// areas, pictures and point sets. Blocks place them and ask each for its box
// under a placement and for the points its tessellation needs.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "topology/RkTopoItem.h"

class RkGraphicParameters;
class RkMapPtrToPtr;
class RkMarkup;
class RkMatrix;

// Topology items by identity (PRC type 140); no data of their own. The
// entity base's own-format preparation, write (nothing: the base never
// travels alone) and read serve every entity class; each concrete class
// writes its type id and its content, the topology item's data first.
class PALVEX_API RkDrwEntity : public RkTopoItem {
public:
    RkDrwEntity() noexcept = default;
    RkDrwEntity(const RkDrwEntity&) = delete;
    RkDrwEntity& operator=(const RkDrwEntity&) = delete;
    ~RkDrwEntity() override;

    // 1000164, then the topology item's chain.
    RKG_KIND(RkTopoItem);

    // False in every entity class.
    virtual bool ReservedTest() const;
    // The one shared identity: entities carry no placement of their own.
    virtual const RkMatrix& GetPlacement() const;
    // Null in every entity class.
    virtual const void* ReservedQuery() const;
    // Out null, 0xFFFFFFFF: entities have no sub-items.
    virtual std::uint32_t GetSubItem(std::uint32_t index, RkTopoItem*& item) const;
    virtual bool IsPointSet() const;
    // Counts this entity as one item of a sequence: a nonzero counter is
    // decremented with both outputs null; at zero, this entity and no item.
    // Answers 0.
    virtual std::uint32_t SelectByCounter(std::uint32_t& counter, RkDrwEntity*& entity, RkTopoItem*& item);
    // The box under the matrix (none: the entity's own coordinates).
    virtual std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const = 0;
    // Points the tessellation needs; the map is unused.
    virtual std::uint32_t EstimatePointCount(const RkGraphicParameters& parameters, RkMapPtrToPtr* map) const;
    // Entities hold no markups: both arrays emptied, 0.
    virtual std::uint32_t GetPlacedMarkups(const RkMatrix* matrix, RkgArray<RkMarkup*>& markups,
                                           RkgArray<RkMatrix*>& matrices) const;
};

// M applied to p with each resulting coordinate divided by the length of the
// matrix column of its axis, so that a picture keeps its size under a scaling
// placement. A column shorter than 1e-12 leaves its coordinate undivided.
PALVEX_API Point3 TransformPointUnscaled(const RkMatrix& matrix, const Point3& point);

class RkgCurve;

namespace palvex::detail {

// The box of a curve over its own interval: without a matrix the curve's
// box, with one the eight corners of its oriented box through the matrix,
// added to `box` (which the caller has set). The geometry library's status.
std::int32_t AddCurveBox(const RkgCurve& curve, const RkMatrix* matrix, Box3& box);

}  // namespace palvex::detail
