/*
 * Evaluates, bounds, transforms and searches a curve of straight pieces, where the whole part of
 * the implicit parameter picks the segment and the fraction gives the place on it. The points are
 * stored in the curve's local frame, and transforming the curve rewrites them and drops its own
 * transformation. Evaluation needs at least two points, which the makers ensure before they
 * construct anything. The bounding box and the foot search both treat the vertices separately,
 * because the direction can change there.
 */
#include "rkgeom/curves/RkgPolyline.h"

#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

RkgPolyline::RkgPolyline(const RkgArray<Point3>& vertices, std::uint32_t dimension)
    : RkgCurve(dimension), points(vertices) {
    const double last = points.size > 0 ? static_cast<double>(points.size - 1) : 0.0;
    SetParametrization(RkgParam1d(Interval(0.0, last)));
}

RkgPolyline::~RkgPolyline() = default;

Interval RkgPolyline::GetNaturalRange() const {
    return Interval(0.0, static_cast<double>(points.size - 1));
}

std::int32_t RkgPolyline::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const {
    if (points.size < 2) {
        return RkgStatusUndefined;
    }
    const std::uint32_t segments = points.size - 1;
    double floorS = std::floor(s);
    // At a vertex the left side belongs to the segment that ends there: s = 2 gives segment 2 from
    // the right and segment 1 from the left.
    if (leftSide != 0 && floorS == s) {
        floorS -= 1.0;
    }
    // Clamping lets the end parameter use the last segment: with four points, s = 3 gives i = 2
    // and a fraction of 1, the last point. Parameters outside the range continue the first or last
    // segment straight on.
    const std::uint32_t i = floorS < 0.0 ? 0 : (floorS >= segments ? segments - 1 : static_cast<std::uint32_t>(floorS));
    const Point3 d = Vector3Difference(points.data[i + 1], points.data[i]);
    out[0] = Vector3Add(points.data[i], Vector3Scale(d, s - i));
    for (std::uint32_t k = 1; k <= order; ++k) {
        // The parameter advances by 1 over a segment, so the first derivative is the whole
        // difference vector and the higher ones are zero.
        out[k] = k == 1 ? d : Point3();
    }
    return RkgStatusSuccess;
}

RkgCurve* RkgPolyline::CreateCopy() const {
    return new RkgPolyline(*this);
}

std::int32_t RkgPolyline::ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) {
    // Points take every affine map exactly; the transformation folds in too.
    const RkgTransformation* own = GetTransformationData();
    double m[9];
    Point3 t;
    PlacementScaleAffine(placement, scale, m, t);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const Point3 world = own != nullptr ? own->TransformPoint(points.data[i]) : points.data[i];
        points.data[i] = Vector3Add(AffineApply(m, world), t);
        // A planar curve stays in z = 0 even if the placement leads out of the plane.
        if (GetDimension() == 2) {
            points.data[i].z = 0.0;
        }
    }
    // Comes after the loop, which still reads the old transformation. Left in place, it would act
    // a second time on points that already contain it.
    SetPlacement(nullptr);
    return RkgStatusSuccess;
}

std::int32_t RkgPolyline::ComputeBoundingBox(const Interval& range, Box3& out) const {
    std::int32_t status = RkgCurve::ComputeBoundingBox(range, out);
    const RkgParam1d& param = GetParametrization();
    const double s0 = param.MapParameter(range.min);
    const double s1 = param.MapParameter(range.max);
    for (std::uint32_t i = 0; i < points.size && status == RkgStatusSuccess; ++i) {
        // A reversed parametrization can make s0 the larger, hence fmin and fmax. Vertices
        // strictly inside the range are added because a straight piece has its extremes at its
        // ends.
        if (i > std::fmin(s0, s1) && i < std::fmax(s0, s1)) {
            Point3 p;
            status = Evaluate(param.UnmapParameter(i), 0, nullptr, 1, &p);
            Box3AddPoint(out, p, true);
        }
    }
    return status;
}

std::int32_t RkgPolyline::FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                                   std::uint32_t& count) const {
    count = 0;
    for (std::uint32_t i = 0; i + 1 < points.size && count < kMaxFeet; ++i) {
        const Point3 d = Vector3Difference(points.data[i + 1], points.data[i]);
        const double squared = Vector3Dot(d, d);
        // Repeated points give a segment without direction, and the division below would fail.
        if (squared == 0.0) {
            continue;
        }
        const double f = Vector3Dot(Vector3Difference(localPoint, points.data[i]), d) / squared;
        // Feet exactly on a vertex are left to the second loop, so that none is reported twice.
        if (f > 0.0 && f < 1.0 && i + f >= lo && i + f <= hi) {
            parameters[count++] = i + f;
        }
    }
    // Interior vertices where the distance grows on both sides.
    for (std::uint32_t i = 1; i + 1 < points.size && count < kMaxFeet; ++i) {
        const Point3 toPoint = Vector3Difference(localPoint, points.data[i]);
        const Point3 before = Vector3Difference(points.data[i - 1], points.data[i]);
        const Point3 after = Vector3Difference(points.data[i + 1], points.data[i]);
        // Neither neighbour lies towards the point, so moving along either segment does not bring
        // the curve closer. For a vertex at (0, 0) with neighbours (-1, -1) and (1, -1), the point
        // (0, 1) gives -1 for both products.
        if (Vector3Dot(before, toPoint) <= 0.0 && Vector3Dot(after, toPoint) <= 0.0 && i >= lo && i <= hi) {
            parameters[count++] = i;
        }
    }
    return RkgStatusSuccess;
}

std::int32_t MakePolyline(const RkgArray<Point3>& points, std::uint32_t dimension, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    if (points.size < 2 || (dimension != 2 && dimension != 3)) {
        return RkgStatusBadArgument;
    }
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const Point3& p = points.data[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return RkgStatusBadArgument;
        }
    }
    out = new RkgPolyline(points, dimension);
    return out ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakePolyline(const RkgArray<Point3>& points, std::uint32_t dimension, RkgCurve*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakePolyline(points, dimension, held); });
}

std::int32_t GetPolylinePoints(const RkgCurve& curve, const void* /*argument*/, RkgArray<Point3>& out) {
    out.Clear();
    // The type is tested first because the static cast below does no checking.
    if (curve.GetType() != RkgTypePolyline) {
        return RkgStatusNotOffered;
    }
    out = static_cast<const RkgPolyline&>(curve).GetPoints();
    return RkgStatusSuccess;
}
