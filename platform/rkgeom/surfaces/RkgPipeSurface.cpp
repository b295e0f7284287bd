/*
 * Evaluates a circular tube swept along a centre curve, with a second curve fixing where the angle
 * starts. Frame builds the two unit axes of the cross-section at one centre parameter;
 * EvaluateImplicit calls it up to three times to difference the axes, then combines them with the
 * circle's derivatives. The maker's checks come first, but a copy or a directly built surface may
 * lack a curve, so the methods that use the curves test for them before calling Frame.
 */
#include "rkgeom/surfaces/RkgPipeSurface.h"

#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Relative step of the frame's differences along the centre.
constexpr double kFrameStep = 1e-4;

}  // namespace

RkgPipeSurface::RkgPipeSurface(RkgCurve* centreCurve, RkgCurve* originCurve, double pipeRadius)
    : centre(centreCurve), origin(originCurve), radius(pipeRadius) {
    // The fallback interval lets the constructor accept a null centre without dereferencing it.
    MutableParam() = RkgParam2d(RkgDegreeParam1d(),
                                RkgParam1d(centreCurve != nullptr ? centreCurve->GetInterval() : Interval(0, 1)));
}

RkgPipeSurface::RkgPipeSurface(const RkgPipeSurface& other)
    : RkgParamSurface(other), centre(), origin(), radius(other.radius) {
    palvex::detail::CloneReference(other.centre, centre);
    palvex::detail::CloneReference(other.origin, origin);
}

RkgPipeSurface::~RkgPipeSurface() = default;

std::int32_t RkgPipeSurface::GetDefinition(RkgCountedPtr<RkgCurve>& centreOut, RkgCountedPtr<RkgCurve>& originOut,
                                           double& radiusOut) const {
    centreOut = centre;
    originOut = origin;
    radiusOut = radius;
    // The outputs are written even when a curve is absent, so some may be null alongside
    // RkgStatusUndefined.
    return centre && origin ? RkgStatusSuccess : RkgStatusUndefined;
}

bool RkgPipeSurface::IsExtendable(std::uint8_t implicitDirection) const {
    // Direction 0 runs along the centre, and a point there needs both curves, so both must extend.
    // The angle extends without limit.
    return implicitDirection != 0 || (centre && origin && centre->IsExtendable() && origin->IsExtendable());
}

Interval RkgPipeSurface::GetNaturalRange(std::uint8_t implicitDirection) const {
    if (implicitDirection != 0 || !centre) {
        // Stands for an unbounded range.
        return Interval(-1e300, 1e300);
    }
    return centre->GetInterval();
}

// Both curves must be non-null: the caller checks them, this method does not.
std::int32_t RkgPipeSurface::Frame(double s2, Point3& x, Point3& y) const {
    Point3 c[2];
    Point3 o;
    std::int32_t status = centre->Evaluate(s2, 1, nullptr, 1, c);
    if (status == RkgStatusSuccess) {
        // The origin curve's interval maps linearly onto the centre's.
        const Interval from = centre->GetInterval();
        const Interval to = origin->GetInterval();
        // A centre over [0, 2] and an origin over [10, 14] give k = 2, so s2 = 0.5 reads the
        // origin curve at 11. A centre interval of no length falls back to 1 to avoid dividing by
        // zero.
        const double k = from.max > from.min ? (to.max - to.min) / (from.max - from.min) : 1.0;
        status = origin->Evaluate(to.min + (s2 - from.min) * k, 0, nullptr, 1, &o);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    Point3 tangent = c[1];
    // Without a tangent direction there is no plane for the circle.
    if (Vector3Normalize(tangent) != 0) {
        return RkgStatusUndefined;
    }
    const Point3 towards = Vector3Difference(o, c[0]);
    // Removing the part along the tangent leaves x in the circle's plane. Nothing is left if the
    // origin point coincides with the centre point or lies along the tangent from it, and the
    // normalisation below then fails.
    x = Vector3Difference(towards, Vector3Scale(tangent, Vector3Dot(towards, tangent)));
    if (Vector3Normalize(x) != 0) {
        return RkgStatusUndefined;
    }
    // The tangent and x are perpendicular unit vectors, so y needs no normalisation.
    y = Vector3Cross(tangent, x);
    return RkgStatusSuccess;
}

std::int32_t RkgPipeSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    // The local arrays and the cycle table hold derivatives 0 to 2 only.
    if (!centre || !origin || order > 2) {
        return RkgStatusUndefined;
    }
    Point3 c[3];
    std::int32_t status = centre->Evaluate(s.y, order, nullptr, 1, c);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // Frame and its first two v derivatives.
    Point3 x[3];
    Point3 y[3];
    status = Frame(s.y, x[0], y[0]);
    if (status == RkgStatusSuccess && order > 0) {
        const Interval range = centre->GetInterval();
        // The step grows with the interval: a length of 9 gives h = 1e-4 * 10 = 1e-3.
        const double h = kFrameStep * (1.0 + std::fabs(range.max - range.min));
        Point3 xa, ya, xb, yb;
        status = Frame(s.y + h, xa, ya);
        if (status == RkgStatusSuccess) {
            status = Frame(s.y - h, xb, yb);
        }
        // These run even if a Frame call failed; the status check below returns before the values
        // are used.
        x[1] = Vector3Scale(Vector3Difference(xa, xb), 0.5 / h);
        y[1] = Vector3Scale(Vector3Difference(ya, yb), 0.5 / h);
        x[2] = Vector3Scale(Vector3Add(Vector3Difference(xa, Vector3Scale(x[0], 2.0)), xb), 1.0 / (h * h));
        y[2] = Vector3Scale(Vector3Add(Vector3Difference(ya, Vector3Scale(y[0], 2.0)), yb), 1.0 / (h * h));
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    // cos and sin through their derivatives in s1.
    const double cs = std::cos(s.x);
    const double sn = std::sin(s.x);
    // Row i holds the i-th derivative of (cos, sin) by the angle in radians.
    const double cycle[3][2] = {{cs, sn}, {-sn, cs}, {-cs, -sn}};
    const std::uint32_t n = order + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            Point3 value =
                Vector3Add(Vector3Scale(x[j], radius * cycle[i][0]), Vector3Scale(y[j], radius * cycle[i][1]));
            // The centre does not depend on the angle, so it enters only the row with no angle
            // derivative.
            if (i == 0) {
                value = Vector3Add(value, c[j]);
            }
            // i counts derivatives along the angle and j along the centre, so grid needs n * n
            // entries. At order 1 they are the point, d/ds2, d/ds1 and the mixed derivative.
            grid[i * n + j] = value;
        }
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgPipeSurface::CreateCopy() const {
    return palvex::detail::CopyIfComplete(
        *this, [](const RkgPipeSurface& copy) { return bool(copy.centre) && bool(copy.origin); });
}

std::int32_t RkgPipeSurface::ComputeLocalBox(const Box2& b, Box3& out) const {
    // Every point lies within the radius of the centre.
    out = Box3();
    if (!centre) {
        return RkgStatusUndefined;
    }
    // Only the centre's range matters: the angle range in b is ignored, so a partial tube gets the
    // box of a full one.
    const std::int32_t status = centre->ComputeBoundingBox(Interval(b.min.y, b.max.y), out);
    if (status == RkgStatusSuccess) {
        const Point3 margin(radius, radius, radius);
        // A centre box from 0 to 10 in x with radius 2 becomes -2 to 12.
        out.min = Vector3Difference(out.min, margin);
        out.max = Vector3Add(out.max, margin);
    }
    return status;
}

std::int32_t MakePipeSurface(RkgCurve* centre, RkgCurve* originCurve, double radius, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    // Writing the test as !(radius > 0.0) refuses NaN too. Whether the two curves give a usable
    // frame is not tested here; it shows as RkgStatusUndefined on evaluation.
    if (centre == nullptr || originCurve == nullptr || centre->GetDimension() != 3 ||
        originCurve->GetDimension() != 3 || !(radius > 0.0) || !std::isfinite(radius)) {
        return RkgStatusBadArgument;
    }
    out = new RkgPipeSurface(centre, originCurve, radius);
    return RkgStatusSuccess;
}

std::int32_t MakePipeSurface(RkgCurve* centre, RkgCurve* originCurve, double radius, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakePipeSurface(centre, originCurve, radius, held); });
}
