#pragma once
// Base of the tessellation records: the shared pool of their 3D points.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPoolOfPoints.h"

constexpr std::uint32_t kRkTessDataType = 1000081;

class PALVEX_API RkTessData : public RkMemoryManageableObject {
public:
    explicit RkTessData(RkPoolOfPoints* points = nullptr) noexcept;
    ~RkTessData() override;

    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    RkgCountedPtr<RkPoolOfPoints> pool;
};
