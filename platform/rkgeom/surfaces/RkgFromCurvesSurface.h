#pragma once
// The surface swept by one curve translated along another: C1(s1) + C2(s2)
// - O, with O the point where the two curves' copies meet. Both curves are
// shared (counted); a transform stays in the surface's transformation.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgFromCurvesSurface : public RkgParamSurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // u over the first curve's interval, v over the second's.
    RkgFromCurvesSurface(const Point3& origin, RkgCurve* first, RkgCurve* second);
    // Deep: the copy owns clones of the curves.
    RkgFromCurvesSurface(const RkgFromCurvesSurface& other);
    ~RkgFromCurvesSurface() override;

    std::uint32_t GetType() const override { return RkgTypeFromCurvesSurface; }
    // The origin and the two curves (counted references).
    std::int32_t GetDefinition(Point3& originOut, RkgCountedPtr<RkgCurve>& firstOut,
                               RkgCountedPtr<RkgCurve>& secondOut) const;
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    bool IsExtendable(std::uint8_t implicitDirection) const override;
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    // The curve of implicit direction 1 (first) or 0 (second).
    const RkgCountedPtr<RkgCurve>& CurveOf(std::uint8_t implicitDirection) const noexcept {
        return implicitDirection != 0 ? first : second;
    }

    Point3 origin;
    RkgCountedPtr<RkgCurve> first;
    RkgCountedPtr<RkgCurve> second;
};

// Null or 2D curves, or a non-finite origin: 9001.
PALVEX_API std::int32_t MakeFromCurvesSurface(const Point3& origin, RkgCurve* first, RkgCurve* second,
                                              RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeFromCurvesSurface(const Point3& origin, RkgCurve* first, RkgCurve* second,
                                              RkgSurface*& out);
