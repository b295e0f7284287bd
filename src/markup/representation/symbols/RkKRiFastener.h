#pragma once
// The fastener symbol: circles, a hexagon or filled quarters centred on the
// anchor, chosen by the fastener's type name; in the markup plane, or facing
// the viewer at the position's 3D point when no plane places it.

#include <cstdint>

#include "base/RkString.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiFastener : public RkKRiLink {
public:
    RkKRiFastener() noexcept;
    // The kind and the anchor; the 3D point starts at the origin.
    RkKRiFastener(const RkKRiFastener& other);
    RkKRiFastener& operator=(const RkKRiFastener& other);
    ~RkKRiFastener() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // The anchor through the placement; false without one.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    bool GetAnchor2d(double& x, double& y) const override;
    void SetAnchor2d(const Point2& point) override { anchor = point; }
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void ApplyPositionPoint() override { Value2d = anchor; }
    // 0; -1 for a null markup. Another class raises.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;

    // 1 "capscr", 2 "thrho", 3 "genho", 4 "cbho", 5 "cbthrho", 6 "dowel",
    // 7 "cbdowelho" (exact names); 0 for any other.
    static std::uint32_t KindFromName(const RkString& name) noexcept;

    std::uint32_t fastenerKind = 0;
    Point2 anchor;
    Point3 modelPoint;
};
