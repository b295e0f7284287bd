#pragma once
// Polyline: point i at implicit parameter i, linear between.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgPolyline : public RkgCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // At least two points; the interval [0, count - 1].
    RkgPolyline(const RkgArray<Point3>& points, std::uint32_t dimension);
    RkgPolyline(const RkgPolyline&) = default;
    ~RkgPolyline() override;

    std::uint32_t GetType() const override { return RkgTypePolyline; }
    bool NeedsNoConversion() const override;

    const RkgArray<Point3>& GetDefinition() const noexcept { return points; }
    const RkgArray<Point3>& GetPoints() const noexcept { return GetDefinition(); }

    bool IsExtendable() const override { return false; }
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    Interval GetNaturalRange() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override;
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;

private:
    RkgArray<Point3> points;
};

typedef RkgPolyline RkgPolyLine;

PALVEX_API std::int32_t MakePolyline(const RkgArray<Point3>& points, std::uint32_t dimension,
                                     RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakePolyline(const RkgArray<Point3>& points, std::uint32_t dimension, RkgCurve*& out);

// The points of a polyline curve into `out` (emptied first): 0. Any other
// curve offers none. The argument is the caller's and passes through; a
// polyline's points do not depend on it.
PALVEX_API std::int32_t GetPolylinePoints(const RkgCurve& curve, const void* argument, RkgArray<Point3>& out);
