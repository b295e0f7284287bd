#pragma once
// The pipe: a circle of the radius about the centre curve C(s2), in the
// plane across its tangent, angle s1 (radians) measured from the direction
// towards the origin curve O (its interval mapped linearly onto the
// centre's): C + r (cos s1 X + sin s1 Y), X the part of O - C across the
// unit tangent T, Y = T x X. Both curves are shared
// (counted); a transform stays in the surface's transformation.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgPipeSurface : public RkgParamSurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // u in degrees over [0, 360]; v over the centre curve's interval.
    RkgPipeSurface(RkgCurve* centre, RkgCurve* originCurve, double radius);
    // Deep: the copy owns clones of the curves.
    RkgPipeSurface(const RkgPipeSurface& other);
    ~RkgPipeSurface() override;

    std::uint32_t GetType() const override { return RkgTypePipeSurface; }
    // The centre and origin curves (counted references) and the radius.
    std::int32_t GetDefinition(RkgCountedPtr<RkgCurve>& centreOut, RkgCountedPtr<RkgCurve>& originOut,
                               double& radiusOut) const;
    // The centre (spine) and origin (rail) curves, kept by the surface, in
    // its own frame.
    const RkgCurve* GetSpineCurve() const noexcept { return centre.GetPointer(); }
    const RkgCurve* GetRailCurve() const noexcept { return origin.GetPointer(); }
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }

protected:
    // Orders 0-2: exact along u and in the centre's derivatives, the frame's
    // change along v by central differences.
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    bool IsExtendable(std::uint8_t implicitDirection) const override;
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    // The frame (X, Y) at s2.
    std::int32_t Frame(double s2, Point3& x, Point3& y) const;

    RkgCountedPtr<RkgCurve> centre;
    RkgCountedPtr<RkgCurve> origin;
    double radius;
};

// Null or 2D curves, or a radius <= 0: 9001.
PALVEX_API std::int32_t MakePipeSurface(RkgCurve* centre, RkgCurve* originCurve, double radius,
                                        RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakePipeSurface(RkgCurve* centre, RkgCurve* originCurve, double radius, RkgSurface*& out);
