#pragma once
// The representation of a graphics markup with positioned texts: placed by
// the markup's position and anchored at the placement's origin, it draws
// each text as rich text at its position in the turned plane, the leaders
// as the graphics representation does, and the drawing block into a buffer
// of its own.

#include <cstdint>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKRiLink.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiGraphicsWithTexts : public RkKRiLink {
public:
    RkKRiGraphicsWithTexts() noexcept = default;
    // The link part, texts, positions and anchor code; the graphics buffer
    // starts empty.
    RkKRiGraphicsWithTexts(const RkKRiGraphicsWithTexts& other);
    // The same, the graphics buffer staying as it was.
    RkKRiGraphicsWithTexts& operator=(const RkKRiGraphicsWithTexts& other);
    ~RkKRiGraphicsWithTexts() override;

    RkKRi* Clone() const override;
    // The main placement's origin, through the first usable entry's matrix
    // when it applies (whatever the parameter's ignore flag); false
    // unplaced.
    bool GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // Nothing when the texts and positions differ in number or without a
    // placement; else the texts, then the leaders.
    void GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) override;
    // -1 without a markup; the placement from the position, the texts, their
    // positions, the anchor code and the leaders: 0. A markup of another kind
    // raises RkStrongAssertFailed.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;
    // The drawing block into the graphics buffer under the main placement;
    // a null markup raises RkStrongAssertFailed.
    virtual void TessellateGraphics(RkgCountedPtr<RkMarkup> markup, RkMarkupTessParam& parameters);

    void SetTexts(const RkgArray<RkStringWithFont>& values);
    void SetTextPositions(const RkgArray<Point2>& values);
    const RkgArray<RkStringWithFont>& GetTexts() const noexcept { return texts; }
    const RkgArray<Point2>& GetTextPositions() const noexcept { return textPositions; }
    std::int32_t GetAnchorCode() const noexcept { return anchorCode; }

    const RkMarkupTessData& GetMarkupTessData() const noexcept { return graphicsTess; }
    RkMarkupTessData& GetMarkupTessData() noexcept { return graphicsTess; }

private:
    RkgArray<RkStringWithFont> texts;
    RkgArray<Point2> textPositions;
    std::int32_t anchorCode = 0;
    RkMarkupTessData graphicsTess;
};
