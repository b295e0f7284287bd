#pragma once
// Base of the tessellation records: the shared pool of their 3D points.
// Members on other floors (see docs/layout.md): serialization/tessellation.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/containers/RkPoolOfPoints.h"

class RkDeserialization;
class RkMatrix;
class RkSerialization;
class RkSerializationWriteContext;

constexpr std::uint32_t kRkTessDataType = 1000081;

class PALVEX_API RkTessData : public RkMemoryManageableObject {
public:
    explicit RkTessData(RkPoolOfPoints* points = nullptr) noexcept;
    // Releases the pool.
    ~RkTessData() override;

    RKG_KIND(RkMemoryManageableObject);

    // Slots in the order after the root's.
    // A new tessellation sharing this pool (reference count 0); null when
    // allocation fails. Derived classes copy their own data.
    virtual RkTessData* Clone() const;
    // Holds the given pool (null allowed) and lets go of the old one; nothing
    // when it is the pool already held.
    virtual void SetPoolOfPoints(RkPoolOfPoints* points);
    // Point access reads the pool: without one each of these three raises
    // RkStrongAssertFailed. The pool's float count / 3 (a partial triple at
    // the end is no point).
    virtual std::uint32_t GetNumberOfPoints() const;
    // The three floats of point i: true; false, outputs untouched, for i
    // negative or not below the point count.
    virtual bool GetPoint(std::int32_t i, float& x, float& y, float& z) const;
    // The pool's floats, x, y, z per point.
    virtual const float* GetCoordinates() const;
    // The box of the pool's points, each placed by the matrix when given: 0;
    // 0xFFFFFFFF without pool.
    virtual std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix = nullptr) const;
    // Own format (defined with the native tessellation forms). Serialize:
    // the type id, then the pool block; 1. Deserialize reads what follows
    // the type id: the pool block, whose pool (none for type id 0) replaces
    // the held one; 1, or 0 with the input's status set. A tessellation
    // stream carries no pool here (it travels once with the parameters):
    // nothing is read then. PrepareSerialize registers nothing: 0.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual std::uint32_t PrepareSerialize(RkSerializationWriteContext& context);
    // The pool's dump; a tessellation without pool raises RkStrongAssertFailed.
    virtual void Dump() const;

    // Every coordinate of the pool times the factor (as a float), so every
    // tessellation sharing the pool follows; nothing without pool.
    void Scale(double factor);
    // The pool block: the pool's own Serialize (its type id tells the reader
    // its class); nothing in a tessellation stream. 1. Without pool outside
    // a tessellation stream raises RkStrongAssertFailed.
    std::uint32_t SerializePool(RkSerialization& stream);

    RkgCountedPtr<RkPoolOfPoints> pool;
};

namespace palvex::detail {
// The point through the matrix, translation included (defined on the
// matrix's floor).
void PlaceTessPoint(const RkMatrix& matrix, Point3& point);
}  // namespace palvex::detail
