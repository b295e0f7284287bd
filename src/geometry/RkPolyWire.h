#pragma once
// A wire that exists only as polylines.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/prc/Rk3DWireTessData.h"

class RkgCurve;

// Carries a PRC wire tessellation, never released while it is the item's
// only tessellation.
class PALVEX_API RkPolyWire : public RkRepresentationItem {
public:
    RkPolyWire() noexcept = default;
    // Shares the wire tessellation.
    explicit RkPolyWire(const RkgCountedPtr<Rk3DWireTessData>& tessellation);
    // The item part (stored tessellation shared) and the wire tessellation
    // shared.
    RkPolyWire(const RkPolyWire& other);
    RkPolyWire& operator=(const RkPolyWire&) = delete;
    ~RkPolyWire() override;
    // Forwards to the PolyWire writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000069, then the item chain; PRC 238.
    RKG_KIND(RkRepresentationItem);
    std::uint32_t GetPRCType() const override;
    // The base content (the wire is the tessellation it refers to), then the
    // user data.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Always true: no exact geometry.
    bool IsEmpty() const override;
    // Both through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // A wire tessellation (kind 1000229) only: 0; another kind 200; null
    // removes. Removal: 0 without one, 200 (kept) while it is the only
    // tessellation, else released and 0.
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;

    // The holder of the wire tessellation.
    virtual RkgCountedPtr<RkBaseTessData>* GetWireTessData();

    // A wire over a new tessellation holding the points as floats, three per
    // point in order. out is reset first; 0, or 200 for no point (a wire
    // without coordinates would be of no use to anyone).
    static std::uint32_t CreateFromPoints(const RkgArray<Point3>& points, RkgCountedPtr<RkPolyWire>& out);
    // The same through the curve's polyline points; a curve that offers
    // none answers RKGEOM's status and gives no wire. The argument goes to
    // RKGEOM unchanged.
    static std::uint32_t CreateFromPolyline(const RkgCurve& curve, const void* argument,
                                            RkgCountedPtr<RkPolyWire>& out);

private:
    RkgCountedPtr<RkBaseTessData> wireTessellation;
};
