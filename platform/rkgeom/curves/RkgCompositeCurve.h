/*
 * Declares a curve that answers queries by finding the members a stretch of its parameter falls on
 * and asking them. The protected overrides work in the implicit parameter, while
 * ComputeBoundingBox takes the curve's outer parameter and maps it first. Members are held by
 * counted pointers and may be shared with whoever supplied them, until a copy clones them or a
 * transform unshares them.
 */
#pragma once
// Members end to end: member i covers [offset_i, offset_i + length_i] of the
// implicit parameter, running backwards when its sense is 0.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgCompositeCurve : public RkgCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // Senses null: every member forward.
    RkgCompositeCurve(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, bool closed,
                      const RkgArray<std::uint8_t>* senses, std::uint32_t dimension);
    // Deep: the copy owns clones of the members.
    RkgCompositeCurve(const RkgCompositeCurve& other);
    ~RkgCompositeCurve() override;

    std::uint32_t GetType() const override { return RkgTypeCompositeCurve; }
    bool NeedsNoConversion() const override;

    // This and the three getters below return the same live array, not a copy, so the reference is
    // good only as long as the curve.
    const RkgArray<RkgCountedPtr<RkgCurve>>& GetDefinition() const noexcept { return curves; }
    const RkgArray<RkgCountedPtr<RkgCurve>>& GetSegments() const noexcept { return GetDefinition(); }
    const RkgArray<RkgCountedPtr<RkgCurve>>& GetSubCurves() const noexcept { return GetDefinition(); }
    const RkgArray<RkgCountedPtr<RkgCurve>>& GetBaseCurves() const noexcept { return GetDefinition(); }
    // One entry per member in the same order; any nonzero value means forward.
    const RkgArray<std::uint8_t>& GetSenses() const noexcept { return senses; }
    bool GetClosedFlag() const noexcept { return closed; }

    bool IsExtendable() const override { return false; }
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    Interval GetNaturalRange() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override;
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override;

private:
    // The member at s and its own parameter.
    std::uint32_t Locate(double s, std::uint8_t leftSide, double& memberT) const;
    // Adds up the members before index at every call, so its cost grows with index.
    double Offset(std::uint32_t index) const;

    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    // Kept at the same size as curves by the constructors.
    RkgArray<std::uint8_t> senses;
    // Stored as the creator gave it; it is not worked out from the end points.
    bool closed;
};

// Sets out to null first and fills it only on success. Members must be non-null, share the given
// dimension of 2 or 3 and have finite intervals.
PALVEX_API std::int32_t MakeCompositeCurve(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, bool closed,
                                           const RkgArray<std::uint8_t>* senses, std::uint32_t dimension,
                                           RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeCompositeCurve(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, bool closed,
                                           const RkgArray<std::uint8_t>* senses, std::uint32_t dimension,
                                           RkgCurve*& out);
