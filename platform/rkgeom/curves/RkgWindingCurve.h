#pragma once
// The winding curve (PRC helix): O + r(s) (cos th(s) X + sin th(s) Y) +
// z(s) Z about the axis (O, Z), s in radians. Type 0 winds at a constant
// radius and pitch from its start point: r(s) = radius, th(s) = s, z(s) =
// z0 + pitch s / 2pi, X towards the start point. Type 1 follows its radius,
// height and angle laws in the frame of its two axes. Orientation 0 winds
// clockwise about Z (Y = X x Z).

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgEquationCurve.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgWindingCurve : public RkgCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // The published helix's fields that do not shape the curve, kept as read
    // and written back: the law block's four reserved Doubles, a type-1
    // helix's pitch and radius in the constant block, a type-0 helix's laws,
    // and the axes the block of the other type repeats (a type-0 helix's law
    // block axis and radial direction, a type-1 helix's constant block axis)
    // when a read found them; without them the curve's own are written.
    struct StoredFields {
        double reserved[4] = {};
        double pitch = 0.0;
        double radius = 0.0;
        RkgMathFunction1d laws[3];
        bool hasRepeatedAxes = false;
        Point3 repeatedZ;
        Point3 repeatedX;
    };

    // Type 0; the makers check the arguments.
    RkgWindingCurve(const Point3& origin, const Point3& direction, const Point3& startPoint, double pitch,
                    double radius, std::uint8_t orientation, double turns);
    // Type 1 over the laws' parameter range (radians).
    RkgWindingCurve(const Point3& origin, const Point3& zAxis, const Point3& xAxis, std::uint8_t orientation,
                    const Interval& range, const RkgMathFunction1d& radiusLaw, const RkgMathFunction1d& zLaw,
                    const RkgMathFunction1d& thetaLaw);
    RkgWindingCurve(const RkgWindingCurve&) = default;
    ~RkgWindingCurve() override;

    std::uint32_t GetType() const override { return RkgTypeWindingCurve; }

    std::uint8_t GetWindingType() const noexcept { return windingType; }
    std::uint8_t GetOrientation() const noexcept { return orientation; }
    const Point3& GetStartPoint() const noexcept { return startPoint; }
    const Point3& GetOrigin() const noexcept { return origin; }
    const Point3& GetDirection() const noexcept { return zAxis; }
    const Point3& GetXAxis() const noexcept { return xAxis; }
    double GetPitch() const noexcept { return pitch; }
    double GetRadius() const noexcept { return radius; }
    const RkgMathFunction1d& GetRadiusLaw() const noexcept { return radiusLaw; }
    const RkgMathFunction1d& GetZLaw() const noexcept { return zLaw; }
    const RkgMathFunction1d& GetThetaLaw() const noexcept { return thetaLaw; }
    const StoredFields& GetStoredFields() const noexcept { return stored; }
    void SetStoredFields(const StoredFields& fields) { stored = fields; }

    // Within the box of the axis cylinder over the range's heights.
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    // Orders 0-2 for type 1, any order for type 0.
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }

private:
    Point3 YAxis() const;

    std::uint8_t windingType;
    std::uint8_t orientation;
    Point3 startPoint;
    Point3 origin;
    // Unit axis and unit radial direction of angle 0.
    Point3 zAxis;
    Point3 xAxis;
    double pitch;
    double radius;
    // Height of the start point along the axis (type 0).
    double startHeight;
    RkgMathFunction1d radiusLaw;
    RkgMathFunction1d zLaw;
    RkgMathFunction1d thetaLaw;
    StoredFields stored;
};

// Type 0 over [0, 360 turns] in degrees. 9001 for a zero direction, a
// radius <= 0, a start point on the axis, non-finite values or turns <= 0.
PALVEX_API std::int32_t MakeWindingCurve(const Point3& origin, const Point3& direction, const Point3& startPoint,
                                         double pitch, double radius, std::uint8_t orientation, double turns,
                                         RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeWindingCurve(const Point3& origin, const Point3& direction, const Point3& startPoint,
                                         double pitch, double radius, std::uint8_t orientation, double turns,
                                         RkgCurve*& out);
