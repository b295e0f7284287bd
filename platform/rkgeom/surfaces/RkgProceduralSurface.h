#pragma once
// Surfaces built on other geometry: the ruled surface (1 - s2) C1(s1) +
// s2 C2(s1'), the cylindrical surface (the basis's (x, y, z) read as radius,
// angle in radians and height) and the transformed surface F(S(s)). Their
// references are shared (counted); a transform stays in their transformation.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/curves/RkgProceduralCurve.h"

class PALVEX_API RkgRuledSurface : public RkgParamSurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // u over the first curve's interval (the second's mapped linearly onto
    // it), v over [0, 1] from the first curve to the second.
    RkgRuledSurface(RkgCurve* first, RkgCurve* second);
    RkgRuledSurface(const RkgRuledSurface& other);
    ~RkgRuledSurface() override;

    std::uint32_t GetType() const override { return RkgTypeRuledSurface; }
    // The two curves (counted references).
    std::int32_t GetDefinition(RkgCountedPtr<RkgCurve>& firstOut, RkgCountedPtr<RkgCurve>& secondOut) const;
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
    // Closed form across each ruling, a search along the curves that
    // resolves the two nearby minima beside a singular ruling.
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    RkgCountedPtr<RkgCurve> first;
    RkgCountedPtr<RkgCurve> second;
};

class PALVEX_API RkgCylindricalSurface : public RkgBasedSurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    RkgCylindricalSurface(RkgSurface* basis, double tolerance = 1e-6);
    RkgCylindricalSurface(const RkgCylindricalSurface&) = default;
    ~RkgCylindricalSurface() override;

    std::uint32_t GetType() const override { return RkgTypeCylindricalSurface; }
    double GetTolerance() const noexcept { return tolerance; }

protected:
    // Orders 0-2 (product and chain rules on the basis's grid).
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    // The cylinder of the basis's largest radius over its height range.
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    double tolerance;
};

class PALVEX_API RkgTransformedSurface : public RkgBasedSurface {
public:
    RkgTransformedSurface(RkgSurface* basis, const RkgLinearFunction3d& function);
    RkgTransformedSurface(RkgSurface* basis, const RkgNonLinearFunction3d& function);
    RkgTransformedSurface(const RkgTransformedSurface&) = default;
    ~RkgTransformedSurface() override;

    std::uint32_t GetType() const override { return RkgTypeTransformedSurface; }
    // The linear function (the identity when the surface's is non-linear).
    const RkgLinearFunction3d& GetFunction() const noexcept { return function; }
    bool IsNonLinear() const noexcept { return nonLinear; }
    const RkgNonLinearFunction3d& GetNonLinearFunction() const noexcept { return nonLinearFunction; }

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    // The basis's box carried through the function.
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    RkgLinearFunction3d function;
    bool nonLinear;
    RkgNonLinearFunction3d nonLinearFunction;
};

// A null reference: 9001; curves must be 3D.
PALVEX_API std::int32_t MakeRuledSurface(RkgCurve* first, RkgCurve* second, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeRuledSurface(RkgCurve* first, RkgCurve* second, RkgSurface*& out);
PALVEX_API std::int32_t MakeCylindricalSurface(RkgSurface* basis, double tolerance, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeCylindricalSurface(RkgSurface* basis, double tolerance, RkgSurface*& out);
PALVEX_API std::int32_t MakeTransformedSurface(RkgSurface* basis, const RkgLinearFunction3d& function,
                                               RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeTransformedSurface(RkgSurface* basis, const RkgLinearFunction3d& function,
                                               RkgSurface*& out);
// Null basis or a non-finite function: 9001.
PALVEX_API std::int32_t MakeTransformedSurface(RkgSurface* basis, const RkgNonLinearFunction3d& function,
                                               RkgCountedPtr<RkgSurface>& out);
