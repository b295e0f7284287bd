#pragma once
// Base of the tessellation records: the shared pool of their 3D points.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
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

    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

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
    // The pool's dump; a tessellation without pool raises RkStrongAssertFailed.
    virtual void Dump() const;

    // Own format: the type id, then the content (Serialize: 1, or 0 when it
    // could not be written, with the output status set); Deserialize reads
    // the content after the type id: 1, or 0 with the input status set.
    // PrepareSerialize registers what the write needs: 0.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual std::uint32_t PrepareSerialize(RkSerializationWriteContext& context);

    // Every coordinate of the pool times the factor (as a float), so every
    // tessellation sharing the pool follows; nothing without pool.
    void Scale(double factor);

    RkgCountedPtr<RkPoolOfPoints> pool;
};

namespace palvex::detail {
// The point through the matrix, translation included (defined on the
// matrix's floor).
void PlaceTessPoint(const RkMatrix& matrix, Point3& point);
}  // namespace palvex::detail
