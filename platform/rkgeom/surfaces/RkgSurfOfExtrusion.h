#pragma once
// A base curve swept along a vector: C(s1) + s2 S.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgSurfOfExtrusion : public RkgParamSurface {
public:
    // u over the curve's interval, v +-12345. The curve is shared (counted).
    RkgSurfOfExtrusion(RkgCurve* baseCurve, const Point3& sweepVector);
    // Deep: the copy owns a clone of the base curve.
    RkgSurfOfExtrusion(const RkgSurfOfExtrusion& other);
    ~RkgSurfOfExtrusion() override;

    std::uint32_t GetType() const override { return RkgTypeSurfOfExtrusion; }

    const RkgCurve* GetBaseCurve() const noexcept { return baseCurve.GetPointer(); }
    const Point3& GetSweepVector() const noexcept { return sweepVector; }
    // The profile in the surface's placed frame (shared, or a placed copy
    // when the surface is moved) and the sweep vector of its own frame.
    std::int32_t GetDefinition(RkgCountedPtr<RkgCurve>& profileOut, Point3& ownSweepOut) const;
    // The sweep vector in the placed frame.
    Point3 GetExtrusionDirection() const;

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double factor) override;
    bool IsLengthParameter(std::uint8_t implicitDirection) const override;
    bool IsExtendable(std::uint8_t implicitDirection) const override;
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;
    // Offered when the base curve lies in a plane across the sweep: the feet
    // are the base curve's feet of the point brought into that plane.
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;

private:
    RkgCountedPtr<RkgCurve> baseCurve;
    Point3 sweepVector;
};

// Sweep null or of no length: 9001.
PALVEX_API std::int32_t MakeSurfOfExtrusion(RkgCurve* baseCurve, const Point3& sweepVector,
                                            RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeSurfOfExtrusion(RkgCurve* baseCurve, const Point3& sweepVector, RkgSurface*& out);
