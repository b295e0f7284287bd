#pragma once
// The basis moved along its unit normal: S(s) + d N(s), in the basis's own
// parameters. The basis is shared (counted); a transform stays in the offset
// surface's transformation, so the basis others hold is never changed.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

// A surface on one basis surface (counted) in the basis's own parameters:
// its domain, periods and bounds follow the basis's; the whole map of a
// transform stays in its transformation.
class PALVEX_API RkgBasedSurface : public RkgParamSurface {
public:
    ~RkgBasedSurface() override;

    const RkgSurface* GetBasisSurface() const noexcept { return basis.GetPointer(); }
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }

protected:
    explicit RkgBasedSurface(RkgSurface* basis);
    // Deep: the copy owns a clone of the basis.
    RkgBasedSurface(const RkgBasedSurface& other);

    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return false; }
    bool IsExtendable(std::uint8_t) const override { return false; }
    Interval GetNaturalRange(std::uint8_t implicitDirection) const override;
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override {
        return FindSampledFeet(localPoint, feet, count);
    }
    // The basis's box over the implicit box, its 8 corners passed to add.
    template <class Add>
    std::int32_t VisitBasisBox(const Box2& implicitBox, Add add) const;

    RkgCountedPtr<RkgSurface> basis;
};

template <class Add>
std::int32_t RkgBasedSurface::VisitBasisBox(const Box2& implicitBox, Add add) const {
    if (!basis) {
        return RkgStatusUndefined;
    }
    Box3 box;
    const std::int32_t status = basis->ComputeBoundingBox(implicitBox, box);
    if (status != RkgStatusSuccess) {
        return status;
    }
    for (int corner = 0; corner < 8; ++corner) {
        add(Point3((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                   (corner & 4) ? box.max.z : box.min.z),
            corner != 0);
    }
    return RkgStatusSuccess;
}

class PALVEX_API RkgOffsetSurface : public RkgBasedSurface {
public:
    RkgOffsetSurface(RkgSurface* basis, double distance);
    RkgOffsetSurface(const RkgOffsetSurface&) = default;
    ~RkgOffsetSurface() override;

    std::uint32_t GetType() const override { return RkgTypeOffsetSurface; }
    double GetDistance() const noexcept { return distance; }

protected:
    // Orders 0-2; the entries of total order 3 and 4 of the order 2 grid are
    // central differences.
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    // The basis's feet (closed forms where it has them): the offset's are
    // the same parameters.
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    // The basis's box grown by the distance.
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;

private:
    double distance;
};

// Basis null or NaN distance: 9001.
PALVEX_API std::int32_t MakeOffsetSurface(RkgSurface* basis, double distance, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeOffsetSurface(RkgSurface* basis, double distance, RkgSurface*& out);
