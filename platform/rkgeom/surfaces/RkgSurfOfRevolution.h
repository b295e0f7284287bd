#pragma once
// A profile curve C(s2) turned by s1 about the axis (origin, Z) of the
// revolution's own frame. The cylinder (r cos s1, r sin s1, s2) and the cone
// ((r + s2 tan a)(cos s1, sin s1), s2) are revolutions of their generating
// line and evaluate in closed form.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgSurfOfRevolution : public RkgParamSurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // u in degrees over [0, 360]; v over the profile's interval. The profile
    // is shared (counted).
    RkgSurfOfRevolution(const RkgAxis2Placement& axis, RkgCurve* profile);
    // Deep: the copy owns a clone of the profile.
    RkgSurfOfRevolution(const RkgSurfOfRevolution& other);
    ~RkgSurfOfRevolution() override;

    std::uint32_t GetType() const override { return RkgTypeSurfOfRevolution; }
    RKG_KIND_TEST(RkgParamSurface);

    // Borrowed, not counted.
    const RkgCurve* GetProfileCurve() const noexcept { return profile.GetPointer(); }
    const RkgAxis2Placement& GetAxis() const noexcept { return axis; }
    double GetTolerance() const noexcept { return tolerance; }
    // The generatrix (shared, or a placed copy when the surface is moved),
    // the axis origin and direction, all in the surface's placed frame.
    std::int32_t GetDefinition(RkgCountedPtr<RkgCurve>& generatrixOut, Point3& originOut, Point3& directionOut) const;

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double factor) override;
    bool IsLengthParameter(std::uint8_t implicitDirection) const override;
    bool IsExtendable(std::uint8_t implicitDirection) const override;
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

    RkgCountedPtr<RkgCurve> profile;
    RkgAxis2Placement axis;
    double tolerance;
};

class PALVEX_API RkgCylinder : public RkgSurfOfRevolution {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // u [0, 360] degrees, v +-12345.
    RkgCylinder(const RkgAxis2Placement& placement, double radius);
    RkgCylinder(const RkgCylinder&) = default;
    ~RkgCylinder() override;

    std::uint32_t GetType() const override { return RkgTypeCylinder; }
    double GetRadius() const noexcept { return radius; }
    // Placement, radius and scale triple (the surface's own transformation).
    std::int32_t GetDefinition(RkgAxis2Placement& placementOut, double& radiusOut, Point3& scaleOut) const;
    // In closed form in the caller's frame where the general path's answer
    // allows it (the same values and statuses), else through it.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) const override;

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double factor) override;
    bool IsLengthParameter(std::uint8_t implicitDirection) const override { return implicitDirection == 0; }
    bool IsExtendable(std::uint8_t) const override { return true; }
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    double radius;
};

class PALVEX_API RkgCone : public RkgSurfOfRevolution {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // Semi-angle in radians; a positive one widens the cone along +Z.
    RkgCone(const RkgAxis2Placement& placement, double radius, double semiAngle);
    RkgCone(const RkgCone&) = default;
    ~RkgCone() override;

    std::uint32_t GetType() const override { return RkgTypeCone; }

    // Radius and semi-angle (radians).
    std::int32_t GetDefinition(double& radiusOut, double& semiAngleOut) const;
    // Placement, radius at its origin, semi-angle in degrees, whether the
    // axis runs reversed (never: a negative angle narrows the cone along +Z)
    // and scale triple.
    std::int32_t GetDefinition(RkgAxis2Placement& placementOut, double& radiusOut, double& semiAngleDegreesOut,
                               bool& reversedOut, Point3& scaleOut) const;
    // The caller's v of the apex (flag 1), or 9004 for a zero angle.
    std::int32_t GetApexParameter(double& v, std::uint8_t& flag) const;
    // Radius at the origin and semi-angle (radians) written as given, the
    // profile and the apex following; 0.
    std::int32_t SetDefinition(double radiusValue, double semiAngleValue);

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double factor) override;
    bool IsLengthParameter(std::uint8_t implicitDirection) const override { return implicitDirection == 0; }
    bool IsExtendable(std::uint8_t) const override { return true; }
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    double radius;
    double semiAngle;
};

PALVEX_API std::int32_t MakeCylinder(const RkgAxis2Placement& placement, double radius,
                                     RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeCylinder(const RkgAxis2Placement& placement, double radius, RkgSurface*& out);
// The semi-angle in degrees.
PALVEX_API std::int32_t MakeCone(const RkgAxis2Placement& placement, double radius, double semiAngleDegrees,
                                 RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeCone(const RkgAxis2Placement& placement, double radius, double semiAngleDegrees,
                                 RkgSurface*& out);
