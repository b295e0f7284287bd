#pragma once
// The representation of a graphics markup: the markup's drawing block drawn
// into a buffer of its own (which the entry appends to the result), its
// leaders drawn from the markup's position into the result buffer.

#include <cstdint>

#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKRiPlacement;
class RkStep;

class PALVEX_API RkKRiGraphics : public RkKRiLink {
public:
    RkKRiGraphics() noexcept = default;
    // The link part and the position point; the graphics buffer starts empty.
    RkKRiGraphics(const RkKRiGraphics& other) : RkKRiLink(other), positionPoint(other.positionPoint) {}
    // The link part and the position point; the graphics buffer stays.
    RkKRiGraphics& operator=(const RkKRiGraphics& other);
    ~RkKRiGraphics() override;

    RkKRi* Clone() const override;
    // The position point through the first usable entry's matrix when it
    // applies and the parameter does not ignore entry matrices; always true.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    void SetPositionPoint(const Point3& point, std::uint8_t flag) override;
    // The leaders from the anchor.
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // -1 without a markup; else the leaders read: 0.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;
    // The drawing block of a graphics markup appended to the graphics buffer
    // under the main placement; other kinds leave it. A null markup raises
    // RkStrongAssertFailed.
    virtual void TessellateGraphics(RkgCountedPtr<RkMarkup> markup, RkMarkupTessParam& parameters);

    const RkMarkupTessData& GetMarkupTessData() const noexcept { return graphicsBuffer; }
    RkMarkupTessData& GetMarkupTessData() noexcept { return graphicsBuffer; }
    const Point3& GetPositionPointRaw() const noexcept { return positionPoint; }

private:
    Point3 positionPoint;
    RkMarkupTessData graphicsBuffer;
};

// The leaders of a graphics representation from the anchor: the own colour
// (else the parameter's default), arrows of the parameter's size scaled,
// the placement's Z as the normal ((0, 0, 0) unplaced), clipped.
PALVEX_API void DrawGraphicsLeaders(RkKRiLink& representation, RkMarkupTessData& buffer,
                                    RkMarkupTessParam& parameters, RkKGraphicState& state, const Point3& anchor);

// DrawDrawingBlock of a markup's graphics entity when it is a drawing block;
// nothing for another entity or none. Defined on the drawings' floor.
PALVEX_API void DrawGraphicsEntityBlock(RkStep* graphics, RkMarkupTessData& out, const RkMarkupTessParam& parameters,
                                        const RkgCountedPtr<RkKRiPlacement>& placement);
