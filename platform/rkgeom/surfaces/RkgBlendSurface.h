#pragma once
// The blend between two bound surfaces (PRC Blend02) and the curves along
// its two sides (PRC Blend02Boundary). The blend's implicit parameters are t
// along its centre curve and s in [0, 1] across: at t the section is the
// circular arc about C(t) from the contact point on bound surface 0 (s 0) to
// the one on bound surface 1 (s 1), its radius running from radius 0 to
// radius 1. A contact point is the bound curve's point when the blend has
// that curve (its interval mapped onto the centre's), else the foot of C(t)
// on the bound surface.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class RkgBoundaryCurve;

class PALVEX_API RkgBlendSurface : public RkgParamSurface {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // u over the centre curve's interval, v over [0, 1].
    RkgBlendSurface(RkgCurve* centre, RkgSurface* bound0, RkgSurface* bound1, double radius0, double radius1);
    // Deep: the copy owns clones of its references; boundary curves stay
    // linked to the source.
    RkgBlendSurface(const RkgBlendSurface& other);
    // Clears the link of every boundary curve still pointing here.
    ~RkgBlendSurface() override;

    std::uint32_t GetType() const override { return RkgTypeBlendSurface; }

    const RkgCurve* GetCentreCurve() const noexcept { return centre.GetPointer(); }
    // The spine is the centre curve, in the blend's own frame.
    const RkgCurve* GetSpineCurve() const noexcept { return centre.GetPointer(); }
    const RkgSurface* GetBoundSurface(std::uint32_t index) const noexcept { return bounds[index & 1].GetPointer(); }
    const RkgCurve* GetBoundCurve(std::uint32_t index) const noexcept { return boundCurves[index & 1].GetPointer(); }
    const RkgSurface* GetCliffSurface(std::uint32_t index) const noexcept { return cliffs[index & 1].GetPointer(); }
    double GetRadius(std::uint32_t index) const noexcept { return radii[index & 1]; }
    std::uint8_t GetCentreSense() const noexcept { return centreSense; }
    std::uint8_t GetBoundSense(std::uint32_t index) const noexcept { return boundSenses[index & 1]; }
    std::uint8_t GetParametrizationType() const noexcept { return parametrizationType; }
    // The identifier the blend's boundary curves repeat.
    std::uint32_t GetPairingIdentifier() const noexcept { return pairingIdentifier; }

    void SetBoundCurve(std::uint32_t index, RkgCurve* curve) { boundCurves[index & 1] = curve; }
    void SetCliffSurface(std::uint32_t index, RkgSurface* surface) { cliffs[index & 1] = surface; }
    void SetSenses(std::uint8_t centreCurveSense, std::uint8_t bound0Sense, std::uint8_t bound1Sense) noexcept;
    void SetParametrizationType(std::uint8_t type) noexcept { parametrizationType = type; }
    void SetPairingIdentifier(std::uint32_t identifier) noexcept { pairingIdentifier = identifier; }
    // The B-spline RkgApproximateBlendSurface left here, null when none;
    // copies and transforms drop it.
    const RkgSurface* GetApproximation() const noexcept { return approximation.GetPointer(); }
    void SetApproximation(RkgSurface* surface) { approximation = surface; }

    // The side s = index (0 or 1) at the implicit t with `order` derivatives
    // in t, placed by the blend's transformation.
    std::int32_t EvaluateSide(std::uint32_t index, double t, std::uint32_t order, Point3* out) const;

    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override {
        approximation = nullptr;
        return ComposeTransformation(placement, scale);
    }

protected:
    // Orders 0-2: exact across, along t by central differences of the
    // section.
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    bool IsExtendable(std::uint8_t implicitDirection) const override;
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    friend class RkgBoundaryCurve;

    // The section's centre and its two contact points at t.
    std::int32_t SectionPoints(double t, Point3& centrePoint, Point3* contacts) const;
    std::int32_t Contact(std::uint32_t index, double t, const Point3& centrePoint, Point3& out) const;
    void Link(RkgBoundaryCurve* curve) const;
    void Unlink(RkgBoundaryCurve* curve) const;

    RkgCountedPtr<RkgCurve> centre;
    RkgCountedPtr<RkgSurface> bounds[2];
    RkgCountedPtr<RkgCurve> boundCurves[2];
    RkgCountedPtr<RkgSurface> cliffs[2];
    RkgCountedPtr<RkgSurface> approximation;
    double radii[2];
    std::uint8_t centreSense;
    std::uint8_t boundSenses[2];
    std::uint8_t parametrizationType;
    std::uint32_t pairingIdentifier;
    // Boundary curves linked here (not counted).
    mutable std::vector<RkgBoundaryCurve*> boundaries;
};

// The blend of three curves (PRC Blend01): at t the circular arc about the
// centre curve's point from the origin curve's point (s 0) to the tangent
// curve's (s 1), the radius running between their distances from the centre.
// Without a tangent curve (the slot admits none) it is the tube the origin
// curve's point sweeps turning about the centre curve's tangent line, s the
// angle in radians. The other curves' intervals map linearly onto the
// centre's.
class PALVEX_API RkgBlend01Surface : public RkgParamSurface {
public:
    // u over the centre curve's interval, v over [0, 1] ([0, 2 pi] for a tube).
    RkgBlend01Surface(RkgCurve* centre, RkgCurve* origin, RkgCurve* tangent);
    // Deep: the copy owns clones of the curves.
    RkgBlend01Surface(const RkgBlend01Surface& other);
    ~RkgBlend01Surface() override;

    std::uint32_t GetType() const override { return RkgTypeBlend01Surface; }
    // The centre, origin and tangent curves (counted references; no tangent
    // for a tube).
    std::int32_t GetDefinition(RkgCountedPtr<RkgCurve>& centreOut, RkgCountedPtr<RkgCurve>& originOut,
                               RkgCountedPtr<RkgCurve>& tangentOut) const;
    // New copies, placed by the surface's transformation, owned by the
    // caller: the rail (origin curve), the spine (centre curve) and the
    // tangent curve (none for a tube). 9004 without centre or origin.
    std::int32_t GetPlacedDefinition(RkgCountedPtr<RkgCurve>& railOut, RkgCountedPtr<RkgCurve>& spineOut,
                                     RkgCountedPtr<RkgCurve>& thirdOut) const;
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }

protected:
    // As the two-surface blend's.
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    bool IsExtendable(std::uint8_t implicitDirection) const override { return implicitDirection == 0; }
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    RkgCountedPtr<RkgCurve> curves[3];
};

// A side of a blend: the blend's points at s = bound index, t the curve's
// implicit parameter. The link to the blend is weak: the curve holds no
// count and reads as unlinked once the blend dies (evaluation then answers
// 9004).
class PALVEX_API RkgBoundaryCurve : public RkgCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // t over the blend's centre interval.
    RkgBoundaryCurve(const RkgBlendSurface& blend, std::uint32_t boundIndex);
    // Keeps the link.
    RkgBoundaryCurve(const RkgBoundaryCurve& other);
    RkgBoundaryCurve& operator=(const RkgBoundaryCurve&) = delete;
    ~RkgBoundaryCurve() override;

    std::uint32_t GetType() const override { return RkgTypeBoundaryCurve; }

    // Null once the blend is gone.
    const RkgBlendSurface* GetBlendSurface() const noexcept { return blend; }
    std::uint32_t GetBoundIndex() const noexcept { return boundIndex; }

    // The published entity's further fields, kept for its stream.
    RkgArray<Point3> crossingPoints;
    double chordError;
    double angleError;
    RkgCountedPtr<RkgSurface> boundSurface;
    std::uint8_t boundSense;
    std::uint32_t intersectionOrder;
    std::uint8_t intersectionSense;
    double baseParameter;
    double baseScale;
    Interval limits;
    // The limit points and their types.
    Point3 startLimit;
    Point3 endLimit;
    std::uint32_t startLimitType = 0;
    std::uint32_t endLimitType = 0;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }
    bool IsExtendable() const override { return false; }
    Interval GetNaturalRange() const override;

private:
    friend class RkgBlendSurface;

    const RkgBlendSurface* blend;
    std::uint32_t boundIndex;
    // A curve read on its own keeps the blend it was read with, which
    // nothing else holds; a blend's own sides hold none (no cycle).
    RkgCountedPtr<RkgSurface> keptBlend;
};

// Null references, 2D centre, radii <= 0: 9001.
PALVEX_API std::int32_t MakeBlendSurface(RkgCurve* centre, RkgSurface* bound0, RkgSurface* bound1, double radius0,
                                         double radius1, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeBlendSurface(RkgCurve* centre, RkgSurface* bound0, RkgSurface* bound1, double radius0,
                                         double radius1, RkgSurface*& out);
// A null centre or origin, or 2D curves: 9001 (a null tangent makes a tube).
PALVEX_API std::int32_t MakeBlend01Surface(RkgCurve* centre, RkgCurve* origin, RkgCurve* tangent,
                                           RkgCountedPtr<RkgSurface>& out);
// Index above 1: 9001.
PALVEX_API std::int32_t MakeBoundaryCurve(const RkgBlendSurface& blend, std::uint32_t boundIndex,
                                          RkgCountedPtr<RkgCurve>& out);
