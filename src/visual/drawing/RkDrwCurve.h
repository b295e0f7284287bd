#pragma once
// Curves of a drawing: a 2D curve in the drawing plane, optionally trimmed,
// and a 3D curve shown through its projection on a plane.
// Members on other floors (see docs/layout.md): RkDrwCurve in serialization/drawings; RkDrwCurve3D in
//   serialization/drawings.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/drawing/RkDrwEntity.h"

class RkgCurve;
class RkgSurface;

class PALVEX_API RkDrwCurve : public RkDrwEntity {
public:
    RkDrwCurve() noexcept;
    RkDrwCurve(const RkDrwCurve&) = delete;
    RkDrwCurve& operator=(const RkDrwCurve&) = delete;
    ~RkDrwCurve() override;

    // 1000165, then the entity's chain.
    RKG_KIND(RkDrwEntity);

    // Box of the whole curve: the trim interval is not applied.
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const override;
    // By curve kind: B-spline its control points, line 2, polyline its
    // points, circle and ellipse from the sweep under the chord height and
    // angle limit, any other kind 7; no curve 0.
    std::uint32_t EstimatePointCount(const RkGraphicParameters& parameters, RkMapPtrToPtr* map) const override;

    // Native form: the type id, then the content; the read follows the
    // factory's type id.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The topology item's data, the curve (below 6300 Boolean and its plain
    // form, from 6300 its flagged form or UnsignedInteger 0), from 5342 the
    // trim interval.
    void SerializeContent(RkSerialization& stream);

    // The curve set when given (its refusal returned, no entity); 200 when
    // allocation fails. The entity comes with count 0.
    static std::uint32_t Create(RkgCurve* curve, RkDrwCurve*& out);

    // 20, unchanged, for a curve that is not 2D; null clears. 0.
    virtual std::uint32_t SetCurve(RkgCurve* curve);
    RkgCurve* GetCurve() const noexcept { return curve.GetPointer(); }

    // With a curve: an interval inside the curve's is stored; one holding
    // the curve's whole interval unsets the trim (the whole curve); any other
    // answers -1 and keeps the trim. Without a curve the interval is stored.
    std::uint32_t SetInterval(const Interval& interval);
    // True without curve, for an empty trim, or a trim equal to the curve's
    // interval.
    bool IsIntervalUnset() const;
    // The curve's interval while the trim is unset, else the trim.
    void GetInterval(Interval& out) const;

    std::uint8_t GetFlag() const noexcept { return flag; }

protected:
    // Stores a curve of the given dimension (20 otherwise).
    std::uint32_t HoldCurve(RkgCurve* curve, std::uint32_t dimension);

    RkgCountedPtr<RkgCurve> curve;

private:
    std::uint8_t flag = 1;
    Interval trim;
};

class PALVEX_API RkDrwCurve3D : public RkDrwCurve {
public:
    RkDrwCurve3D() noexcept;
    ~RkDrwCurve3D() override;

    // 1000170, then the 2D curve's chain.
    RKG_KIND(RkDrwCurve);

    // 200 without curve or plane. The corners of the curve's oriented box
    // projected on the plane, as (u, v, 0) under the matrix, extend `box`
    // (not reset first).
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const override;

    // Native form: the 2D curve's content, then the plane in the curve's two
    // forms. A read surface that is no plane fails the read.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // SetCurve and SetPlane for the given ones (a refusal returned, no
    // entity); 200 when allocation fails. Count 0.
    static std::uint32_t Create(RkgCurve* curve, RkgSurface* plane, RkDrwCurve3D*& out);

    // 20, unchanged, for a curve that is not 3D; null clears. 0.
    std::uint32_t SetCurve(RkgCurve* curve) override;
    // Null clears. 0.
    virtual std::uint32_t SetPlane(RkgSurface* plane);
    // The surface that carries the curve (the plane it is shown through).
    std::uint32_t SetSurface(RkgSurface* surface) { return SetPlane(surface); }
    RkgSurface* GetPlane() const noexcept { return plane.GetPointer(); }

    std::uint8_t GetPlaneFlag() const noexcept { return planeFlag; }

private:
    RkgCountedPtr<RkgSurface> plane;
    std::uint8_t planeFlag = 1;
};
