/*
 * Presents a basis surface under another parametrisation: the makers check the map, the
 * constructor turns it into this surface's own parametrisation, and SetDomain then accepts or
 * refuses the domain. After that, evaluation, projection and the box work on pairs already in the
 * basis's parameters and pass them straight to the basis. Each of these virtuals relies on the
 * shared basis pointer held by the base class.
 */
#include "rkgeom/surfaces/RkgParameterMappedSurface.h"

#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

// One caller direction of the map; it repeats where the basis direction it
// feeds does.
RkgParam1d FollowBasis(const RkgParam1d& p, const RkgSurface* basis, std::uint8_t basisDirection) {
    const double a = p.GetCoefficient();
    if (basis != nullptr && basis->IsPeriodic(basisDirection) && a != 0.0) {
        // With a basis period of 360 and a = -2, the caller's direction repeats after 360 / 2 =
        // 180. The absolute value keeps the period positive when the map reverses the direction.
        return RkgPeriodicParam1d(p.GetInterval(), a, p.GetOffset(), basis->GetPeriod(basisDirection) / std::fabs(a));
    }
    return RkgParam1d(p.GetInterval(), a, p.GetOffset());
}

bool IsUsableDirection(const RkgParam1d& p) {
    const Interval& range = p.GetInterval();
    const double a = p.GetCoefficient();
    // The strict comparison refuses an interval of zero length as well as a reversed one.
    return std::isfinite(a) && a != 0.0 && std::isfinite(p.GetOffset()) && std::isfinite(range.min) &&
           std::isfinite(range.max) && range.min < range.max;
}

}  // namespace

RkgParameterMappedSurface::RkgParameterMappedSurface(RkgSurface* basisSurface, const RkgParam2d& mapping)
    : RkgBasedSurface(basisSurface) {
    // Caller u feeds the basis's first parameter (direction 1) unless swapped.
    const bool swapped = mapping.IsUVSwapped();
    // Periodicity has to be read from the basis direction each caller direction feeds: swapped, u
    // asks direction 0 and v direction 1.
    MutableParam() = RkgParam2d(FollowBasis(mapping.GetUParametrization(), basisSurface, swapped ? 0 : 1),
                                FollowBasis(mapping.GetVParametrization(), basisSurface, swapped ? 1 : 0), swapped);
}

RkgParameterMappedSurface::~RkgParameterMappedSurface() = default;

RKG_DEFINE_KIND_TEST(RkgParameterMappedSurface, RkgTypeParameterMappedSurface)

std::int32_t RkgParameterMappedSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!basis) {
        return RkgStatusUndefined;
    }
    return basis->Evaluate(s, order, nullptr, 1, grid);
}

RkgSurface* RkgParameterMappedSurface::CreateCopy() const {
    return palvex::detail::CopyIfComplete(*this,
                                          [](const RkgParameterMappedSurface& copy) { return bool(copy.basis); });
}

std::int32_t RkgParameterMappedSurface::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    count = 0;
    if (!basis) {
        return RkgStatusUndefined;
    }
    RkgArray<SurfaceProjectionResult> found;
    const std::int32_t status = basis->ProjectPoint(p, 1, nullptr, nullptr, 0, found);
    if (status == RkgStatusSuccess) {
        // Feet past kMaxSurfaceFeet are dropped, so the caller's array needs room for that many.
        // Success with nothing found returns a count of zero without sampling.
        for (std::uint32_t k = 0; k < found.size && count < kMaxSurfaceFeet; ++k) {
            feet[count++] = found.data[k].uv;
        }
        return RkgStatusSuccess;
    }
    // Reached when the basis's own projection reports anything but success.
    return FindSampledFeet(p, feet, count);
}

std::int32_t RkgParameterMappedSurface::ComputeLocalBox(const Box2& implicitBox, Box3& out) const {
    out = Box3();
    return VisitBasisBox(implicitBox, [&](const Point3& corner, bool grows) { Box3AddPoint(out, corner, grows); });
}

std::int32_t MakeParameterMappedSurface(RkgSurface* basis, const RkgParam2d& mapping, RkgCountedPtr<RkgSurface>& out) {
    // Cleared before the checks, so a refused call leaves null.
    out = nullptr;
    if (basis == nullptr || !IsUsableDirection(mapping.GetUParametrization()) ||
        !IsUsableDirection(mapping.GetVParametrization())) {
        return RkgStatusBadArgument;
    }
    // The counted holder releases the new surface if the domain is refused below.
    RkgCountedPtr<RkgSurface> made = new RkgParameterMappedSurface(basis, mapping);
    // The domain's image must stay on the basis (the kind does not extend it).
    if (made->SetDomain(mapping.GetDomain()) != RkgStatusSuccess) {
        return RkgStatusBadArgument;
    }
    out = made;
    return RkgStatusSuccess;
}

std::int32_t MakeParameterMappedSurface(RkgSurface* basis, const RkgParam2d& mapping, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeParameterMappedSurface(basis, mapping, held); });
}
