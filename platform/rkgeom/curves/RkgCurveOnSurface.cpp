/*
 * Lifts a two-dimensional base curve onto a surface and evaluates, bounds and copies the result.
 * Evaluation takes the UV point and its derivatives from the base, asks the surface for its
 * partial derivatives there, and joins the two by the chain rule. Boxes follow the same path: the
 * base's box becomes the surface's UV range, and the resulting box is placed last. The factories
 * check their inputs before they construct the curve.
 */
#include "rkgeom/curves/RkgCurveOnSurface.h"

#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/core/RkgVectorHelpers.h"

RkgCurveOnSurface::RkgCurveOnSurface(RkgSurface* onSurface, RkgCurve* curve, double tol)
    : RkgBasedCurve(curve), surface(onSurface), uvDomain(), tolerance(tol) {
    if (onSurface != nullptr) {
        uvDomain = onSurface->GetDomain();
    }
}

RkgCurveOnSurface::RkgCurveOnSurface(const RkgCurveOnSurface& other)
    : RkgBasedCurve(other), surface(), uvDomain(other.uvDomain), tolerance(other.tolerance) {
    // The base class copies the UV curve; the surface needs its own clone here, or the copy would
    // share it with the original.
    palvex::detail::CloneReference(other.surface, surface);
}

RkgCurveOnSurface::~RkgCurveOnSurface() = default;

std::int32_t RkgCurveOnSurface::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide,
                                                 Point3* out) const {
    if (!surface || !base || order > 2) {
        return RkgStatusUndefined;
    }
    Point3 c[3];
    std::int32_t status = base->Evaluate(s, order, nullptr, 1, c, leftSide);
    if (status != RkgStatusSuccess) {
        return status;
    }
    Point3 g[9];
    // Second order is requested whatever the order argument, so the grid indices below stay fixed.
    status = surface->Evaluate(Point2(c[0].x, c[0].y), 2, &tolerance, 1, g);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // Grid of order 2: point g[0], Su g[3], Sv g[1], Suu g[6], Suv g[4], Svv g[2].
    out[0] = g[0];
    if (order >= 1) {
        out[1] = Vector3Add(Vector3Scale(g[3], c[1].x), Vector3Scale(g[1], c[1].y));
    }
    if (order >= 2) {
        const double du = c[1].x;
        const double dv = c[1].y;
        Point3 second = Vector3Scale(g[6], du * du);
        second = Vector3Add(second, Vector3Scale(g[4], 2.0 * du * dv));
        second = Vector3Add(second, Vector3Scale(g[2], dv * dv));
        // The UV curve's own curvature enters here. For uv = (s, s^2), du = 1, dv = 2s and c[2] =
        // (0, 2), giving Suu + 4s Suv + 4s^2 Svv + 2 Sv.
        second = Vector3Add(second, Vector3Scale(g[3], c[2].x));
        out[2] = Vector3Add(second, Vector3Scale(g[1], c[2].y));
    }
    return RkgStatusSuccess;
}

std::int32_t RkgCurveOnSurface::ComputeBoundingBox(const Interval& range, Box3& out) const {
    Box3 uvBox;
    std::int32_t status = ComputeBaseBox(range, uvBox);
    // Reset before the remaining steps, so a failure leaves a default box in out.
    out = Box3();
    if (status == RkgStatusSuccess && !surface) {
        status = RkgStatusUndefined;
    }
    Box3 local;
    if (status == RkgStatusSuccess) {
        status = surface->ComputeBoundingBox(Box2(Point2(uvBox.min.x, uvBox.min.y), Point2(uvBox.max.x, uvBox.max.y)),
                                             local);
    }
    if (status == RkgStatusSuccess) {
        PlaceBox(local, out);
    }
    return status;
}

RkgCurve* RkgCurveOnSurface::CreateCopy() const {
    // Cloning a reference can leave it null, so the copy counts as complete only with both surface
    // and base set.
    return palvex::detail::CopyIfComplete(
        *this, [](const RkgCurveOnSurface& copy) { return bool(copy.surface) && bool(copy.base); });
}

std::int32_t MakeCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface, const RkgCountedPtr<RkgCurve>& uvCurve,
                                RkgCountedPtr<RkgCurve>& out, std::uint32_t) {
    // Cleared before the checks, so out is null after a bad argument; it must not be the same
    // pointer object as uvCurve.
    out = nullptr;
    if (!surface || !uvCurve || uvCurve->GetDimension() != 2) {
        return RkgStatusBadArgument;
    }
    out = new RkgCurveOnSurface(surface.GetPointer(), uvCurve.GetPointer());
    return RkgStatusSuccess;
}

std::int32_t MakeCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface, const RkgCountedPtr<RkgCurve>& uvCurve,
                                RkgCurve*& out, std::uint32_t reserved) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakeCurveOnSurface(surface, uvCurve, held, reserved); });
}
