#pragma once
// The measurement point symbol: a diamond with up to four strokes above it,
// chosen by the number of the markup's kind text; in the markup plane, or
// facing the viewer at the position's 3D point when no plane places it.

#include <cstdint>

#include "base/RkString.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiMeasurementPoint : public RkKRiLink {
public:
    RkKRiMeasurementPoint() noexcept;
    // The kind, the anchor and the 3D point.
    RkKRiMeasurementPoint(const RkKRiMeasurementPoint& other);
    RkKRiMeasurementPoint& operator=(const RkKRiMeasurementPoint& other);
    ~RkKRiMeasurementPoint() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The anchor through the placement, else the 3D point; always true.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void SetAnchor2d(const Point2& point) override { anchor = point; }
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // 0; -1 for a null markup. Another class raises.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    // The leading decimal integer of the text (C locale), saturated to 32
    // bits, then its low 8 bits; 0 for an empty text or no digits.
    static std::uint8_t KindFromText(const RkString& text);

    std::uint8_t measurementKind = 0;
    Point2 anchor;
    Point3 modelPoint;
};
