#pragma once
// A representation item placing one exact curve of the model.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkBaseTessData.h"
#include "topology/RkWireBody.h"

// Holds its RKGEOM curve directly (one reference) until the wire-body form
// with its topological context lands; copies then share the curve. The box,
// tessellation and extraction slots keep the base answers for now.
class PALVEX_API RkCurve : public RkRepresentationItem {
public:
    RkCurve() noexcept = default;
    // Null builds an empty item.
    explicit RkCurve(RkgCurve* curve);
    // The item part and the curve shared; the PRC tessellation is not copied.
    RkCurve(const RkCurve& other);
    RkCurve& operator=(const RkCurve&) = delete;
    ~RkCurve() override;
    // Forwards to the Curve writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000052, then the item chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 233.
    std::uint32_t GetPRCType() const override;
    // True without a curve.
    bool IsEmpty() const override;
    // Both through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // Slots 34 to 36. Only a wire tessellation (kind 1000229) is stored: 0;
    // any other kind is refused with 200 and nothing changes; null removes.
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    // Always 0.
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;

    // Replaces the held curve; null empties the item.
    void SetCurve(RkgCurve* curve) { underlyingCurve = curve; }
    RkgCurve* GetCurve() const noexcept { return underlyingCurve.GetPointer(); }
    // The holder itself, so that the geometry-owner walks can read or swap it.
    RkgCountedPtr<RkgCurve>* UnderlyingCurve() noexcept { return &underlyingCurve; }
    const RkgCountedPtr<RkgCurve>* UnderlyingCurve() const noexcept { return &underlyingCurve; }

    // The wire body the geometry section gives the curve; null until then.
    RkgCountedPtr<RkSingleWireBody>& WireBody() noexcept { return wireBody; }
    const RkgCountedPtr<RkSingleWireBody>& WireBody() const noexcept { return wireBody; }

private:
    RkgCountedPtr<RkgCurve> underlyingCurve;
    RkgCountedPtr<RkSingleWireBody> wireBody;
    RkgCountedPtr<RkBaseTessData> baseTessellation;
};
