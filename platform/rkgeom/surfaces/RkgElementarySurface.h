#pragma once
// Plane (s1, s2, 0), sphere R (cos s2 cos s1, cos s2 sin s1, sin s2) and torus
// ((R + r cos s2)(cos s1, sin s1), r sin s2), each placed by its
// transformation. Angles are radians in the implicit form; the makers give
// degree maps.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgSinCos.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgElementarySurface : public RkgParamSurface {
public:
    ~RkgElementarySurface() override;

protected:
    RkgElementarySurface(const RkgAxis2Placement& placement, const RkgParam2d& param) noexcept;
    RkgElementarySurface(const RkgElementarySurface&) = default;
};

class PALVEX_API RkgPlane : public RkgElementarySurface {
public:
    // Domain +-12345 in both lengths.
    explicit RkgPlane(const RkgAxis2Placement& placement = RkgAxis2Placement()) noexcept;
    RkgPlane(const RkgPlane&) = default;
    ~RkgPlane() override;

    std::uint32_t GetType() const override { return RkgTypePlane; }
    // In closed form in the caller's frame where the general path's answer
    // allows it (the same values and statuses), else through it.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) const override;

    // Always present: the world frame when the plane sits there.
    const RkgAxis2Placement* GetPlacement() const override;
    bool IsUntrimmed() const override;

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return true; }
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    // Evaluate when the decided closed form does not answer the call: decides
    // it first when a change left it undecided (a plane of exactly this class,
    // unswapped, with identity maps over a finite domain and an affine frame).
    [[gnu::visibility("hidden"), gnu::noinline]] std::int32_t EvaluateGuarded(const Point2& uv, std::uint32_t order,
                                                                              const double* tolerance,
                                                                              std::uint8_t extend,
                                                                              Point3* grid) const;

    // The domain's lower and upper corners, (u, v) each, as the decided
    // call tests them: set by the caller that takes the decision, read
    // through the published words.
    alignas(16) mutable double decidedCorners[4] = {0.0, 0.0, 0.0, 0.0};
};

class PALVEX_API RkgSphere : public RkgElementarySurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // [0, 360] x [-90, 90] degrees.
    RkgSphere(const RkgAxis2Placement& placement, double radius) noexcept;
    RkgSphere(const RkgSphere&) = default;
    ~RkgSphere() override;

    std::uint32_t GetType() const override { return RkgTypeSphere; }
    double GetRadius() const noexcept { return radius; }
    // Placement, radius and scale triple (the surface's own transformation).
    std::int32_t GetDefinition(RkgAxis2Placement& placementOut, double& radiusOut, Point3& scaleOut) const;
    // In closed form in the caller's frame where the general path's answer
    // allows it (the same values and statuses), else through it.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) const override;
    // The distance of a point from the surface in closed form, | |p - c| - r |:
    // true where that is the distance from the surface over its domain (a
    // frame of three orthogonal directions of one length, the point's radial
    // foot within the domain, the point off the centre), false where a
    // projection must answer.
    bool DistanceInClosedForm(const Point3& point, double& distance) const;

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double factor) override { radius *= factor; }
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    double radius;
};

class PALVEX_API RkgTorus : public RkgElementarySurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // [0, 360] x [0, 360] degrees; v 0 on the outer equator.
    RkgTorus(const RkgAxis2Placement& placement, double majorRadius, double minorRadius) noexcept;
    RkgTorus(const RkgTorus&) = default;
    ~RkgTorus() override;

    std::uint32_t GetType() const override { return RkgTypeTorus; }
    double GetMajorRadius() const noexcept { return majorRadius; }
    double GetMinorRadius() const noexcept { return minorRadius; }
    // Placement, both radii and scale triple.
    std::int32_t GetDefinition(RkgAxis2Placement& placementOut, double& majorOut, double& minorOut,
                               Point3& scaleOut) const;
    // Whether the point at the parameters faces the axis (cos v < 0).
    bool IsOnInnerPart(const Point2& uv) const;
    // Both radii written as given; 0.
    std::int32_t SetRadii(double major, double minor) noexcept;
    // Whether the tube reaches the axis (|minor| > |major| > 0): the surface
    // then has an outer part and, beyond the axis, an inner part.
    bool FormTest() const noexcept;
    // Whether the point at the parameters lies on the inner part: its tube
    // circle point is on the far side of the axis from the tube's centre
    // (major + minor cos v and major of opposite signs). The answer belongs to
    // the point, not to the values: it survives a change of the major
    // radius's sign that keeps the points.
    bool PointSideTest(const Point2& uv) const;
    // The circle through the centres of the tube, placed by the torus's
    // transformation, its parameter the torus's major angle (the same map)
    // over one whole turn from implicit angle 0. 9004 for a zero or
    // non-finite major radius or angle coefficient.
    std::int32_t MakeSpineCircle(RkgCountedPtr<RkgCurve>& out) const;
    // In closed form in the caller's frame where the general path's answer
    // allows it (the same values and statuses), else through it.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) const override;

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double factor) override {
        majorRadius *= factor;
        minorRadius *= factor;
    }
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    double majorRadius;
    double minorRadius;
};

PALVEX_API std::int32_t MakePlane(const RkgAxis2Placement& placement, RkgSurface*& out);
PALVEX_API std::int32_t MakePlane(const RkgAxis2Placement& placement, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeSphere(const RkgAxis2Placement& placement, double radius, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeSphere(const RkgAxis2Placement& placement, double radius, RkgSurface*& out);
PALVEX_API std::int32_t MakeTorus(const RkgAxis2Placement& placement, double majorRadius, double minorRadius,
                                  RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeTorus(const RkgAxis2Placement& placement, double majorRadius, double minorRadius,
                                  RkgSurface*& out);

namespace palvex::detail {

// The grid of a surface rho(s2) (cos s1, sin s1) + height(s2) Z: radial(j, rho,
// height) answers the j-th s2 derivatives of the radius and the height.
template <class Radial>
void FillRevolvedGrid(const Point2& s, std::uint32_t order, Point3* grid, Radial radial) {
    const std::uint32_t n = order + 1;
    double cs = 0.0;
    double ss = 0.0;
    SinCos(s.x, ss, cs);
    for (std::uint32_t j = 0; j < n; ++j) {
        double rho = 0.0;
        double height = 0.0;
        radial(j, rho, height);
        for (std::uint32_t i = 0; i < n; ++i) {
            double cu = 0.0;
            double su = 0.0;
            QuarterTurnOf(cs, ss, i, cu, su);
            grid[i * n + j] = Point3(rho * cu, rho * su, i == 0 ? height : 0.0);
        }
    }
}

}  // namespace palvex::detail
