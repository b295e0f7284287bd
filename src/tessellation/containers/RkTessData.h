#pragma once
// Base of the tessellation records: the shared pool of their 3D points.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPoolOfPoints.h"

class RkMatrix;

constexpr std::uint32_t kRkTessDataType = 1000081;

class PALVEX_API RkTessData : public RkMemoryManageableObject {
public:
    explicit RkTessData(RkPoolOfPoints* points = nullptr) noexcept;
    // Releases the pool.
    ~RkTessData() override;

    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // A new tessellation sharing this pool (reference count 0); null when
    // allocation fails. Derived classes copy their own data.
    virtual RkTessData* Clone() const;
    // The pool's dump; a tessellation without pool raises RkStrongAssertFailed.
    virtual void Dump() const;
    // The box of the pool's points, each placed by the matrix when given: 0;
    // 0xFFFFFFFF without pool.
    virtual std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix = nullptr) const;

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
