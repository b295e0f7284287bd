#pragma once
// The extension lines of a dimension: a straight line in the markup plane
// from the measured object to the dimension line, with an optional connector
// to a model point, and the form that follows a circle for radius and
// diameter dimensions. The dimension fills the points during its layout,
// trims and extends them by the stored gap and overshoot, and has them draw
// themselves under its placement matrix.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;
class RkMatrix;

class PALVEX_API RkKRiDimensionWire : public RkMemoryManageableObject {
public:
    RkKRiDimensionWire() noexcept = default;
    // The straight part, attach point and flags; the arc part starts empty.
    RkKRiDimensionWire(const RkKRiDimensionWire& other);
    // The same members as the copy; the arc part stays as it was.
    RkKRiDimensionWire& operator=(const RkKRiDimensionWire& other);
    ~RkKRiDimensionWire() override;

    // Appends to the straight part, unless the point lies within 1e-12 of
    // its last point. The answer is 1 when the point was kept.
    virtual std::int32_t AddPoint(const Point2& point);
    // The same for the arc part.
    virtual std::int32_t AddArcPoint(const Point2& point);
    // The line and its connector; nothing while invisible. `placement` is
    // the matrix the dimension has pushed on the state.
    virtual void Draw(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                      const RkMatrix& placement) const;
    // Moves the object end by d towards the dimension line (positive d
    // shortens); |d| below 1e-12 or fewer than two points change nothing.
    virtual void ApplyGap(float d);
    // Moves the dimension-line end by d outwards (positive d lengthens).
    virtual void ApplyOvershoot(float d);

    // points[index]; an index outside the list raises RkStrongAssertFailed.
    Point2& Point(std::uint32_t index) { return points[index]; }

    // The segment from the first point to the attach point, brought into
    // the plane by the inverse of the placement (the identity when it has
    // none); only with the connector on and at least one point.
    void DrawConnector(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                       const RkMatrix& placement) const;

    AlignedPoint2Array points;
    // Model coordinates.
    Point3 attachPoint;
    std::uint8_t hasAttachPoint = 0;
    std::uint8_t visible = 1;
    AlignedPoint2Array arcPoints;
};

// The extension line that follows a circle. Short layout: points = [start],
// arcPoints = [centre, end], the arc on the circle about the centre between
// end and start. Long layout: points = [a, b] (a straight part), arcPoints =
// [p0, p1, centre]. Other fillings behave as the straight line. Points are
// always appended, duplicates included.
class PALVEX_API RkKRiDimensionWireRadius : public RkKRiDimensionWire {
public:
    RkKRiDimensionWireRadius() noexcept = default;
    RkKRiDimensionWireRadius(const RkKRiDimensionWireRadius& other) = default;
    RkKRiDimensionWireRadius& operator=(const RkKRiDimensionWireRadius& other) = default;
    ~RkKRiDimensionWireRadius() override;

    std::int32_t AddPoint(const Point2& point) override;
    std::int32_t AddArcPoint(const Point2& point) override;
    void Draw(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
              const RkMatrix& placement) const override;
    // Short layout: the end turns about the centre by the arc length d,
    // towards the start's side; otherwise the straight rule.
    void ApplyGap(float d) override;
    // Short layout: the start turns by the arc length d away from the end.
    void ApplyOvershoot(float d) override;

    bool IsShortLayout() const noexcept { return points.Size() == 1 && arcPoints.Size() == 2; }
    bool IsLongLayout() const noexcept { return points.Size() == 2 && arcPoints.Size() == 3; }
};
