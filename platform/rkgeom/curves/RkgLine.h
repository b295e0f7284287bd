#pragma once
// The line: implicit (s, 0, 0) placed by its transformation, s the distance
// from its point. Also usable as a stack value.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkgLine : public RkgCurve {
public:
    // Through the origin along X, unbounded.
    RkgLine() noexcept;
    // Through point along direction (made unit length; a zero direction
    // leaves X), over the interval.
    RkgLine(const Point3& point, const Point3& direction,
            const Interval& range = Interval(-RkgUnboundedValue, RkgUnboundedValue)) noexcept;
    RkgLine(const RkgLine&) = default;
    RkgLine& operator=(const RkgLine&) = default;
    ~RkgLine() override;

    std::uint32_t GetType() const override { return RkgTypeLine; }
    bool NeedsNoConversion() const override;

    void CopyConstruct(const RkgLine& other) { *this = other; }

    Point3 GetOrigin() const noexcept;
    // Unit direction.
    Point3 GetDirection() const noexcept;
    // The line's point and unit direction; 0.
    std::int32_t GetDefinition(Point3& point, Point3& direction) const noexcept;

    using RkgCurve::ProjectPoint;
    // The parameter of the foot of the point on the unbounded line.
    std::int32_t ProjectPoint(const Point3& point, double& t) const;
    // The point at t.
    std::int32_t LocatePoint(double t, Point3& out) const;
    // The parameters [low, high] that the projections of the box's corners
    // on the unbounded line cover. Non-zero for an empty or non-finite box.
    static std::int32_t ProjectPoint(const Box3& box, const RkgLine& line, double& low, double& high);

    // Also takes a one-point interval [a, a]: the zero-length edges of
    // singular loops and coincident vertices are lines on such an interval.
    // Every other kind keeps refusing it.
    std::int32_t SetInterval(const Interval& range) override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override;
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;
};

// The unbounded line through point along direction (parameter = distance).
PALVEX_API std::int32_t MakeLine(const Point3& point, const Point3& direction, RkgCurve*& out);
PALVEX_API std::int32_t MakeLine(const Point3& point, const Point3& direction, RkgCountedPtr<RkgCurve>& out);

// The segment from first to second over [0, |second - first|]; dimension 2
// gives a degree-1 B-spline with the same parameter.
PALVEX_API std::int32_t MakeLineSegment(const Point3& first, const Point3& second, std::uint32_t dimension,
                                        RkgCurve*& out);
PALVEX_API std::int32_t MakeLineSegment(const Point3& first, const Point3& second, std::uint32_t dimension,
                                        RkgCountedPtr<RkgCurve>& out);
inline PALVEX_API std::int32_t MakeLineFromPoints(const Point3& first, const Point3& second, std::uint32_t dimension,
                                                  RkgCountedPtr<RkgCurve>& out) {
    return MakeLineSegment(first, second, dimension, out);
}
inline PALVEX_API std::int32_t MakeLineFromPoints(const Point3& first, const Point3& second, std::uint32_t dimension,
                                                  RkgCurve*& out) {
    return MakeLineSegment(first, second, dimension, out);
}

// t of the foot of point on origin + t direction, in units of direction.
PALVEX_API std::int32_t RkgProjectPointOnLine(const Point3& origin, const Point3& direction, const Point3& point,
                                              double& t);
// Distance from point to the line through linePoint along direction.
PALVEX_API std::int32_t RkgDistancePointToLine(const Point3& linePoint, const Point3& direction, const Point3& point,
                                               double& distance);
inline PALVEX_API std::int32_t RkgPointToLineDistance(const Point3& linePoint, const Point3& direction,
                                                      const Point3& point, double& distance) {
    return RkgDistancePointToLine(linePoint, direction, point, distance);
}

// The nearest point of the segment a-b to p (a for a segment of no length).
PALVEX_API Point3 RkgProjectPointOnSegment(const Point3& a, const Point3& b, const Point3& p);
// Distance from p to the segment a-b; parameter (0 at a, 1 at b) when asked.
PALVEX_API std::int32_t RkgDistancePointSegment(const Point3& a, const Point3& b, const Point3& p, double& distance,
                                                double* parameter = nullptr, std::uint32_t reserved = 0);
// The foot of p on the plane through origin with the normal (any length).
PALVEX_API std::int32_t RkgProjectPointOnPlane(const Point3& p, const Point3& origin, const Point3& normal,
                                               Point3& out);
// t with point + t direction on the plane; 9004 when the line is parallel.
PALVEX_API std::int32_t RkgIntersectLinePlane(const Point3& point, const Point3& direction, const Point3& origin,
                                              const Point3& normal, double& t);
// The parameters of the closest points of p1 + t1 d1 and p2 + t2 d2 (the
// crossing when they meet); 9004 for parallel lines.
PALVEX_API std::int32_t RkgIntersectLines(const Point3& p1, const Point3& d1, const Point3& p2, const Point3& d2,
                                          double& t1, double& t2);
