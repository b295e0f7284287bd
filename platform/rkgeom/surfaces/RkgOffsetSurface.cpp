/*
 * Evaluates, projects onto and bounds a surface displaced from a basis along the basis's unit
 * normal. RkgBasedSurface holds the basis reference and takes the parametrisation from its domain;
 * RkgOffsetSurface adds the signed distance. Evaluation builds the normal and its derivatives from
 * the basis's derivatives, so it needs one order more from the basis than it returns. Projection
 * and bounds ask the basis first and then adapt its answer.
 */
#include "rkgeom/surfaces/RkgOffsetSurface.h"

#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// The implicit parametrisation that follows the basis's domain and periods
// one to one.
RkgParam2d FollowDomain(const RkgSurface* surface) {
    if (surface == nullptr) {
        return RkgParam2d(RkgParam1d(Interval(0.0, 1.0)), RkgParam1d(Interval(0.0, 1.0)));
    }
    const Box2 domain = surface->GetDomain();
    // Implicit direction 1 is the x side of the domain and direction 0 the y side, so the
    // directions are passed in that order below.
    auto direction = [&](std::uint8_t d, const Interval& range) {
        return surface->IsPeriodic(d) ? RkgPeriodicParam1d(range, 1.0, 0.0, surface->GetPeriod(d))
                                      : RkgParam1d(range);
    };
    return RkgParam2d(direction(1, Interval(domain.min.x, domain.max.x)),
                      direction(0, Interval(domain.min.y, domain.max.y)));
}

}  // namespace

// Surfaces on a basis ----------------------------------------------------------

RkgBasedSurface::RkgBasedSurface(RkgSurface* basisSurface) : basis(basisSurface) {
    MutableParam() = FollowDomain(basisSurface);
}

RkgBasedSurface::RkgBasedSurface(const RkgBasedSurface& other) : RkgParamSurface(other), basis() {
    // The base copy leaves the reference empty; cloning here keeps the copy independent of the
    // source's basis.
    palvex::detail::CloneReference(other.basis, basis);
}

RkgBasedSurface::~RkgBasedSurface() = default;

Interval RkgBasedSurface::GetNaturalRange(std::uint8_t implicitDirection) const {
    // Asks the basis on each call; without one it falls back to the unit square, matching
    // FollowDomain.
    const Box2 domain = basis ? basis->GetDomain() : Box2(Point2(0, 0), Point2(1, 1));
    return implicitDirection != 0 ? Interval(domain.min.x, domain.max.x) : Interval(domain.min.y, domain.max.y);
}

// Offset surface ---------------------------------------------------------------

RkgOffsetSurface::RkgOffsetSurface(RkgSurface* basisSurface, double offset)
    : RkgBasedSurface(basisSurface), distance(offset) {}

RkgOffsetSurface::~RkgOffsetSurface() = default;

std::int32_t RkgOffsetSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!basis || order > 2) {
        return RkgStatusUndefined;
    }
    // Basis grid of order 3: entry i * 4 + j = d^(i+j) / du^i dv^j.
    Point3 b[16];
    // Second derivatives of the normal contain third derivatives of the basis, hence order 3
    // whatever order was requested.
    const std::int32_t status = basis->Evaluate(s, 3, nullptr, 1, b);
    if (status != RkgStatusSuccess) {
        return status;
    }
    auto at = [&](std::uint32_t i, std::uint32_t j) -> const Point3& { return b[i * 4 + j]; };
    // The order of the cross product sets the side: a positive distance moves along S_u x S_v, a
    // negative one the other way.
    const Point3 w = Vector3Cross(at(1, 0), at(0, 1));
    const double length = std::sqrt(Vector3Dot(w, w));
    // Written as a negated comparison so that a NaN length is refused too. Without a usable length
    // there is no normal, as where the two first derivatives are parallel.
    if (!(length > 1e-300)) {
        return RkgStatusUndefined;
    }
    const Point3 normal = Vector3Scale(w, 1.0 / length);
    // w_a and the unit normal's n_a = (w_a - n L_a) / L with L_a = n . w_a.
    const Point3 wu = Vector3Add(Vector3Cross(at(2, 0), at(0, 1)), Vector3Cross(at(1, 0), at(1, 1)));
    const Point3 wv = Vector3Add(Vector3Cross(at(1, 1), at(0, 1)), Vector3Cross(at(1, 0), at(0, 2)));
    // The derivative of the length along u. Removing this part of wu along the normal leaves a
    // derivative perpendicular to the normal, as a unit vector requires.
    const double lu = Vector3Dot(normal, wu);
    const double lv = Vector3Dot(normal, wv);
    const Point3 nu = Vector3Scale(Vector3Difference(wu, Vector3Scale(normal, lu)), 1.0 / length);
    const Point3 nv = Vector3Scale(Vector3Difference(wv, Vector3Scale(normal, lv)), 1.0 / length);
    const Point3 wuu = Vector3Add(Vector3Add(Vector3Cross(at(3, 0), at(0, 1)), Vector3Scale(Vector3Cross(at(2, 0), at(1, 1)), 2.0)),
                                  Vector3Cross(at(1, 0), at(2, 1)));
    // The product rule also yields S_uv x S_uv, which is zero and therefore left out.
    const Point3 wuv = Vector3Add(Vector3Add(Vector3Cross(at(2, 1), at(0, 1)), Vector3Cross(at(2, 0), at(0, 2))),
                                  Vector3Cross(at(1, 0), at(1, 2)));
    const Point3 wvv = Vector3Add(Vector3Add(Vector3Cross(at(1, 2), at(0, 1)), Vector3Scale(Vector3Cross(at(1, 1), at(0, 2)), 2.0)),
                                  Vector3Cross(at(1, 0), at(0, 3)));
    // n_ab = (w_ab - n_b L_a - n_a L_b - n L_ab) / L with L_ab = n_b . w_a + n . w_ab.
    auto second = [&](const Point3& wab, const Point3& wa, const Point3& na, double la, const Point3& nb, double lb) {
        const double lab = Vector3Dot(nb, wa) + Vector3Dot(normal, wab);
        Point3 value = Vector3Difference(wab, Vector3Scale(nb, la));
        value = Vector3Difference(value, Vector3Scale(na, lb));
        return Vector3Scale(Vector3Difference(value, Vector3Scale(normal, lab)), 1.0 / length);
    };
    // Stored with a stride of 3: entry i * 3 + j is the normal's derivative of order i in u and j
    // in v. Entries 5, 7 and 8 are not computed.
    Point3 full[9];
    full[0] = normal;
    full[1] = nv;
    full[3] = nu;
    full[2] = second(wvv, wv, nv, lv, nv, lv);
    full[4] = second(wuv, wu, nu, lu, nv, lv);
    full[6] = second(wuu, wu, nu, lu, nu, lu);
    const std::uint32_t n = order + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            // Three strides meet here: the basis grid uses 4, the normals 3 and the output n. For
            // order 1, entry (1, 1) goes to grid[3] from b[5] and full[4].
            grid[i * n + j] = Vector3Add(at(i, j), Vector3Scale(full[i * 3 + j], distance));
        }
    }
    // Entries (1, 2), (2, 1) and (2, 2) have received no computed normal part at this point, so an
    // order 2 grid is not finished until this call.
    if (order == 2) {
        return FillHighMixedEntries(s, grid);
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgOffsetSurface::CreateCopy() const {
    // The clone of the basis may be absent, and a copy without it does not count as complete.
    return palvex::detail::CopyIfComplete(*this, [](const RkgOffsetSurface& copy) { return bool(copy.basis); });
}

std::int32_t RkgOffsetSurface::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    // A foot on the offset is a foot of the basis with the same parameters;
    // the basis's closed forms serve when it has them.
    count = 0;
    if (!basis) {
        return RkgStatusUndefined;
    }
    RkgArray<SurfaceProjectionResult> found;
    const std::int32_t status = basis->ProjectPoint(p, 1, nullptr, nullptr, 0, found);
    if (status == RkgStatusSuccess) {
        // Stops at kMaxSurfaceFeet, so feet must have room for that many. A successful projection
        // with no results returns success with a count of zero.
        for (std::uint32_t k = 0; k < found.size && count < kMaxSurfaceFeet; ++k) {
            feet[count++] = found.data[k].uv;
        }
        return RkgStatusSuccess;
    }
    // Reached only when the basis could not project; the search then samples the offset surface.
    return FindSampledFeet(p, feet, count);
}

std::int32_t RkgOffsetSurface::ComputeLocalBox(const Box2& implicitBox, Box3& out) const {
    out = Box3();
    // The magnitude is used because the distance may be negative. A unit normal moves a point by
    // at most this much along each axis: distance -2 turns [0, 1] into [-2, 3].
    const double grow = std::fabs(distance);
    return VisitBasisBox(implicitBox, [&](const Point3& corner, bool grows) {
        // The first point passed has the flag false and starts the box; all later ones extend it.
        Box3AddPoint(out, Vector3Add(corner, Point3(grow, grow, grow)), grows);
        Box3AddPoint(out, Vector3Difference(corner, Point3(grow, grow, grow)), true);
    });
}

std::int32_t MakeOffsetSurface(RkgSurface* basis, double distance, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    // Infinite distances are refused as well as NaN; zero and negative ones are accepted.
    if (basis == nullptr || !std::isfinite(distance)) {
        return RkgStatusBadArgument;
    }
    out = new RkgOffsetSurface(basis, distance);
    return RkgStatusSuccess;
}

std::int32_t MakeOffsetSurface(RkgSurface* basis, double distance, RkgSurface*& out) {
    // The counted overload does the checking and construction, so the two forms cannot differ in
    // what they accept.
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeOffsetSurface(basis, distance, held); });
}
