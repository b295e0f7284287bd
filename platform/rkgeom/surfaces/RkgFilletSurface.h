#pragma once
// The fillet surface (PRC Blend03): a run of sections at increasing
// parameters t_i, each the same number m of points with their first and
// second derivatives along t. Along t each point row is the quintic Hermite
// interpolant of its data span by span (C2 across sections); across a
// section, s in [0, 1], the m points are the control points of a Bezier
// curve of degree m - 1. Derivatives of any order are exact.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

// The published entity's section arrays: point arrays are section-major
// (section i, point j at i * pointsPerSection + j).
struct PALVEX_API RkgFilletDefinition {
    RkgArray<double> parameters;
    std::uint32_t pointsPerSection;
    RkgArray<Point3> positions;
    RkgArray<Point3> tangents;
    RkgArray<Point3> secondDerivatives;
    // The trims of t; the full section range when they span it.
    Interval trim;
    // Values the entity carries without meaning for the geometry (its
    // supplemental Doubles).
    RkgArray<double> reserved;
    // The rest of the published entity, kept as read and written back; none
    // of it changes the shape, which the section points and their
    // derivatives fix. One multiplicity per section (empty: all 1) and one
    // rail-2 value, derivative and second derivative per section (empty: all
    // 0), the rail-2 parameter and the reserved words.
    RkgArray<std::int32_t> multiplicities;
    RkgArray<double> railAngles;
    RkgArray<double> railDerivatives;
    RkgArray<double> railSecondDerivatives;
    double railParameter;
    std::int32_t reservedIntegers[6];
    std::uint8_t reservedCharacters[3];

    RkgFilletDefinition() noexcept
        : pointsPerSection(0), trim(-1e300, 1e300), railParameter(0.0), reservedIntegers{}, reservedCharacters{} {}
};

class PALVEX_API RkgFilletSurface : public RkgParamSurface {
public:
    // u over [0, 1] across the sections, v over the trimmed section range.
    // Unchecked: MakeFilletSurface validates.
    explicit RkgFilletSurface(const RkgFilletDefinition& definition);
    RkgFilletSurface(const RkgFilletSurface&) = default;
    ~RkgFilletSurface() override;

    std::uint32_t GetType() const override { return RkgTypeFilletSurface; }
    const RkgFilletDefinition& GetDefinition() const noexcept { return definition; }
    // New curves in the placed frame: the spine through the sections'
    // middles (u = 0.5) and the rails along their first (index 0, u = 0) and
    // last points (index 1, u = 1).
    std::int32_t GetSpineCurve(RkgCountedPtr<RkgCurve>& out) const;
    std::int32_t GetRailCurve(std::uint32_t index, RkgCountedPtr<RkgCurve>& out) const;

    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }

    // Most points a section may hold (evaluation uses stack buffers).
    static constexpr std::uint32_t kMaxPointsPerSection = 32;

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    bool IsExtendable(std::uint8_t) const override { return false; }
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override {
        return FindSampledFeet(localPoint, feet, count);
    }
    // The hull of the spans' Bezier nets: it holds the surface.
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    // Row j's point and `order` derivatives along t at t.
    void EvaluateRow(std::uint32_t row, double t, std::uint32_t order, Point3* out) const;
    // The span holding t (end spans extend).
    std::uint32_t SpanOf(double t) const;

    RkgFilletDefinition definition;
};

// Fewer than two sections or points, more points than the limit, array sizes
// that do not match (the per-section arrays hold one value per section or
// none), multiplicities below 1, non-finite values: 9001; parameters not strictly
// increasing, or trims inverted or leaving no part of the range: 9002.
PALVEX_API std::int32_t MakeFilletSurface(const RkgFilletDefinition& definition, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeFilletSurface(const RkgFilletDefinition& definition, RkgSurface*& out);
