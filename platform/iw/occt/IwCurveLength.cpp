#include "iw/occt/detail/IwOcctBridges.hxx"

// The arc length of the toolkit's curves: the curve's cache cuts it into
// segments (an adapter's adaptively, any other curve's at its spans) and
// OpenCASCADE's integrator measures each, within the tolerance shared out
// over the segments.

#include <cmath>
#include <memory>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>

#include "iw/rk/IwRkCurveCache.h"
#include "iw/solvers/IwCurveCache.h"

namespace {

struct DestroyCache {
    void operator()(IwCurveCache* cache) const noexcept { cache->Destroy(1); }
};

// The length of |C'| over the segment's interval.
std::uint32_t IntegrateSegment(const IwCurve& segment, const IwExtent1d& over, double tolerance, double& length) {
    length = 0.0;
    return IwOcctBoundary([&]() -> std::uint32_t {
        IwCurveAdaptor3d curve(segment, over.min, over.max, tolerance);
        // A plain B-spline's span is measured in its native form.
        if (curve.GetType() == GeomAbs_BSplineCurve) {
            GeomAdaptor_Curve native(curve.BSpline(), over.min, over.max);
            length = GCPnts_AbscissaPoint::Length(native, over.min, over.max, tolerance);
        } else {
            length = GCPnts_AbscissaPoint::Length(curve, over.min, over.max, tolerance);
        }
        return std::isfinite(length) ? 1000 : 1001;
    });
}

}  // namespace

std::uint32_t IwCurve::ComputeLength(const IwExtent1d& over, double tolerance, double& length) const {
    length = 0.0;
    if (!std::isfinite(over.min) || !std::isfinite(over.max) || !(over.min <= over.max) ||
        !std::isfinite(tolerance) || !(tolerance > 0.0))
        return 1007;
    // A point has no length, and no segment either.
    if (over.max == over.min) return 1000;
    double estimate = 0.0;
    if (const std::uint32_t status = ChordLength(over, 5, estimate); status != 1000) return status;
    const std::unique_ptr<IwCurveCache, DestroyCache> cache(
        IwCurveCache::Create(*this, over, 1, estimate / 10.0, 90.0, 0.0, 0, 0, 0.0, 0.0001));
    if (cache == nullptr) return 1006;
    if (const std::uint32_t status = cache->Build(); status != 1000) return status;
    const std::uint32_t count = cache->GetRecordCount();
    const double each = tolerance / count;
    double sum = 0.0;
    for (std::uint32_t r = 0; r < count; ++r) {
        const IwCurve* const segment = cache->GetSegmentCurve(r);
        const IwExtent1d interval = cache->GetSegmentInterval(r);
        // A straight span is its chord; a sub-trimmed curve reports degree
        // 3, so an adapter's segments are always integrated.
        if (segment->GetDegree() == 1) {
            IwVector3d start{}, end{};
            std::uint32_t status = segment->EvaluatePoint(interval.min, start);
            if (status == 1000) status = segment->EvaluatePoint(interval.max, end);
            if (status != 1000) return status;
            sum += (end - start).Length();
            continue;
        }
        double piece = 0.0;
        if (const std::uint32_t status = IntegrateSegment(*segment, interval, each, piece); status != 1000)
            return status;
        sum += piece;
    }
    length = sum;
    return 1000;
}
