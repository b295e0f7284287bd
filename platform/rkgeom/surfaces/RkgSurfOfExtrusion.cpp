/*
 * Evaluates a surface made by sliding a curve along a vector: s.x runs along the curve, s.y counts
 * multiples of the sweep vector. Points, boxes and feet are worked out in the surface's local
 * frame from baseCurve and sweepVector, so they fail as undefined while baseCurve is empty. The
 * makers check their arguments before constructing; the constructor itself accepts a null curve.
 * In the direction queries, 0 means the sweep (s.y) and other values mean the curve (s.x).
 */
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"

#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr std::uint32_t kMaxOrder = 31;

}  // namespace

RkgSurfOfExtrusion::RkgSurfOfExtrusion(RkgCurve* curve, const Point3& sweep) : baseCurve(curve), sweepVector(sweep) {
    MutableParam() = RkgParam2d(RkgParam1d(curve != nullptr ? curve->GetInterval() : Interval(0.0, 1.0)),
                                RkgParam1d(Interval(-RkgUnboundedValue, RkgUnboundedValue)));
}

RkgSurfOfExtrusion::RkgSurfOfExtrusion(const RkgSurfOfExtrusion& other)
    : RkgParamSurface(other), baseCurve(), sweepVector(other.sweepVector) {
    // If the clone fails, baseCurve stays empty; CreateCopy tests for exactly that.
    if (other.baseCurve) {
        other.baseCurve->Clone(baseCurve);
    }
}

RkgSurfOfExtrusion::~RkgSurfOfExtrusion() = default;

// The grid is square, n = order + 1 on a side, with entry i * n + j holding the i-th derivative in
// s.x and j-th in s.y. For order 2 that is C + vS at 0, S at 1, C' at 3 and C'' at 6. The rest
// stay at the default Point3, because position is linear in s.y and has no mixed term.
std::int32_t RkgSurfOfExtrusion::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    // Order 31 still fits: c holds 32 entries, the curve point plus 31 derivatives.
    if (!baseCurve || order > kMaxOrder) {
        return RkgStatusUndefined;
    }
    Point3 c[kMaxOrder + 1];
    const std::int32_t status = baseCurve->Evaluate(s.x, order, nullptr, 1, c);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const std::uint32_t n = order + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            Point3 value;
            if (j == 0) {
                value = i == 0 ? Vector3Add(c[0], Vector3Scale(sweepVector, s.y)) : c[i];
            } else if (j == 1 && i == 0) {
                value = sweepVector;
            }
            grid[i * n + j] = value;
        }
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgSurfOfExtrusion::CreateCopy() const {
    return palvex::detail::CopyIfComplete(*this, [](const RkgSurfOfExtrusion& copy) { return bool(copy.baseCurve); });
}

void RkgSurfOfExtrusion::ScaleKind(double factor) {
    // The sweep keeps its length: v is the length-valued parameter instead.
    palvex::detail::ScaleReferencedCurve(baseCurve, factor);
}

// ScaleKind depends on the answer for direction 0: the sweep vector is left unscaled, so the v
// values have to carry the change of size.
bool RkgSurfOfExtrusion::IsLengthParameter(std::uint8_t implicitDirection) const {
    return implicitDirection == 0 || (baseCurve && baseCurve->GetType() == RkgTypeLine);
}

bool RkgSurfOfExtrusion::IsExtendable(std::uint8_t implicitDirection) const {
    return implicitDirection == 0 || (baseCurve && baseCurve->IsExtendable());
}

Interval RkgSurfOfExtrusion::GetNaturalRange(std::uint8_t implicitDirection) const {
    if (implicitDirection == 0 || !baseCurve) {
        return Interval(-1e300, 1e300);
    }
    return baseCurve->GetInterval();
}

std::int32_t RkgSurfOfExtrusion::ComputeLocalBox(const Box2& b, Box3& out) const {
    // The base curve's box swept by the two end offsets of the sweep.
    out = Box3();
    if (!baseCurve) {
        return RkgStatusUndefined;
    }
    Box3 box;
    const std::int32_t status = baseCurve->ComputeBoundingBox(Interval(b.min.x, b.max.x), box);
    if (status != RkgStatusSuccess) {
        return status;
    }
    bool first = true;
    // Position is linear in v, so the extremes lie at the two end values whichever way the sweep
    // points. With sweep (0, 0, 2), v from -1 to 3 and a flat box at z = 0, z runs from -2 to 6.
    for (double v : {b.min.y, b.max.y}) {
        const Point3 shift = Vector3Scale(sweepVector, v);
        Box3AddPoint(out, Vector3Add(box.min, shift), !first);
        Box3AddPoint(out, Vector3Add(box.max, shift), true);
        first = false;
    }
    return RkgStatusSuccess;
}

// Sliding along the sweep is free, so the nearest point problem reduces to a planar one on the
// curve; v then follows from how far p lies along the sweep. Feet are not limited to the surface's
// v range here.
std::int32_t RkgSurfOfExtrusion::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    count = 0;
    if (!baseCurve) {
        return RkgStatusUndefined;
    }
    // The base curve in a frame whose Z is the sweep.
    RkgAxis2Placement frame;
    if (frame.InitializeFromAxis(Point3(), sweepVector) != 0) {
        return RkgStatusUndefined;
    }
    const Point3& x = frame.GetXDirection();
    const Point3& y = frame.GetYDirection();
    const Point3& z = frame.GetZDirection();
    // The inverse of a rotation is its transpose, so the frame's axes are written as columns.
    // ToGlobalVector(p) then yields (p.x, p.y, p.z) measured along x, y and z of the frame.
    RkgAxis2Placement inverse;
    inverse.SetFrame(Point3(), Point3(x.x, y.x, z.x), Point3(x.y, y.y, z.y), Point3(x.z, y.z, z.z));
    // The transform is applied to a clone because baseCurve may be shared.
    RkgCountedPtr<RkgCurve> flat;
    std::int32_t status = baseCurve->Clone(flat);
    if (status == RkgStatusSuccess) {
        status = flat->Transform(inverse, nullptr);
    }
    // Feet found on the clone are evaluated on baseCurve below, so both must use the same
    // parameter interval.
    if (status == RkgStatusSuccess) {
        status = flat->SetParameterInterval(baseCurve->GetInterval());
    }
    Box3 box;
    if (status == RkgStatusSuccess) {
        status = flat->ComputeBoundingBox(flat->GetInterval(), box);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    const double size = 1.0 + std::fabs(box.max.x - box.min.x) + std::fabs(box.max.y - box.min.y);
    // The tolerance grows with the curve's extent: widths of 4 and 5 give size 10 and allow 1e-11
    // of height. A curve that is not flat across the sweep is declined, since its feet would not
    // match the planar ones.
    if (box.max.z - box.min.z > 1e-12 * size) {
        return RkgStatusNotOffered;
    }
    const Point3 local = inverse.ToGlobalVector(p);
    RkgArray<CurveProjectionResult> curveFeet;
    status = flat->ProjectPoint(flat->GetInterval(), Point3(local.x, local.y, box.min.z), 1, nullptr, nullptr, 0,
                                curveFeet);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const double squared = Vector3Dot(sweepVector, sweepVector);
    for (std::uint32_t k = 0; k < curveFeet.size && count < kMaxSurfaceFeet; ++k) {
        const double u = curveFeet.data[k].parameter;
        Point3 c;
        status = baseCurve->Evaluate(u, 0, nullptr, 1, &c);
        if (status != RkgStatusSuccess) {
            return status;
        }
        // The offset from curve to point is projected on the sweep in units of its length. With
        // sweep (0, 0, 2) and offset (1, 0, 6), v = 12 / 4 = 3.
        feet[count++] = Point2(u, Vector3Dot(Vector3Difference(p, c), sweepVector) / squared);
    }
    return RkgStatusSuccess;
}

std::int32_t MakeSurfOfExtrusion(RkgCurve* baseCurve, const Point3& sweepVector, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    const double length = std::sqrt(Vector3Dot(sweepVector, sweepVector));
    // The negated comparison also turns away a NaN length. Components near 1e200 overflow when
    // squared, so they are refused as not finite.
    if (baseCurve == nullptr || baseCurve->GetDimension() != 3 || !(length > 1e-12) || !std::isfinite(length)) {
        return RkgStatusBadArgument;
    }
    out = new RkgSurfOfExtrusion(baseCurve, sweepVector);
    return out ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeSurfOfExtrusion(RkgCurve* baseCurve, const Point3& sweepVector, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeSurfOfExtrusion(baseCurve, sweepVector, held); });
}
