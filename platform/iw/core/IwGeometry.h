#pragma once
// Base of the toolkit's curves and surfaces: a property byte, the object
// that owns the geometry, and whether it is analytic.

#include <cstdint>

#include "iw/core/IwAObject.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwGeometry : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Geometry;

    IwGeometry() noexcept = default;
    // Sends the destruction notice (6) to the context's observers.
    ~IwGeometry() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    std::uint8_t GetProperty() const noexcept { return property; }
    // 0 clears; a non-zero value over a different non-zero one is a
    // conflict: 1007 and the byte kept.
    std::uint32_t SetProperty(std::uint8_t value) noexcept;

    IwObject* GetOwner() const noexcept { return owner; }
    void SetOwner(IwObject* newOwner) noexcept { owner = newOwner; }

    // True for geometry with a closed form other than a B-spline.
    virtual bool IsAnalytic() const;

private:
    std::uint8_t property = 0;
    IwObject* owner = nullptr;
};
