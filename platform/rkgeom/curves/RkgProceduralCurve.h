#pragma once
// Curves defined on other curves or by one point: the transformed curve
// F(C(s)), the offset curve C(s) + d unit(C'(s) x N) and the degenerate curve.
// The first two keep their base (counted) and its parameter; a transform of
// them stays in their transformation, so the base that others hold is never
// changed.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgNonLinearFunction3d.h"

// A curve on one base curve (counted) whose parameter it keeps: its interval
// and bounds follow the base's; the whole map of a transform stays in its
// transformation.
class PALVEX_API RkgBasedCurve : public RkgCurve {
public:
    ~RkgBasedCurve() override;

    const RkgCurve* GetBaseCurve() const noexcept { return base.GetPointer(); }
    bool IsExtendable() const override;

protected:
    explicit RkgBasedCurve(RkgCurve* base);
    // Deep: the copy owns a clone of the base.
    RkgBasedCurve(const RkgBasedCurve& other);

    Interval GetNaturalRange() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override {
        return FindSampledFeet(lo, hi, localPoint, parameters, count);
    }
    // The base's box over the caller's range (9002 for an inverted one).
    std::int32_t ComputeBaseBox(const Interval& range, Box3& out) const;
    // The box of local corners carried through the transformation.
    void PlaceBox(const Box3& local, Box3& out) const;

    RkgCountedPtr<RkgCurve> base;
};

class PALVEX_API RkgTransformedCurve : public RkgBasedCurve {
public:
    // Over the base's interval, the parameter the base's.
    RkgTransformedCurve(RkgCurve* base, const RkgLinearFunction3d& function);
    RkgTransformedCurve(RkgCurve* base, const RkgNonLinearFunction3d& function);
    RkgTransformedCurve(const RkgTransformedCurve&) = default;
    ~RkgTransformedCurve() override;

    std::uint32_t GetType() const override { return RkgTypeTransformedCurve; }
    // The linear function (the identity when the curve's is non-linear).
    const RkgLinearFunction3d& GetFunction() const noexcept { return function; }
    bool IsNonLinear() const noexcept { return nonLinear; }
    const RkgNonLinearFunction3d& GetNonLinearFunction() const noexcept { return nonLinearFunction; }
    // The base's box carried through the function.
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;

private:
    RkgLinearFunction3d function;
    bool nonLinear;
    RkgNonLinearFunction3d nonLinearFunction;
};

class PALVEX_API RkgOffsetCurve : public RkgBasedCurve {
public:
    // A planar base offset in its plane (normal N) by the distance: positive
    // distances move along C' x N (outwards on a counter-clockwise circle
    // about N).
    RkgOffsetCurve(RkgCurve* base, const Point3& planeNormal, double distance);
    RkgOffsetCurve(const RkgOffsetCurve&) = default;
    ~RkgOffsetCurve() override;

    std::uint32_t GetType() const override { return RkgTypeOffsetCurve; }
    const Point3& GetPlaneNormal() const noexcept { return planeNormal; }
    double GetDistance() const noexcept { return distance; }
    // The base's box grown by the distance.
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    // Orders 0-2 (the unit direction's derivatives take the base's third).
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;

private:
    Point3 planeNormal;
    double distance;
};

// One point over [0, 0]; every derivative zero.
class PALVEX_API RkgDegenerateCurve : public RkgCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    RkgDegenerateCurve(const Point3& point, std::uint32_t dimension) noexcept;
    RkgDegenerateCurve(const RkgDegenerateCurve&) = default;
    ~RkgDegenerateCurve() override;

    std::uint32_t GetType() const override { return RkgTypeDegenerateCurve; }
    const Point3& GetPoint() const noexcept { return point; }
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    // Any affine map folds into the point.
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override;
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;

private:
    Point3 point;
};

// Base null: 9001. The base is shared (counted).
PALVEX_API std::int32_t MakeTransformedCurve(RkgCurve* base, const RkgLinearFunction3d& function,
                                             RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeTransformedCurve(RkgCurve* base, const RkgLinearFunction3d& function, RkgCurve*& out);
// Null base: 9001; a non-finite function: 9001.
PALVEX_API std::int32_t MakeTransformedCurve(RkgCurve* base, const RkgNonLinearFunction3d& function,
                                             RkgCountedPtr<RkgCurve>& out);
// Base null or 2D, zero normal, NaN distance: 9001.
PALVEX_API std::int32_t MakeOffsetCurve(RkgCurve* base, const Point3& planeNormal, double distance,
                                        RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeOffsetCurve(RkgCurve* base, const Point3& planeNormal, double distance, RkgCurve*& out);
// Dimension 2 or 3, a finite point.
PALVEX_API std::int32_t MakeDegenerateCurve(const Point3& point, std::uint32_t dimension, RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeDegenerateCurve(const Point3& point, std::uint32_t dimension, RkgCurve*& out);
