#pragma once
// The representation of an annotation view for one view tessellation: the
// plane in which the frame around the view's markups is drawn and the frame
// colour. The frame drawing and the representation base come with the
// markup representation engine.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKRiView : public RkMemoryManageableObject {
public:
    struct FrameColor {
        std::uint8_t red;
        std::uint8_t green;
        std::uint8_t blue;
    };

    // The world frame as view plane; a green frame.
    RkKRiView() noexcept = default;
    RkKRiView(const RkKRiView& other) = default;
    RkKRiView& operator=(const RkKRiView& other) = default;
    ~RkKRiView() override;

    // The view plane from an origin and its X and Y directions. Degenerate
    // directions leave the plane as it was: callers do not check.
    void SetPlacement(const Point3& origin, const Point3& xDirection, const Point3& yDirection);
    const RkgAxis2Placement& GetPlacement() const noexcept { return viewPlane; }

    void SetFrameColor(const FrameColor& color) noexcept { frameColor = color; }
    const FrameColor& GetFrameColor() const noexcept { return frameColor; }

private:
    RkgAxis2Placement viewPlane;
    FrameColor frameColor{0, 255, 0};
};
