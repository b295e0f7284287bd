/*
 * Evaluates and bounds the sum of two curves minus a common origin. Each curve depends on one
 * surface parameter, so the surface derivatives are read straight from the curves' own and the
 * bounds come from adding their boxes. CurveOf links the implicit directions to the curves for
 * range and extendability. The constructor tolerates null curves, and the methods that need both
 * report undefined; MakeFromCurvesSurface refuses nulls before constructing.
 */
#include "rkgeom/surfaces/RkgFromCurvesSurface.h"

#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Most derivatives taken of the curves (stack buffers: evaluation does not
// allocate).
constexpr std::uint32_t kMaxOrder = 31;

}  // namespace

RkgFromCurvesSurface::RkgFromCurvesSurface(const Point3& point, RkgCurve* firstCurve, RkgCurve* secondCurve)
    : origin(point), first(firstCurve), second(secondCurve) {
    // A null curve gets a unit interval here, so construction itself never dereferences it.
    MutableParam() = RkgParam2d(RkgParam1d(firstCurve != nullptr ? firstCurve->GetInterval() : Interval(0.0, 1.0)),
                                RkgParam1d(secondCurve != nullptr ? secondCurve->GetInterval() : Interval(0.0, 1.0)));
}

RkgFromCurvesSurface::RkgFromCurvesSurface(const RkgFromCurvesSurface& other)
    : RkgParamSurface(other), origin(other.origin), first(), second() {
    // The base copy leaves both references empty; they are filled with clones here so that the
    // copy does not share curves with its source.
    palvex::detail::CloneReference(other.first, first);
    palvex::detail::CloneReference(other.second, second);
}

RkgFromCurvesSurface::~RkgFromCurvesSurface() = default;

std::int32_t RkgFromCurvesSurface::GetDefinition(Point3& originOut, RkgCountedPtr<RkgCurve>& firstOut,
                                                 RkgCountedPtr<RkgCurve>& secondOut) const {
    // The outputs are written even when a curve is absent, so the caller may receive a null
    // reference along with the undefined status.
    originOut = origin;
    firstOut = first;
    secondOut = second;
    return first && second ? RkgStatusSuccess : RkgStatusUndefined;
}

bool RkgFromCurvesSurface::IsExtendable(std::uint8_t implicitDirection) const {
    const RkgCountedPtr<RkgCurve>& curve = CurveOf(implicitDirection);
    return curve && curve->IsExtendable();
}

Interval RkgFromCurvesSurface::GetNaturalRange(std::uint8_t implicitDirection) const {
    const RkgCountedPtr<RkgCurve>& curve = CurveOf(implicitDirection);
    return curve ? curve->GetInterval() : Interval(-1e300, 1e300);
}

std::int32_t RkgFromCurvesSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!first || !second || order > kMaxOrder) {
        return RkgStatusUndefined;
    }
    // Each curve carries one parameter: no mixed derivatives.
    const std::uint32_t n = order + 1;
    // Entry k is the k-th derivative, with the point itself at 0; the order test above keeps the
    // index inside the buffers.
    Point3 c1[kMaxOrder + 1];
    Point3 c2[kMaxOrder + 1];
    std::int32_t status = first->Evaluate(s.x, order, nullptr, 1, c1);
    if (status == RkgStatusSuccess) {
        status = second->Evaluate(s.y, order, nullptr, 1, c2);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            Point3 value;
            // For order 1 the grid is point, C2', C1', zero. Subtracting the origin matters only
            // for the point, since a constant drops out of every derivative. Mixed entries keep
            // the default Point3.
            if (i == 0 && j == 0) {
                value = Vector3Difference(Vector3Add(c1[0], c2[0]), origin);
            } else if (j == 0) {
                value = c1[i];
            } else if (i == 0) {
                value = c2[j];
            }
            grid[i * n + j] = value;
        }
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgFromCurvesSurface::CreateCopy() const {
    // Cloning may leave a reference empty, so the copy counts as complete only with both curves
    // present.
    return palvex::detail::CopyIfComplete(
        *this, [](const RkgFromCurvesSurface& copy) { return bool(copy.first) && bool(copy.second); });
}

std::int32_t RkgFromCurvesSurface::ComputeLocalBox(const Box2& b, Box3& out) const {
    // The sum of two sets lies in the sum of their boxes.
    out = Box3();
    if (!first || !second) {
        return RkgStatusUndefined;
    }
    Box3 box1;
    Box3 box2;
    // Each curve is bounded only over its own side of the parameter box: x for the first, y for
    // the second.
    std::int32_t status = first->ComputeBoundingBox(Interval(b.min.x, b.max.x), box1);
    if (status == RkgStatusSuccess) {
        status = second->ComputeBoundingBox(Interval(b.min.y, b.max.y), box2);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    // The origin is subtracted once from each corner. In x, boxes [0, 2] and [1, 3] with origin 1
    // give [0, 4].
    out.min = Vector3Difference(Vector3Add(box1.min, box2.min), origin);
    out.max = Vector3Difference(Vector3Add(box1.max, box2.max), origin);
    return RkgStatusSuccess;
}

std::int32_t MakeFromCurvesSurface(const Point3& origin, RkgCurve* first, RkgCurve* second,
                                   RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    // The null tests come first so that GetDimension is called only on real curves.
    if (first == nullptr || second == nullptr || first->GetDimension() != 3 || second->GetDimension() != 3 ||
        !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
        return RkgStatusBadArgument;
    }
    out = new RkgFromCurvesSurface(origin, first, second);
    return RkgStatusSuccess;
}

std::int32_t MakeFromCurvesSurface(const Point3& origin, RkgCurve* first, RkgCurve* second, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeFromCurvesSurface(origin, first, second, held); });
}
