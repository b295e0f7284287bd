#pragma once
// The curve where two surfaces meet (PRC Intersection), known by records
// along it. Between records the curve runs on the cubic Hermite arc of their
// positions and tangents; with both surfaces set, each point is then carried
// onto the two surfaces within the plane across the arc, and the curve keeps
// the UVs of its last evaluated point on each.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

// One point of a spine curve.
struct PALVEX_API RkgSpineRecord {
    Point3 position;
    Point2 uv[2];
    // The derivative at the record is tangent * scale.
    Point3 tangent;
    double parameter;
    double scale;
    std::uint32_t flags;

    RkgSpineRecord() noexcept : position(), uv(), tangent(), parameter(0.0), scale(1.0), flags(0) {}
};

class PALVEX_API RkgSpineCurve : public RkgCurve {
public:
    // Over the records' parameters (ascending, at least two); the makers
    // check them.
    RkgSpineCurve(RkgSurface* first, RkgSurface* second, const RkgArray<RkgSpineRecord>& records);
    // Deep: the copy owns clones of the surfaces.
    RkgSpineCurve(const RkgSpineCurve& other);
    ~RkgSpineCurve() override;

    std::uint32_t GetType() const override { return RkgTypeSpineCurve; }

    const RkgSurface* GetSurface(std::uint32_t index) const noexcept { return surfaces[index & 1].GetPointer(); }
    const RkgArray<RkgSpineRecord>& GetRecords() const noexcept { return records; }
    // The UV on surface 0 or 1 of the last point evaluated on both surfaces.
    const Point2& GetLastUV(std::uint32_t index) const noexcept { return lastUV[index & 1]; }

    // The index of the record whose span [t_i, t_i+1) holds the parameter
    // (in the records' parameters), clamped to the first and last spans.
    std::uint32_t FindRecord(double parameter) const noexcept;
    // The curve's points and unit tangents at both ends of the range and at
    // every record strictly inside it, in increasing parameter.
    std::int32_t ListPointsAndTangents(const Interval& range, RkgArray<Point3>& points,
                                       RkgArray<Point3>& tangents) const override;

    // The published entity's further fields, kept for its stream.
    std::uint8_t senses[3];
    Point3 startLimit;
    Point3 endLimit;
    std::uint8_t startLimitType;
    std::uint8_t endLimitType;
    double chordError;
    double angleError;
    std::uint8_t parameterRespected;

protected:
    // Orders 0-2 (the arc's derivatives; the carried point lies on both
    // surfaces within the tolerance).
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }
    bool IsExtendable() const override { return false; }
    Interval GetNaturalRange() const override;

private:
    // The point on both surfaces nearest the arc's point p within the plane
    // across the tangent, from the UV guesses.
    std::int32_t CarryOntoSurfaces(const Point3& tangent, Point3& p, Point2* uv) const;

    RkgCountedPtr<RkgSurface> surfaces[2];
    RkgArray<RkgSpineRecord> records;
    mutable Point2 lastUV[2];
};

// Fewer than two records, parameters not ascending or non-finite values: 9001.
// Surfaces may be null (the curve is then its Hermite arcs).
PALVEX_API std::int32_t MakeSpineCurve(RkgSurface* first, RkgSurface* second, const RkgArray<RkgSpineRecord>& records,
                                       RkgCountedPtr<RkgCurve>& out);
