#pragma once
// Conics in the XY plane of their transformation: circle (r cos s, r sin s),
// ellipse (r1 cos s, r2 sin s), parabola (s^2 / 4f, s), hyperbola
// (a cosh s, b sinh s). Angles are radians in the implicit form; the makers
// give a degree map, so callers see degrees.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgConic : public RkgCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    ~RkgConic() override;

    bool NeedsNoConversion() const override;

    // The parametrisation type of parabolas and hyperbolas (0 for the
    // others); only type 0 is evaluated.
    std::uint8_t GetParameterType() const noexcept { return parameterType; }

    // The ends of the parameter interval, which the makers give in degrees.
    double GetStartAngle() const { return GetInterval().min; }
    double GetEndAngle() const { return GetInterval().max; }

protected:
    explicit RkgConic(const RkgParam1d& param, std::uint8_t parameterType = 0) noexcept;
    RkgConic(const RkgConic&) = default;
    RkgConic& operator=(const RkgConic&) = default;

    // The box from the ends and the implicit parameters where a world
    // coordinate is extreme: critical(row, lo, hi, add) calls add(s) for each,
    // row being the world axis's row of the linear map.
    template <class Critical>
    std::int32_t BoxFromCriticalParameters(const Interval& range, Box3& out, Critical critical) const;

    std::uint8_t parameterType;
};

// Circle and ellipse: the box uses the trigonometric form of each coordinate.
class PALVEX_API RkgEllipse : public RkgConic {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // Over [0, 360] degrees, centred on the placement.
    RkgEllipse(const RkgAxis2Placement& placement, double radiusX, double radiusY) noexcept;
    RkgEllipse(const RkgEllipse&) = default;
    RkgEllipse& operator=(const RkgEllipse&) = default;
    ~RkgEllipse() override;

    std::uint32_t GetType() const override { return RkgTypeEllipse; }
    double GetRadiusX() const noexcept { return radiusX; }
    double GetRadiusY() const noexcept { return radiusY; }
    // The centre frame (the identity frame when none is set) and both radii;
    // 0.
    std::int32_t GetDefinition(RkgAxis2Placement& placement, double& radiusXOut, double& radiusYOut) const;
    // Both radii in place; the frame and the interval stay.
    void SetRadii(double newRadiusX, double newRadiusY) noexcept {
        radiusX = newRadiusX;
        radiusY = newRadiusY;
    }

    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    void ScaleKind(double factor) override;
    // Roots of the stationarity condition, bracketed on a fine angle grid.
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;

    double radiusX;
    double radiusY;
};

class PALVEX_API RkgCircle : public RkgEllipse {
public:
    RkgCircle(const RkgAxis2Placement& placement, double radius) noexcept;
    RkgCircle(const RkgCircle&) = default;
    RkgCircle& operator=(const RkgCircle&) = default;
    ~RkgCircle() override;

    std::uint32_t GetType() const override { return RkgTypeCircle; }
    double GetRadius() const noexcept { return radiusX; }

    // The centre frame and the radius.
    std::int32_t GetDefinition(RkgAxis2Placement& placement, double& radius) const;
    using RkgEllipse::GetDefinition;

protected:
    RkgCurve* CreateCopy() const override;
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;
};

class PALVEX_API RkgParabola : public RkgConic {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // Parameter type 0 only: s is the y coordinate, a length.
    RkgParabola(const RkgAxis2Placement& placement, double focalLength, std::uint8_t parameterType = 0) noexcept;
    RkgParabola(const RkgParabola&) = default;
    ~RkgParabola() override;

    std::uint32_t GetType() const override { return RkgTypeParabola; }
    double GetFocalLength() const noexcept { return focalLength; }
    // The vertex frame (the identity frame when none is set) and the focal
    // length; 0.
    std::int32_t GetDefinition(RkgAxis2Placement& placement, double& focalLengthOut) const;
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    void ScaleKind(double factor) override;
    // The real roots of the stationarity cubic.
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;

private:
    double focalLength;
};

class PALVEX_API RkgHyperbola : public RkgConic {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // Parameter type 0 only: (a cosh s, b sinh s).
    RkgHyperbola(const RkgAxis2Placement& placement, double semiAxis, double semiImageAxis,
                 std::uint8_t parameterType = 0) noexcept;
    RkgHyperbola(const RkgHyperbola&) = default;
    ~RkgHyperbola() override;

    std::uint32_t GetType() const override { return RkgTypeHyperbola; }
    double GetSemiAxis() const noexcept { return semiAxis; }
    double GetSemiImageAxis() const noexcept { return semiImageAxis; }
    // The centre frame (the identity frame when none is set) and the two
    // semi-axes a and b; 0.
    std::int32_t GetDefinition(RkgAxis2Placement& placement, double& semiAxisOut, double& semiImageAxisOut) const;
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    void ScaleKind(double factor) override;
    // Roots of the stationarity condition, bracketed over the range.
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;

private:
    double semiAxis;
    double semiImageAxis;
};

// A full circle (degrees 0 to 360) on the placement's XY plane.
PALVEX_API std::int32_t MakeCircle(const RkgAxis2Placement& placement, double radius, RkgCurve*& out);
PALVEX_API std::int32_t MakeCircle(const RkgAxis2Placement& placement, double radius, RkgCountedPtr<RkgCurve>& out);
inline PALVEX_API std::int32_t RkgMakeCircle(const RkgAxis2Placement& placement, double radius,
                                             RkgCountedPtr<RkgCurve>& out) {
    return MakeCircle(placement, radius, out);
}
PALVEX_API std::int32_t MakeEllipse(const RkgAxis2Placement& placement, double radiusX, double radiusY,
                                    RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeEllipse(const RkgAxis2Placement& placement, double radiusX, double radiusY,
                                    RkgCurve*& out);
