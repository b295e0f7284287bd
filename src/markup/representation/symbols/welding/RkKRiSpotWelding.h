#pragma once
// The spot welding symbol: a circle, a triangle and radial ticks centred on
// the spot, in the markup plane when the markup can be placed, else facing
// the viewer at the spot's 3D point. No texts.

#include <cstdint>

#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiSpotWelding : public RkKRiLink {
public:
    RkKRiSpotWelding() noexcept;
    // The codes and the anchor; the 3D point starts at the origin.
    RkKRiSpotWelding(const RkKRiSpotWelding& other);
    RkKRiSpotWelding& operator=(const RkKRiSpotWelding&) = delete;
    ~RkKRiSpotWelding() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The anchor through the placement, else the 3D point; always true.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void SetAnchor2d(const Point2& point) override { anchor = point; }
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // 0; -1 for a null markup. Another class raises.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    // The circle (kind 2), the triangle, then the ticks of the tick level.
    void DrawSymbol(RkMarkupTessData& buffer, RkKGraphicState& state, float size) const;
    // `part` 0 the triangle, 1 the circle, 2 the diagonal, 3 the vertical, 4
    // the horizontal ticks; about the state's origin.
    static void DrawSymbolPart(RkMarkupTessData& buffer, RkKGraphicState& state, std::uint32_t part, float size);

    std::uint32_t symbolKind = 0xFFFFFFFF;
    std::uint32_t tickLevel = 0xFFFFFFFF;
    std::uint8_t withTriangle = 0;
    Point2 anchor;
    Point3 modelPoint;
};
