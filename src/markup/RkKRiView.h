#pragma once
// The representation of an annotation view for one view tessellation: the
// plane in which a dashed frame around the view's markups is drawn, the frame
// colour and the frame's corners.

#include <cstdint>

#include "markup/representation/RkKRiMarkup.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiView : public RkKRiMarkup {
public:
    struct FrameColor {
        std::uint8_t red;
        std::uint8_t green;
        std::uint8_t blue;
    };
    enum Corner : int { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

    // The world frame as view plane; a green frame; corners at the origin.
    RkKRiView() noexcept = default;
    // The plane and the colour copied; the corners start at the origin.
    RkKRiView(const RkKRiView& other);
    // The markup part's assignment, the plane, the corners and the colour.
    RkKRiView& operator=(const RkKRiView& other);
    ~RkKRiView() override;

    // The view plane from an origin and its X and Y directions. Degenerate
    // directions leave the plane as it was: callers do not check.
    void SetPlacement(const Point3& origin, const Point3& xDirection, const Point3& yDirection);
    const RkgAxis2Placement& GetPlacement() const noexcept { return viewPlane; }

    void SetFrameColor(const FrameColor& color) noexcept { frameColor = color; }
    const FrameColor& GetFrameColor() const noexcept { return frameColor; }
    // Written by DrawFrame, in view-plane coordinates.
    const Point3& GetCorner(Corner corner) const noexcept { return corners[corner]; }

    // A dashed rectangle in the view plane around the minimum and maximum
    // corners of the buffers' boxes, with a margin of a tenth of their
    // diagonal. Null entries and buffers without a box are passed over; when
    // none has a box nothing is drawn and the corners stay as they were.
    void DrawFrame(RkMarkupTessData& buffer, const RkgArray<RkgCountedPtr<RkMarkupTessData>>& markupBuffers,
                   RkKGraphicState& state);

private:
    RkgAxis2Placement viewPlane;
    FrameColor frameColor{0, 255, 0};
    Point3 corners[4];
};
